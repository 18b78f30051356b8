// Other programs' exports read as books, the CSV reader under them, and the CSV that Save As writes.
#include "catalogue/BookListFile.h"
#include "interchange/ColumnNames.h"
#include "interchange/CsvReader.h"
#include "interchange/CsvWriter.h"
#include "interchange/ExportFile.h"
#include "interchange/ExportMapping.h"
#include "support/TestBooks.h"
#include "support/TestFiles.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Records = QList<QStringList>;

struct ExportRead
{
    ImportProbe::Status status = ImportProbe::Ok;
    ImportGuess guess;
    BookTable books;
};

std::string_view view(const QByteArray& bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

Records records(const QString& text, QChar delimiter)
{
    Records out;
    const QByteArray bytes = text.toUtf8();
    CsvReader reader(view(bytes), char(delimiter.unicode()));
    std::vector<std::string_view> fields;
    while (reader.next(fields)) {
        QStringList record;
        for (const std::string_view f : fields) {
            record << QString::fromUtf8(f.data(), qsizetype(f.size()));
        }
        out << record;
    }
    return out;
}

// The books of an export as the import reads them with the layout guessed.
ExportRead readProbed(const ImportProbe& probe)
{
    ExportRead read;
    read.guess = probe.guess;
    read.status = probe.status;
    if (probe.status == ImportProbe::Ok &&
        (probe.guess.kind == ImportGuess::Export || probe.guess.kind == ImportGuess::ExportOrList)) {
        read.books = readExportBooks(view(probe.text), probe.guess.layout);
    }
    return read;
}

ExportRead readExportBytes(const QByteArray& bytes)
{
    return readProbed(probeImportBytes(bytes));
}

ExportRead readExportFile(const QString& path)
{
    return readProbed(probeImportFile(path));
}

// Books as "title|authors|medium|read|gist".
QStringList rows(const BookTable& table)
{
    const std::vector<Book> books = table.toBooks();
    QStringList out;
    for (const Book& b : books) {
        out << QStringList{b.title, b.authors, b.medium, b.read ? "1" : "0", b.gist}.join(u'|');
        if (b.readKey != (b.read ? u"1" : u"0")) {
            out << QStringLiteral("(read key out of step)");
        }
    }
    return out;
}

QByteArray utf16(const QString& text, bool littleEndian, bool mark)
{
    QStringEncoder encoder(littleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
    QByteArray bytes = encoder(text);
    if (mark) {
        bytes.prepend(littleEndian ? "\xFF\xFE" : "\xFE\xFF");
    }
    return bytes;
}

const QString goodreadsHeader = QStringLiteral(
    "Book Id,Title,Author,Author l-f,Additional Authors,ISBN,ISBN13,My Rating,Average Rating,Publisher,"
    "Binding,Number of Pages,Year Published,Original Publication Year,Date Read,Date Added,Bookshelves,"
    "Bookshelves with positions,Exclusive Shelf,My Review,Spoiler,Private Notes,Read Count,Owned Copies\n");

const QString libraryThingHeader =
    QStringLiteral("Book Id\tTitle\tSort Character\tPrimary Author\tPrimary Author Role\tSecondary Author\t"
                   "Review\tRating\tComments\tSummary\tMedia\tCollections\tISBN\n");

} // namespace

class InterchangeTest : public QObject
{
    Q_OBJECT

private slots:
    void csvRecords_data();
    void csvRecords();
    void csvFieldQuoting_data();
    void csvFieldQuoting();
    void headerRecognition_data();
    void headerRecognition();
    void exportsAsBooks_data();
    void exportsAsBooks();
    void encodings_data();
    void encodings();
    void notExportsOrNotText_data();
    void notExportsOrNotText();
    void readCellWords_data();
    void readCellWords();
    void realFiles_data();
    void realFiles();
    void csvRoundTrip();
    void csvFileFromStart();
    void largeFileInParts_data();
    void largeFileInParts();
    void segmentsReadAsOne_data();
    void segmentsReadAsOne();
};

void InterchangeTest::csvRecords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<Records>("expected");

    QTest::newRow("plain fields, LF") << "a,b,c\nd,e,f\n"
                                      << QChar(u',') << Records{{"a", "b", "c"}, {"d", "e", "f"}};
    QTest::newRow("CRLF and CR") << "a,b\r\nc,d\re,f" << QChar(u',')
                                 << Records{{"a", "b"}, {"c", "d"}, {"e", "f"}};
    QTest::newRow("no last line end") << "a,b" << QChar(u',') << Records{{"a", "b"}};
    QTest::newRow("empty fields") << ",,\n,x,\n" << QChar(u',') << Records{{"", "", ""}, {"", "x", ""}};
    QTest::newRow("delimiter ends the text") << "a," << QChar(u',') << Records{{"a", ""}};
    QTest::newRow("empty line") << "a\n\nb\n" << QChar(u',') << Records{{"a"}, {""}, {"b"}};
    QTest::newRow("quoted delimiter") << "\"a,b\",c\n" << QChar(u',') << Records{{"a,b", "c"}};
    QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\",x\n"
                                    << QChar(u',') << Records{{"say \"hi\"", "x"}};
    QTest::newRow("only a doubled quote") << "\"\"\"\"\n" << QChar(u',') << Records{{"\""}};
    QTest::newRow("empty quoted field") << "\"\",b\n" << QChar(u',') << Records{{"", "b"}};
    QTest::newRow("line breaks inside quotes")
        << "\"one\ntwo\r\nthree\",x\r\ny,z\r\n"
        << QChar(u',') << Records{{"one\ntwo\r\nthree", "x"}, {"y", "z"}};
    QTest::newRow("quote inside an unquoted field") << "=\"0141439580\",x\n"
                                                    << QChar(u',') << Records{{"=\"0141439580\"", "x"}};
    QTest::newRow("quoted spreadsheet formula") << "\"=\"\"0141439580\"\"\",x\n"
                                                << QChar(u',') << Records{{"=\"0141439580\"", "x"}};
    QTest::newRow("text after the closing quote") << "\"ab\"cd,e\n" << QChar(u',') << Records{{"abcd", "e"}};
    QTest::newRow("quote never closed") << "x,\"abc\ndef,g" << QChar(u',') << Records{{"x", "abc\ndef,g"}};
    QTest::newRow("doubled quote, never closed") << "\"a\"\"b" << QChar(u',') << Records{{"a\"b"}};
    QTest::newRow("semicolons") << "a;\"b;c\";d,e\n" << QChar(u';') << Records{{"a", "b;c", "d,e"}};
    QTest::newRow("TABs") << "a\t\"b\tc\"\td,e\n" << QChar(u'\t') << Records{{"a", "b\tc", "d,e"}};
    QTest::newRow("nothing") << "" << QChar(u',') << Records{};
}

