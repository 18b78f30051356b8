#include "BuildConfig.h"
#include "LocalHttpServer.h"
#include "state/ModuleState.h"
#include "support/FakePlatform.h"
#include "support/PrivateHome.h"
#include "ui/windows/SingleWindow.h"
#include "ui/windows/selfTest.h"
#include "ui/windows/updateWindow.h"

#include <QApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using Choice = Platform::UpgradeChoice;

namespace {
const QString currentMessage = QStringLiteral("You are using the current version. No update is available.");
const QString errorStart =
    QStringLiteral("There was a communication error with the website. Please try again later. (Code: ");

QByteArray manifest(const QByteArray& version, const QByteArray& description = "Better.",
                    const QByteArray& free = "Yes")
{
    return "<?xml version=\"1.0\"?>\n<Quirebook>\n<CurrentVersion>" + version +
           "</CurrentVersion>\n<Description>" + description + "</Description>\n<Free>" + free +
           "</Free>\n</Quirebook>\n";
}

void setRunning(int major, int minor, int bug, const QString& shortVersion)
{
    AppVersion& v = moduleState().version;
    v.MajorVersion = major;
    v.MinorVersion = minor;
    v.BugVersion = bug;
    v.ShortVersion = shortVersion;
    v.LongVersion = shortVersion + QStringLiteral(" test");
}

template <typename T>
T* child(QWidget* w, const char* name)
{
    return w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
}
} // namespace

class TestUpdateWindow : public QObject
{
    Q_OBJECT
    PrivateHome m_home;

private slots:
    void init();
    void cleanup();

    void windowLayout();
    void manifestAddressIsFixed();
    void pageOutcome_data();
    void pageOutcome();
    void currentClosesBothWindows();
    void promptChoice_data();
    void promptChoice();
    void goToWebsiteThenCancel();
    void redirectionIsNotFollowed();
    void bodyAtTheLimit_data();
    void bodyAtTheLimit();
    void hugeBodyStopsEarly();
    void connectionFailure_data();
    void connectionFailure();
    void cancelWhileWaiting_data();
    void cancelWhileWaiting();
    void selfTestShowsVersion();
    void selfTestReturnStartsCheck();
    void selfTestWithOpenCheck();
    void selfTestCloseStartsNothing();

private:
    // Opens the update window on the server's manifest and waits until the check has an outcome.
    updateWindow* startCheck();
    bool finished(const QPointer<updateWindow>& w) const;

    std::unique_ptr<FakePlatform> m_platform;
    std::unique_ptr<LocalHttpServer> m_server;
    // What the window showed while the message box was up.
    QString m_labelDuringMessage;
    bool m_progressVisibleDuringMessage = true;
};

void TestUpdateWindow::init()
{
    m_platform = std::make_unique<FakePlatform>();
    m_server = std::make_unique<LocalHttpServer>();
    setManifestAddress(m_server->url());
    setRunning(1, 2, 0, QStringLiteral("1.2.0"));
    m_labelDuringMessage.clear();
    m_progressVisibleDuringMessage = true;
    m_platform->whileMessageShown = [this] {
        if (updateWindow* w = openWindow<updateWindow>()) {
            m_labelDuringMessage = child<QLabel>(w, "Label1")->text();
            m_progressVisibleDuringMessage = child<QProgressBar>(w, "ProgressBar1")->isVisible();
        }
    };
}

void TestUpdateWindow::cleanup()
{
    closeWindow<updateWindow>();
    closeWindow<selfTest>();
    QTRY_VERIFY(!openWindow<updateWindow>() && !openWindow<selfTest>());
    setManifestAddress(QUrl());
    m_server.reset();
    m_platform.reset();
}

bool TestUpdateWindow::finished(const QPointer<updateWindow>& w) const
{
    return !w || !w->waiting();
}

updateWindow* TestUpdateWindow::startCheck()
{
    QPointer<updateWindow> w = obtainWindow<updateWindow>();
    if (!QTest::qWaitFor([&] { return finished(w); }, 20000)) {
        return nullptr;
    }
    QApplication::processEvents();
    return w.data();
}

