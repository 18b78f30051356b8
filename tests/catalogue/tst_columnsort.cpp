#include "catalogue/BookModel.h"
#include "catalogue/ColumnSort.h"
#include "support/TestBooks.h"

#include <QTest>
#include <algorithm>
#include <map>
#include <string>
#include <tuple>

namespace {
// "title|authors|medium|read" per row, to compare whole tables at a glance.
QStringList describe(const std::vector<Book>& rows)
{
    QStringList out;
    for (const Book& b : rows) {
        out << QStringList{b.title, b.authors, b.medium, b.read ? "1" : "0"}.join('|');
    }
    return out;
}

// The heading sort of rows kept as books, through a table of them.
void sortBooks(std::vector<Book>& rows, SortHeading heading, int direction)
{
    BookTable sorted(rows);
    sortByHeading(sorted, heading, direction);
    rows = sorted.toBooks();
}

std::vector<Book> table(const QStringList& described)
{
    std::vector<Book> rows;
    for (const QString& d : described) {
        const QStringList f = d.split('|');
        rows.push_back(makeBook(f.value(0), f.value(1), f.value(2), f.value(3) == "1"));
    }
    return rows;
}

// The plain form of the sort rules: the whole text decomposed, its accents (the combining diacritical
// marks) dropped, each code point case-folded on its own and the letters made of others spelt out; the
// folded texts compared by UTF-16 code unit, all keys in one direction, a stable sort over all the keys at
// once.
std::u16string folded(const QString& text)
{
    static const std::map<char32_t, std::u16string> spelt = {
        {U'ß', u"ss"}, {U'æ', u"ae"}, {U'ø', u"o"}, {U'œ', u"oe"}, {U'þ', u"th"},
        {U'ð', u"d"},  {U'đ', u"d"},  {U'ł', u"l"}, {U'ı', u"i"},  {U'ﬁ', u"fi"}};
    std::u16string out;
    const QList<uint> points = text.normalized(QString::NormalizationForm_D).toUcs4();
    for (const uint point : points) {
        if ((point >= 0x0300 && point <= 0x036F) || (point >= 0x1DC0 && point <= 0x1DFF)) {
            continue;
        }
        const char32_t f = QChar::toCaseFolded(char32_t(point));
        const auto found = spelt.find(f);
        if (found != spelt.end()) {
            out += found->second;
        } else if (f >= 0x10000) {
            out += static_cast<char16_t>(QChar::highSurrogate(f));
            out += static_cast<char16_t>(QChar::lowSurrogate(f));
        } else {
            out += static_cast<char16_t>(f);
        }
    }
    return out;
}

std::vector<Book> referenceSort(const std::vector<Book>& rows, SortHeading heading, int direction)
{
    std::vector<int> keys;
    switch (heading) {
    case SortHeading::Title:
        keys = {TitleColumn};
        break;
    case SortHeading::Author:
        keys = {AuthorsColumn, TitleColumn};
        break;
    case SortHeading::Medium:
        keys = {MediumColumn, TitleColumn};
        break;
    case SortHeading::Read:
        keys = {ReadKeyColumn, AuthorsColumn, TitleColumn};
        break;
    }
    std::vector<std::vector<std::u16string>> folds(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        for (const int column : keys) {
            folds[i].push_back(folded(bookCell(rows[i], column)));
        }
    }
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const int c = folds[a][k].compare(folds[b][k]);
            if (c != 0) {
                return direction == Ascending ? c < 0 : c > 0;
            }
        }
        return false;
    });
    std::vector<Book> sorted;
    for (const size_t i : order) {
        sorted.push_back(rows[i]);
    }
    return sorted;
}

