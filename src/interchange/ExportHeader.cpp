#include "interchange/ExportHeader.h"

#include "interchange/CsvReader.h"

#include <QString>

namespace {
struct Name
{
    QStringView name;
    ExportColumn column;
};

constexpr Name knownNames[] = {
    {u"title", ExportColumn::Title},
    {u"author", ExportColumn::Author},
    {u"authors", ExportColumn::Author},
    {u"author(s)", ExportColumn::Author},
    {u"writer", ExportColumn::Author},
    {u"writers", ExportColumn::Author},
    {u"additional authors", ExportColumn::Author},
    {u"primary author", ExportColumn::Author},
    {u"secondary author", ExportColumn::Author},
    {u"secondary authors", ExportColumn::Author},
    {u"medium", ExportColumn::Medium},
    {u"format", ExportColumn::Medium},
    {u"binding", ExportColumn::Medium},
    {u"media", ExportColumn::Medium},
    {u"read", ExportColumn::Read},
    {u"exclusive shelf", ExportColumn::Shelf},
    {u"date read", ExportColumn::DateRead},
    {u"collections", ExportColumn::Collections},
    {u"gist", ExportColumn::Gist},
    {u"summary", ExportColumn::Gist},
    {u"notes", ExportColumn::Gist},
    {u"comments", ExportColumn::Gist},
    {u"comment", ExportColumn::Gist},
    {u"review", ExportColumn::Gist},
    {u"my review", ExportColumn::Gist},
    {u"private notes", ExportColumn::Gist},
    {u"description", ExportColumn::Gist},
};

constexpr QStringView ownHeader[] = {u"Title", u"Author(s)", u"Medium", u"Read", u"Gist"};

QString normalName(QStringView name)
{
    return name.toString().simplified().toLower();
}

bool isOwnHeader(const std::vector<QStringView>& cells)
{
    if (cells.size() != std::size(ownHeader)) {
        return false;
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] != ownHeader[i]) {
            return false;
        }
    }
    return true;
}
} // namespace

ExportColumn exportColumnNamed(QStringView name)
{
    const QString normal = normalName(name);
    for (const Name& known : knownNames) {
        if (normal == known.name) {
            return known.column;
        }
    }
    return ExportColumn::Ignored;
}

std::optional<ExportLayout> recogniseExportHeader(QStringView text)
{
    std::optional<ExportLayout> best;
    qsizetype bestKnown = 0;
    std::vector<QStringView> cells;
    for (const QChar delimiter : {u',', u';', u'\t'}) {
        CsvReader reader(text, delimiter);
        if (!reader.next(cells)) {
            return {};
        }
        ExportLayout layout{delimiter, {}, false};
        bool title = false;
        qsizetype known = 0;
        for (const QStringView cell : cells) {
            if (cell.trimmed() == u"0" || cell.trimmed() == u"1") {
                return {};
            }
            const ExportColumn column = exportColumnNamed(cell);
            title = title || column == ExportColumn::Title;
            known += column != ExportColumn::Ignored;
            layout.columns.push_back(column);
        }
        if (title && known > bestKnown) {
            layout.ownExport = delimiter == u',' && isOwnHeader(cells);
            bestKnown = known;
            best = std::move(layout);
        }
    }
    return best;
}