void TestUpdateWindow::windowLayout()
{
    m_server->hold();
    updateWindow* w = obtainWindow<updateWindow>();
    QCOMPARE(w->windowTitle(), QStringLiteral("Update"));
    QCOMPARE(w->size(), QSize(300, 120));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(w->isModal());
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral("Checking for update..."));
    QCOMPARE(child<QLabel>(w, "Label1")->geometry(), QRect(20, 19, 266, 20));
    QCOMPARE(child<QProgressBar>(w, "ProgressBar1")->geometry(), QRect(20, 46, 260, 12));
    // Busy from the moment the window opens.
    QCOMPARE(child<QProgressBar>(w, "ProgressBar1")->maximum(), 0);
    QPushButton* cancel = child<QPushButton>(w, "PushButton1");
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(cancel->geometry(), QRect(208, 80, 72, 20));
    QVERIFY(cancel->isDefault());
    // The check goes straight to the site, whatever proxy the application or the system names.
    QCOMPARE(w->findChild<QNetworkAccessManager*>("hp")->proxy().type(), QNetworkProxy::NoProxy);
}

void TestUpdateWindow::manifestAddressIsFixed()
{
    setManifestAddress(QUrl());
    const QUrl address = manifestAddress();
    QCOMPARE(address.scheme(), QStringLiteral("http"));
    QCOMPARE(address.host(), QString::fromUtf8(BuildConfig::updateSiteHost));
    QCOMPARE(address.path(), QStringLiteral("/Updates/quirebook.xml"));
    QVERIFY(address.query().isEmpty());
}

enum class Outcome
{
    Current,
    Prompt,
    Silent,
    Error
};
Q_DECLARE_METATYPE(Outcome)

