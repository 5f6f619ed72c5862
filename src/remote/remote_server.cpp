/*
 * Serves HTTP pages, a JSON API and WebSocket pushes for the remote, with every connection
 * screened before the HTTP server parses it. Gate accepts each TCP connection, refuses it when the
 * server is stopped or full, and hands it to on_connection, which attaches a RequestGate and an
 * idle timer that read the bytes ahead of the HTTP server. Front passes plain requests to handle,
 * which routes them to the state and plan reads, to PIN-checked commands or to pages. Front lets
 * WebSocket upgrades through, and on_websocket then registers them as clients. state_changed
 * defers a flush to the next loop turn, and flush broadcasts only the state or plan messages that
 * differ from the last ones pushed.
 */
#include "remote_server.h"

#include "remote_pages.h"
#include "request_gate.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

namespace versalume {

using Status = QHttpServerResponder::StatusCode;

namespace {

const QByteArray PIN_HEADER = QByteArrayLiteral("x-versalume-pin");

// The one clock every guard_ call is given, in milliseconds.
qint64 now_ms()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// One text per client machine: an IPv4 client seen through a dual-stack
// socket counts as the same address as seen directly.
QString client_address(const QHostAddress& address)
{
    bool ok = false;
    // An IPv4-mapped IPv6 address converts with ok true and prints in dotted IPv4 form, so the PIN
    // guard counts it together with direct IPv4 connections.
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : address.toString();
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray error_body(const QString& reason)
{
    // Compact JSON of a one-line reason is one line.
    QString line = reason;
    line.replace('\n', ' ');
    return compact(QJsonObject{{"error", line}});
}

// The bytes of a refusal written straight to a socket the HTTP server no
// longer reads.
QByteArray raw_refusal(int status, const char* phrase, const QString& reason)
{
    // The trailing newline is part of the body, so Content-Length counts it.
    const QByteArray body = error_body(reason) + '\n';
    // Connection: close matches what the caller does next: the socket is disconnected right after
    // this is written.
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + phrase
           + "\r\nContent-Type: application/json\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Every answer carries an exact Content-Length, no-store and nosniff, with any extra headers after
// these.
void respond(QHttpServerResponder& responder, Status status, const QByteArray& type,
             const QByteArray& body,
             const QList<std::pair<QByteArray, QByteArray>>& extra = {})
{
    responder.writeStatusLine(status);
    responder.writeHeader("Content-Type", type);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeHeader("Cache-Control", "no-store");
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    for (const auto& [name, value] : extra)
        responder.writeHeader(name, value);
    responder.writeBody(body);
    // Flushed so the answer leaves now instead of waiting for the event loop to write it.
    responder.socket()->flush();
}

void respond_json(QHttpServerResponder& responder, Status status, const QByteArray& body,
                  const QList<std::pair<QByteArray, QByteArray>>& extra = {})
{
    respond(responder, status, "application/json; charset=utf-8", body, extra);
}

void respond_error(QHttpServerResponder& responder, Status status, const QString& reason,
                   const QList<std::pair<QByteArray, QByteArray>>& extra = {})
{
    respond_json(responder, status, error_body(reason), extra);
}

// Sees every connection's bytes before the HTTP server does (its readyRead
// slot is connected first) and refuses what is over the limits.
class Gate : public QTcpServer {
public:
    Gate(RemoteServer* owner, std::function<void(QTcpSocket*)> accepted)
        : owner_(owner), accepted_(std::move(accepted))
    {
    }
    // From here on, every new connection is aborted as soon as it is accepted.
    void detach() { owner_ = nullptr; }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // Parented to the gate, so the socket is deleted with the gate if nothing else deletes it
        // first.
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // connection_count falls only when a socket is destroyed, so sockets already waiting on
        // deleteLater still count against the cap.
        if (!owner_ || owner_->connection_count() >= RemoteServer::MAX_CONNECTIONS) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        // Answers and pushes are small writes: sent at once, not held back
        // waiting for the peer's acknowledgement (up to 40 ms).
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The callback runs before addPendingConnection, so on_connection connects its readyRead
        // slot before the HTTP server can connect its own.
        accepted_(socket);
        addPendingConnection(socket);
    }

private:
    RemoteServer* owner_;
    std::function<void(QTcpSocket*)> accepted_;
};

// The HTTP server's debug output prints whole requests, headers and all, and
// so the PIN: it stays off whatever the logging rules say.
QLoggingCategory::CategoryFilter& earlier_filter()
{
    // Holds the filter that was installed before ours, so silence_request_dumps can chain to it.
    static QLoggingCategory::CategoryFilter filter = nullptr;
    return filter;
}

void silence_request_dumps(QLoggingCategory* category)
{
    // The earlier filter runs first, and the qt.httpserver settings below then override whatever
    // it chose.
    if (earlier_filter())
        earlier_filter()(category);
    // This is a prefix compare, so it also matches any category whose name begins with
    // qt.httpserver.
    if (qstrncmp(category->categoryName(), "qt.httpserver", 13) == 0) {
        category->setEnabled(QtDebugMsg, false);
        category->setEnabled(QtInfoMsg, false);
    }
}

} // namespace

// The HTTP server proper: every request comes to RemoteServer::handle.
class RemoteServer::Front : public QAbstractHttpServer {
public:
    explicit Front(RemoteServer* owner) : owner_(owner) {}
    // Stopped: what is still in flight until deletion is left unanswered.
    void detach()
    {
        // With owner_ null, handleRequest answers nothing from here on.
        owner_ = nullptr;
        for (QTcpServer* listener : servers()) {
            listener->close();
            // The cast holds because start binds only Gate listeners.
            static_cast<Gate*>(listener)->detach();
            // Kept-alive connections close now, not when the loop next runs.
            for (QTcpSocket* socket : listener->findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly))
                socket->abort();
        }
    }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        // A stopped server claims the request but writes no answer.
        if (!owner_)
            return true;
        // A WebSocket upgrade is taken only when this answers true and writes
        // nothing; the path and the client count are checked once it is open.
        if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
            return true;
        QHttpServerResponder responder = makeResponder(request, socket);
        owner_->handle(request, responder);
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    RemoteServer* owner_;
};

RemoteServer::RemoteServer(RemoteControl& control, QObject* parent)
    : QObject(parent), control_(control)
{
    // The static makes the install happen once per process, so a second RemoteServer does not
    // install the filter again; otherwise earlier_filter would point at silence_request_dumps and
    // it would call itself without end.
    static const bool installed = [] {
        earlier_filter() = QLoggingCategory::installFilter(silence_request_dumps);
        return true;
    }();
    Q_UNUSED(installed);
}

RemoteServer::~RemoteServer()
{
    stop();
}

bool RemoteServer::start(quint16 port, const QHostAddress& address)
{
    // Stopping first is what makes a second start a restart.
    stop();
    error_.clear();
    port_in_use_ = false;
    // Held in a unique_ptr so that a failed listen destroys it on return.
    auto front = std::make_unique<Front>(this);
    auto* gate = new Gate(this, [this](QTcpSocket* socket) { on_connection(socket); });
    if (!gate->listen(address, port)) {
        error_ = gate->errorString();
        // Only AddressInUseError sets port_in_use_; any other listen failure leaves it false and
        // reports only error_.
        port_in_use_ = gate->serverError() == QAbstractSocket::AddressInUseError;
        delete gate;
        return false;
    }
    front->bind(gate);   // takes the gate as its child
    connect(front.get(), &QAbstractHttpServer::newWebSocketConnection, this,
            &RemoteServer::on_websocket);
    // http_ is set only after listen succeeded, so is_running and port see either nothing or a
    // listening server.
    http_ = std::move(front);
    // What a client is sent on connecting; pushes are of changes from here.
    last_pushed_ = state_message();
    last_plan_pushed_ = plan_message();
    return true;
}

void RemoteServer::stop()
{
    // The list is copied and emptied first, and each socket's connections to this are cut before
    // abort, so no disconnected signal reaches drop while the copy is walked.
    const QList<Client> clients = clients_;
    clients_.clear();
    for (const Client& c : clients) {
        c.socket->disconnect(this);
        c.socket->abort();
        c.socket->deleteLater();
    }
    if (http_) {
        // The port is free on return; the open sockets, children of the
        // gate, go with it once control is back in the event loop (stop may
        // be called from one of their signals).
        http_->detach();
        // With these signals cut, on_websocket cannot run for a server that is being deleted.
        disconnect(http_.get(), nullptr, this, nullptr);
        http_.release()->deleteLater();
    }
    // Cleared so that the next start takes a fresh snapshot as its baseline.
    last_pushed_.clear();
    last_plan_pushed_.clear();
}

bool RemoteServer::is_running() const
{
    // Only the first listener is checked; start binds exactly one gate.
    return http_ && !http_->servers().isEmpty() && http_->servers().first()->isListening();
}

quint16 RemoteServer::port() const
{
    // After start with port 0, this is the port that was actually chosen.
    return is_running() ? http_->servers().first()->serverPort() : 0;
}

void RemoteServer::set_pin(const QString& pin)
{
    // Setting the same PIN again keeps every client's authorisation.
    if (guard_.matches(pin))
        return;
    guard_.set_pin(pin);
    // A new PIN: connections that gave the old one must give the new one.
    for (Client& c : clients_)
        c.authorised = false;
}

void RemoteServer::set_language(const QString& lang)
{
    lang_ = lang;
}

void RemoteServer::on_connection(QTcpSocket* socket)
{
    // connections_ counts live sockets: it rises here and falls when the socket is destroyed,
    // whichever path deletes it.
    ++connections_;
    connect(socket, &QObject::destroyed, this, [this] { --connections_; });

    // One gate per connection, kept alive by the lambda that owns this shared_ptr.
    auto gate = std::make_shared<RequestGate>(MAX_REQUEST_BYTES);
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(IDLE_TIMEOUT_MS);
    // The timer is a child of the socket, so it dies with the socket.
    connect(idle, &QTimer::timeout, socket, [socket] { socket->disconnectFromHost(); });
    idle->start();

    // Connected before the HTTP server's own slot, so it runs first.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, gate, idle] {
        if (!socket->isOpen())
            return;
        // peek leaves the bytes in the buffer for the HTTP server's slot, which runs next.
        const RequestGate::Verdict verdict = gate->feed(socket->peek(socket->bytesAvailable()));
        if (verdict == RequestGate::Verdict::More) {
            // Restarted on every partial request, so the timeout counts silence since the last
            // bytes, not the age of the connection.
            idle->start();
            return;
        }
        // Every final verdict ends idle tracking: refused sockets get the 2 s abort below, and
        // upgraded ones fall under the WebSocket limits.
        idle->stop();
        if (verdict == RequestGate::Verdict::Upgraded) {
            // A WebSocket now: its own limits apply, and this gate is done.
            QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            return;
        }
        // Refused: the HTTP server stops reading this socket, what is
        // buffered is dropped, and the one-line reason closes it.
        QObject::disconnect(socket, &QTcpSocket::readyRead, http_.get(), nullptr);
        QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        // Bytes that arrive later are read and thrown away, so they cannot pile up in the socket
        // buffer.
        connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        // Committing a read transaction the HTTP server may have left open lets readAll discard
        // those bytes too.
        if (socket->isTransactionStarted())
            socket->commitTransaction();
        socket->readAll();
        QByteArray answer;
        switch (verdict) {
        case RequestGate::Verdict::TooLarge:
            answer = raw_refusal(413, "Payload Too Large",
                                 QStringLiteral("request larger than %1 bytes")
                                     .arg(MAX_REQUEST_BYTES));
            break;
        case RequestGate::Verdict::LengthRequired:
            answer = raw_refusal(411, "Length Required",
                                 QStringLiteral("a request body needs Content-Length"));
            break;
        // BadRequest falls here, as do any other verdicts.
        default:
            answer = raw_refusal(400, "Bad Request", QStringLiteral("unreadable Content-Length"));
            break;
        }
        socket->write(answer);
        socket->disconnectFromHost();
        // A peer that keeps the connection open anyway is cut off.
        QTimer::singleShot(2000, socket, [socket] { socket->abort(); });
    });
}

