#pragma once

// Clients for the remote's tests and benchmark: Qt's own HTTP and WebSocket
// clients against the real server on 127.0.0.1, every wait bounded.

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QtTest>

#include <functional>
#include <vector>
#include <memory>

namespace versalume::remote_test {

struct HttpAnswer {
    int status = 0;   // 0: no answer in time
    QByteArray body;
    QJsonObject json;
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QHash<QByteArray, QByteArray> headers;
};

// A port free on 127.0.0.1 just now.
inline quint16 free_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline QUrl url(quint16 port, const QString& path)
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

// Spins the event loop until done() or the timeout.
inline bool wait_for(const std::function<bool()>& done, int timeout_ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline HttpAnswer http(QNetworkAccessManager& net, const QByteArray& method, quint16 port,
                       const QString& path, const QByteArray& body = {},
                       const QByteArray& pin = {})
{
    QNetworkRequest request(url(port, path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!pin.isNull())
        request.setRawHeader("X-Versalume-Pin", pin);
    std::unique_ptr<QNetworkReply> reply(
        net.sendCustomRequest(request, method, body));
    HttpAnswer answer;
    if (!wait_for([&] { return reply->isFinished(); }))
        return answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.json = QJsonDocument::fromJson(answer.body).object();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        answer.headers.insert(name.toLower(), value);
    return answer;
}

// Sends bytes as they are on a fresh connection; returns all that comes back
// before the server closes (or the timeout).
inline QByteArray raw_exchange(quint16 port, const QByteArray& bytes, int timeout_ms = 5000,
                               const QString& from = QStringLiteral("127.0.0.1"))
{
    QTcpSocket socket;
    socket.bind(QHostAddress(from));
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!wait_for([&] { return socket.state() == QAbstractSocket::ConnectedState; }, timeout_ms))
        return {};
    socket.write(bytes);
    QByteArray answer;
    // Until the server closes or one whole answer is in.
    auto complete = [&answer] {
        const qsizetype head = answer.indexOf("\r\n\r\n");
        if (head < 0)
            return false;
        const QByteArray lower = answer.left(head).toLower();
        const qsizetype at = lower.indexOf("content-length:");
        const qint64 length = at < 0 ? 0 : lower.mid(at + 15, lower.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        return answer.size() >= head + 4 + length;
    };
    wait_for([&] {
        answer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState || complete();
    }, timeout_ms);
    answer += socket.readAll();
    return answer;
}

inline int raw_status(const QByteArray& answer)
{
    // "HTTP/1.1 413 Payload Too Large"
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

// A WebSocket client that keeps every text message it receives, the plan's
// apart.
class WsClient : public QObject {
public:
    explicit WsClient(QObject* parent = nullptr) : QObject(parent)
    {
        connect(&socket, &QWebSocket::connected, this, [this] { settled = true; });
        connect(&socket, &QWebSocket::disconnected, this, [this] { settled = true; });
        connect(&socket, &QWebSocket::textMessageReceived, this,
                [this](const QString& m) {
                    const QJsonObject message = QJsonDocument::fromJson(m.toUtf8()).object();
                    // The plan comes on its own, when it changes.
                    if (message.value("type") == QLatin1String("plan")) {
                        plans.append(message);
                        return;
                    }
                    messages.append(message);
                    if (on_message)
                        on_message();
                });
    }
    // True once connected; false when refused or closed at once.
    bool open(quint16 port, const QString& path = QStringLiteral("/ws"))
    {
        settled = false;
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port).arg(path)));
        wait_for([&] { return settled; });
        return socket.state() == QAbstractSocket::ConnectedState;
    }
    bool wait_messages(int count, int timeout_ms = 5000)
    {
        return wait_for([&] { return messages.size() >= count; }, timeout_ms);
    }
    QJsonObject last() const { return messages.isEmpty() ? QJsonObject() : messages.last(); }

    QWebSocket socket;
    QList<QJsonObject> messages;   // all but the plan's
    QList<QJsonObject> plans;
    std::function<void()> on_message;
    bool settled = false;
};

// count clients on /ws, each with the state it is sent on connecting; empty
// when any of them fails.
inline std::vector<std::unique_ptr<WsClient>> open_clients(quint16 port, int count)
{
    std::vector<std::unique_ptr<WsClient>> clients;
    for (int i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<WsClient>());
        if (!clients.back()->open(port))
            return {};
    }
    for (auto& c : clients) {
        if (!c->wait_messages(1))
            return {};
    }
    return clients;
}

} // namespace versalume::remote_test