void InterchangeTest::csvRecords()
{
    QFETCH(QString, text);
    QFETCH(QChar, delimiter);
    QFETCH(Records, expected);
    QCOMPARE(records(text, delimiter), expected);
}

void InterchangeTest::csvFieldQuoting_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "Emma"
                           << "Emma";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("comma") << "Austen, Jane"
                           << "\"Austen, Jane\"";
    QTest::newRow("quotes") << "A \"classic\""
                            << "\"A \"\"classic\"\"\"";
    QTest::newRow("semicolon") << "a;b"
                               << "\"a;b\"";
    QTest::newRow("TAB") << "a\tb"
                         << "\"a\tb\"";
    QTest::newRow("line break") << "a\nb"
                                << "\"a\nb\"";
    QTest::newRow("blank at the start") << " a"
                                        << "\" a\"";
    QTest::newRow("blank at the end") << "a "
                                      << "\"a \"";
    QTest::newRow("formula kept as text") << "=1+1"
                                          << "=1+1";
}

void InterchangeTest::csvFieldQuoting()
{
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QString out;
    appendCsvField(out, field);
    QCOMPARE(out, expected);
    // Read back, the field is what it was.
    QCOMPARE(records(out + QStringLiteral("\r\n"), u','), Records{{field}});
}

void InterchangeTest::headerRecognition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<bool>("own");

    QTest::newRow("Goodreads") << goodreadsHeader << true << QChar(u',') << false;
    QTest::newRow("LibraryThing TSV") << libraryThingHeader << true << QChar(u'\t') << false;
    QTest::newRow("semicolons") << "Title;Author;Read\n" << true << QChar(u';') << false;
    QTest::newRow("letter case and blanks") << "  TITLE  ,\tAuthor(S) , my   review\r\n"
                                            << true << QChar(u',') << false;
    QTest::newRow("quoted names") << "\"Title\",\"Author\"\n" << true << QChar(u',') << false;
    QTest::newRow("title alone") << "Title\nEmma\n" << true << QChar(u',') << false;
    QTest::newRow("comma inside TAB-separated names") << "Title\tAuthor, first\tRead\n"
                                                      << true << QChar(u'\t') << false;
    QTest::newRow("Quirebook's own") << "Title,Author(s),Medium,Read,Gist\r\n" << true << QChar(u',') << true;
    QTest::newRow("own names in another case") << "title,author(s),medium,read,gist\r\n"
                                               << true << QChar(u',') << false;
    QTest::newRow("no title column") << "Author,Medium,Read\n" << true << QChar(u',') << false;
    QTest::newRow("a header without a title column") << "Book Title,Author\n" << true << QChar(u',') << false;
    QTest::newRow("German names") << "Titel;Autor;Format;Gelesen\r\n" << true << QChar(u';') << false;
    QTest::newRow("apostrophe-quoted names") << "'TITLE',\"'AUTHOR (first, last)'\",'DATE'\r\n"
                                             << true << QChar(u',') << false;
    QTest::newRow("unknown names only") << "Foo,Bar,Baz\n" << false << QChar() << false;
    QTest::newRow("list file line") << "Emma\tAusten, Jane\tPaperback\t1\tMatchmaking\n"
                                    << false << QChar() << false;
    QTest::newRow("list book called Title") << "Title\tAuthor\tMedium\t0\tGist\n"
                                            << false << QChar() << false;
    QTest::newRow("empty") << "" << false << QChar() << false;
    QTest::newRow("empty first line") << "\nTitle,Author\n" << false << QChar() << false;
}