void TestUpdateWindow::pageOutcome_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QList<int>>("running");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("informative");

    const QList<int> v120{1, 2, 0};
    const QString freeTail =
        QStringLiteral("This is a free upgrade. Would you like to automatically download this "
                       "update (using your web browser)?");
    const QString paidTail =
        QStringLiteral("This is a paid upgrade. Would you like to automatically download the "
                       "trial version (using your web browser)?");
    auto offer = [](const QString& version, const QString& tail) {
        return QStringLiteral("Version ") + version +
               QStringLiteral(" is now available. (You are using version "
                              "1.2.0.) ") +
               tail;
    };

    QTest::newRow("current") << LocalHttpServer::response(manifest("1.2.0")) << v120 << Outcome::Current
                             << QString() << QString();
    QTest::newRow("newer") << LocalHttpServer::response(manifest("1.3.0")) << v120 << Outcome::Prompt
                           << offer("1.3.0", freeTail) << "Better.";
    QTest::newRow("lower") << LocalHttpServer::response(manifest("1.1.9", "Older.", "No")) << v120
                           << Outcome::Prompt << offer("1.1.9", paidTail) << "Older.";
    QTest::newRow("1.2 against 1.2.0")
        << LocalHttpServer::response(manifest("1.2")) << v120 << Outcome::Current << QString() << QString();
    QTest::newRow("1.2 against 1.2.1") << LocalHttpServer::response(manifest("1.2")) << QList<int>{1, 2, 1}
                                       << Outcome::Prompt << offer("1.2", freeTail) << "Better.";
    QTest::newRow("lower-case tags") << LocalHttpServer::response(
                                            "<update><currentversion>1.2.0</currentversion></update>")
                                     << v120 << Outcome::Current << QString() << QString();
    QTest::newRow("yes is free") << LocalHttpServer::response(manifest("2.0.0", "", "yes")) << v120
                                 << Outcome::Prompt << offer("2.0.0", freeTail) << "";
    QTest::newRow("Yes and a blank is paid") << LocalHttpServer::response(manifest("2.0.0", "D", "Yes "))
                                             << v120 << Outcome::Prompt << offer("2.0.0", paidTail) << "D";
    QTest::newRow("blanks kept") << LocalHttpServer::response(manifest(" 1.3.0 ")) << v120 << Outcome::Prompt
                                 << offer(" 1.3.0 ", freeTail) << "Better.";
    QTest::newRow("empty body") << LocalHttpServer::response("") << v120 << Outcome::Silent << QString()
                                << QString();
    // Without a version there is nothing to offer: the page is no manifest.
    const QString noVersion = errorStart + QStringLiteral("900)");
    QTest::newRow("no tags at all") << LocalHttpServer::response("hello") << v120 << Outcome::Error
                                    << noVersion << QString();
    QTest::newRow("error page without a version")
        << LocalHttpServer::response("<html><body><h1>Not Found</h1></body></html>", "404 Not Found") << v120
        << Outcome::Error << noVersion << QString();
    QTest::newRow("empty version") << LocalHttpServer::response(manifest("")) << v120 << Outcome::Error
                                   << noVersion << QString();
    auto withType = [](const QByteArray& type, const QByteArray& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type +
               "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
               body;
    };
    QTest::newRow("declared Latin-1")
        << withType("text/xml; charset=ISO-8859-1", manifest("1.3.0", "Caf\xe9")) << v120 << Outcome::Prompt
        << offer("1.3.0", freeTail) << QStringLiteral("Caf\u00e9");
    QTest::newRow("declared windows-1252, quoted")
        << withType("text/xml;charset=\"windows-1252\"", manifest("1.3.0", "\x93new\x94")) << v120
        << Outcome::Prompt << offer("1.3.0", freeTail) << QStringLiteral("\u201cnew\u201d");
    QTest::newRow("declared UTF-16")
        << withType("text/xml; charset=UTF-16LE",
                    QByteArray(reinterpret_cast<const char*>(u"<CurrentVersion>1.3.0</CurrentVersion>"), 76))
        << v120 << Outcome::Prompt << offer("1.3.0", paidTail) << QString();
    QTest::newRow("unknown charset is read as UTF-8")
        << withType("text/xml; charset=x-no-such", manifest("1.3.0", "\xe2\x80\x93")) << v120
        << Outcome::Prompt << offer("1.3.0", freeTail) << QStringLiteral("\u2013");
    QTest::newRow("not UTF-8") << LocalHttpServer::response("\xff\xfe<CurrentVersion>1.4\xc3</CurrentVersion>"
                                                            "<Description>a\x80z</Description>\xf8")
                               << v120 << Outcome::Prompt << offer(QStringLiteral("1.4\uFFFD"), paidTail)
                               << QStringLiteral("a\uFFFDz");
    QTest::newRow("UTF-8 description")
        << LocalHttpServer::response(manifest("1.3.0", "Schnellere Suche \xe2\x80\x93 neu")) << v120
        << Outcome::Prompt << offer("1.3.0", freeTail) << QStringLiteral("Schnellere Suche \u2013 neu");
    // A manifest's description is shown whole; a huge one from a broken or hostile server is cut.
    const QByteArray longest(4000, 'd');
    QTest::newRow("description of 4000 characters")
        << LocalHttpServer::response(manifest("1.3.0", longest)) << v120 << Outcome::Prompt
        << offer("1.3.0", freeTail) << QString::fromLatin1(longest);
    QTest::newRow("description of 950 KB")
        << LocalHttpServer::response(manifest("1.3.0", QByteArray(950 * 1024, 'd'))) << v120
        << Outcome::Prompt << offer("1.3.0", freeTail)
        << QString::fromLatin1(longest) + QStringLiteral("\u2026");
    QTest::newRow("error page is read") << LocalHttpServer::response(manifest("1.2.0"), "404 Not Found")
                                        << v120 << Outcome::Current << QString() << QString();
    QTest::newRow("authentication page is read")
        << LocalHttpServer::response(manifest("1.2.0"), "401 Unauthorized",
                                     "WWW-Authenticate: Basic realm=\"updates\"\r\n")
        << v120 << Outcome::Current << QString() << QString();
    QTest::newRow("server error page is read")
        << LocalHttpServer::response(manifest("1.5.0"), "500 Internal Server Error") << v120
        << Outcome::Prompt << offer("1.5.0", freeTail) << "Better.";
    QTest::newRow("body until the connection closes")
        << QByteArray("HTTP/1.0 200 OK\r\n\r\n" + manifest("1.2.0")) << v120 << Outcome::Current << QString()
        << QString();
}