void RemoteServer::handle(const QHttpServerRequest& request, QHttpServerResponder& responder)
{
    const QString path = request.url().path();
    const auto method = request.method();
    // For example, "/api/state" gives the name "state".
    if (path.startsWith(QLatin1String("/api/"))) {
        const QString name = path.mid(5);
        if (name == QLatin1String("state")) {
            if (method != QHttpServerRequest::Method::Get)
                return respond_error(responder, Status::MethodNotAllowed, "use GET",
                                     {{"Allow", "GET"}});
            return respond_json(responder, Status::Ok, compact(to_json(control_.state())));
        }
        // A POST to plan falls through to the command path.
        if (name == QLatin1String("plan") && method == QHttpServerRequest::Method::Get)
            return respond_json(responder, Status::Ok, compact(to_json(control_.plan())));
        // "plan" stays in this list only for POST, because GET was answered above.
        static const QStringList COMMANDS = {"project", "step", "release", "select", "plan"};
        if (!COMMANDS.contains(name))
            return respond_error(responder, Status::NotFound, "no such endpoint");
        if (method != QHttpServerRequest::Method::Post)
            return respond_error(responder, Status::MethodNotAllowed, "use POST",
                                 {{"Allow", name == QLatin1String("plan") ? "GET, POST" : "POST"}});
        return handle_command(name, request, responder);
    }
    // A plain HTTP request to the WebSocket path gets 426.
    if (path == QLatin1String("/ws"))
        return respond_error(responder, Status::UpgradeRequired, "WebSocket only",
                             {{"Upgrade", "websocket"}});
    // A non-GET request to a page that exists gets 405 with Allow; any other path gets 404.
    if (method != QHttpServerRequest::Method::Get) {
        if (find_page(path))
            return respond_error(responder, Status::MethodNotAllowed, "use GET",
                                 {{"Allow", "GET"}});
        return respond_error(responder, Status::NotFound, "not found");
    }
    serve_page(path, responder);
}