// Words in every width of UTF-8 and in pairs that differ only in case: é/É, ß/ẞ, Greek with its two
// small sigmas, Cyrillic, CJK, letters beyond 16 bits, digits that sort as text, a NUL.
const QStringList words = {"the",
                           "The",
                           "THE",
                           "night",
                           "Night",
                           "river",
                           "collected",
                           "a",
                           "A",
                           "b",
                           "10",
                           "9",
                           "é",
                           "É",
                           "école",
                           "École",
                           "eclair",
                           "ß",
                           "ẞ",
                           "straße",
                           "STRASSE",
                           "Σοφία",
                           "σοφία",
                           "ΣΟΦΊΑ",
                           "λόγος",
                           "ς",
                           "σ",
                           "Ω",
                           "ω",
                           "Москва",
                           "москва",
                           "МОСКВА",
                           "Дом",
                           "дом",
                           "Ёж",
                           "ёж",
                           "東京",
                           "物語",
                           QString::fromUcs4(U"\U00010400"),
                           QString::fromUcs4(U"\U00010428"),
                           QString::fromUcs4(U"\U0001F4DA"),
                           QString(QChar(0)),
                           "\u00e9\u00e9",
                           "Émile",
                           "emile",
                           "e\u0301mile",
                           "Zoë",
                           "Zoe",
                           "Zweig",
                           "Ørsted",
                           "orsted",
                           "Æsop",
                           "aesop",
                           "Œuvre",
                           "Þór",
                           "thor",
                           "Łódź",
                           "Lodz",
                           "Đorđe",
                           "ðe",
                           "ﬁn",
                           "Čapek",
                           "Ångström",
                           "İstanbul",
                           "Ελένη",
                           "Йорк"};

class Random
{
public:
    explicit Random(quint32 seed) : m_state(seed) {}
    int below(int n)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return static_cast<int>((m_state >> 8) % static_cast<quint32>(n));
    }

private:
    quint32 m_state;
};

QString phrase(Random& random)
{
    QStringList parts;
    if (random.below(4) == 0) {
        parts << "The Collected Stories of"; // texts alike well past their first bytes
    }
    const int count = 1 + random.below(3);
    for (int i = 0; i < count; ++i) {
        parts << words.at(random.below(static_cast<int>(words.size())));
    }
    return parts.join(' ');
}

// A copy of the text in a string of its own.
QString unshared(const QString& text)
{
    return QString(text.constData(), text.size());
}

// Rows whose authors and media come from small pools, as a catalogue repeats them, with copies and case
// variants among them; each gist names its row's first place.
std::vector<Book> madeUpTable(int rows, int authorCount, int mediumCount, quint32 seed)
{
    Random random(seed);
    QStringList authors;
    for (int i = 0; i < authorCount; ++i) {
        authors << phrase(random);
    }
    QStringList media;
    for (int i = 0; i < mediumCount; ++i) {
        media << words.at(random.below(static_cast<int>(words.size()))) + QString::number(i % 7);
    }
    std::vector<Book> out;
    for (int i = 0; i < rows; ++i) {
        QString author = authors.at(random.below(authorCount));
        QString medium = media.at(random.below(mediumCount));
        switch (random.below(8)) {
        case 0:
            author = unshared(author);
            break;
        case 1:
            medium = unshared(medium);
            break;
        case 2:
            medium = medium.toUpper();
            break;
        default:
            break;
        }
        out.push_back(makeBook(phrase(random), author, medium, random.below(2) == 1, QString::number(i)));
    }
    return out;
}

// Each row's first place, which its gist holds: equal lists mean the same order, ties included.
QStringList places(const std::vector<Book>& rows)
{
    QStringList out;
    for (const Book& b : rows) {
        out << b.gist;
    }
    return out;
}

// One table for each set of sizes, made once.
const std::vector<Book>& madeUpTableOnce(int rows, int authorCount, int mediumCount)
{
    static std::map<std::tuple<int, int, int>, std::vector<Book>> made;
    const auto key = std::make_tuple(rows, authorCount, mediumCount);
    auto found = made.find(key);
    if (found == made.end()) {
        found =
            made.emplace(key, madeUpTable(rows, authorCount, mediumCount, quint32(rows * 31 + mediumCount)))
                .first;
    }
    return found->second;
}
} // namespace