void TestUpdateWindow::pageOutcome()
{
    QFETCH(QByteArray, response);
    QFETCH(QList<int>, running);
    QFETCH(Outcome, outcome);
    QFETCH(QString, message);
    QFETCH(QString, informative);
    setRunning(running[0], running[1], running[2], QStringLiteral("1.2.0"));
    m_server->respond(response);
    m_platform->upgradeAnswer = Choice::GoToWebsite; // keeps the window open to look at

    QPointer<updateWindow> w = startCheck();
    QCOMPARE(m_server->requests.size(), 1);
    QVERIFY(m_server->requests[0].startsWith("GET /Updates/quirebook.xml HTTP/1.1\r\n"));
    QCOMPARE(m_platform->beeps, outcome == Outcome::Error ? 1 : 0);

    switch (outcome) {
    case Outcome::Current:
        QCOMPARE(m_platform->messages, QStringList{currentMessage});
        QCOMPARE(m_labelDuringMessage, QStringLiteral("This version is current."));
        QVERIFY(!m_progressVisibleDuringMessage);
        QVERIFY(m_platform->upgradePrompts.isEmpty());
        QTRY_VERIFY(!w);
        break;
    case Outcome::Prompt: {
        QVERIFY(m_platform->messages.isEmpty());
        QCOMPARE(m_platform->upgradePrompts.size(), 1);
        const Platform::UpgradePrompt& p = m_platform->upgradePrompts[0];
        QCOMPARE(p.title, QStringLiteral("New version available!"));
        QCOMPARE(p.message, message);
        QCOMPARE(p.informative, informative);
        QCOMPARE(p.alternateCaption, QStringLiteral("Go to Website"));
        QVERIFY(w);
        QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral("Checking for update..."));
        QVERIFY(!child<QProgressBar>(w, "ProgressBar1")->isVisible());
        break;
    }
    case Outcome::Error:
        QCOMPARE(m_platform->messages, QStringList{message});
        QVERIFY(m_platform->upgradePrompts.isEmpty());
        QTRY_VERIFY(!w);
        break;
    case Outcome::Silent:
        QVERIFY(m_platform->messages.isEmpty());
        QVERIFY(m_platform->upgradePrompts.isEmpty());
        QVERIFY(m_platform->openedAddresses.isEmpty());
        QTRY_VERIFY(!w);
        break;
    }
}

void TestUpdateWindow::currentClosesBothWindows()
{
    m_server->respond(LocalHttpServer::response(manifest("1.2.0")));
    showSelfTest();
    QPointer<selfTest> self = openWindow<selfTest>();
    QVERIFY(self);
    QPointer<updateWindow> w = startCheck();
    QCOMPARE(m_platform->messages, QStringList{currentMessage});
    QTRY_VERIFY(!w && !self);
}

void TestUpdateWindow::promptChoice_data()
{
    QTest::addColumn<Choice>("choice");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<QList<QUrl>>("opened");

    QTest::newRow("cancel") << Choice::Cancel << false << QList<QUrl>{};
    // The manifest gives no download address, so nothing is handed to the browser.
    QTest::newRow("download") << Choice::Download << false << QList<QUrl>{};
    QTest::newRow("go to website") << Choice::GoToWebsite << true
                                   << QList<QUrl>{QUrl(QString::fromUtf8(BuildConfig::webSiteAddress))};
}

void TestUpdateWindow::promptChoice()
{
    QFETCH(Choice, choice);
    QFETCH(bool, staysOpen);
    QFETCH(QList<QUrl>, opened);
    m_server->respond(LocalHttpServer::response(manifest("1.3.0", "<a href=\"http://evil.example/\">x</a>") +
                                                "<DownloadAddress>http://evil.example/"
                                                "</DownloadAddress>"));
    m_platform->upgradeAnswer = choice;
    showSelfTest();
    QPointer<selfTest> self = openWindow<selfTest>();

    QPointer<updateWindow> w = startCheck();
    QCOMPARE(m_platform->upgradePrompts.size(), 1);
    QCOMPARE(m_platform->openedAddresses, opened);
    QVERIFY(m_platform->messages.isEmpty());
    if (staysOpen) {
        QVERIFY(w && w->isVisible());
    } else {
        QTRY_VERIFY(!w);
    }
    // The prompt's outcome never closes the self-test window.
    QVERIFY(self);
}

void TestUpdateWindow::goToWebsiteThenCancel()
{
    m_server->respond(LocalHttpServer::response(manifest("1.3.0")));
    m_platform->upgradeAnswer = Choice::GoToWebsite;
    QPointer<updateWindow> w = startCheck();
    QVERIFY(w);
    QVERIFY(!w->waiting());
    child<QPushButton>(w, "PushButton1")->click();
    QTRY_VERIFY(!w);
    QCOMPARE(m_platform->upgradePrompts.size(), 1);
    QVERIFY(m_platform->messages.isEmpty());
}

