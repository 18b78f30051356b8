#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>

// A small HTTP server on 127.0.0.1 for the update check: it answers each request with a fixed response,
// holds it open without answering, or streams a long body as fast as the client reads it.
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    enum class Mode
    {
        Respond,
        Hold,
        Stream
    };

    LocalHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl url(const QString& path = QStringLiteral("/Updates/quirebook.xml")) const
    {
        QUrl u;
        u.setScheme(QStringLiteral("http"));
        u.setHost(QStringLiteral("127.0.0.1"));
        u.setPort(m_server.serverPort());
        u.setPath(path);
        return u;
    }

    void respond(const QByteArray& response)
    {
        m_mode = Mode::Respond;
        m_response = response;
    }
    void hold() { m_mode = Mode::Hold; }
    // Sends headers announcing bodySize bytes, then the body in pieces while the client keeps reading.
    void stream(qint64 bodySize)
    {
        m_mode = Mode::Stream;
        m_streamSize = bodySize;
    }
    // Answers the held requests now.
    void answerHeld(const QByteArray& response)
    {
        for (QTcpSocket* s : std::as_const(m_held)) {
            if (s && s->state() == QAbstractSocket::ConnectedState) {
                s->write(response);
                s->disconnectFromHost();
            }
        }
        m_held.clear();
    }

    int connections = 0;
    int disconnections = 0;
    QList<QByteArray> requests;
    qint64 bodyBytesSent = 0;

    static QByteArray response(const QByteArray& body, const QByteArray& status = "200 OK",
                               const QByteArray& headers = {})
    {
        return "HTTP/1.1 " + status +
               "\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n" + headers + "\r\n" + body;
    }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++connections;
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                *buffer += socket->readAll();
                if (!buffer->contains("\r\n\r\n")) {
                    return;
                }
                requests << *buffer;
                buffer->clear();
                answer(socket);
            });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                ++disconnections;
                socket->deleteLater();
            });
        }
    }

    void answer(QTcpSocket* socket)
    {
        switch (m_mode) {
        case Mode::Respond:
            socket->write(m_response);
            socket->disconnectFromHost();
            break;
        case Mode::Hold:
            m_held << socket;
            break;
        case Mode::Stream:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                          QByteArray::number(m_streamSize) + "\r\n\r\n");
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { feed(socket); });
            feed(socket);
            break;
        }
    }

    void feed(QTcpSocket* socket)
    {
        constexpr qint64 piece = 64 * 1024;
        if (socket->bytesToWrite() > piece || bodyBytesSent >= m_streamSize) {
            return;
        }
        QByteArray chunk(qMin(piece, m_streamSize - bodyBytesSent), 'x');
        if (bodyBytesSent == 0) {
            chunk.replace(0, 38, "<CurrentVersion>9.9.9</CurrentVersion>");
        }
        bodyBytesSent += socket->write(chunk);
    }

    QTcpServer m_server;
    Mode m_mode = Mode::Respond;
    QByteArray m_response;
    qint64 m_streamSize = 0;
    QList<QPointer<QTcpSocket>> m_held;
};