class ColumnSortTest : public QObject
{
    Q_OBJECT

private slots:
    void headingOrders_data()
    {
        QTest::addColumn<int>("heading");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("expected");

        const int title = int(SortHeading::Title), author = int(SortHeading::Author),
                  medium = int(SortHeading::Medium), read = int(SortHeading::Read);

        QTest::newRow("titles, case ignored") << title << Ascending << QStringList{"b||", "A||", "c||"}
                                              << QStringList{"A|||0", "b|||0", "c|||0"};
        QTest::newRow("titles descending") << title << Descending << QStringList{"b||", "A||", "c||"}
                                           << QStringList{"c|||0", "b|||0", "A|||0"};
        QTest::newRow("authors: one run despite case")
            << author << Ascending << QStringList{"Zeta|Smith", "Alpha|smith", "Beta|Brown"}
            << QStringList{"Beta|Brown||0", "Alpha|smith||0", "Zeta|Smith||0"};
        QTest::newRow("medium then title")
            << medium << Ascending
            << QStringList{"p3||paperback", "h2||hardcover", "p1||paperback", "h1||hardcover",
                           "p2||paperback"}
            << QStringList{"h1||hardcover|0", "h2||hardcover|0", "p1||paperback|0", "p2||paperback|0",
                           "p3||paperback|0"};
        QTest::newRow("medium descending")
            << medium << Descending
            << QStringList{"p3||paperback", "h2||hardcover", "p1||paperback", "h1||hardcover",
                           "p2||paperback"}
            << QStringList{"p3||paperback|0", "p2||paperback|0", "p1||paperback|0", "h2||hardcover|0",
                           "h1||hardcover|0"};
        QTest::newRow("read, then author, then title; an author in both blocks")
            << read << Ascending
            << QStringList{"z|Smith||1", "b|Adams||0", "a|Smith||0", "y|Smith||1", "c|Adams||1", "x|Brown||0"}
            << QStringList{"b|Adams||0", "x|Brown||0", "a|Smith||0",
                           "c|Adams||1", "y|Smith||1", "z|Smith||1"};
        QTest::newRow("read descending")
            << read << Descending
            << QStringList{"z|Smith||1", "b|Adams||0", "a|Smith||0", "y|Smith||1", "c|Adams||1", "x|Brown||0"}
            << QStringList{"z|Smith||1", "y|Smith||1", "c|Adams||1",
                           "a|Smith||0", "x|Brown||0", "b|Adams||0"};
        // The last unread author and the first read author are the same: the runs of the second pass
        // end where the read key changes, so no book crosses into the other block.
        QTest::newRow("read: same author across the block boundary")
            << read << Ascending << QStringList{"b|Smith||1", "d|Smith||0", "a|Smith||1", "c|Smith||0"}
            << QStringList{"c|Smith||0", "d|Smith||0", "a|Smith||1", "b|Smith||1"};
        QTest::newRow("media differing in case form one group")
            << medium << Ascending << QStringList{"b||PAPERBACK", "c||hardcover", "a||Paperback"}
            << QStringList{"c||hardcover|0", "a||Paperback|0", "b||PAPERBACK|0"};
        QTest::newRow("titles sharing a long prefix")
            << title << Ascending
            << QStringList{"The Collected Stories of Bb", "the collected stories of ba",
                           "The Collected Stories"}
            << QStringList{"The Collected Stories|||0", "the collected stories of ba|||0",
                           "The Collected Stories of Bb|||0"};
        // U+10400 and U+10428 are one letter in upper and lower case, outside the 16-bit range.
        QTest::newRow("supplementary letters fold equal")
            << author << Ascending
            << QStringList{QString("z|") + QString::fromUcs4(U"\U00010400x"), "m|Able",
                           QString("a|") + QString::fromUcs4(U"\U00010428x")}
            << QStringList{"m|Able||0", QString("a|") + QString::fromUcs4(U"\U00010428x") + "||0",
                           QString("z|") + QString::fromUcs4(U"\U00010400x") + "||0"};
        // Folded, É is e and Д is д (two bytes in UTF-8, after every ASCII letter).
        QTest::newRow("accented letters beside their base letter, other scripts after ASCII")
            << title << Ascending << QStringList{"Дом", "École", "zebra", "école", "дом", "Straße", "Strasse"}
            << QStringList{"École|||0", "école|||0", "Straße|||0", "Strasse|||0",
                           "zebra|||0", "Дом|||0",   "дом|||0"};
        QTest::newRow("accented titles among the plain ones")
            << title << Ascending
            << QStringList{"Zweig", "Ørsted", "Zoë", "Émile", "Oslo", "Ærø", "Eco", "Ost"}
            << QStringList{"Ærø|||0",  "Eco|||0", "Émile|||0", "Ørsted|||0",
                           "Oslo|||0", "Ost|||0", "Zoë|||0",   "Zweig|||0"};
        // Precomposed and decomposed accents, and the letters spelt out, are the same text for the runs.
        QTest::newRow("authors alike but for accents form one run")
            << author << Ascending
            << QStringList{"c|Émile Zola", "a|Łukasz", "b|emile zola", "d|E\u0301mile Zola", "a|Lukasz"}
            << QStringList{"b|emile zola||0", "c|Émile Zola||0", "d|E\u0301mile Zola||0", "a|Łukasz||0",
                           "a|Lukasz||0"};
        QTest::newRow("authors: ß as ss, æ as ae, þ as th")
            << author << Descending
            << QStringList{"x|Strauß", "y|Strauss", "z|Thorn", "w|Þorn", "v|Aesop", "u|Æsop"}
            << QStringList{"z|Thorn||0",  "w|Þorn||0",  "y|Strauss||0",
                           "x|Strauß||0", "v|Aesop||0", "u|Æsop||0"};
        QTest::newRow("a text before the same text and more, past the first 8 bytes")
            << title << Descending << QStringList{"abcdefgh", "ABCDEFGHé", "abcdefgh" + QString(QChar(0))}
            << QStringList{"ABCDEFGHé|||0", "abcdefgh" + QString(QChar(0)) + "|||0", "abcdefgh|||0"};
        QTest::newRow("one row") << read << Ascending << QStringList{"only|one|m|1"}
                                 << QStringList{"only|one|m|1"};
        QTest::newRow("empty table") << author << Ascending << QStringList{} << QStringList{};
    }
    void headingOrders()
    {
        QFETCH(int, heading);
        QFETCH(int, direction);
        QFETCH(QStringList, input);
        QFETCH(QStringList, expected);
        std::vector<Book> rows = table(input);
        sortBooks(rows, SortHeading(heading), direction);
        QCOMPARE(describe(rows), expected);
        for (const Book& b : rows) {
            QCOMPARE(b.readKey, b.read ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }

    // Tables of 64 rows and more take the way for columns of a few texts and, from 256 rows, the deal by
    // digits of the keys; from 32,768 rows the work is split over threads. Every way must give the
    // plain sort's order.
    void sameOrderAsThePlainSort_data()
    {
        QTest::addColumn<int>("heading");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("authors");
        QTest::addColumn<int>("media");

        const struct
        {
            const char* name;
            SortHeading heading;
        } headings[] = {{"title", SortHeading::Title},
                        {"author", SortHeading::Author},
                        {"medium", SortHeading::Medium},
                        {"read", SortHeading::Read}};
        const struct
        {
            int rows;
            int authors;
            int media;
        } sizes[] = {{20, 5, 4},      {63, 8, 5},     {64, 8, 5},        {300, 30, 6},
                     {3000, 150, 12}, {1000, 50, 40}, {270000, 13500, 8}};
        for (const auto& h : headings) {
            for (const auto& s : sizes) {
                for (const int direction : {Ascending, Descending}) {
                    if (s.rows > 100000 && direction == Descending && h.heading != SortHeading::Read) {
                        continue; // the large table tests the threads and the gathering; once is enough
                    }
                    const QByteArray name = QByteArray(h.name) + ' ' + QByteArray::number(s.rows) +
                                            " rows, " + QByteArray::number(s.media) + " media" +
                                            (direction == Ascending ? "" : ", descending");
                    QTest::newRow(name.constData())
                        << int(h.heading) << direction << s.rows << s.authors << s.media;
                }
            }
        }
    }
    void sameOrderAsThePlainSort()
    {
        QFETCH(int, heading);
        QFETCH(int, direction);
        QFETCH(int, rows);
        QFETCH(int, authors);
        QFETCH(int, media);
        const std::vector<Book>& original = madeUpTableOnce(rows, authors, media);
        std::vector<Book> sorted = original;
        sortBooks(sorted, SortHeading(heading), direction);
        QCOMPARE(places(sorted), places(referenceSort(original, SortHeading(heading), direction)));
    }

    // A large table is looked through in parts on threads: each part may hold only a few media while the
    // whole table holds more than the few-text way takes, or the parts may share some of theirs.
    void mediaSpreadOverTheParts_data()
    {
        QTest::addColumn<int>("media");
        QTest::addColumn<int>("direction");
        QTest::newRow("40 media, a stretch each") << 40 << Ascending;
        QTest::newRow("40 media, a stretch each, descending") << 40 << Descending;
        QTest::newRow("20 media, a stretch each") << 20 << Ascending;
    }
    void mediaSpreadOverTheParts()
    {
        QFETCH(int, media);
        QFETCH(int, direction);
        constexpr int rows = 70000;
        std::vector<Book> original = madeUpTableOnce(rows, 500, 4);
        for (int i = 0; i < rows; ++i) {
            // Stretches of media in file order, in a mixed case, so that the stretches' texts differ.
            original[size_t(i)].medium = QStringLiteral("Medium %1").arg((i / 7) * media / (rows / 7));
            if (i % 5 == 0) {
                original[size_t(i)].medium = original[size_t(i)].medium.toUpper();
            }
        }
        std::vector<Book> sorted = original;
        sortBooks(sorted, SortHeading::Medium, direction);
        QCOMPARE(places(sorted), places(referenceSort(original, SortHeading::Medium, direction)));
    }

    // A row whose box has come out of step with its key: a regroup pass rebuilds the box from the key
    // for the rows of the runs it reorders; the Title sort has no such pass.
    void regroupedRowsTakeTheirBoxFromTheKey_data()
    {
        QTest::addColumn<int>("heading");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("title") << int(SortHeading::Title) << false;
        QTest::newRow("author") << int(SortHeading::Author) << true;
        QTest::newRow("medium") << int(SortHeading::Medium) << true;
        QTest::newRow("read") << int(SortHeading::Read) << true;
    }
    void regroupedRowsTakeTheirBoxFromTheKey()
    {
        QFETCH(int, heading);
        QFETCH(bool, rebuilt);
        std::vector<Book> rows = table({"b|X|m|1", "a|X|m|1", "c|X|m|0"});
        rows[0].readKey = QStringLiteral("0"); // box set, key says unread
        sortBooks(rows, SortHeading(heading), Ascending);
        const auto b = std::find_if(rows.begin(), rows.end(), [](const Book& r) { return r.title == "b"; });
        QVERIFY(b != rows.end());
        QCOMPARE(b->readKey, QStringLiteral("0"));
        QCOMPARE(b->read, !rebuilt);
    }

    void sortKeepsGistWithItsBook()
    {
        std::vector<Book> rows = table({"b|X", "a|X"});
        rows[0].gist = "gist of b";
        rows[1].gist = "gist of a";
        sortBooks(rows, SortHeading::Author, Ascending);
        QCOMPARE(rows[0].title, QStringLiteral("a"));
        QCOMPARE(rows[0].gist, QStringLiteral("gist of a"));
        QCOMPARE(rows[1].gist, QStringLiteral("gist of b"));
    }

    void equalRowsKeepTheirOrder_data()
    {
        QTest::addColumn<int>("direction");
        QTest::newRow("ascending") << Ascending;
        QTest::newRow("descending") << Descending;
    }
    void equalRowsKeepTheirOrder()
    {
        QFETCH(int, direction);
        std::vector<Book> rows = table({"same|1", "SAME|2", "Same|3"});
        sortBooks(rows, SortHeading::Title, direction);
        QCOMPARE(describe(rows), (QStringList{"same|1||0", "SAME|2||0", "Same|3||0"}));
    }

    // Sorts one after another through the model, which sorts a column whose places an earlier sort
    // learnt by those places: every sort gives what a sort of the same rows from scratch gives (boxes
    // included), after edits, added and removed rows and boxes set out of step with their keys alike.
    // Steps: a heading letter (T, A, M, R) and + or -; "e ROW COLUMN TEXT" an edit; "a" a book added;
    // "x ROW" a row removed; "k ROW" a read key set against the box.
    void sortsInARowAgreeWithASortFromScratch_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("known"); // after the last step, the columns whose places are known
        const QStringList headings{"T+", "A+", "M+", "R+", "T-", "A-", "M-", "R-", "M+", "R+", "A-", "T+"};
        for (const int rows : {40, 3000, 70000}) {
            QTest::newRow(qPrintable(QStringLiteral("every heading, %1 rows").arg(rows)))
                << rows << headings << QStringList{"T", "A", "M", "R"};
        }
        QTest::newRow("an edited title is read again")
            << 3000 << QStringList{"T+", "A+", "e 17 0 Zzz", "M+", "e 5 0 aardvark", "R-", "T-"}
            << QStringList{"T", "A", "M", "R"};
        QTest::newRow("an edited author and medium")
            << 3000 << QStringList{"A+", "M+", "T+", "e 40 1 Aaa, Bee", "e 41 2 Scroll", "R+", "M-", "A+"}
            << QStringList{"T", "A", "M", "R"};
        QTest::newRow("an edited gist forgets nothing")
            << 3000 << QStringList{"T+", "A+", "e 3 5 a new gist"} << QStringList{"T", "A"};
        QTest::newRow("an added book")
            << 3000 << QStringList{"T+", "A+", "a", "M+", "R+"} << QStringList{"M", "R"};
        QTest::newRow("removed rows") << 3000 << QStringList{"T+", "A+", "x 0", "x 100", "M+", "R-", "x 2999"}
                                      << QStringList{"T", "A", "M", "R"};
        QTest::newRow("a key set against the box")
            << 3000 << QStringList{"R+", "T+", "A+", "k 9", "k 10", "R+", "M-"}
            << QStringList{"T", "A", "M", "R"};
        QTest::newRow("sorts of a table of equal texts")
            << 64 << QStringList{"T+", "T-", "A+", "M-", "R+", "A-"} << QStringList{"T", "A", "M", "R"};
    }
    void sortsInARowAgreeWithASortFromScratch()
    {
        QFETCH(int, rows);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, known);
        std::vector<Book> start = madeUpTableOnce(rows, std::max(rows / 20, 2), 6);
        if (rows == 64) {
            for (Book& b : start) {
                b.title = QStringLiteral("Same");
                b.authors = b.title;
            }
        }
        BookModel model;
        model.setBooks(BookTable(start));
        const std::map<QChar, SortHeading> headingOf{{'T', SortHeading::Title},
                                                     {'A', SortHeading::Author},
                                                     {'M', SortHeading::Medium},
                                                     {'R', SortHeading::Read}};
        const std::map<QChar, int> columnOf{
            {'T', TitleColumn}, {'A', AuthorsColumn}, {'M', MediumColumn}, {'R', ReadKeyColumn}};
        int added = 0;
        for (const QString& step : steps) {
            const QStringList words = step.split(' ');
            if (step[0].isUpper()) {
                const SortHeading heading = headingOf.at(step[0]);
                const int direction = step[1] == '+' ? Ascending : Descending;
                BookTable fromScratch = model.books();
                sortByHeading(fromScratch, heading, direction);
                const std::vector<Book> before = model.books().toBooks();
                model.sortRows(heading, direction);
                const std::vector<Book> after = model.books().toBooks();
                QVERIFY2(after == fromScratch.toBooks(), qPrintable(step));
                QCOMPARE(places(after), places(referenceSort(before, heading, direction)));
            } else if (words[0] == "e") {
                model.setCellText(words[1].toInt(), words[2].toInt(), words.mid(3).join(' '));
            } else if (words[0] == "a") {
                model.appendBook(
                    makeBook("Added", "Someone", "Paperback", true, QStringLiteral("added %1").arg(++added)));
            } else if (words[0] == "x") {
                model.removeBook(words[1].toInt());
            } else if (words[0] == "k") {
                const int row = words[1].toInt();
                model.setReadKey(row, model.isRead(row) ? QStringLiteral("0") : QStringLiteral("1"));
            }
        }
        for (const auto& [letter, column] : columnOf) {
            QCOMPARE(model.knowsPlacesOf(column), known.contains(letter));
        }
    }