void TestUpdateWindow::redirectionIsNotFollowed()
{
    LocalHttpServer elsewhere;
    elsewhere.respond(LocalHttpServer::response(manifest("7.0.0")));
    m_server->respond(LocalHttpServer::response(manifest("1.2.0"), "302 Found",
                                                "Location: " + elsewhere.url().toEncoded() + "\r\n"));
    QPointer<updateWindow> w = startCheck();
    QCOMPARE(m_platform->messages, QStringList{currentMessage});
    QVERIFY(m_platform->upgradePrompts.isEmpty());
    QCOMPARE(elsewhere.connections, 0);
}

void TestUpdateWindow::bodyAtTheLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");

    QTest::newRow("1 MiB") << updateWindow::maximumBodySize << true;
    QTest::newRow("1 MiB and 1 byte") << updateWindow::maximumBodySize + 1 << false;
}

void TestUpdateWindow::bodyAtTheLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, read);
    QByteArray body = manifest("1.2.0");
    body += QByteArray(size - body.size(), ' ');
    m_server->respond(LocalHttpServer::response(body));
    QPointer<updateWindow> w = startCheck();
    if (read) {
        QCOMPARE(m_platform->messages, QStringList{currentMessage});
        QCOMPARE(m_platform->beeps, 0);
    } else {
        QCOMPARE(m_platform->messages, QStringList{errorStart + "5)"});
        QCOMPARE(m_platform->beeps, 1);
    }
    QTRY_VERIFY(!w);
}

void TestUpdateWindow::hugeBodyStopsEarly()
{
    constexpr qint64 hundredMegabytes = 100LL * 1024 * 1024;
    m_server->stream(hundredMegabytes);
    showSelfTest();
    QPointer<selfTest> self = openWindow<selfTest>();
    QPointer<updateWindow> w = startCheck();
    QCOMPARE(m_platform->messages, QStringList{errorStart + "5)"});
    QCOMPARE(m_platform->beeps, 1);
    QVERIFY(m_platform->upgradePrompts.isEmpty());
    QTRY_VERIFY(!w && !self);
    // The client stopped reading: only what the socket buffers took beyond the limit was ever sent.
    QTRY_COMPARE(m_server->disconnections, 1);
    QVERIFY2(m_server->bodyBytesSent < 32LL * 1024 * 1024,
             qPrintable(QString::number(m_server->bodyBytesSent)));
}

void TestUpdateWindow::connectionFailure_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<int>("code");

    // An empty response from the server side: the connection closes before any answer.
    QTest::newRow("closed without an answer") << QByteArray() << int(QNetworkReply::RemoteHostClosedError);
    QTest::newRow("dropped inside the body")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n<CurrentVersion>1.2.0</CurrentVersion>")
        << int(QNetworkReply::RemoteHostClosedError);
    QTest::newRow("not HTTP") << QByteArray("garbage, not HTTP\r\n\r\n")
                              << int(QNetworkReply::RemoteHostClosedError);
    QTest::newRow("a few bytes, not HTTP") << QByteArray("XYZ") << int(QNetworkReply::RemoteHostClosedError);
    QTest::newRow("refused") << QByteArray("refuse") << int(QNetworkReply::ConnectionRefusedError);
}

void TestUpdateWindow::connectionFailure()
{
    QFETCH(QByteArray, response);
    QFETCH(int, code);
    if (response == "refuse") {
        const QUrl address = m_server->url();
        m_server.reset(); // nothing listens on that port any more
        setManifestAddress(address);
    } else {
        m_server->respond(response);
    }
    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("Window1"));
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    showSelfTest();
    QPointer<selfTest> self = openWindow<selfTest>();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(self.data()));

    QPointer<updateWindow> w = startCheck();
    QCOMPARE(m_platform->beeps, 1);
    QCOMPARE(m_platform->messages, QStringList{errorStart + QString::number(code) + ")"});
    QVERIFY(m_platform->upgradePrompts.isEmpty());
    QTRY_VERIFY(!w && !self);
    QTRY_COMPARE(QApplication::activeWindow(), &mainWindow);
    if (m_server) {
        // Qt's client on its own would have tried again, up to three more times: nothing is retried.
        QTest::qWait(300);
        QCOMPARE(m_server->connections, 1);
        QCOMPARE(m_server->requests.size(), 1);
        QVERIFY(m_server->requests[0].startsWith("GET /Updates/quirebook.xml HTTP/1.1\r\n"));
    }
}

