// File / Open of other programs' exports (the import dialog asked, then added or replacing the catalogue),
// files with nothing to import, and Save As in CSV.

#include "MainWindowTesting.h"
#include "interchange/CsvWriter.h"
#include "interchange/ExportFile.h"
#include "support/TestBooks.h"

#include <QLineEdit>

using namespace mwt;

namespace {

using Choice = Platform::ImportChoice;

const QByteArray goodreadsFile =
    "Book Id,Title,Author,Author l-f,Additional Authors,ISBN,Binding,Date Read,Exclusive Shelf,My Review,"
    "Private Notes\r\n"
    "1,Emma,Jane Austen,\"Austen, Jane\",,\"=\"\"0141439580\"\"\",Paperback,2020/05/01,read,\"Matchmaking,\n"
    "and its cost.\",\r\n"
    "2,Good Omens,Terry Pratchett,\"Pratchett, Terry\",Neil "
    "Gaiman,=\"0060853980\",Hardcover,,to-read,,Lent\r\n";
const QStringList goodreadsBooks{"Emma|Jane Austen|Paperback|1|Matchmaking, and its cost.",
                                 "Good Omens|Terry Pratchett, Neil Gaiman|Hardcover|0|Lent"};
const QStringList oldBooks{"Old one|Nobody|Paperback|0|", "Old two|Nobody|Paperback|1|Kept"};

const QString csvFilter = QStringLiteral("CSV with a header row (*.csv)");

QString noBooks(const QString& path)
{
    return QStringLiteral("\"%1\" holds no books. The catalogue is unchanged.")
        .arg(QDir::toNativeSeparators(path));
}

// The file names the import dialog was asked about, with "+list" where it offered to read a list.
QStringList asked(const FakePlatform& fake)
{
    QStringList out;
    for (const Platform::ImportRequest& r : fake.importRequests) {
        out << r.fileName + (r.offerListReading ? "+list" : "");
    }
    return out;
}

} // namespace

class tst_Window1Imports : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exportIsAsked_data();
    void exportIsAsked();
    void exportWithoutBooks_data();
    void exportWithoutBooks();
    void listFileIsNotAsked_data();
    void listFileIsNotAsked();
    void saveAsWritesCsv_data();
    void saveAsWritesCsv();
    void saveAsAsksBeforeReplacingTheLongerName();
    void csvComesBack_data();
    void csvComesBack();
    void nothingToImport_data();
    void nothingToImport();
    void userMapping_data();
    void userMapping();
    void twoUnrecognisedOpens_data();
    void twoUnrecognisedOpens();

private:
    // Writes bytes as the file name in a temporary folder and opens it with File / Open, answering the
    // question, if asked, with answer. Returns the file's path.
    QString openFile(const QString& name, const QByteArray& bytes, Choice answer);

    std::unique_ptr<FakePlatform> m_fake;
    std::unique_ptr<Window1> m_window;
    QTemporaryDir m_dir;
};

void tst_Window1Imports::init()
{
    freshStart();
    QFile::remove(bookListPath() + u'~');
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    m_fake = std::make_unique<FakePlatform>();
    Window1::setQuitRequest([] {});
    QVERIFY(writeBytes(bookListPath(), listText(oldBooks)));
    m_window = showMainWindow();
    QVERIFY(m_window);
}

void tst_Window1Imports::cleanup()
{
    m_window.reset();
    m_fake.reset();
    QFile::remove(bookListPath() + u'~');
    freshStart();
}

QString tst_Window1Imports::openFile(const QString& name, const QByteArray& bytes, Choice answer)
{
    const QString picked = m_dir.filePath(name);
    if (!writeBytes(picked, bytes)) {
        return {};
    }
    m_fake->openAnswer = picked;
    m_fake->importAnswer = answer;
    return m_window->_FileOpen_Action() ? picked : QString();
}

void tst_Window1Imports::exportIsAsked_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("expectedRows");
    QTest::addColumn<bool>("previousKept");

    QTest::newRow("Add to Catalogue")
        << goodreadsFile << int(Choice::Add) << oldBooks + goodreadsBooks << false;
    QTest::newRow("Replace Catalogue") << goodreadsFile << int(Choice::Replace) << goodreadsBooks << true;
    QTest::newRow("Cancel") << goodreadsFile << int(Choice::Cancel) << oldBooks << false;
    QTest::newRow("one book added") << QByteArray("Title,Author\nSolo,Anon\n") << int(Choice::Add)
                                    << oldBooks + QStringList{"Solo|Anon||0|"} << false;
}

