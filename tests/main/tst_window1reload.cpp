// The table rebuilt from the list file after Find, Remove and the return from the Gist view: what the
// window shows afterwards is exactly what the file holds, whether the rows were read again or kept.

#include "MainWindowTesting.h"
#include "catalogue/BookListFile.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>

using namespace mwt;

class tst_Window1Reload : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_f.start(); }
    void cleanup() { m_f.stop(); }

    void rebuiltTableIsTheFile_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("oddity");
        for (const char* command : {"find", "remove", "gist"}) {
            for (const char* oddity : {"", "read key", "lone surrogate", "byte-order mark first"}) {
                QTest::addRow("%s, %s", command, *oddity ? oddity : "nothing odd") << command << oddity;
            }
        }
    }
    void rebuiltTableIsTheFile()
    {
        QFETCH(QString, command);
        QFETCH(QString, oddity);
        QVERIFY(writeBytes(bookListPath(), listText(manyBooks(40))));
        m_f.window = showMainWindow();
        QVERIFY(m_f.window);
        Window1* w = m_f.window.get();
        BookModel& model = w->model();
        // Cells that the file cannot hold as they are, put there as an edit or the read box's click can.
        if (oddity == "read key") {
            model.setReadKey(5, QStringLiteral("x"));
        } else if (oddity == "lone surrogate") {
            model.setCellText(5, TitleColumn, QStringLiteral("Half") + QChar(0xD800));
        } else if (oddity == "byte-order mark first") {
            model.setCellText(0, TitleColumn, QChar(0xFEFF) + QStringLiteral("First"));
        }
        // Where the row's title lies: the same place after the command means the rows were kept.
        const void* keptTitle = model.books().cell(10, TitleColumn).data();
        w->LB1()->selectRow(20);
        if (command == "find") {
            control<QLineEdit>(w, "SearchString")->setText(QStringLiteral("Book 03"));
            w->MyFind_Action();
        } else if (command == "remove") {
            m_f.fake->confirmAnswer = true;
            w->DeleteRow_Action();
        } else {
            auto* gist = control<QCheckBox>(w, "MyGist");
            gist->setChecked(true);
            w->MyGist_Action();
            gist->setChecked(false);
            w->MyGist_Action();
        }
        QCOMPARE(m_f.fake->messages, QStringList());
        const BookListRead onDisk = readBookListFile(bookListPath(), false);
        QCOMPARE(onDisk.status, BookListRead::Ok);
        QCOMPARE(int(onDisk.books.size()), command == "remove" ? 39 : 40);
        QCOMPARE(rows(model), [&] {
            BookModel fromFile;
            fromFile.setBooks(onDisk.books);
            return rows(fromFile);
        }());
        QVERIFY(model.books() == onDisk.books);
        QCOMPARE(readKeyDisagreement(model), QString());
        QCOMPARE(control<QLineEdit>(w, "NoBooks")->text(), QString::number(model.rowCount()));
        QVERIFY(!w->LB1()->selectionModel()->hasSelection());
        if (oddity.isEmpty()) {
            // Nothing was odd: the rows just saved were kept instead of being read again.
            QCOMPARE(static_cast<const void*>(model.books().cell(10, TitleColumn).data()), keptTitle);
        }
    }

    // Find scrolls to the first match among the rows as the file gives them back, also when those differ
    // from the rows as they were before the save (half of a surrogate pair is written as U+FFFD).
    void findLooksInTheRowsTheFileGivesBack_data()
    {
        QTest::addColumn<QString>("searched");
        QTest::addColumn<int>("expectedTop");
        QTest::newRow("only the rows read back hold it")
            << QString(QStringLiteral("Half") + QChar(0xFFFD)) << 60;
        QTest::newRow("only the rows before the save held it")
            << QString(QStringLiteral("Half") + QChar(0xD800)) << 0;
        QTest::newRow("a plain title, rows kept") << QStringLiteral("Book 060") << 60;
    }
    void findLooksInTheRowsTheFileGivesBack()
    {
        QFETCH(QString, searched);
        QFETCH(int, expectedTop);
        QVERIFY(writeBytes(bookListPath(), listText(manyBooks(300))));
        m_f.window = showMainWindow();
        QVERIFY(m_f.window);
        Window1* w = m_f.window.get();
        if (!searched.startsWith(QStringLiteral("Book"))) {
            w->model().setCellText(60, TitleColumn,
                                   QStringLiteral("Half") + QChar(0xD800) + QStringLiteral(" a book"));
        }
        w->LB1()->verticalScrollBar()->setValue(30);
        control<QLineEdit>(w, "SearchString")->setText(searched);
        w->MyFind_Action();
        QCOMPARE(m_f.fake->messages, QStringList());
        QCOMPARE(w->LB1()->rowAt(0), expectedTop);
    }

    // Rows kept only while they and the file are still what the save left.
    void changesAfterTheSaveAreReadAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("the file rewritten by another program") << "file";
        QTest::newRow("a cell edited") << "cell";
        QTest::newRow("a second load") << "load";
    }
    void changesAfterTheSaveAreReadAgain()
    {
        QFETCH(QString, change);
        QVERIFY(writeBytes(bookListPath(), listText(manyBooks(10))));
        m_f.window = showMainWindow();
        QVERIFY(m_f.window);
        Window1* w = m_f.window.get();
        QVERIFY(w->SaveList());
        QStringList expected = rows(w->model());
        if (change == "file") {
            QVERIFY(writeBytes(bookListPath(), listText({"Other|Someone|Hardcover|1|new"})));
            expected = QStringList{"Other|Someone|Hardcover|1|new"};
        } else if (change == "cell") {
            w->model().setCellText(3, TitleColumn, QStringLiteral("Edited, not saved"));
        } else {
            w->LoadList();
            QVERIFY(writeBytes(bookListPath(), listText({"Later|Someone|Hardcover|0|"})));
            expected = QStringList{"Later|Someone|Hardcover|0|"};
        }
        w->LoadList();
        QCOMPARE(rows(w->model()), expected);
    }

private:
    MainWindowFixture m_f;
};

QB_MAIN_WINDOW_TEST_MAIN(tst_Window1Reload)
#include "tst_window1reload.moc"
