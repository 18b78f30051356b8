#include "update/Manifest.h"
#include "update/ManifestTags.h"
#include "update/UpdateTexts.h"
#include "update/VersionCompare.h"

#include <QTest>

class TestUpdate : public QObject
{
    Q_OBJECT
private slots:
    void tagValue_data();
    void tagValue();
    void manifestValues_data();
    void manifestValues();
    void versionComparison_data();
    void versionComparison();
    void fieldValue_data();
    void fieldValue();
    void upgradeText_data();
    void upgradeText();
    void descriptionShown_data();
    void descriptionShown();
    void errorText_data();
    void errorText();
};

void TestUpdate::tagValue_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("only the element") << "<CurrentVersion>1.2.0</CurrentVersion>"
                                      << "CurrentVersion"
                                      << "1.2.0";
    QTest::newRow("inside a root with prolog")
        << "<?xml "
           "version=\"1.0\"?>\n<Update>\n<Free>Yes</Free>\n<CurrentVersion>2.0</CurrentVersion>\n</Update>"
        << "CurrentVersion"
        << "2.0";
    QTest::newRow("lower-case tags") << "<currentversion>1.3.0</currentversion>"
                                     << "CurrentVersion"
                                     << "1.3.0";
    QTest::newRow("mixed-case closing tag") << "<Free>yes</FREE>"
                                            << "Free"
                                            << "yes";
    QTest::newRow("not trimmed") << "<CurrentVersion> 1.2.0 </CurrentVersion>"
                                 << "CurrentVersion"
                                 << " 1.2.0 ";
    QTest::newRow("entities kept") << "<Description>Fish &amp; chips</Description>"
                                   << "Description"
                                   << "Fish &amp; chips";
    QTest::newRow("multi-line value") << "<Description>one\ntwo</Description>"
                                      << "Description"
                                      << "one\ntwo";
    QTest::newRow("first opening tag counts") << "<Free>No</Free><Free>Yes</Free>"
                                              << "Free"
                                              << "No";
    QTest::newRow("closing tag before the opening one is skipped") << "</Free>abc<Free>Yes</Free>"
                                                                   << "Free"
                                                                   << "Yes";
    QTest::newRow("empty value") << "<Free></Free>"
                                 << "Free"
                                 << "";
    QTest::newRow("missing opening tag") << "some text long enough</Free>"
                                         << "Free"
                                         << "";
    QTest::newRow("missing closing tag") << "<Free>Yes"
                                         << "Free"
                                         << "";
    QTest::newRow("both missing") << "nothing here"
                                  << "CurrentVersion"
                                  << "";
    QTest::newRow("empty source") << ""
                                  << "CurrentVersion"
                                  << "";
    QTest::newRow("closing tag inside the opening name") << "<CurrentVersion>"
                                                         << "CurrentVersion"
                                                         << "";
    QTest::newRow("attribute makes the tag another text") << "<Free a=\"1\">Yes</Free>"
                                                          << "Free"
                                                          << "";
    QTest::newRow("non-ASCII value") << "<Description>Überarbeitet – 新</Description>"
                                     << "Description"
                                     << "Überarbeitet – 新";
}

void TestUpdate::tagValue()
{
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(returnValue(source, name), expected);
}

void TestUpdate::manifestValues_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("free");

    QTest::newRow("free") << "<U><CurrentVersion>1.3.0</CurrentVersion><Description>Faster.</Description>"
                             "<Free>Yes</Free></U>"
                          << "1.3.0"
                          << "Faster." << true;
    QTest::newRow("yes in lower case is free") << "<Free>yes</Free>"
                                               << ""
                                               << "" << true;
    QTest::newRow("YES is free") << "<free>YES</free>"
                                 << ""
                                 << "" << true;
    QTest::newRow("Yes and a blank is paid") << "<Free>Yes </Free>"
                                             << ""
                                             << "" << false;
    QTest::newRow("No is paid") << "<Free>No</Free>"
                                << ""
                                << "" << false;
    QTest::newRow("missing Free is paid") << "<CurrentVersion>1</CurrentVersion>"
                                          << "1"
                                          << "" << false;
    QTest::newRow("empty") << ""
                           << ""
                           << "" << false;
}

void TestUpdate::manifestValues()
{
    QFETCH(QString, content);
    const Manifest m = readManifest(content);
    QTEST(m.version, "version");
    QTEST(m.description, "description");
    QTEST(m.free, "free");
}