void InterchangeTest::headerRecognition()
{
    QFETCH(QString, text);
    QFETCH(bool, recognised);
    QFETCH(QChar, delimiter);
    QFETCH(bool, own);
    const QByteArray bytes = text.toUtf8();
    const std::optional<ExportLayout> layout = recogniseExportHeader(view(bytes));
    QCOMPARE(layout.has_value(), recognised);
    if (layout) {
        QCOMPARE(QChar(layout->delimiter), delimiter);
        QCOMPARE(layout->ownExport, own);
    }
}

void InterchangeTest::exportsAsBooks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("Goodreads")
        << (goodreadsHeader +
            "1,Emma,Jane Austen,\"Austen, Jane\",,\"=\"\"0141439580\"\"\",\"=\"\"9780141439587\"\"\",4,3.9,"
            "Penguin,Paperback,474,2003,1815,2020/05/01,2020/04/01,,,read,\"Matchmaking, and its cost.\",,,"
            "1,0\n"
            "2,Good Omens,Terry Pratchett,\"Pratchett, Terry\",Neil "
            "Gaiman,=\"0060853980\",=\"9780060853983\","
            "0,4.2,,Hardcover,,,,,2021/01/01,to-read,to-read (#1),to-read,,,\"Lent to \"\"Sam\"\"\",0,0\n"
            "3,Dune,Frank Herbert,\"Herbert, Frank\",,,,5,4.3,Ace,Mass Market Paperback,,,,,2022/02/02,"
            "currently-reading,,currently-reading,\"Spice.\r\nWorms.\",,Private\tnote,0,1\n"
            "4,Kim,Rudyard Kipling,\"Kipling, Rudyard\",,,,3,3.7,,,,,,2019/03/03,2019/01/01,favorites,,"
            "favorites,,,,1,0\n")
               .toUtf8()
        << QStringList{"Emma|Jane Austen|Paperback|1|Matchmaking, and its cost.",
                       "Good Omens|Terry Pratchett, Neil Gaiman|Hardcover|0|Lent to \"Sam\"",
                       "Dune|Frank Herbert|Mass Market Paperback|0|Spice.  Worms. Private note",
                       "Kim|Rudyard Kipling||1|"};
    QTest::newRow("Goodreads, header only") << goodreadsHeader.toUtf8() << QStringList();
    QTest::newRow("LibraryThing TSV, UTF-16")
        << utf16(libraryThingHeader +
                     "101\tThe Hobbit\t\tTolkien, J. R. R.\tAuthor\t\tLovely.\t5\t\tA journey.\tPaperback "
                     "Book\t"
                     "Your library, Read\t0261102214\n"
                     "102\tΟδύσσεια\t\tΌμηρος\tAuthor\tFagles, Robert\t\t\tGift\t\tHardcover\tTo read\t\n"
                     "103\tBeloved\t\tMorrison, Toni\t\t\t\t\t\t\tEbook\tRead but unowned\t\n"
                     "104\tUlysses\t\tJoyce, James\t\t\t\t\t\t\t\tCurrently reading, Wishlist\t\n",
                 true, true)
        << QStringList{"The Hobbit|J. R. R. Tolkien|Paperback Book|1|Lovely.",
                       "Οδύσσεια|Όμηρος, Robert Fagles|Hardcover|0|Gift", "Beloved|Toni Morrison|Ebook|1|",
                       "Ulysses|James Joyce||0|"};
    QTest::newRow("LibraryThing CSV")
        << QByteArray(
               "\xEF\xBB\xBF"
               "Book Id,Title,Primary Author,Secondary Author,Media,Collections,Review,Comments,Summary\r\n"
               "7,Middlemarch,\"Eliot, George\",,Paperback,\"Your library, Read\",,Long.,\"A town, "
               "1830\"\r\n")
        << QStringList{"Middlemarch|George Eliot|Paperback|1|Long."};
    QTest::newRow("Tellico CSV")
        << QByteArray(
               "\"Title\",\"Subtitle\",\"Author\",\"Binding\",\"Publisher\",\"Read\",\"Comments\"\n"
               "\"Good Omens\",\"\",\"Terry Pratchett; Neil Gaiman\",\"Paperback\",\"Gollancz\",\"true\","
               "\"Funny\"\n"
               "\"Emma\",\"\",\"Jane Austen\",\"Hardback\",\"\",\"\",\"A \"\"classic\"\"\"\n")
        << QStringList{"Good Omens|Terry Pratchett, Neil Gaiman|Paperback|1|Funny",
                       "Emma|Jane Austen|Hardback|0|A \"classic\""};
    QTest::newRow("spreadsheet TSV, unknown extra column")
        << QByteArray("Title\tAuthor\tFormat\tRead\tNotes\tShelf Location\n"
                      "Emma\tJane Austen\tPaperback\tTRUE\tFun\tA3\n"
                      "Dune\tFrank Herbert\tE-book\tFALSE\t\tB1\n"
                      "Kim\tRudyard Kipling\t\t\xE2\x9C\x93\t\t\n"
                      "Ulysses\tJames Joyce\t\tx\t\t\n"
                      "Beloved\tToni Morrison\t\tno\t\t\n")
        << QStringList{"Emma|Jane Austen|Paperback|1|Fun", "Dune|Frank Herbert|E-book|0|",
                       "Kim|Rudyard Kipling||1|", "Ulysses|James Joyce||1|", "Beloved|Toni Morrison||0|"};
    QTest::newRow("semicolons, names in any case")
        << QByteArray("title ; AUTHORS ; Medium;read;Description\r\n"
                      "Ulysses;\"Joyce, James\";Paperback;Yes;\"Dublin; one day\"\r\n")
        << QStringList{"Ulysses|Joyce, James|Paperback|1|Dublin; one day"};
    QTest::newRow("missing columns, short and long records")
        << QByteArray("Title,Writer\nEmma,Jane Austen\nDune\nKim,Rudyard Kipling,extra,cells\n")
        << QStringList{"Emma|Jane Austen||0|", "Dune|||0|", "Kim|Rudyard Kipling||0|"};
    QTest::newRow("blank records skipped, a book without title kept")
        << QByteArray("Title,Author\n\n , \n,Anonymous\n") << QStringList{"|Anonymous||0|"};
    QTest::newRow("HTML gist: a picture leaves nothing")
        << QByteArray("Title,Review\nEmma,\"<p>Fine<img src=\"\"file:///etc/hostname\"\">.</p>\"\n")
        << QStringList{"Emma|||0|Fine."};
    QTest::newRow("several gists and blanks around cells")
        << QByteArray("Title,Review,Notes,Summary\n  Emma  , Good. ,,\"Short\nand sweet\"\n")
        << QStringList{"Emma|||0|Good. Short and sweet"};
    QTest::newRow("Quirebook's own, cells kept exactly")
        << QByteArray("\xEF\xBB\xBFTitle,Author(s),Medium,Read,Gist\r\n"
                      "\" Emma \",\"Austen, Jane; and friend\",,1,\r\n,,,0,\r\n")
        << QStringList{" Emma |Austen, Jane; and friend||1|", "|||0|"};
}

