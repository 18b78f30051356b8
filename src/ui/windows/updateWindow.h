#pragma once

#include <QByteArray>
#include <QDialog>
#include <QUrl>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;

// The manifest address that a new update window asks; tests point it at a local server.
QUrl manifestAddress();
// An empty address restores the one built from the update site host.
void setManifestAddress(const QUrl& address);

// The update check: one GET of the manifest, then "current", the upgrade prompt or a communication error.
// The request belongs to the window: once it is closed nothing from the request reaches it.
class updateWindow : public QDialog
{
    Q_OBJECT
public:
    explicit updateWindow(const QUrl& address = manifestAddress(), QWidget* parent = nullptr);
    ~updateWindow() override;

    // The most manifest body that is read; a longer one ends the check as a communication error.
    static constexpr qint64 maximumBodySize = 1024 * 1024;

    void askUpgrade(const QString& version, const QString& description, const QString& downloadAddress,
                    bool free);

    // Whether the request is still out.
    bool waiting() const { return m_reply != nullptr; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Event_Open();
    void hp_PageReceived(const QString& content);
    void hp_Error(int code);
    void PushButton1_Action();

    void replyReadyRead();
    void replyFinished();
    void dropRequest();

    QUrl m_address;
    bool m_opened = false;
    QLabel* m_label1;
    QProgressBar* m_progressBar1;
    QPushButton* m_pushButton1;
    QNetworkAccessManager* m_hp;
    QNetworkReply* m_reply = nullptr;
    QByteArray m_body;
};