void TestUpdate::versionComparison_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("bug");
    QTest::addColumn<bool>("current");

    QTest::newRow("same") << "1.2.0" << 1 << 2 << 0 << true;
    QTest::newRow("newer bug") << "1.2.1" << 1 << 2 << 0 << false;
    QTest::newRow("newer minor") << "1.3.0" << 1 << 2 << 0 << false;
    QTest::newRow("lower counts as different") << "1.1.9" << 1 << 2 << 0 << false;
    QTest::newRow("newer major") << "2.2.0" << 1 << 2 << 0 << false;
    QTest::newRow("two fields equal") << "1.2" << 1 << 2 << 0 << true;
    QTest::newRow("two fields against a bug release") << "1.2" << 1 << 2 << 1 << false;
    QTest::newRow("one field") << "2" << 2 << 0 << 0 << true;
    QTest::newRow("leading and trailing zeros") << "01.2.00" << 1 << 2 << 0 << true;
    QTest::newRow("fourth field ignored") << "1.2.0.7" << 1 << 2 << 0 << true;
    QTest::newRow("blanks around") << " 1.2.0 " << 1 << 2 << 0 << true;
    QTest::newRow("empty is 0.0.0") << "" << 0 << 0 << 0 << true;
    QTest::newRow("empty against 1.0.0") << "" << 1 << 0 << 0 << false;
    QTest::newRow("trailing dot") << "1.2." << 1 << 2 << 0 << true;
    QTest::newRow("empty middle field") << "1..0" << 1 << 0 << 0 << true;
    QTest::newRow("letters read as 0") << "x.y.z" << 0 << 0 << 0 << true;
    QTest::newRow("letters after digits") << "1.2.0beta" << 1 << 2 << 0 << true;
    QTest::newRow("major differs, rest equal") << "3.2.0" << 1 << 2 << 0 << false;
    QTest::newRow("big numbers") << "2024.12.31" << 2024 << 12 << 31 << true;
    QTest::newRow("negative running") << "-1.0.0" << -1 << 0 << 0 << true;
}

void TestUpdate::versionComparison()
{
    QFETCH(QString, version);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, bug);
    QTEST(versionIsCurrent(version, major, minor, bug), "current");
}

void TestUpdate::fieldValue_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");

    QTest::newRow("plain") << "12" << 12.0;
    QTest::newRow("leading zeros") << "007" << 7.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blank before") << " 1" << 1.0;
    QTest::newRow("blank after") << "0 " << 0.0;
    QTest::newRow("plus sign") << "+3" << 3.0;
    QTest::newRow("minus sign") << "-3" << -3.0;
    QTest::newRow("exponent") << "1e2" << 100.0;
    QTest::newRow("exponent without digits") << "4e" << 4.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("digits then letters") << "5rc1" << 5.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("huge") << QString(400, QLatin1Char('9')) << 0.0;
}

void TestUpdate::fieldValue()
{
    QFETCH(QString, field);
    QFETCH(double, value);
    QCOMPARE(versionFieldValue(field), value);
}

void TestUpdate::upgradeText_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("shortVersion");
    QTest::addColumn<bool>("free");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free") << "1.3.0"
                          << "1.2.0" << true
                          << "Version 1.3.0 is now available. (You are using version 1.2.0.) This is a free "
                             "upgrade. Would you like to automatically download this update (using your web "
                             "browser)?";
    QTest::newRow("paid")
        << "2.0"
        << "1.2.0" << false
        << "Version 2.0 is now available. (You are using version 1.2.0.) This is a paid "
           "upgrade. Would you like to automatically download the trial version (using your "
           "web browser)?";
    QTest::newRow("blanks kept")
        << " 1.3.0 "
        << "1.2.0b" << true
        << "Version  1.3.0  is now available. (You are using version 1.2.0b.) This is "
           "a free upgrade. Would you like to automatically download this update (using "
           "your web browser)?";
    QTest::newRow("empty version") << ""
                                   << "" << false
                                   << "Version  is now available. (You are using version .) This is a paid "
                                      "upgrade. Would you like to automatically download the trial version "
                                      "(using your web browser)?";
}

void TestUpdate::upgradeText()
{
    QFETCH(QString, version);
    QFETCH(QString, shortVersion);
    QFETCH(bool, free);
    QTEST(upgradeMessage(version, shortVersion, free), "expected");
}

void TestUpdate::descriptionShown_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("expected");

    constexpr qsizetype limit = shownDescriptionLimit;
    const QString ellipsis = QStringLiteral("\u2026");
    const QString full(limit, u'a');
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("a normal one, markup and line ends as they are")
        << QStringLiteral("Faster <b>sorting</b>.\n\n  A new Gist view.  ")
        << QStringLiteral("Faster <b>sorting</b>.\n\n  A new Gist view.  ");
    QTest::newRow("at the limit") << full << full;
    QTest::newRow("one beyond") << full + u'b' << QString(limit, u'a') + ellipsis;
    QTest::newRow("950 KB") << QString(950 * 1024, u'x') << QString(limit, u'x') + ellipsis;
    // U+1F4D6 (an open book) is a surrogate pair; e and a combining acute accent are one character.
    QTest::newRow("a surrogate pair across the limit")
        << QString(limit - 1, u'a') + QStringLiteral("\U0001F4D6tail") << QString(limit - 1, u'a') + ellipsis;
    QTest::newRow("an accent across the limit")
        << QString(limit - 1, u'a') + QStringLiteral("e\u0301tail") << QString(limit - 1, u'a') + ellipsis;
    QTest::newRow("blanks before the cut are dropped")
        << QString(limit - 3, u'a') + QStringLiteral(" \n more") << QString(limit - 3, u'a') + ellipsis;
}

void TestUpdate::descriptionShown()
{
    QFETCH(QString, description);
    QTEST(shownDescription(description), "expected");
}

void TestUpdate::errorText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    const QString start = "There was a communication error with the website. Please try again later. (Code: ";
    QTest::newRow("5") << 5 << start + "5)";
    QTest::newRow("-5") << -5 << start + "-5)";
    QTest::newRow("0") << 0 << start + "0)";
    QTest::newRow("203") << 203 << start + "203)";
}

void TestUpdate::errorText()
{
    QFETCH(int, code);
    QTEST(communicationErrorMessage(code), "expected");
}

QTEST_GUILESS_MAIN(TestUpdate)
#include "tst_update.moc"