void tst_Window1Imports::exportIsAsked()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, answer);
    QFETCH(QStringList, expectedRows);
    QFETCH(bool, previousKept);

    const QString picked = openFile("goodreads_library_export.csv", bytes, Choice(answer));
    QVERIFY(!picked.isEmpty());

    QCOMPARE(asked(*m_fake), QStringList{picked});
    QVERIFY(m_fake->importRequests.front().guess.hasTitle());
    QCOMPARE(m_fake->messages, QStringList());
    QCOMPARE(rows(m_window->model()), expectedRows);
    QCOMPARE(readKeyDisagreement(m_window->model()), QString());
    QCOMPARE(readBytes(bookListPath()), listText(expectedRows));
    QCOMPARE(control<QLineEdit>(m_window.get(), "NoBooks")->text(), QString::number(expectedRows.size()));
    QCOMPARE(QFileInfo::exists(bookListPath() + u'~'), previousKept);
    if (previousKept) {
        QCOMPARE(readBytes(bookListPath() + u'~'), listText(oldBooks));
    }
    QCOMPARE(readBytes(picked), bytes);
}

void tst_Window1Imports::exportWithoutBooks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    QTest::newRow("header only") << QByteArray("Title,Author,Read\r\n")
                                 << "\"%1\" has a header row but no books. The catalogue is unchanged.";
    QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                               << "\"%1\" is not a book list: it holds data that is not text. The catalogue "
                                  "is unchanged.";
}

void tst_Window1Imports::exportWithoutBooks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    const QString picked = openFile("export.csv", bytes, Choice::Replace);
    QVERIFY(!picked.isEmpty());

    QCOMPARE(asked(*m_fake), QStringList());
    QCOMPARE(m_fake->messages, QStringList{message.arg(QDir::toNativeSeparators(picked))});
    QCOMPARE(rows(m_window->model()), oldBooks);
    QCOMPARE(readBytes(bookListPath()), listText(oldBooks));
    QVERIFY(!QFileInfo::exists(bookListPath() + u'~'));
}

void tst_Window1Imports::listFileIsNotAsked_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expectedRows");

    QTest::newRow("list whose first book is called Title")
        << QByteArray("Title\tAuthor\tMedium\t1\tGist\nEmma\tAusten\t\t0\t\n")
        << QStringList{"Title|Author|Medium|1|Gist", "Emma|Austen||0|"};
    QTest::newRow("list of bare titles with commas")
        << QByteArray("Emma, a novel\nDune\n") << QStringList{"Emma, a novel|||0|", "Dune|||0|"};
}

void tst_Window1Imports::listFileIsNotAsked()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expectedRows);

    QVERIFY(!openFile("list.txt", bytes, Choice::Add).isEmpty());

    QCOMPARE(asked(*m_fake), QStringList());
    QCOMPARE(rows(m_window->model()), expectedRows);
    QCOMPARE(readBytes(bookListPath()), listText(expectedRows));
    QCOMPARE(readBytes(bookListPath() + u'~'), listText(oldBooks));
}

void tst_Window1Imports::saveAsWritesCsv_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter"); // empty: the default one
    QTest::addColumn<bool>("csv");
    QTest::addColumn<QString>("written"); // the name of the file written

    QTest::newRow("text name, default filter") << "books.txt" << QString() << false << "books.txt";
    QTest::newRow("csv name, default filter") << "books.csv" << QString() << true << "books.csv";
    QTest::newRow("csv name in capitals") << "BOOKS.CSV" << QString() << true << "BOOKS.CSV";
    QTest::newRow("csv filter, no extension") << "books" << csvFilter << true << "books.csv";
    QTest::newRow("text filter, no extension") << "books"
                                               << "Text (*.txt)" << false << "books.txt";
    QTest::newRow("csv filter, text name") << "books.txt" << csvFilter << true << "books.txt";
    QTest::newRow("text filter, csv in the middle") << "books.csv.txt"
                                                    << "Text (*.txt)" << false << "books.csv.txt";
}

