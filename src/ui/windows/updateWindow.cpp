#include "ui/windows/updateWindow.h"

#include "BuildConfig.h"
#include "platform/Platform.h"
#include "state/ModuleState.h"
#include "ui/windows/Fonts.h"
#include "ui/windows/SingleWindow.h"
#include "ui/windows/selfTest.h"
#include "update/Manifest.h"
#include "update/UpdateTexts.h"
#include "update/VersionCompare.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>

namespace {
QUrl& manifestOverride()
{
    static QUrl address;
    return address;
}

// The reply arrived from a server (any status) rather than failing on the way there or back.
bool isPage(const QNetworkReply* reply)
{
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        return false;
    }
    const int code = reply->error();
    const bool transportFailure = code >= 1 && code <= 99;
    return !transportFailure && reply->error() != QNetworkReply::ProtocolFailure;
}

// An empty request body that cannot be read twice. Qt's HTTP client sends a request again by itself,
// up to three times, when the connection closes before an answer or the answer is not HTTP; it never
// sends a body again that it cannot rewind, so with this body the GET goes out exactly once.
class OneTimeBody : public QIODevice
{
public:
    explicit OneTimeBody(QObject* parent) : QIODevice(parent) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool seek(qint64) override { return false; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }
};

void focusMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("Window1")) {
            w->activateWindow();
            w->setFocus();
            return;
        }
    }
}
} // namespace

QUrl manifestAddress()
{
    if (!manifestOverride().isEmpty()) {
        return manifestOverride();
    }
    return QUrl(QStringLiteral("http://") + QString::fromUtf8(BuildConfig::updateSiteHost) +
                QStringLiteral("/Updates/quirebook.xml"));
}

void setManifestAddress(const QUrl& address)
{
    manifestOverride() = address;
}

updateWindow::updateWindow(const QUrl& address, QWidget* parent) : QDialog(parent), m_address(address)
{
    setObjectName(QStringLiteral("updateWindow"));
    setWindowTitle(QStringLiteral("Update"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    setModal(true);
    setFixedSize(300, 120);

    m_label1 = new QLabel(QString::fromUtf8(checkingText), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setFont(arialFont(12));
    m_label1->setGeometry(20, 19, 266, 20);

    m_progressBar1 = new QProgressBar(this);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setGeometry(20, 46, 260, 12);
    m_progressBar1->setRange(0, 100);
    m_progressBar1->setValue(0);
    m_progressBar1->setTextVisible(false);

    m_pushButton1 = new QPushButton(QStringLiteral("Cancel"), this);
    m_pushButton1->setObjectName(QStringLiteral("PushButton1"));
    m_pushButton1->setGeometry(208, 80, 72, 20);
    m_pushButton1->setDefault(true);
    connect(m_pushButton1, &QPushButton::clicked, this, &updateWindow::PushButton1_Action);

    m_hp = new QNetworkAccessManager(this);
    m_hp->setObjectName(QStringLiteral("hp"));
    m_hp->setProxy(QNetworkProxy::NoProxy);
}

updateWindow::~updateWindow()
{
    dropRequest();
}

void updateWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

void updateWindow::closeEvent(QCloseEvent* event)
{
    dropRequest();
    QDialog::closeEvent(event);
}

void updateWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape presses Cancel, as Return does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_pushButton1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void updateWindow::Event_Open()
{
    m_progressBar1->setMaximum(0);
    QNetworkRequest request(m_address);
    // A redirection is a page like any other: its own body is read.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, 0);
    // A server that stops sending ends the check after a minute, as OperationCanceledError (5).
    request.setTransferTimeout(60000);
    auto* body = new OneTimeBody(this);
    m_reply = m_hp->sendCustomRequest(request, "GET", body);
    body->setParent(m_reply);
    // Keeps what Qt holds unread small; the body is counted as it is read.
    m_reply->setReadBufferSize(64 * 1024);
    connect(m_reply, &QNetworkReply::readyRead, this, &updateWindow::replyReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &updateWindow::replyFinished);
    // The main window is not given the focus here: this modal window keeps it so that Return and
    // Escape reach Cancel while the check runs.
}

void updateWindow::replyReadyRead()
{
    if (!m_reply) {
        return;
    }
    m_body += m_reply->read(maximumBodySize + 1 - m_body.size());
    if (m_body.size() > maximumBodySize) {
        dropRequest();
        m_body.clear();
        // A body this long is no manifest. The check ends as a communication error with the code Qt gives
        // a read cut short by abort(): QNetworkReply::OperationCanceledError (5).
        hp_Error(QNetworkReply::OperationCanceledError);
    }
}

void updateWindow::replyFinished()
{
    if (!m_reply) {
        return;
    }
    replyReadyRead();
    if (!m_reply) {
        return;
    }
    QNetworkReply* reply = m_reply;
    const bool page = isPage(reply);
    // Qt wanted to send the request again after the connection closed on it: that closing is the error.
    const int code = reply->error() == QNetworkReply::ContentReSendError
                         ? int(QNetworkReply::RemoteHostClosedError)
                         : int(reply->error());
    const QByteArray contentType = reply->rawHeader("Content-Type");
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    const QString content = decodeManifest(m_body, contentType);
    m_body.clear();
    if (page) {
        hp_PageReceived(content);
    } else {
        hp_Error(code);
    }
}

void updateWindow::dropRequest()
{
    if (!m_reply) {
        return;
    }
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void updateWindow::hp_PageReceived(const QString& content)
{
    if (content.isEmpty()) {
        close();
        return;
    }
    const Manifest manifest = readManifest(content);
    if (manifest.version.isEmpty()) {
        // An error page or anything else without a version is no offer of one.
        hp_Error(missingVersionCode);
        return;
    }
    m_progressBar1->hide();
    const AppVersion& running = moduleState().version;
    if (versionIsCurrent(manifest.version, running.MajorVersion, running.MinorVersion, running.BugVersion)) {
        m_label1->setText(QString::fromUtf8(currentStatusText));
        m_label1->repaint();
        platform().message(this, QString::fromUtf8(currentVersionMessage));
        close();
        closeWindow<selfTest>();
        return;
    }
    askUpgrade(manifest.version, manifest.description, QString(), manifest.free);
}

void updateWindow::hp_Error(int code)
{
    platform().beep();
    platform().message(this, communicationErrorMessage(code));
    close();
    closeWindow<selfTest>();
    focusMainWindow();
}

void updateWindow::PushButton1_Action()
{
    close();
}

void updateWindow::askUpgrade(const QString& version, const QString& description,
                              const QString& downloadAddress, bool free)
{
    Platform::UpgradePrompt prompt;
    prompt.title = QString::fromUtf8(upgradeTitle);
    prompt.message = upgradeMessage(version, moduleState().version.ShortVersion, free);
    prompt.informative = shownDescription(description);
    prompt.alternateCaption = QString::fromUtf8(goToWebsiteCaption);
    switch (platform().askUpgrade(this, prompt)) {
    case Platform::UpgradeChoice::Cancel:
        close();
        break;
    case Platform::UpgradeChoice::Download:
        // There is no address to hand an empty one to the browser with.
        if (!downloadAddress.isEmpty()) {
            platform().openAddress(QUrl(downloadAddress));
        }
        close();
        break;
    case Platform::UpgradeChoice::GoToWebsite:
        platform().openAddress(QUrl(QString::fromUtf8(BuildConfig::webSiteAddress)));
        break;
    }
}