void InterchangeTest::exportsAsBooks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    const ExportRead read = readExportBytes(bytes);
    QCOMPARE(read.status, ImportProbe::Ok);
    QCOMPARE(rows(read.books), expected);

    // The file reader finds the same.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    QVERIFY(writeBytes(path, bytes));
    const ExportRead fromFile = readExportFile(path);
    QCOMPARE(fromFile.status, ImportProbe::Ok);
    QCOMPARE(rows(fromFile.books), expected);
}

void InterchangeTest::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    const QString text = QStringLiteral("Title,Author\nΟδύσσεια,Όμηρος\nCafé 😀,Zoë\n");
    const QStringList books{"Οδύσσεια|Όμηρος||0|", "Café 😀|Zoë||0|"};
    QTest::newRow("UTF-8") << text.toUtf8() << books;
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << books;
    QTest::newRow("UTF-16LE with mark") << utf16(text, true, true) << books;
    QTest::newRow("UTF-16BE with mark") << utf16(text, false, true) << books;
    QTest::newRow("UTF-16LE without mark") << utf16(text, true, false) << books;
    QTest::newRow("UTF-16BE without mark") << utf16(text, false, false) << books;
    QTest::newRow("Windows-1252 line among UTF-8")
        << QByteArray("Title,Author\n\x93"
                      "Caf\xE9\x94,Zo\xEB\nNa\xC3\xAFve,Kim\n")
        << QStringList{"\u201CCafé\u201D|Zoë||0|", "Naïve|Kim||0|"};
    // A field that is valid UTF-8 stays UTF-8 beside one that is not, in the same record.
    QTest::newRow("Windows-1252 field beside UTF-8 fields")
        << QByteArray("Title,Author,Notes\nCort\xC3\xA1zar,Zo\xC3\xAB,Caf\xE9\n")
        << QStringList{"Cortázar|Zoë||0|Café"};
}

void InterchangeTest::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    const ExportRead read = readExportBytes(bytes);
    QCOMPARE(read.status, ImportProbe::Ok);
    QCOMPARE(rows(read.books), expected);
}

void InterchangeTest::notExportsOrNotText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("kind");

    QTest::newRow("list file") << QByteArray("Emma\tAusten, Jane\tPaperback\t1\t\n") << int(ImportProbe::Ok)
                               << int(ImportGuess::ListFile);
    QTest::newRow("list file, UTF-16")
        << utf16("Title\tX\tY\t0\t\n", true, true) << int(ImportProbe::Ok) << int(ImportGuess::ListFile);
    QTest::newRow("empty") << QByteArray() << int(ImportProbe::Ok) << int(ImportGuess::NoBooks);
    QTest::newRow("a byte-order mark alone, UTF-16")
        << QByteArray("\xFF\xFE") << int(ImportProbe::Ok) << int(ImportGuess::NoBooks);
    QTest::newRow("picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << int(ImportProbe::NotText)
                             << int(ImportGuess::NoBooks);
    // A NUL here and there is a flaw in text, read as a blank; data is full of them.
    QTest::newRow("NUL after a header")
        << QByteArray("Title,Author\nEm\0ma,Jane\n", 24) << int(ImportProbe::Ok) << int(ImportGuess::Export);
    QTest::newRow("NULs through the start") << QByteArray("Title,Author\n\0\0\0\0ma,Jane\n", 26)
                                            << int(ImportProbe::NotText) << int(ImportGuess::NoBooks);
    QTest::newRow("titles, one with a comma")
        << QByteArray("Emma, a novel\nDune\n") << int(ImportProbe::Ok) << int(ImportGuess::ListFile);
    QTest::newRow("the same number of semicolons")
        << QByteArray("a;b;c\nd;e;f\n") << int(ImportProbe::Ok) << int(ImportGuess::ExportOrList);
    QTest::newRow("a quoted comma") << QByteArray("Emma,\"Austen, Jane\"\nDune,Herbert\n")
                                    << int(ImportProbe::Ok) << int(ImportGuess::Export);
    QTest::newRow("a quoted line break")
        << QByteArray("Emma,\"one\ntwo\"\n") << int(ImportProbe::Ok) << int(ImportGuess::Export);
    QTest::newRow("a quote inside a title is text")
        << QByteArray("He said \"hi, there\"\nDune\n") << int(ImportProbe::Ok) << int(ImportGuess::ListFile);
}