void tst_Window1Imports::saveAsWritesCsv()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(bool, csv);
    QFETCH(QString, written);

    const QString target = m_dir.filePath(name);
    QFile::remove(m_dir.filePath(written));
    m_fake->saveAnswer = target;
    m_fake->saveFilterAnswer = filter;

    QVERIFY(m_window->_FileSaveAs_Action());

    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QCOMPARE(m_fake->saveSuggestions, QStringList{QDir(documents).filePath("Library Data XXX.txt")});
    QCOMPARE(m_fake->saveFilters, QStringList{"Text (*.txt);;" + csvFilter});
    QCOMPARE(m_fake->messages, QStringList());
    const QByteArray expected =
        csv ? QByteArray("\xEF\xBB\xBFTitle,Author(s),Medium,Read,Gist\r\nOld one,Nobody,Paperback,0,\r\n"
                         "Old two,Nobody,Paperback,1,Kept\r\n")
            : listText(oldBooks);
    QCOMPARE(readBytes(m_dir.filePath(written)), expected);
    QCOMPARE(QFileInfo::exists(target), target == m_dir.filePath(written));
    QCOMPARE(readBytes(bookListPath()), listText(oldBooks));
    QCOMPARE(m_fake->confirmations, QStringList());
}

void tst_Window1Imports::saveAsAsksBeforeReplacingTheLongerName()
{
    // The dialog asked about "books"; "books.csv" is there already and is only replaced when the user says
    // so.
    const QString longer = m_dir.filePath("kept.csv");
    QVERIFY(writeBytes(longer, "someone else's\n"));
    m_fake->saveAnswer = m_dir.filePath("kept");
    m_fake->saveFilterAnswer = csvFilter;
    m_fake->confirmAnswer = false;
    QVERIFY(m_window->_FileSaveAs_Action());
    QCOMPARE(m_fake->confirmations,
             QStringList{QStringLiteral("\"%1\" already exists. Do you want to replace it?")
                             .arg(QDir::toNativeSeparators(longer))});
    QCOMPARE(readBytes(longer), QByteArray("someone else's\n"));
    m_fake->confirmAnswer = true;
    QVERIFY(m_window->_FileSaveAs_Action());
    QVERIFY(readBytes(longer).startsWith("\xEF\xBB\xBFTitle,Author(s),Medium,Read,Gist\r\n"));
}

void tst_Window1Imports::csvComesBack_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("copies");

    QTest::newRow("added") << int(Choice::Add) << 2;
    QTest::newRow("replacing") << int(Choice::Replace) << 1;
}

void tst_Window1Imports::csvComesBack()
{
    QFETCH(int, answer);
    QFETCH(int, copies);

    // Cells that need quoting, and a title that is a header's word.
    m_window->model().appendBook(
        makeBook("Title", "Author(s), \"and\" others", "Medium; large", true, " Gist "));
    m_window->model().appendBook(makeBook("=1+1", "Austen, Jane", "", false, "Cafe, \u00e9t\u00e9"));
    QVERIFY(m_window->SaveList());
    const QStringList table = rows(m_window->model());

    const QString exported = m_dir.filePath("books.csv");
    m_fake->saveAnswer = exported;
    QVERIFY(m_window->_FileSaveAs_Action());
    QCOMPARE(readBytes(exported), formatCsvCatalogue(m_window->model().books()));

    m_fake->openAnswer = exported;
    m_fake->importAnswer = Choice(answer);
    QVERIFY(m_window->_FileOpen_Action());
    QCOMPARE(asked(*m_fake), QStringList{exported});
    QStringList expected;
    for (int i = 0; i < copies; ++i) {
        expected += table;
    }
    QCOMPARE(rows(m_window->model()), expected);
    QCOMPARE(readKeyDisagreement(m_window->model()), QString());
    QCOMPARE(readBytes(bookListPath()), listText(expected));
}

void tst_Window1Imports::nothingToImport_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("a byte-order mark alone") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("blank lines") << QByteArray("\r\n\n   \n");
}

void tst_Window1Imports::nothingToImport()
{
    QFETCH(QByteArray, bytes);

    const QString picked = openFile("nothing.txt", bytes, Choice::Replace);
    QVERIFY(!picked.isEmpty());

    QCOMPARE(asked(*m_fake), QStringList());
    QCOMPARE(m_fake->messages, QStringList{noBooks(picked)});
    QCOMPARE(rows(m_window->model()), oldBooks);
    QCOMPARE(readBytes(bookListPath()), listText(oldBooks));
    QVERIFY(!QFileInfo::exists(bookListPath() + u'~'));
}

