#include "interchange/ColumnNames.h"

#include "catalogue/TextDecoding.h"
#include "interchange/CsvReader.h"

#include <QSet>
#include <QString>

namespace {
struct Name
{
    QStringView name;
    ColumnUse use;
};

constexpr ColumnUse title{BookField::Title, CellRule::Text};
constexpr ColumnUse authors{BookField::Authors, CellRule::Text};
constexpr ColumnUse lastFirst{BookField::Authors, CellRule::LastFirst};
constexpr ColumnUse medium{BookField::Medium, CellRule::Text};
constexpr ColumnUse readFlag{BookField::Read, CellRule::Flag};
constexpr ColumnUse gist{BookField::Gist, CellRule::Text};
constexpr ColumnUse nothing{};

// Names in lower case with single blanks. English first, then the same words in German, French, Spanish,
// Italian and Dutch.
constexpr Name knownNames[] = {
    {u"title", title},
    {u"titel", title},
    {u"titre", title},
    {u"título", title},
    {u"titulo", title},
    {u"titolo", title},

    {u"author", authors},
    {u"authors", authors},
    {u"author(s)", authors},
    {u"writer", authors},
    {u"writers", authors},
    {u"additional authors", authors},
    {u"primary author", lastFirst},   // LibraryThing: "Last, First"
    {u"secondary author", lastFirst}, // LibraryThing: "Last, First|Last, First"
    {u"secondary authors", lastFirst},
    {u"author (first, last)", authors},   // LibraryThing's older CSV
    {u"author (last, first)", lastFirst}, // the same; not used where the first-last column is there
    {u"other authors", lastFirst},
    {u"autor", authors},
    {u"autoren", authors},
    {u"autor(en)", authors},
    {u"verfasser", authors},
    {u"auteur", authors},
    {u"auteurs", authors},
    {u"auteur(s)", authors},
    {u"autores", authors},
    {u"autor(es)", authors},
    {u"autore", authors},
    {u"autori", authors},
    {u"autore/i", authors},
    {u"schrijver", authors},
    {u"schrijvers", authors},

    {u"medium", medium},
    {u"format", medium},
    {u"binding", medium},
    {u"media", medium},
    {u"einband", medium},
    {u"ausgabe", medium},
    {u"reliure", medium},
    {u"support", medium},
    {u"formato", medium},
    {u"encuadernación", medium},
    {u"rilegatura", medium},
    {u"formaat", medium},
    {u"uitvoering", medium},

    {u"read", readFlag},
    {u"gelesen", readFlag},
    {u"lu", readFlag},
    {u"leído", readFlag},
    {u"leido", readFlag},
    {u"letto", readFlag},
    {u"gelezen", readFlag},
    {u"exclusive shelf", {BookField::Read, CellRule::Shelf}},
    {u"date read", {BookField::Read, CellRule::DateRead}},
    {u"collections", {BookField::Read, CellRule::Collections}},
    {u"read status", {BookField::Read, CellRule::Status}},

    {u"gist", gist},
    {u"summary", gist},
    {u"plot summary", gist},
    {u"notes", gist},
    {u"comments", gist},
    {u"comment", gist},
    {u"private comment", gist},
    {u"private comments", gist},
    {u"review", gist},
    {u"my review", gist},
    {u"private notes", gist},
    {u"description", gist},
    {u"zusammenfassung", gist},
    {u"inhalt", gist},
    {u"notizen", gist},
    {u"kommentar", gist},
    {u"kommentare", gist},
    {u"bemerkungen", gist},
    {u"beschreibung", gist},
    {u"résumé", gist},
    {u"resume", gist},
    {u"commentaire", gist},
    {u"commentaires", gist},
    {u"remarques", gist},
    {u"resumen", gist},
    {u"notas", gist},
    {u"comentario", gist},
    {u"comentarios", gist},
    {u"descripción", gist},
    {u"riassunto", gist},
    {u"trama", gist},
    {u"note", gist},
    {u"commento", gist},
    {u"commenti", gist},
    {u"descrizione", gist},
    {u"samenvatting", gist},
    {u"opmerkingen", gist},
    {u"notities", gist},
    {u"beschrijving", gist},
};

// Names that exports use for columns the catalogue has no field for: they tell a header row from a
// book, but fill nothing.
constexpr QStringView ignoredNames[] = {
    u"book id",     u"isbn",       u"isbn13",      u"year",      u"publisher", u"date added", u"bookshelves",
    u"rating",      u"my rating",  u"author l-f",  u"tags",      u"series",    u"id",         u"uuid",
    u"author_sort", u"title_sort", u"subtitle",    u"pages",     u"language",  u"jahr",       u"verlag",
    u"année",       u"éditeur",    u"año",         u"editorial", u"anno",      u"editore",    u"jaar",
    u"uitgever",    u"date",       u"publication", u"formats"};

constexpr QStringView ownHeader[] = {u"Title", u"Author(s)", u"Medium", u"Read", u"Gist"};

QString normalName(const QString& name)
{
    return name.simplified().toLower();
}

const Name* known(const QString& normal)
{
    for (const Name& k : knownNames) {
        if (normal == k.name) {
            return &k;
        }
    }
    return nullptr;
}

// calibre's custom columns are "#" and a name of the user's; one named as a read column is the read flag.
bool isCustomReadColumn(const QString& normal)
{
    if (!normal.startsWith(u'#')) {
        return false;
    }
    const Name* k = known(normal.mid(1).replace(u'_', u' ').trimmed());
    return k && k->use == readFlag;
}

ColumnUse useNamed(const QString& normal, const QSet<QString>& all)
{
    if (isCustomReadColumn(normal)) {
        return readFlag;
    }
    const Name* k = known(normal);
    if (!k) {
        return nothing;
    }
    const bool libraryThing = all.contains(u"primary author"_qs) ||
                              all.contains(u"author (first, last)"_qs) ||
                              all.contains(u"author (last, first)"_qs);
    const bool calibre = all.contains(u"author_sort"_qs) || all.contains(u"title_sort"_qs);
    // LibraryThing writes its Summary itself ("Title by Author (year)"): it is nobody's gist.
    if (libraryThing && normal == u"summary") {
        return nothing;
    }
    if (normal == u"author (last, first)" && all.contains(u"author (first, last)"_qs)) {
        return nothing;
    }
    if (calibre && normal == u"authors") {
        return {BookField::Authors, CellRule::Ampersands};
    }
    return k->use;
}

bool isOwnHeader(const QStringList& names)
{
    if (names.size() != qsizetype(std::size(ownHeader))) {
        return false;
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i] != ownHeader[i]) {
            return false;
        }
    }
    return true;
}
} // namespace