void RemoteServer::serve_page(const QString& path, QHttpServerResponder& responder)
{
    const auto page = find_page(path);
    if (!page)
        return respond_error(responder, Status::NotFound, "not found");
    respond(responder, Status::Ok, page->type, render_page(*page, lang_),
            {{"Content-Security-Policy", PAGE_SECURITY_POLICY},
             {"Referrer-Policy", "no-referrer"},
             {"X-Frame-Options", "DENY"}});
}

void RemoteServer::handle_command(const QString& name, const QHttpServerRequest& request,
                                  QHttpServerResponder& responder)
{
    // Normalised so the PIN guard counts failures per machine, not per address family.
    const QString address = client_address(request.remoteAddress());
    const QByteArray offered = request.value(PIN_HEADER);
    // A request with no header gets 401 without consulting guard_.check. A locked address without
    // the header still reaches check below and so gets the 429 with Retry-After.
    if (offered.isEmpty() && !guard_.locked(address, now_ms()))
        return respond_error(responder, Status::Unauthorized,
                             "PIN required (header X-Versalume-Pin)");
    switch (guard_.check(address, QString::fromUtf8(offered), now_ms())) {
    case PinGuard::Verdict::Accepted:
        break;
    case PinGuard::Verdict::Wrong:
        return respond_error(responder, Status::Unauthorized, "wrong PIN");
    case PinGuard::Verdict::Locked: {
        // Rounded up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2, and 1000 ms gives 1.
        const qint64 wait_s = (guard_.retry_after_ms(address, now_ms()) + 999) / 1000;
        return respond_error(responder, Status::TooManyRequests,
                             QStringLiteral("too many wrong PINs; try again in %1 s").arg(wait_s),
                             {{"Retry-After", QByteArray::number(wait_s)}});
    }
    }

    QString reason;
    // Whichever step fails writes its reason, and the 400 below reports it.
    const auto body = parse_json_object(request.body(), &reason);
    const auto command = body ? command_from_json(name, *body, &reason) : std::nullopt;
    if (!command)
        return respond_error(responder, Status::BadRequest, reason);
    const Outcome outcome = run(*command);
    if (outcome.status)
        return respond_error(responder, static_cast<Status>(outcome.status), outcome.reason);
    // The answer is the state after the command; run's flush has already pushed it to the
    // WebSocket clients.
    respond_json(responder, Status::Ok, compact(to_json(control_.state())));
}