void InterchangeTest::notExportsOrNotText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(int, kind);
    const ExportRead read = readExportBytes(bytes);
    QCOMPARE(int(read.status), status);
    QCOMPARE(int(read.guess.kind), kind);
}

void InterchangeTest::readCellWords_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("read");
    for (const char* yes : {"true", "TRUE", "Yes", "y", "X", "1", " 1 ", "\u2713", "\u2714", "\u2611", "WAHR",
                            "ja", "VRAI", "oui", "VERDADERO", "s\u00ed", "VERO", "s\u00ec", "WAAR"}) {
        QTest::newRow(yes) << QString::fromUtf8(yes) << true;
    }
    for (const char* no : {"false", "No", "n", "0", "", "\u2717", "maybe", "11", "read", "FALSCH", "nein",
                           "FAUX", "FALSO", "ONWAAR", "nee"}) {
        QTest::newRow(*no ? no : "(empty)") << QString::fromUtf8(no) << false;
    }
}

void InterchangeTest::readCellWords()
{
    QFETCH(QString, cell);
    QFETCH(bool, read);
    QCOMPARE(readCellSaysRead(cell), read);
}

void InterchangeTest::realFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>(
        "userFields"); // "column=field,..." the user sets in the dialog; empty: as guessed
    QTest::addColumn<QStringList>("books"); // as the import reads them; for a list file, as the list reader

    const QChar none;
    QTest::newRow("Goodreads: HTML review, ISBNs as formulas, shelves, multi-line note")
        << "goodreads_library_export.csv" << int(ImportGuess::Export) << QChar(u',') << true << ""
        << QStringList{"Pride and Prejudice|Jane Austen|Paperback|1|Sharp and funny. The ball at Netherfield "
                       "& the letter.",
                       "Good Omens|Terry Pratchett, Neil Gaiman|Hardcover|0|Lent to Sam, back by May",
                       "The Hunger Games|Suzanne Collins|Kindle Edition|0|Tense. Half way."};
    QTest::newRow("Goodreads rows without their header, known by their shape")
        << "goodreads_headerless.csv" << int(ImportGuess::Export) << QChar(u',') << false << ""
        << QStringList{"Pride and Prejudice|Jane Austen|Paperback|1|Sharp and funny. The ball at Netherfield "
                       "& the letter.",
                       "Good Omens|Terry Pratchett, Neil Gaiman|Hardcover|0|Lent to Sam, back by May",
                       "The Hunger Games|Suzanne Collins|Kindle Edition|0|Tense. Half way."};
    QTest::newRow("rows without a header: the user maps them")
        << "headerless.csv" << int(ImportGuess::Export) << QChar(u',') << false
        << "2=Title,3=Authors,4=Medium"
        << QStringList{"Walden|Henry David Thoreau|Paperback|0|",
                       "Good Omens, a novel|Terry Pratchett, Neil Gaiman||0|"};
    QTest::newRow("LibraryThing TSV: last-first, | names, generated Summary, 8-bit byte in Subjects")
        << "librarything_export.tsv" << int(ImportGuess::Export) << QChar(u'\t') << true << ""
        << QStringList{
               "More Than Two|Franklin Veaux, Eve Rickert, Janet Hardy|Paperback|1|Signed copy From the fair",
               "Rayuela|Julio Cortázar|Hardcover|1|Un juego.", "The Odyssey|Homer, Robert Fagles|Ebook|0|"};
    QTest::newRow("LibraryThing's older CSV: apostrophe-quoted names, multi-line Subjects")
        << "librarything_old.csv" << int(ImportGuess::Export) << QChar(u',') << true << ""
        << QStringList{"Middlemarch|George Eliot||0|Long, and worth it.",
                       "Bleak House|Charles Dickens||0|Fog."};
    QTest::newRow("calibre catalog: & between authors, #read, HTML comments")
        << "calibre_catalog.csv" << int(ImportGuess::Export) << QChar(u',') << true << ""
        << QStringList{"Good Omens|Terry Pratchett, Neil Gaiman||1|Funny. The end of the world & a baby.",
                       "Frankenstein|Mary Shelley||0|"};
    QTest::newRow("Tellico: Plot Summary and Comments, Subtitle left out")
        << "tellico_export.csv" << int(ImportGuess::Export) << QChar(u',') << true << ""
        << QStringList{
               "Frankenstein|Mary Shelley|Paperback|1|A creature made and abandoned. Read for the club",
               "The Odyssey|Homer, Robert Fagles|Hardback|0|Gift from Anna"};
    QTest::newRow("StoryGraph: Read Status")
        << "storygraph_export.csv" << int(ImportGuess::Export) << QChar(u',') << true << ""
        << QStringList{"Dracula|Bram Stoker|paperback|1|Letters and diaries.", "Emma|Jane Austen|digital|0|",
                       "Moby-Dick|Herman Melville|audio|0|"};
    QTest::newRow("Quirebook's own CSV, cells exactly")
        << "quirebook_export.csv" << int(ImportGuess::Export) << QChar(u',') << true << ""
        << QStringList{" Emma |Austen, Jane|Paperback|1|Matchmaking; \"Highbury\"",
                       "Dune|Herbert, Frank|E-book|0|"};
    const struct
    {
        const char* file;
        const char* books[2];
    } spreadsheets[] = {
        {"calc_en.csv", {"Walden|Henry David Thoreau|Paperback|1|", "Ulysses|James Joyce||0|"}},
        {"calc_de.csv", {"Der Zauberberg|Thomas Mann|Taschenbuch|1|", "Effi Briest|Theodor Fontane||0|"}},
        {"calc_fr.csv", {"Les Misérables|Victor Hugo|Poche|1|", "Germinal|Émile Zola||0|"}},
        {"calc_es.csv", {"Don Quijote|Miguel de Cervantes|Tapa dura|1|", "La Regenta|Leopoldo Alas||0|"}},
        {"calc_it.csv",
         {"I promessi sposi|Alessandro Manzoni|Brossura|1|",
          "Il Gattopardo|Giuseppe Tomasi di Lampedusa||0|"}},
        {"calc_nl.csv", {"Max Havelaar|Multatuli|Paperback|1|", "De avonden|Gerard Reve||0|"}},
    };
    for (const auto& sheet : spreadsheets) {
        QTest::addRow("spreadsheet, localised names and booleans: %s", sheet.file)
            << sheet.file << int(ImportGuess::Export)
            << QChar(QString::fromLatin1(sheet.file).endsWith(u"en.csv") ? u',' : u';') << true << ""
            << QStringList{QString::fromUtf8(sheet.books[0]), QString::fromUtf8(sheet.books[1])};
    }
    QTest::newRow("a header without a title column: the user picks it")
        << "name_author_year.csv" << int(ImportGuess::Export) << QChar(u',') << true << "1=Title"
        << QStringList{"Walden|Henry David Thoreau||0|", "Ulysses|James Joyce||0|"};
    QTest::newRow("titles with commas may be a list")
        << "titles_with_commas.txt" << int(ImportGuess::ExportOrList) << QChar(u',') << false << ""
        << QStringList{"Emma, a novel|||0|", "Walden, or Life in the Woods|||0|"};
    QTest::newRow("list file") << "list_file.txt" << int(ImportGuess::ListFile) << none << false << ""
                               << QStringList{"Emma|Jane Austen|Paperback|1|Matchmaking",
                                              "Dune|Frank Herbert|E-book|0|"};
    QTest::newRow("empty file") << "empty.csv" << int(ImportGuess::NoBooks) << none << false << ""
                                << QStringList();
    QTest::newRow("a byte-order mark alone")
        << "bom_only.txt" << int(ImportGuess::NoBooks) << none << false << "" << QStringList();
    QTest::newRow("blank lines only")
        << "blank_lines.txt" << int(ImportGuess::NoBooks) << none << false << "" << QStringList();
}