void tst_Window1Imports::userMapping_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("offersList");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("titleColumn"); // set to Title by the user; -1: none
    QTest::addColumn<bool>("skipDuplicates");
    QTest::addColumn<QStringList>("expectedRows");

    const QByteArray unknownNames = "Name,Author,Year\nWalden,Thoreau,1854\nOld one,Nobody,1900\n";
    QTest::newRow("title column chosen, added")
        << unknownNames << false << int(Choice::Add) << 0 << false
        << oldBooks + QStringList{"Walden|Thoreau||0|", "Old one|Nobody||0|"};
    QTest::newRow("duplicates skipped") << unknownNames << false << int(Choice::Add) << 0 << true
                                        << oldBooks + QStringList{"Walden|Thoreau||0|"};
    QTest::newRow("no title column: nothing imported")
        << unknownNames << false << int(Choice::Replace) << -1 << false << oldBooks;
    QTest::newRow("read as a list") << QByteArray("Emma, a novel\nWalden, or Life in the Woods\n") << true
                                    << int(Choice::ReadAsList) << -1 << false
                                    << QStringList{"Emma, a novel|||0|", "Walden, or Life in the Woods|||0|"};
    QTest::newRow("titles with commas, read as an export")
        << QByteArray("Emma, a novel\nWalden, or Life in the Woods\n") << true << int(Choice::Add) << 0
        << false << oldBooks + QStringList{"Emma|||0|", "Walden|||0|"};
}

void tst_Window1Imports::userMapping()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, offersList);
    QFETCH(int, answer);
    QFETCH(int, titleColumn);
    QFETCH(bool, skipDuplicates);
    QFETCH(QStringList, expectedRows);

    const QString picked = m_dir.filePath("picked.csv");
    QVERIFY(writeBytes(picked, bytes));
    const ImportProbe probe = probeImportBytes(bytes);
    ExportLayout layout = probe.guess.layout;
    if (titleColumn >= 0) {
        layout.columns.at(size_t(titleColumn)) = plainUse(BookField::Title);
    }
    m_fake->openAnswer = picked;
    m_fake->importAnswer = Choice(answer);
    m_fake->importLayoutAnswer = layout;
    m_fake->skipDuplicatesAnswer = skipDuplicates;
    QVERIFY(m_window->_FileOpen_Action());

    QCOMPARE(asked(*m_fake), QStringList{picked + (offersList ? "+list" : "")});
    QCOMPARE(rows(m_window->model()), expectedRows);
    QCOMPARE(readBytes(bookListPath()), listText(expectedRows));
}

// Files a person may pick by mistake, two in a row, each answered as carelessly as the dialog allows:
// the catalogue is still there, in the window and on disk.
void tst_Window1Imports::twoUnrecognisedOpens_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");

    const QByteArray headerless =
        "1,Emma,Jane Austen,\"Austen, Jane\",,=\"0141439580\",Paperback,read\n"
        "2,Dune,Frank Herbert,\"Herbert, Frank\",,=\"0441013597\",Hardcover,to-read\n";
    QTest::newRow("empty, then a lone byte-order mark") << QByteArray() << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("headerless Goodreads, then unknown names")
        << headerless << QByteArray("Name;Wer;Jahr\nX;Y;1999\n");
    QTest::newRow("a picture, then blank lines")
        << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << QByteArray("\n\n");
}

void tst_Window1Imports::twoUnrecognisedOpens()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);

    QVERIFY(!openFile("first.csv", first, Choice::Replace).isEmpty());
    QVERIFY(!openFile("second.csv", second, Choice::Replace).isEmpty());

    QCOMPARE(rows(m_window->model()), oldBooks);
    QCOMPARE(readBytes(bookListPath()), listText(oldBooks));
    QVERIFY(!QFileInfo::exists(bookListPath() + u'~'));
    for (const Platform::ImportRequest& r : m_fake->importRequests) {
        QVERIFY(!r.guess.hasTitle());
    }
}

QB_MAIN_WINDOW_TEST_MAIN(tst_Window1Imports)
#include "tst_window1imports.moc"