RemoteServer::Outcome RemoteServer::run(const RemoteCommand& command)
{
    // Stays empty on success; the control methods return a reason only on failure.
    QString result;
    switch (command.kind) {
    case RemoteCommand::Kind::Select:
        result = control_.select(*command.ref);
        break;
    case RemoteCommand::Kind::Project:
        result = control_.project(command.ref);
        break;
    case RemoteCommand::Kind::Step:
        result = control_.step(command.delta);
        break;
    case RemoteCommand::Kind::StepChapter:
        result = control_.step_chapter(command.delta);
        break;
    case RemoteCommand::Kind::Release:
        result = control_.release();
        break;
    case RemoteCommand::Kind::PlanItem: {
        // The operator may have edited the plan since the client read it:
        // a row that now holds another reading is refused, never taken.
        const RemotePlan plan = control_.plan();
        // Example: a client read row 3, then the operator removed row 1. Row 3 now holds another
        // reading, so same_reading fails and the client gets 409.
        if (command.row >= plan.items.size()
            || !same_reading(plan.items.at(command.row), command.seen))
            return {409, QStringLiteral("the plan has changed; pick the item again")};
        result = control_.take_plan_item(command.row, command.project);
        break;
    }
    // Auth changes nothing here, so it reaches the flush and returns success.
    case RemoteCommand::Kind::Auth:
        break;
    }
    // Every client hears of the change before the caller's answer goes out.
    flush();
    // A failure reported by the control becomes 422 with its own reason.
    if (!result.isEmpty())
        return {422, result};
    return {};
}