void InterchangeTest::realFiles()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    QFETCH(QChar, delimiter);
    QFETCH(bool, header);
    QFETCH(QString, userFields);
    QFETCH(QStringList, books);

    const QString path = QStringLiteral(QB_FIXTURES_DIR "/") + file;
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    const ImportProbe probe = probeImportFile(path);
    QCOMPARE(probe.status, ImportProbe::Ok);
    QCOMPARE(int(probe.guess.kind), kind);
    if (kind == ImportGuess::NoBooks) {
        QVERIFY(books.isEmpty());
        return;
    }
    if (kind == ImportGuess::ListFile || (kind == ImportGuess::ExportOrList && userFields.isEmpty())) {
        // Read as the list file it is, or as "Read as a Quirebook list" reads it.
        const BookListRead list = readBookListFile(path, true);
        QCOMPARE(list.status, BookListRead::Ok);
        QCOMPARE(rows(list.books), books);
        return;
    }
    ExportLayout layout = probe.guess.layout;
    QCOMPARE(QChar(layout.delimiter), delimiter);
    QCOMPARE(layout.header, header);
    QCOMPARE(layout.hasTitle(), userFields.isEmpty());
    for (const QString& pair : userFields.split(u',', Qt::SkipEmptyParts)) {
        const int column = pair.section(u'=', 0, 0).toInt() - 1;
        const QString field = pair.section(u'=', 1);
        const BookField f = field == u"Title"     ? BookField::Title
                            : field == u"Authors" ? BookField::Authors
                                                  : BookField::Medium;
        QVERIFY(column >= 0 && size_t(column) < layout.columns.size());
        layout.columns[size_t(column)] = plainUse(f);
    }
    QCOMPARE(rows(readExportBooks(view(probe.text), layout)), books);
    QCOMPARE(countExportBooks(view(probe.text), layout), size_t(books.size()));
    // Read from the file in blocks, as the window imports it once its dialog is answered.
    const BookListRead fromFile = readExportFile(path, layout);
    QCOMPARE(fromFile.status, BookListRead::Ok);
    QCOMPARE(rows(fromFile.books), books);
}

