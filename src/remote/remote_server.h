#pragma once

// The embedded web server of the network remote: the remote page ("/"), the
// stage page ("/stage"), the JSON API under "/api/" and live updates on the
// WebSocket "/ws". It runs on the thread that owns it (the GUI thread) and
// never blocks on a client. Reading is open; control needs the PIN.

#include "pin_guard.h"
#include "remote_api.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QAbstractHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class QTcpSocket;
class QWebSocket;

namespace versalume {

// What the server drives: the projection as the remote may see and change it.
// The commands return an empty text on success, else a one-line reason with
// nothing changed.
class RemoteControl {
public:
    virtual ~RemoteControl() = default;
    virtual RemoteState state() const = 0;
    virtual QString select(const QString& text) = 0;
    // Without a text, the ready reference.
    virtual QString project(const std::optional<QString>& text) = 0;
    virtual QString step(int delta) = 0;
    virtual QString step_chapter(int delta) = 0;
    virtual QString release() = 0;
    // The service plan as it stands (empty when there is none).
    virtual RemotePlan plan() const = 0;
    // Makes the plan's item at row ready, and projects it when asked.
    virtual QString take_plan_item(int row, bool project) = 0;
};

class RemoteServer : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 MAX_REQUEST_BYTES = 64 * 1024;
    static constexpr qint64 MAX_WS_MESSAGE_BYTES = 16 * 1024;
    static constexpr int MAX_WS_CLIENTS = 64;
    // Open TCP connections of every kind; more are closed at once.
    static constexpr int MAX_CONNECTIONS = 256;
    // Unsent bytes a WebSocket client may leave queued before it is dropped:
    // a client that stops reading costs memory, never time.
    static constexpr qint64 MAX_WS_BACKLOG = 512 * 1024;
    // An HTTP connection that sends nothing for this long is closed.
    static constexpr int IDLE_TIMEOUT_MS = 30 * 1000;

    explicit RemoteServer(RemoteControl& control, QObject* parent = nullptr);
    ~RemoteServer() override;

    // Listens on port (0: any free port) of address; false with error() set
    // when the port cannot be taken. Starting again restarts.
    bool start(quint16 port, const QHostAddress& address = QHostAddress::Any);
    void stop();
    bool is_running() const;
    quint16 port() const;
    QString error() const { return error_; }
    // The last start failed because another program holds the port.
    bool port_in_use() const { return port_in_use_; }

    void set_pin(const QString& pin);
    // The pages' language ("ro", "en").
    void set_language(const QString& lang);

    int client_count() const { return int(clients_.size()); }
    int connection_count() const { return connections_; }

public slots:
    // The ready or live reference or the plan changed: every WebSocket
    // client hears of what changed once control returns to the event loop
    // (changes made together are sent once).
    void state_changed();

signals:
    // A WebSocket message went to every client (for measurements).
    void state_pushed(int clients);

private:
    class Front;
    friend class Front;

    void on_connection(QTcpSocket* socket);
    void handle(const QHttpServerRequest& request, QHttpServerResponder& responder);
    void handle_command(const QString& name, const QHttpServerRequest& request,
                        QHttpServerResponder& responder);
    void serve_page(const QString& path, QHttpServerResponder& responder);
    void on_websocket();
    void on_message(QWebSocket* client, const QString& message);
    void send(QWebSocket* client, const QByteArray& message);
    void send_text(QWebSocket* client, const QString& message);
    void drop(QWebSocket* client);
    // What became of a command: 0 when it ran, else an HTTP status and a
    // one-line reason, with nothing changed.
    struct Outcome {
        int status = 0;
        QString reason;
    };
    Outcome run(const RemoteCommand& command);
    // Sends what changed since the last push to every client.
    void flush();
    void broadcast(const QByteArray& message);
    QByteArray state_message() const;
    QByteArray plan_message() const;

    RemoteControl& control_;
    PinGuard guard_;
    QString lang_ = QStringLiteral("ro");
    QString error_;
    bool port_in_use_ = false;
    std::unique_ptr<Front> http_;
    struct Client {
        QWebSocket* socket;
        bool authorised = false;
    };
    QList<Client> clients_;
    int connections_ = 0;
    bool flush_pending_ = false;
    QByteArray last_pushed_;
    QByteArray last_plan_pushed_;
};

} // namespace versalume
