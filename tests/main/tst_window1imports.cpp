// File / Open of other programs' exports (asked, then added or replacing the catalogue), and Save As in CSV.

#include "MainWindowTesting.h"
#include "interchange/CsvWriter.h"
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

QString question(const QString& path, const QString& books)
{
    return QStringLiteral("\"%1\" holds %2 in a table with a header row. Add them after the books of the "
                          "catalogue, or replace the catalogue with them?")
        .arg(QDir::toNativeSeparators(path), books);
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
    void csvComesBack_data();
    void csvComesBack();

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
    QTest::addColumn<QString>("held");
    QTest::addColumn<QStringList>("expectedRows");
    QTest::addColumn<bool>("previousKept");

    QTest::newRow("Add to Catalogue")
        << goodreadsFile << int(Choice::Add) << "2 books" << oldBooks + goodreadsBooks << false;
    QTest::newRow("Replace Catalogue")
        << goodreadsFile << int(Choice::Replace) << "2 books" << goodreadsBooks << true;
    QTest::newRow("Cancel") << goodreadsFile << int(Choice::Cancel) << "2 books" << oldBooks << false;
    QTest::newRow("one book added") << QByteArray("Title\nSolo\n") << int(Choice::Add) << "1 book"
                                    << oldBooks + QStringList{"Solo|||0|"} << false;
}

void tst_Window1Imports::exportIsAsked()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, answer);
    QFETCH(QString, held);
    QFETCH(QStringList, expectedRows);
    QFETCH(bool, previousKept);

    const QString picked = openFile("goodreads_library_export.csv", bytes, Choice(answer));
    QVERIFY(!picked.isEmpty());

    QCOMPARE(m_fake->importQuestions, QStringList{question(picked, held)});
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
    QTest::newRow("NUL in a cell")
        << QByteArray("Title,Author\nEm\0ma,Austen\n", 26)
        << "\"%1\" is not a book list: it holds data that is not text. The catalogue "
           "is unchanged.";
}

void tst_Window1Imports::exportWithoutBooks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    const QString picked = openFile("export.csv", bytes, Choice::Replace);
    QVERIFY(!picked.isEmpty());

    QCOMPARE(m_fake->importQuestions, QStringList());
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

    QCOMPARE(m_fake->importQuestions, QStringList());
    QCOMPARE(rows(m_window->model()), expectedRows);
    QCOMPARE(readBytes(bookListPath()), listText(expectedRows));
    QCOMPARE(readBytes(bookListPath() + u'~'), listText(oldBooks));
}

void tst_Window1Imports::saveAsWritesCsv_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter"); // empty: the default one
    QTest::addColumn<bool>("csv");

    QTest::newRow("text name, default filter") << "books.txt" << QString() << false;
    QTest::newRow("csv name, default filter") << "books.csv" << QString() << true;
    QTest::newRow("csv name in capitals") << "BOOKS.CSV" << QString() << true;
    QTest::newRow("csv filter, no extension") << "books" << csvFilter << true;
    QTest::newRow("csv filter, text name") << "books.txt" << csvFilter << true;
    QTest::newRow("text filter, csv in the middle") << "books.csv.txt"
                                                    << "Text (*.txt)" << false;
}

void tst_Window1Imports::saveAsWritesCsv()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(bool, csv);

    const QString target = m_dir.filePath(name);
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
    QCOMPARE(readBytes(target), expected);
    QCOMPARE(readBytes(bookListPath()), listText(oldBooks));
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
    QCOMPARE(m_fake->importQuestions, QStringList{question(exported, "4 books")});
    QStringList expected;
    for (int i = 0; i < copies; ++i) {
        expected += table;
    }
    QCOMPARE(rows(m_window->model()), expected);
    QCOMPARE(readKeyDisagreement(m_window->model()), QString());
    QCOMPARE(readBytes(bookListPath()), listText(expected));
}

QB_MAIN_WINDOW_TEST_MAIN(tst_Window1Imports)
#include "tst_window1imports.moc"