void InterchangeTest::csvRoundTrip()
{
    const std::vector<Book> books{
        makeBook("Emma", "Austen, Jane", "Paperback", true, "Matchmaking; \"Highbury\""),
        makeBook(" Dune ", "Herbert, Frank", "E-book", false, ""),
        makeBook("", "", "", false, ""),
        makeBook("=SUM(A1)", "Anon; Other", "", true, "Cafe, 😀 Οδύσσεια"),
        makeBook("Title", "Author(s)", "Medium", false, "Gist"),
    };
    const QByteArray bytes = formatCsvCatalogue(BookTable(books));
    QVERIFY(
        bytes.startsWith("\xEF\xBB\xBFTitle,Author(s),Medium,Read,Gist\r\nEmma,\"Austen, Jane\",Paperback,1,"
                         "\"Matchmaking; \"\"Highbury\"\"\"\r\n"));
    const ExportRead read = readExportBytes(bytes);
    QCOMPARE(read.status, ImportProbe::Ok);
    QCOMPARE(rows(read.books), rows(BookTable(books)));
    QVERIFY(read.books == BookTable(books));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("books.csv"));
    QString error;
    QVERIFY2(writeCsvFile(path, BookTable(books), &error), qPrintable(error));
    QCOMPARE(readBytes(path), bytes);
    QVERIFY(readExportFile(path).books == BookTable(books));

    // An empty catalogue is a header row alone.
    QCOMPARE(formatCsvCatalogue({}), QByteArray("\xEF\xBB\xBFTitle,Author(s),Medium,Read,Gist\r\n"));
    QVERIFY(!writeCsvFile(dir.filePath(QStringLiteral("no folder/books.csv")), BookTable(books), &error));
    QVERIFY(!error.isEmpty());
}

