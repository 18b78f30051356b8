#include "settings/WindowPosition.h"

#include "support/FileSizeLimit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class SettingsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QByteArray& content)
    {
        const QString path = m_dir.filePath(QStringLiteral("quirebook1.txt"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }

private slots:
    void readsWindowPosition_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<WindowPosition>("expected");
        QTest::newRow("one directive")
            << QByteArray("#Window1Position 120,80,900,600\n") << WindowPosition{120, 80, 900, 600};
        QTest::newRow("name in any case")
            << QByteArray("#WINDOW1POSITION 1,2,3,4\n") << WindowPosition{1, 2, 3, 4};
        QTest::newRow("comment before")
            << QByteArray("'a comment\n#Window1Position 5,6,7,8\n") << WindowPosition{5, 6, 7, 8};
        QTest::newRow("empty line stops reading")
            << QByteArray("\n#Window1Position 5,6,7,8\n") << WindowPosition{};
        QTest::newRow("other first character stops")
            << QByteArray("x\n#Window1Position 5,6,7,8\n") << WindowPosition{};
        QTest::newRow("two fields") << QByteArray("#Window1Position 120,80\n")
                                    << WindowPosition{120, 80, 0, 0};
        QTest::newRow("empty field") << QByteArray("#Window1Position 1,,3,4\n") << WindowPosition{1, 0, 3, 4};
        QTest::newRow("last one wins") << QByteArray("#Window1Position 1,2,3,4\n#Window1Position 9,8,7,6\n")
                                       << WindowPosition{9, 8, 7, 6};
        QTest::newRow("hash line without blank skipped")
            << QByteArray("#nothing\n#Window1Position 1,2,3,4\n") << WindowPosition{1, 2, 3, 4};
        QTest::newRow("negative") << QByteArray("#Window1Position -10,-20,700,498\n")
                                  << WindowPosition{-10, -20, 700, 498};
        QTest::newRow("CRLF line ends")
            << QByteArray("'c\r\n#Window1Position 1,2,3,4\r\n") << WindowPosition{1, 2, 3, 4};
        QTest::newRow("no directive") << QByteArray("#Other 1,2,3,4\n") << WindowPosition{};
        QTest::newRow("only another directive") << QByteArray("#Other 1") << WindowPosition{};
        // A byte-order mark is the encoding's signature at the start of the file, a character elsewhere.
        QTest::newRow("byte-order mark before the directive")
            << QByteArray("\xEF\xBB\xBF#Window1Position 1,2,3,4\n") << WindowPosition{1, 2, 3, 4};
        QTest::newRow("byte-order mark before a comment")
            << QByteArray("\xEF\xBB\xBF'c\n#Window1Position 1,2,3,4\n") << WindowPosition{1, 2, 3, 4};
        QTest::newRow("byte-order mark at a later line's start stops")
            << QByteArray("'c\n\xEF\xBB\xBF#Window1Position 1,2,3,4\n") << WindowPosition{};
        QTest::newRow("a line ending in half a character")
            << QByteArray("'c\xC3\n#Window1Position 1,2,3,4\n") << WindowPosition{1, 2, 3, 4};
        QTest::newRow("two byte-order marks stop")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF#Window1Position 1,2,3,4\n") << WindowPosition{};
        QTest::newRow("empty file") << QByteArray() << WindowPosition{};
        QTest::newRow("reading stops after the block")
            << QByteArray("#Window1Position 1,2,3,4\n\n#Window1Position 9,9,9,9\n")
            << WindowPosition{1, 2, 3, 4};
        // The file is read a block of 64 KiB at a time; lines and their ends may span blocks.
        QTest::newRow("CR line ends")
            << QByteArray("'c\r#Other x\r#Window1Position 1,2,3,4\r") << WindowPosition{1, 2, 3, 4};
        QTest::newRow("no final line end")
            << QByteArray("'c\n#Window1Position 1,2,3,4") << WindowPosition{1, 2, 3, 4};
        QTest::newRow("CR LF across two blocks")
            << "'" + QByteArray(65534, 'c') + "\r\n#Window1Position 1,2,3,4\n"
            << WindowPosition{1, 2, 3, 4};
        QTest::newRow("CR alone at a block's end")
            << "'" + QByteArray(65534, 'c') + "\r#Window1Position 1,2,3,4\n"
            << WindowPosition{1, 2, 3, 4};
        QTest::newRow("empty line after a block's end CR")
            << "'" + QByteArray(65534, 'c') + "\r\r#Window1Position 1,2,3,4\n"
            << WindowPosition{};
        QTest::newRow("a comment of 300 KiB")
            << "'" + QByteArray(300 << 10, 'c') + "\n#Window1Position 5,6,7,8\n"
            << WindowPosition{5, 6, 7, 8};
    }
    void readsWindowPosition()
    {
        QFETCH(QByteArray, content);
        QFETCH(WindowPosition, expected);
        QList<directiveClass> directives{directiveClass{}};
        QCOMPARE(LoadWindowPosition(write(content), directives), expected);
    }

    void missingFileGivesDefaults()
    {
        QList<directiveClass> directives{directiveClass{}};
        QCOMPARE(LoadWindowPosition(m_dir.filePath(QStringLiteral("absent.txt")), directives),
                 (WindowPosition{150, 150, 700, 498}));
        QCOMPARE(LoadWindowPosition(QString(), directives), (WindowPosition{150, 150, 700, 498}));
    }

    void directivesKeepLowerCaseNameAndRawValue()
    {
        QList<directiveClass> directives{directiveClass{}};
        QVERIFY(ReadDirectives(write("#Window1Position  1,2 x\n"), directives));
        QCOMPARE(directives.size(), 2);
        QCOMPARE(directives.at(0), directiveClass{});
        QCOMPARE(directives.at(1).name, QStringLiteral("window1position"));
        QCOMPARE(directives.at(1).text, QStringLiteral(" 1,2 x"));
    }

    void aHugeBlockIsNotHeldWhole()
    {
        // Ten times more directive lines than a settings file may have: those after the limit are not read,
        // as if the block ended there, so such a file cannot take the memory of a directive a line.
        QByteArray content;
        for (int i = 0; i < 70000; ++i) {
            content += "#x y\n";
        }
        content += "#Window1Position 1,2,3,4\n";
        QList<directiveClass> directives{directiveClass{}};
        QCOMPARE(LoadWindowPosition(write(content), directives), WindowPosition{});
        QCOMPARE(directives.size(), 1 + 65536);
        QCOMPARE(directives.last(), (directiveClass{QStringLiteral("x"), QStringLiteral("y")}));

        // The reader of text in memory keeps the same limit.
        QList<directiveClass> fromText{directiveClass{}};
        readDirectiveLines(QString::fromLatin1(content), fromText);
        QCOMPARE(fromText, directives);
    }

    void numbersThatAreNotPlainIntegers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "42" << 42;
        QTest::newRow("fraction") << "12.9" << 12;
        QTest::newRow("trailing letters") << "12px" << 12;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("huge") << "99999999999999" << 2147483647;
    }
    void numbersThatAreNotPlainIntegers()
    {
        QFETCH(QString, field);
        QFETCH(int, expected);
        QCOMPARE(directiveNumber(field), expected);
    }

    void saveWritesOneLineThatReadsBack()
    {
        const QString path = write("'old comment\n#Other x y\n");
        QVERIFY(SaveWindowPosition(path, {-5, 150, 700, 498}));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("#Window1Position -5,150,700,498\n"));
        QList<directiveClass> directives{directiveClass{}};
        QCOMPARE(LoadWindowPosition(path, directives), (WindowPosition{-5, 150, 700, 498}));
    }

    void saveIntoMissingFolderFailsAndLeavesNothing()
    {
        const QString path = m_dir.filePath(QStringLiteral("no/such/folder/quirebook1.txt"));
        QVERIFY(!SaveWindowPosition(path, {1, 2, 3, 4}));
        QVERIFY(!QFile::exists(path));
    }

    void failedWriteKeepsTheOldFile()
    {
        // The line is held back until the file is committed, so it is that last write that fails here.
        const QByteArray old = "#Window1Position 1,2,3,4\n";
        const QString path = write(old);
        {
            const FileSizeLimit limit(8);
            QVERIFY(limit.isSet());
            QVERIFY(!SaveWindowPosition(path, {150, 150, 700, 498}));
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
    }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