    // A large table has its key columns' places learnt on a thread of its own while nothing happens; a
    // change waits for the column under way, the places of changed columns are learnt again once the rows
    // are left alone, and every sort gives what a sort from scratch gives, whether it came while the
    // learning was under way or after.
    void placesLearntWhileNothingHappens()
    {
        const int rows = int(BookModel::learnedFromRows) + 10000;
        BookModel model;
        model.setBooks(BookTable(madeUpTableOnce(rows, rows / 20, 6)));
        const auto sortAndCompare = [&model](SortHeading heading, int direction) {
            BookTable fromScratch = model.books();
            sortByHeading(fromScratch, heading, direction);
            model.sortRows(heading, direction);
            return model.books() == fromScratch;
        };
        // Changes and sorts while the learning is under way.
        QTest::qWait(BookModel::learnSoonMs + 10);
        model.setCellText(7, TitleColumn, QStringLiteral("A title typed meanwhile"));
        QVERIFY(sortAndCompare(SortHeading::Author, Ascending));
        QVERIFY(sortAndCompare(SortHeading::Read, Descending));
        const auto knowsAll = [&model] {
            return model.knowsPlacesOf(TitleColumn) && model.knowsPlacesOf(AuthorsColumn) &&
                   model.knowsPlacesOf(MediumColumn) && model.knowsPlacesOf(ReadKeyColumn);
        };
        QTRY_VERIFY_WITH_TIMEOUT(knowsAll(), 30000);
        for (const SortHeading heading :
             {SortHeading::Title, SortHeading::Medium, SortHeading::Read, SortHeading::Author}) {
            QVERIFY(sortAndCompare(heading, Descending));
            QVERIFY(sortAndCompare(heading, Ascending));
        }
        model.setCellText(3, MediumColumn, QStringLiteral("Scroll"));
        QVERIFY(!model.knowsPlacesOf(MediumColumn));
        QVERIFY(model.knowsPlacesOf(TitleColumn));
        QTRY_VERIFY_WITH_TIMEOUT(model.knowsPlacesOf(MediumColumn), 30000);
        QVERIFY(sortAndCompare(SortHeading::Medium, Descending));
    }