QStringList headerNames(const std::vector<std::string_view>& cells)
{
    QStringList names;
    names.reserve(qsizetype(cells.size()));
    for (const std::string_view cell : cells) {
        QString name = decodeListLine(cell).trimmed();
        if (name.size() >= 2 && name.startsWith(u'\'') && name.endsWith(u'\'')) {
            name = name.mid(1, name.size() - 2).trimmed();
        }
        names << name;
    }
    return names;
}

ExportLayout layoutFromHeader(const QStringList& names, char delimiter)
{
    QSet<QString> all;
    for (const QString& n : names) {
        all.insert(normalName(n));
    }
    ExportLayout layout;
    layout.delimiter = delimiter;
    layout.header = true;
    for (const QString& n : names) {
        layout.columns.push_back(useNamed(normalName(n), all));
    }
    layout.ownExport = delimiter == ',' && isOwnHeader(names);
    return layout;
}

qsizetype knownNameCount(const QStringList& names)
{
    qsizetype count = 0;
    for (const QString& n : names) {
        const QString normal = normalName(n);
        bool ignored = false;
        for (const QStringView i : ignoredNames) {
            ignored = ignored || normal == i;
        }
        count += known(normal) || isCustomReadColumn(normal) || ignored;
    }
    return count;
}

std::optional<ExportLayout> recogniseExportHeader(std::string_view text)
{
    std::optional<ExportLayout> best;
    qsizetype bestKnown = 0;
    std::vector<std::string_view> cells;
    for (const char delimiter : {'\t', ',', ';'}) {
        CsvReader reader(text, delimiter);
        if (!reader.next(cells)) {
            return {};
        }
        if (delimiter == '\t' && cells.size() < 2) {
            continue;
        }
        const QStringList names = headerNames(cells);
        for (const QString& n : names) {
            if (n == u"0" || n == u"1") {
                return {};
            }
        }
        const qsizetype count = knownNameCount(names);
        if (count > bestKnown) {
            bestKnown = count;
            best = layoutFromHeader(names, delimiter);
        }
    }
    return best;
}

ExportLayout layoutFor(std::string_view text, char delimiter, bool header)
{
    CsvReader reader(text, delimiter);
    std::vector<std::string_view> cells;
    if (header) {
        reader.next(cells);
        return layoutFromHeader(headerNames(cells), delimiter);
    }
    ExportLayout layout;
    layout.delimiter = delimiter;
    layout.header = false;
    size_t widest = 0;
    for (int i = 0; i < 50 && reader.next(cells); ++i) {
        widest = std::max(widest, cells.size());
    }
    layout.columns.resize(widest);
    return layout;
}