void InterchangeTest::csvFileFromStart()
{
    // A header is found from the file's beginning; books beyond the first block are all read.
    QByteArray bytes = "Title,Author\n";
    QStringList expected;
    for (int i = 0; bytes.size() < 3 * (1 << 16); ++i) {
        bytes += QStringLiteral("Book %1,\"Author, %1\"\n").arg(i).toUtf8();
        expected << QStringLiteral("Book %1|Author, %1||0|").arg(i);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.csv"));
    QVERIFY(writeBytes(path, bytes));
    const ExportRead read = readExportFile(path);
    QCOMPARE(read.status, ImportProbe::Ok);
    QCOMPARE(rows(read.books), expected);
}

// A file of several megabytes is read in parts at once; each part must begin where a record does, also
// where a line break inside quotes, or a lone quote in an unquoted field, lies near a part's start.
void InterchangeTest::largeFileInParts_data()
{
    QTest::addColumn<QByteArray>("firstRecord");
    QTest::addColumn<QString>("firstBook");

    QTest::newRow("quotes in pairs") << QByteArray("First,plain,,0,\r\n") << "First|plain||0|";
    QTest::newRow("a lone quote in an unquoted field")
        << QByteArray("5\" disk,plain,,0,\r\n") << "5\" disk|plain||0|";
}

void InterchangeTest::largeFileInParts()
{
    QFETCH(QByteArray, firstRecord);
    QFETCH(QString, firstBook);

    QByteArray bytes = "Title,Author(s),Medium,Read,Gist\r\n" + firstRecord;
    QStringList expected{firstBook};
    for (int i = 0; bytes.size() < 6 * (1 << 20); ++i) {
        const QByteArray n = QByteArray::number(i);
        // Every record holds quoted line breaks, so that a part's start can fall inside one.
        bytes += "Book " + n + ",\"Author, " + n + "\",Paperback," + (i % 2 ? "1" : "0") +
                 ",\"line one\nline " + n + "\r\nand \"\"three\"\"\"\r\n";
        expected << QStringLiteral("Book %1|Author, %1|Paperback|%2|line one line %1  and \"three\"")
                        .arg(i)
                        .arg(i % 2);
    }
    const ImportProbe probe = probeImportBytes(bytes);
    QCOMPARE(int(probe.guess.kind), int(ImportGuess::Export));
    QVERIFY(probe.guess.layout.ownExport);
    const BookTable books = readExportBooks(view(probe.text), probe.guess.layout);
    QCOMPARE(rows(books), expected);

    // The file is read in shares at once; read so, it gives the same books.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.csv"));
    QVERIFY(writeBytes(path, bytes + QByteArray(8 << 20, '\n')));
    const ImportProbe fromFile = probeImportFile(path);
    QCOMPARE(fromFile.status, ImportProbe::Ok);
    QCOMPARE(rows(readExportBooks(view(fromFile.text), fromFile.guess.layout)), expected);
    // A NUL byte in a share is a flaw read as a blank: here in place of the blank in a late book's title.
    QByteArray withNul = bytes + QByteArray(8 << 20, '\n');
    withNul[withNul.lastIndexOf("Book ") + 4] = '\0';
    QVERIFY(writeBytes(path, withNul));
    const ImportProbe withBlank = probeImportFile(path);
    QCOMPARE(withBlank.status, ImportProbe::Ok);
    QCOMPARE(rows(readExportBooks(view(withBlank.text), withBlank.guess.layout)), expected);
}

// Read in small segments on several threads, a text gives the same books as read in one piece, wherever
// the segments' ends fall: inside quoted line breaks, between CR and LF, inside doubled quotes, in the
// header row, or after a quote that is never closed.
void InterchangeTest::segmentsReadAsOne_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("books");

    const QByteArray own = "Title,Author(s),Medium,Read,Gist\r\n";
    QByteArray quoted = own;
    for (int i = 0; i < 12; ++i) {
        const QByteArray n = QByteArray::number(i);
        quoted += "Book " + n + ",\"Austen, " + n + "\",,1,\"one\ntwo\r\nthree\rfour \"\"" + n + "\"\"\"\r\n";
    }
    QTest::newRow("quoted line breaks, CRLF") << quoted << 12;
    QByteArray lf = quoted;
    lf.replace("\r\n", "\n");
    QTest::newRow("quoted line breaks, LF") << lf << 12;
    QByteArray cr = quoted;
    cr.replace("\r\n", "\r");
    QTest::newRow("quoted line breaks, CR") << cr << 12;
    QTest::newRow("a quote never closed")
        << own + "Emma,Austen,,0,plain\r\nDune,\"Herbert\r\nNext,line,,1,\r\nLast,one,,0,\r\n"
        << 2;
    QTest::newRow("a quote never closed, no line end after it")
        << own + "Emma,Austen,,0,x\r\nDune,\"Herb" << 2;
    QTest::newRow("a lone quote inside unquoted fields")
        << own + "5\" disk,a,,0,\r\nb,\"c\r\nd\",,1,\r\n12\" ruler,e,,0,\"f\ng\"\r\n"
        << 3;
    QByteArray huge = own + "Long,\"";
    for (int i = 0; i < 40; ++i) {
        huge += "line " + QByteArray::number(i) + "\n";
    }
    huge += "\",,1,\r\nAfter,it,,0,\r\nAnd,\"after\nthat\",,1,\r\n";
    QTest::newRow("a quoted cell longer than several segments") << huge << 3;
    QTest::newRow("a header row with quoted line breaks")
        << QByteArray(
               "\"Title\r\n\",\"Author\nor authors\",Review\nEmma,Austen,Fine\nDune,\"Herbert,\nF\",Long\n")
        << 2;
    QTest::newRow("HTML, blanks, empty records")
        << QByteArray(
               "Title,Author,Review\n\n  Emma ,\" Austen; Other\n\",\"<p>A <i>fine</i><br/>book</p>\"\n\n\n"
               "Dune,Herbert,\"\tTabs\tand\r\nbreaks\"\r\n,,\r\nLast,,\n")
        << 3;
    QByteArray nul = own + "Emma,Austen,,1,a\r\nDu";
    nul += '\0';
    nul += "ne,\"Her\nbert\",,0,\"b";
    nul += '\0';
    nul += "\"\r\nEnd,,,0,";
    QTest::newRow("NULs, no line end at the end") << nul << 3;
    QTest::newRow("header alone") << own << 0;
    const QString wide =
        QStringLiteral("Title,Author\r\n\"Caf\u00e9\r\nau lait\",\"M\u00fcller, A\"\r\nDune,Herbert\r\n");
    QTest::newRow("UTF-16 with a byte-order mark") << utf16(wide, true, true) << 2;
    QTest::newRow("UTF-16 big-endian without one") << utf16(wide, false, false) << 2;
    QTest::newRow("byte-order mark, then a quoted header")
        << QByteArray("\xEF\xBB\xBF\"Title\",Author\r\n\"Emma\n\",Austen\r\n") << 1;
}

void InterchangeTest::segmentsReadAsOne()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, books);

    const ImportProbe probe = probeImportBytes(bytes);
    QCOMPARE(probe.status, ImportProbe::Ok);
    ExportLayout layout = probe.guess.layout;
    layout.header = true;
    if (!layout.hasTitle()) {
        layout.columns.resize(std::max<size_t>(layout.columns.size(), 3));
        layout.columns[0] = plainUse(BookField::Title);
        layout.columns[1] = plainUse(BookField::Authors);
        layout.columns[2] = plainUse(BookField::Gist);
    }
    const QStringList whole = rows(readExportBooks(view(probe.text), layout, {size_t(1) << 30, 1}));
    QCOMPARE(whole.size(), books);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    QVERIFY(writeBytes(path, bytes));
    for (const size_t segment :
         {size_t(1), size_t(2), size_t(3), size_t(5), size_t(8), size_t(13), size_t(64)}) {
        for (const unsigned threads : {1u, 4u}) {
            const QByteArray shape = "segments of " + QByteArray::number(qulonglong(segment)) + " bytes, " +
                                     QByteArray::number(threads) + " threads";
            QVERIFY2(rows(readExportBooks(view(probe.text), layout, {segment, threads})) == whole, shape);
            QVERIFY2(countExportBooks(view(probe.text), layout, {segment, threads}) == size_t(books), shape);
            const BookListRead fromFile = readExportFile(path, layout, {segment, threads});
            QCOMPARE(fromFile.status, BookListRead::Ok);
            QVERIFY2(rows(fromFile.books) == whole, shape + " from the file");
        }
    }
}

QTEST_GUILESS_MAIN(InterchangeTest)
#include "tst_interchange.moc"