void TestUpdateWindow::cancelWhileWaiting_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "button";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Return") << "return";
    QTest::newRow("close box") << "close";
}

void TestUpdateWindow::cancelWhileWaiting()
{
    QFETCH(QString, how);
    m_server->hold();
    QPointer<updateWindow> w = obtainWindow<updateWindow>();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_COMPARE(m_server->requests.size(), 1);
    QApplication::processEvents();
    // A server that does not answer leaves the window waiting, busy.
    QVERIFY(w && w->waiting());
    QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral("Checking for update..."));
    QVERIFY(child<QProgressBar>(w, "ProgressBar1")->isVisible());

    if (how == "button") {
        child<QPushButton>(w, "PushButton1")->click();
    } else if (how == "escape") {
        QTest::keyClick(w, Qt::Key_Escape);
    } else if (how == "return") {
        QTest::keyClick(w, Qt::Key_Return);
    } else {
        w->close();
    }
    QTRY_VERIFY(!w);
    // The request went with the window; a late answer reaches nobody.
    QTRY_COMPARE(m_server->disconnections, 1);
    m_server->answerHeld(LocalHttpServer::response(manifest("1.3.0")));
    QApplication::processEvents();
    QVERIFY(m_platform->messages.isEmpty());
    QVERIFY(m_platform->upgradePrompts.isEmpty());
    QCOMPARE(m_platform->beeps, 0);
}

void TestUpdateWindow::selfTestShowsVersion()
{
    setRunning(3, 1, 4, QStringLiteral("3.1.4"));
    showSelfTest();
    selfTest* self = openWindow<selfTest>();
    QVERIFY(self);
    QCOMPARE(self->windowTitle(), QStringLiteral("Self Test"));
    QCOMPARE(self->size(), QSize(212, 102));
    QCOMPARE(self->minimumSize(), self->maximumSize());
    QVERIFY(!self->isModal());
    QCOMPARE(child<QLabel>(self, "Label1")->text(), QStringLiteral("Version:"));
    QCOMPARE(child<QLabel>(self, "Label2")->text(), QStringLiteral("3.1.4 test"));
    QVERIFY(child<QLabel>(self, "Label2")->font().bold());
    QPushButton* button = child<QPushButton>(self, "PushButton1");
    QCOMPARE(button->text(), QStringLiteral("Check for Updates"));
    QCOMPARE(button->geometry(), QRect(28, 61, 157, 21));
    QVERIFY(button->isDefault());

    // Asking again brings the same window forward.
    showSelfTest();
    QCOMPARE(openWindow<selfTest>(), self);

    moduleState().version.LongVersion.clear();
    closeWindow<selfTest>();
    QTRY_VERIFY(!openWindow<selfTest>());
    showSelfTest();
    QCOMPARE(child<QLabel>(openWindow<selfTest>(), "Label2")->text(), QString());
}

void TestUpdateWindow::selfTestReturnStartsCheck()
{
    m_server->hold();
    showSelfTest();
    QPointer<selfTest> self = openWindow<selfTest>();
    QVERIFY(QTest::qWaitForWindowExposed(self));
    QTest::keyClick(self, Qt::Key_Return);
    QTRY_VERIFY(!self);
    QVERIFY(openWindow<updateWindow>());
    QTRY_COMPARE(m_server->requests.size(), 1);
}

void TestUpdateWindow::selfTestWithOpenCheck()
{
    m_server->hold();
    QPointer<updateWindow> w = obtainWindow<updateWindow>();
    QTRY_COMPARE(m_server->requests.size(), 1);
    showSelfTest();
    QPointer<selfTest> self = openWindow<selfTest>();
    child<QPushButton>(self, "PushButton1")->click();
    QTRY_VERIFY(!self);
    QCOMPARE(openWindow<updateWindow>(), w.data());
    // No second request was made: the window holds only its first.
    QCOMPARE(w->findChildren<QNetworkReply*>().size(), 1);
    QVERIFY(w->waiting());
}

void TestUpdateWindow::selfTestCloseStartsNothing()
{
    m_server->hold();
    showSelfTest();
    QPointer<selfTest> self = openWindow<selfTest>();
    self->close();
    QTRY_VERIFY(!self);
    QVERIFY(!openWindow<updateWindow>());
    QCOMPARE(m_server->connections, 0);
}

QTEST_MAIN(TestUpdateWindow)
#include "tst_updatewindow.moc"