void RemoteServer::on_websocket()
{
    // The loop drains every pending upgrade that one signal announced.
    while (http_ && http_->hasPendingWebSocketConnections()) {
        QWebSocket* socket = http_->nextPendingWebSocketConnection().release();
        if (!socket)
            break;
        // Parented to the server, so a socket that is never dropped is still deleted along with
        // the server.
        socket->setParent(this);
        // Both a single frame and a whole message are capped, so a fragmented message cannot
        // exceed the limit.
        socket->setMaxAllowedIncomingFrameSize(MAX_WS_MESSAGE_BYTES);
        socket->setMaxAllowedIncomingMessageSize(MAX_WS_MESSAGE_BYTES);
        // Connected before the checks, so a socket closed below is also removed and deleted
        // through drop.
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket); });
        // The path is checked here because handleRequest accepted every upgrade, whatever its
        // path.
        if (socket->requestUrl().path() != QLatin1String("/ws")) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, "not found");
            continue;
        }
        if (clients_.size() >= MAX_WS_CLIENTS) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, "too many clients");
            continue;
        }
        // A new client starts unauthorised; it must send an auth message before any command runs.
        clients_.append({socket});
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& message) { on_message(socket, message); });
        // Binary messages get an error reply, and the connection stays open.
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket] {
            send(socket, compact(QJsonObject{{"type", "error"}, {"status", 400},
                                             {"error", "text messages only"}}));
        });
        // A newcomer gets fresh snapshots, state first and then plan, rather than the last pushed
        // copies.
        send(socket, state_message());
        send(socket, plan_message());
    }
}