    // Once the places are known, the learner works out each heading's plain sort for the rows as they
    // stand; the click then only moves the rows, to where a sort from scratch puts them, boxes included.
    void sortsWorkedOutAheadAreTheSorts()
    {
        const int rows = int(BookModel::learnedFromRows) + 10000;
        BookModel model;
        model.setBooks(BookTable(madeUpTableOnce(rows, rows / 20, 6)));
        // Keys against their boxes, which a regrouped row's box follows.
        for (const int row : {11, 4000, 4001, 59999}) {
            model.setReadKey(row, model.isRead(row) ? QStringLiteral("0") : QStringLiteral("1"));
        }
        const auto plannedSortAgrees = [&model](SortHeading heading) {
            if (!QTest::qWaitFor([&] { return model.hasPlannedSort(heading); }, 30000)) {
                return false;
            }
            BookTable fromScratch = model.books();
            sortByHeading(fromScratch, heading, Ascending);
            model.sortRows(heading, Ascending);
            return model.books() == fromScratch && !model.hasPlannedSort(heading);
        };
        for (const SortHeading heading : {SortHeading::Read, SortHeading::Title, SortHeading::Medium,
                                          SortHeading::Author, SortHeading::Read}) {
            QVERIFY(plannedSortAgrees(heading));
        }
        // A change drops them; they are worked out anew for the rows as they are then.
        model.setCellText(5, AuthorsColumn, QStringLiteral("Aaron, Zed"));
        QVERIFY(!model.hasPlannedSort(SortHeading::Author));
        QVERIFY(plannedSortAgrees(SortHeading::Author));
        model.removeBook(17);
        QVERIFY(!model.hasPlannedSort(SortHeading::Read));
        QVERIFY(plannedSortAgrees(SortHeading::Read));
        // Only the plain click's sort is worked out: the other way is sorted as before.
        QVERIFY(QTest::qWaitFor([&] { return model.hasPlannedSort(SortHeading::Title); }, 30000));
        BookTable fromScratch = model.books();
        sortByHeading(fromScratch, SortHeading::Title, Descending);
        model.sortRows(SortHeading::Title, Descending);
        QVERIFY(model.books() == fromScratch);
    }
};

QTEST_GUILESS_MAIN(ColumnSortTest)
#include "tst_columnsort.moc"