void RemoteServer::on_message(QWebSocket* socket, const QString& message)
{
    // A message from a socket that was already dropped is ignored.
    const auto it = std::find_if(clients_.begin(), clients_.end(),
                                 [socket](const Client& c) { return c.socket == socket; });
    if (it == clients_.end())
        return;
    auto reply_error = [&](int status, const QString& reason) {
        send(socket, compact(QJsonObject{{"type", "error"}, {"status", status},
                                         {"error", QString(reason).replace('\n', ' ')}}));
    };
    QString reason;
    const auto command = command_from_message(message.toUtf8(), &reason);
    if (!command)
        return reply_error(400, reason);
    const QString address = client_address(socket->peerAddress());
    // Auth is accepted on any connection. A wrong or locked answer also revokes an authorisation
    // given earlier.
    if (command->kind == RemoteCommand::Kind::Auth) {
        switch (guard_.check(address, command->pin, now_ms())) {
        case PinGuard::Verdict::Accepted:
            it->authorised = true;
            return send(socket, compact(QJsonObject{{"type", "auth"}, {"ok", true}}));
        case PinGuard::Verdict::Wrong:
            it->authorised = false;
            return reply_error(401, "wrong PIN");
        case PinGuard::Verdict::Locked:
            it->authorised = false;
            return reply_error(429, "too many wrong PINs; try again later");
        }
    }
    if (!it->authorised)
        return reply_error(401, "PIN required: send {\"type\": \"auth\", \"pin\": \"...\"} first");
    // Locked addresses are refused even on a connection authorised before.
    if (guard_.locked(address, now_ms()))
        return reply_error(429, "too many wrong PINs; try again later");
    const Outcome outcome = run(*command);
    if (outcome.status)
        return reply_error(outcome.status, outcome.reason);
    // By now run's flush has already sent any state change, so the client sees the new state
    // before this result.
    send(socket, compact(QJsonObject{{"type", "result"}, {"ok", true}}));
}

void RemoteServer::send(QWebSocket* socket, const QByteArray& message)
{
    send_text(socket, QString::fromUtf8(message));
}

void RemoteServer::send_text(QWebSocket* socket, const QString& message)
{
    // The backlog is checked before writing, so a client that stops reading is cut off at the
    // limit instead of growing without bound.
    if (socket->bytesToWrite() > MAX_WS_BACKLOG) {
        drop(socket);
        socket->abort();
        return;
    }
    socket->sendTextMessage(message);
    // Out now, before the screens' repaint takes this turn of the loop.
    socket->flush();
}

void RemoteServer::drop(QWebSocket* socket)
{
    const auto it = std::find_if(clients_.begin(), clients_.end(),
                                 [socket](const Client& c) { return c.socket == socket; });
    // Calling drop on a socket that is not listed is harmless; it is still disconnected and
    // deleted.
    if (it != clients_.end())
        clients_.erase(it);
    // Cutting its signals first keeps the disconnected signal from a later abort from calling drop
    // again.
    socket->disconnect(this);
    socket->deleteLater();
}

void RemoteServer::state_changed()
{
    // Several changes within one turn of the loop schedule only one flush.
    if (flush_pending_)
        return;
    flush_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        // A command's own flush clears the flag before this runs, which turns the queued call into
        // a no-op.
        if (flush_pending_)
            flush();
    });
}

QByteArray RemoteServer::state_message() const
{
    QJsonObject message = to_json(control_.state());
    message.insert("type", "state");
    return compact(message);
}

QByteArray RemoteServer::plan_message() const
{
    QJsonObject message = to_json(control_.plan());
    message.insert("type", "plan");
    return compact(message);
}

void RemoteServer::flush()
{
    flush_pending_ = false;
    // Only what changed goes out, the live verse first: a projection does not
    // resend the plan.
    const QByteArray state = state_message();
    // Example: a projection changes the state but leaves the plan message byte-identical, so only
    // the state is broadcast.
    if (state != last_pushed_) {
        last_pushed_ = state;
        broadcast(state);
        // The count is taken after the broadcast, so clients dropped for backlog are not counted.
        emit state_pushed(int(clients_.size()));
    }
    const QByteArray plan = plan_message();
    if (plan != last_plan_pushed_) {
        last_plan_pushed_ = plan;
        broadcast(plan);
    }
}

void RemoteServer::broadcast(const QByteArray& message)
{
    const QString text = QString::fromUtf8(message);
    const QList<Client> clients = clients_;   // send may drop a client
    for (const Client& c : clients)
        send_text(c.socket, text);
}

} // namespace versalume
