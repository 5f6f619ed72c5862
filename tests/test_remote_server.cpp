// The remote's server against Qt's own HTTP and WebSocket clients on
// 127.0.0.1, over a recording stand-in for the projection: every endpoint,
// the PIN and its lock-out, bad and oversized input, pushes to many clients
// and a client that never reads.

#include "remote_server.h"
#include "remote_client.h"
#include "remote_fake_control.h"

#include <QJsonArray>
#include <QtTest>

using namespace versalume;
using namespace versalume::remote_test;

// init rebuilds the control object and the server before each slot, so recorded calls, state and
// PIN lock-outs do not carry over between slots.
class TestRemoteServer : public QObject {
    Q_OBJECT

private:
    // The server reads current and plan_now from this object, and each command it runs is appended
    // to calls as one line.
    FakeControl control;
    // Held by pointer so init can build a new server and cleanup can destroy it before the next
    // slot.
    std::unique_ptr<RemoteServer> server;
    QNetworkAccessManager net;
    quint16 port = 0;

    // The correct PIN is the default; pass other bytes for a wrong PIN, or an empty one to send
    // none.
    HttpAnswer post(const QString& path, const QByteArray& body, const QByteArray& pin = PIN)
    {
        return http(net, "POST", port, path, body, pin);
    }

private slots:
    // Port 0 asks for any free port; port() then reports the one actually bound.
    void init()
    {
        control = FakeControl();
        server = std::make_unique<RemoteServer>(control);
        server->set_pin(QString::fromLatin1(PIN));
        QVERIFY2(server->start(0, QHostAddress::LocalHost), qPrintable(server->error()));
        port = server->port();
        QVERIFY(port != 0);
    }
    void cleanup()
    {
        server.reset();
        // Dropping kept-alive connections stops the next slot from reusing a socket to the
        // destroyed server.
        net.clearConnectionCache();
    }

    void state_is_read_without_a_pin()
    {
        control.current.ready = ref_for("Ioan 3:16");
        const HttpAnswer answer = http(net, "GET", port, "/api/state");
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.header("content-type").startsWith("application/json"));
        QCOMPARE(answer.json.value("ready").toObject().value("label").toString(), QString("Ioan 3:16"));
        // live and next are present as null when nothing is set, and on_air is always present.
        QVERIFY(answer.json.value("live").isNull());
        QVERIFY(answer.json.contains("on_air"));
        QVERIFY(answer.json.value("next").isNull());
    }

    void pages_are_served_and_nothing_else()
    {
        // The language sets both the html lang attribute and the strings embedded in the page.
        server->set_language("en");
        const HttpAnswer remote = http(net, "GET", port, "/");
        QCOMPARE(remote.status, 200);
        QVERIFY(remote.header("content-type").startsWith("text/html"));
        QVERIFY(remote.body.contains("<html lang=\"en\">"));
        QVERIFY(remote.body.contains("\"project\":\"PROJECT\""));
        QVERIFY(remote.header("content-security-policy").contains("default-src 'none'"));
        const HttpAnswer stage = http(net, "GET", port, "/stage");
        QCOMPARE(stage.status, 200);
        QVERIFY(stage.body.contains("id=\"live-text\""));
        QCOMPARE(http(net, "GET", port, "/common.js").status, 200);
        QCOMPARE(http(net, "GET", port, "/stage.css").status, 200);

        // Only the exact page and API paths are served; index aliases, trailing slashes and file
        // paths all answer 404.
        for (const char* path : {"/index.html", "/remote.html", "/remote/remote.html", "/api/",
                                 "/api/state/x", "/stage/", "/etc/passwd", "/favicon.ico"})
            QVERIFY2(http(net, "GET", port, path).status == 404, path);
        // Paths the client would have tidied, sent as they are.
        for (const QByteArray& path : {QByteArray("/../../../../etc/passwd"), QByteArray("/:/remote/stage.html"),
                                       QByteArray("/%2e%2e/CMakeLists.txt")}) {
            // The request is written byte for byte, so dot segments and encoded dots reach the
            // server unchanged; no password-file line may appear in the answer.
            const QByteArray answer = raw_exchange(port, "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
            QVERIFY2(raw_status(answer) == 404, answer.constData());
            QVERIFY(!answer.contains("root:"));
        }
        // A wrong method on a known path gives 405, and a plain GET on /ws gives 426; none of
        // these requests reaches control.
        QCOMPARE(http(net, "POST", port, "/", "{}").status, 405);
        QCOMPARE(http(net, "DELETE", port, "/api/state").status, 405);
        QCOMPARE(http(net, "GET", port, "/api/project").status, 405);
        QCOMPARE(http(net, "GET", port, "/ws").status, 426);
        QVERIFY(control.calls.isEmpty());
    }

    // call is the line control should record; "project -" is a project request with no ref, which
    // projects the ready reference.
    void every_command_needs_the_pin_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("call");
        QTest::newRow("select") << "/api/select" << QByteArray(R"({"ref": "ps 23"})") << "select ps 23";
        QTest::newRow("project ref") << "/api/project" << QByteArray(R"({"ref": "ioan 3 16"})") << "project ioan 3 16";
        QTest::newRow("project ready") << "/api/project" << QByteArray("{}") << "project -";
        QTest::newRow("step") << "/api/step" << QByteArray(R"({"delta": 1})") << "step 1";
        QTest::newRow("chapter") << "/api/step" << QByteArray(R"({"chapter": -1})") << "chapter -1";
        QTest::newRow("release") << "/api/release" << QByteArray() << "release";
    }
    void every_command_needs_the_pin()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, call);
        control.current.ready = ref_for("Ioan 3:16");
        // The whole state is copied so that after the refused attempts it can be compared in full,
        // not only through calls.
        const RemoteState before = control.current;

        const HttpAnswer missing = http(net, "POST", port, path, body);
        QCOMPARE(missing.status, 401);
        QVERIFY(!missing.json.value("error").toString().isEmpty());
        // Both a wrong six-digit PIN and a seven-digit one are refused.
        QCOMPARE(post(path, body, "000000").status, 401);
        QCOMPARE(post(path, body, "3141590").status, 401);
        QVERIFY(control.calls.isEmpty());
        QVERIFY(control.current == before);

        const HttpAnswer ok = post(path, body);
        QCOMPARE(ok.status, 200);
        // Exactly one recorded call: the right PIN runs the command once.
        QCOMPARE(control.calls, QStringList{call});
        // The answer is the new state.
        QCOMPARE(ok.json, to_json(control.current));
    }

    // After MAX_WRONG wrong attempts from one address, even the right PIN gets 429 with
    // Retry-After 60.
    void five_wrong_pins_lock_the_address_out()
    {
        for (int i = 0; i < PinGuard::MAX_WRONG; ++i)
            QCOMPARE(post("/api/release", "{}", "111111").status, 401);
        const HttpAnswer locked = post("/api/release", "{}", PIN);
        QCOMPARE(locked.status, 429);
        QCOMPARE(locked.header("retry-after"), QByteArray("60"));
        QVERIFY(locked.json.value("error").toString().contains("try again"));
        QVERIFY(control.calls.isEmpty());
        // The same over the WebSocket from that address.
        WsClient ws;
        QVERIFY(ws.open(port));
        // The first WebSocket message is the state push, which needs no PIN; the second is the
        // answer to auth.
        QVERIFY(ws.wait_messages(1));
        ws.socket.sendTextMessage(QString(R"({"type": "auth", "pin": "%1"})").arg(QString(PIN)));
        QVERIFY(ws.wait_messages(2));
        QCOMPARE(ws.last().value("status").toInt(), 429);
        // Another address is not locked.
        const QByteArray body = "{}";
        const QByteArray other = raw_exchange(
            port, "POST /api/release HTTP/1.1\r\nHost: x\r\nConnection: close\r\nX-Versalume-Pin: " + PIN
                      + "\r\nContent-Length: 2\r\n\r\n" + body,
            5000, "127.0.0.2");
        QCOMPARE(raw_status(other), 200);
        QCOMPARE(control.calls, QStringList{"release"});
    }

    void bad_input_is_answered_and_changes_nothing_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // Every row carries the right PIN and an exact Content-Length, so each fails only on the
        // one thing it breaks.
        auto post_raw = [](const QByteArray& path, const QByteArray& body) {
            return "POST " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nX-Versalume-Pin: " + PIN
                   + "\r\nContent-Type: application/json\r\nContent-Length: "
                   + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        };
        QTest::newRow("malformed") << post_raw("/api/project", "{\"ref\": \"ioan 3 16\"") << 400;
        QTest::newRow("not an object") << post_raw("/api/project", R"(["ioan 3 16"])") << 400;
        QTest::newRow("not utf-8 json") << post_raw("/api/select", "\xff\xfe{}") << 400;
        QTest::newRow("ref a number") << post_raw("/api/select", R"({"ref": 316})") << 400;
        QTest::newRow("step a text") << post_raw("/api/step", R"({"delta": "many"})") << 400;
        // 1e300 is valid JSON but does not fit a step count.
        QTest::newRow("step enormous") << post_raw("/api/step", R"({"delta": 1e300})") << 400;
        // 5000 levels of nesting are refused with 400, and the server keeps answering afterwards.
        QTest::newRow("deeply nested") << post_raw("/api/project", QByteArray(5000, '[') + QByteArray(5000, ']')) << 400;
        // Well-formed input whose reference the control refuses gives 422, not 400.
        QTest::newRow("refused reference") << post_raw("/api/select", R"({"ref": "nonsense"})") << 422;
        QTest::newRow("body over 64 KiB")
            << post_raw("/api/project", "{\"ref\": \"" + QByteArray(70 * 1024, 'a') + "\"}") << 413;
        QTest::newRow("head over 64 KiB")
            << "GET /api/state HTTP/1.1\r\nX-Filler: " + QByteArray(70 * 1024, 'a') + "\r\n\r\n" << 413;
        // A body is judged by its announced length: a Content-Length of a billion is refused with
        // 413 though only one byte follows.
        QTest::newRow("announced only")
            << QByteArray("POST /api/project HTTP/1.1\r\nX-Versalume-Pin: " + PIN
                          + "\r\nContent-Length: 1000000000\r\n\r\n{") << 413;
        // A chunked body gets 411; only bodies with a Content-Length are accepted.
        QTest::newRow("chunked")
            << QByteArray("POST /api/project HTTP/1.1\r\nX-Versalume-Pin: " + PIN
                          + "\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n") << 411;
    }
    void bad_input_is_answered_and_changes_nothing()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        control.current.ready = ref_for("Ioan 3:16");
        const RemoteState before = control.current;
        const QByteArray answer = raw_exchange(port, request);
        QCOMPARE(raw_status(answer), status);
        // A one-line reason in a JSON body.
        const QByteArray body = answer.mid(answer.indexOf("\r\n\r\n") + 4).trimmed();
        QVERIFY2(!body.contains('\n'), body.constData());
        QVERIFY2(!QJsonDocument::fromJson(body).object().value("error").toString().isEmpty(),
                 body.constData());
        QVERIFY(control.current == before);
        // A refused request must never fall back to projecting the ready reference.
        QVERIFY(!control.calls.contains("project -"));
        // And the server goes on answering.
        QCOMPARE(http(net, "GET", port, "/api/state").status, 200);
    }

    // Items give a label, a flag that is false for the unread line, book, chapter, verse and
    // verse_end.
    void plan_items_are_listed_and_taken_only_as_seen()
    {
        control.plan_now.items = {{"Psalmii 23:1-6", true, 19, 23, 1, 6},
                                  {"zzz 9", false, 0, 0, 0, std::nullopt},
                                  {"Ioan 3:16", true, 43, 3, 16, std::nullopt}};
        control.plan_now.next = 0;
        const HttpAnswer listed = http(net, "GET", port, "/api/plan");
        QCOMPARE(listed.status, 200);
        QCOMPARE(listed.json, to_json(control.plan_now));

        // A take names the row and the reading the client saw there, so the server can refuse a
        // row whose reading has since changed.
        const QByteArray ioan = R"({"row": 2, "book": 43, "chapter": 3, "verse": 16})";
        QCOMPARE(post("/api/plan", ioan, {}).status, 401);
        QCOMPARE(post("/api/plan", ioan, "000000").status, 401);
        QVERIFY(control.calls.isEmpty());

        const HttpAnswer taken = post("/api/plan", ioan);
        QCOMPARE(taken.status, 200);
        QVERIFY(taken.json.contains("live"));   // the new state
        // Recorded as "plan" and the row, with "project" appended when the body asks for it.
        QCOMPARE(control.calls, QStringList{"plan 2"});
        QCOMPARE(post("/api/plan", R"({"row": 0, "book": 19, "chapter": 23, "verse": 1, "verse_end": 6, "project": true})")
                     .status, 200);
        QCOMPARE(control.calls.last(), QString("plan 0 project"));

        // A row that holds another reading than the client saw (the operator
        // edited the plan), an unread line, a row past the end: refused.
        control.calls.clear();
        // Refused with 409: row 0 with the wrong book, row 0 without its verse_end 6, the unread
        // row 1, and row 3 past the end.
        for (const QByteArray& stale : {QByteArray(R"({"row": 0, "book": 43, "chapter": 3, "verse": 16})"),
                                        QByteArray(R"({"row": 0, "book": 19, "chapter": 23, "verse": 1})"),
                                        QByteArray(R"({"row": 1, "book": 43, "chapter": 3, "verse": 16})"),
                                        QByteArray(R"({"row": 3, "book": 43, "chapter": 3, "verse": 16})")}) {
            const HttpAnswer refused = post("/api/plan", stale);
            QVERIFY2(refused.status == 409, stale.constData());
            QVERIFY(refused.json.value("error").toString().contains("plan has changed"));
        }
        QVERIFY(control.calls.isEmpty());
        // The Allow header names the methods /api/plan does accept.
        const HttpAnswer put = http(net, "PUT", port, "/api/plan", "{}", PIN);
        QCOMPARE(put.status, 405);
        QCOMPARE(put.header("allow"), QByteArray("GET, POST"));
    }

    void the_plan_is_pushed_when_it_changes()
    {
        control.plan_now.items = {{"Ioan 3:16", true, 43, 3, 16, std::nullopt}};
        // The plan changes before any client connects; a client that connects later receives it
        // once, as it now stands.
        server->state_changed();
        QTest::qWait(1);
        WsClient ws;
        QVERIFY(ws.open(port));
        QVERIFY(wait_for([&] { return ws.plans.size() == 1; }));
        QCOMPARE(ws.plans[0].value("items").toArray().size(), 1);
        // A projection alone sends no plan.
        QCOMPARE(post("/api/project", R"({"ref": "ioan 3 16"})").status, 200);
        // messages holds the state and result messages; plans are kept apart, so the projection
        // adds a state message and no plan.
        QVERIFY(ws.wait_messages(2));
        control.plan_now.items.append({"Psalmii 23:1", true, 19, 23, 1, std::nullopt});
        server->state_changed();
        QVERIFY(wait_for([&] { return ws.plans.size() == 2; }));
        QCOMPARE(ws.plans[1].value("items").toArray().size(), 2);
        // The plan change sent a plan but no new state message.
        QCOMPARE(ws.messages.size(), 2);   // the state did not change
        // Taken over the WebSocket as over HTTP.
        ws.socket.sendTextMessage(QString(R"({"type": "auth", "pin": "%1"})").arg(QString(PIN)));
        // Row 1 holds Psalmii 23:1, not verse 2, so the answer after auth is 409.
        ws.socket.sendTextMessage(R"({"type": "plan", "row": 1, "book": 19, "chapter": 23, "verse": 2})");
        QVERIFY(ws.wait_messages(4));
        QCOMPARE(ws.last().value("status").toInt(), 409);
        // A matching take pushes a new plan whose current row is 1.
        ws.socket.sendTextMessage(R"({"type": "plan", "row": 1, "book": 19, "chapter": 23, "verse": 1, "project": true})");
        QVERIFY(wait_for([&] { return ws.plans.size() == 3; }));
        QCOMPARE(ws.plans[2].value("current").toInt(), 1);
        QCOMPARE(control.calls.last(), QString("plan 1 project"));
        // The short wait shows that no further plan follows.
        QTest::qWait(20);
        QCOMPARE(ws.plans.size(), 3);
    }

    // The first message is the state, sent without any PIN.
    void websocket_reads_freely_and_controls_with_the_pin()
    {
        WsClient ws;
        QVERIFY(ws.open(port));
        QVERIFY(ws.wait_messages(1));
        QCOMPARE(ws.messages[0].value("type").toString(), QString("state"));
        QVERIFY(ws.messages[0].contains("live"));

        ws.socket.sendTextMessage(R"({"type": "project", "ref": "ioan 3 16"})");
        QVERIFY(ws.wait_messages(2));
        QCOMPARE(ws.last().value("status").toInt(), 401);
        ws.socket.sendTextMessage(R"({"type": "auth", "pin": "000000"})");
        QVERIFY(ws.wait_messages(3));
        QCOMPARE(ws.last().value("status").toInt(), 401);
        // Text that is not JSON gets a 400 result over the WebSocket too, and no command runs.
        ws.socket.sendTextMessage("{not json");
        QVERIFY(ws.wait_messages(4));
        QCOMPARE(ws.last().value("status").toInt(), 400);
        QVERIFY(control.calls.isEmpty());

        ws.socket.sendTextMessage(QString(R"({"type": "auth", "pin": "%1"})").arg(QString(PIN)));
        QVERIFY(ws.wait_messages(5));
        QCOMPARE(ws.last().value("ok").toBool(), true);
        ws.socket.sendTextMessage(R"({"type": "project", "ref": "ioan 3 16"})");
        // Two messages follow: the state push to every client first, then this client's result.
        QVERIFY(ws.wait_messages(7));
        // The push to every client, then the answer to this one.
        QCOMPARE(ws.messages[5].value("type").toString(), QString("state"));
        QCOMPARE(ws.messages[5].value("live").toObject().value("label").toString(), QString("ioan 3 16"));
        QCOMPARE(ws.messages[6].value("type").toString(), QString("result"));
        QCOMPARE(control.calls, QStringList{"project ioan 3 16"});

        // A new PIN: the connection must give it again.
        server->set_pin("777777");
        ws.socket.sendTextMessage(R"({"type": "release"})");
        QVERIFY(ws.wait_messages(8));
        QCOMPARE(ws.last().value("status").toInt(), 401);
        QCOMPARE(control.calls.size(), 1);
    }

    void websocket_limits()
    {
        WsClient ws;
        QVERIFY(ws.open(port));
        QVERIFY(ws.wait_messages(1));
        ws.socket.sendTextMessage(QString(R"({"type": "auth", "pin": "%1"})").arg(QString(PIN)));
        QVERIFY(ws.wait_messages(2));
        // A message over 16 KiB closes the connection unread.
        const QString big = "{\"type\": \"select\", \"ref\": \"" + QString(17 * 1024, 'a') + "\"}";
        ws.socket.sendTextMessage(big);
        // The oversized message closes the socket with the too-much-data code, and no command
        // runs.
        QVERIFY(wait_for([&] { return ws.socket.state() == QAbstractSocket::UnconnectedState; }));
        QCOMPARE(ws.socket.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
        QVERIFY(control.calls.isEmpty());
        // The closed client is removed from the server's count.
        QVERIFY(wait_for([&] { return server->client_count() == 0; }));

        // Another path than /ws is closed.
        WsClient elsewhere;
        // A WebSocket handshake on any path other than /ws is closed, with no message sent.
        elsewhere.open(port, "/api/state");
        QVERIFY(wait_for([&] { return elsewhere.socket.state() == QAbstractSocket::UnconnectedState; }));
        QVERIFY(elsewhere.messages.isEmpty());

        // At most 64 clients.
        const auto clients = open_clients(port, RemoteServer::MAX_WS_CLIENTS);
        // The client past MAX_WS_CLIENTS is closed with no message sent, and the count stays at
        // the limit.
        QCOMPARE(int(clients.size()), RemoteServer::MAX_WS_CLIENTS);
        QVERIFY(wait_for([&] { return server->client_count() == RemoteServer::MAX_WS_CLIENTS; }));
        WsClient extra;
        extra.open(port);
        QVERIFY(wait_for([&] { return extra.socket.state() == QAbstractSocket::UnconnectedState; }));
        QVERIFY(extra.messages.isEmpty());
        QCOMPARE(server->client_count(), RemoteServer::MAX_WS_CLIENTS);
    }

    // Each client gets one state on connect and then one push per projection, so after round r it
    // has 2 + r messages.
    void fifty_clients_hear_every_projection()
    {
        const auto clients = open_clients(port, 50);
        QCOMPARE(int(clients.size()), 50);
        const QStringList refs = {"ioan 3 16", "ps 23 1", "gen 1 1"};
        for (int round = 0; round < refs.size(); ++round) {
            QCOMPARE(post("/api/project", QString(R"({"ref": "%1"})").arg(refs[round]).toUtf8()).status, 200);
            for (auto& c : clients) {
                QVERIFY(c->wait_messages(2 + round));
                QCOMPARE(c->last().value("live").toObject().value("label").toString(), refs[round]);
            }
        }
        // One message per change, no more.
        QTest::qWait(50);
        // After the wait, each client holds exactly 1 + 3 messages, so no push was sent twice.
        for (auto& c : clients)
            QCOMPARE(c->messages.size(), 1 + refs.size());
        // Changes made outside the API are pushed too, once per turn of the loop.
        control.current.live = ref_for("Iuda 1:1");
        // Two state_changed calls in one turn of the event loop give one push, so each client ends
        // with 1 + 3 + 1 = 5 messages.
        server->state_changed();
        server->state_changed();
        for (auto& c : clients)
            QVERIFY(c->wait_messages(2 + refs.size()));
        QTest::qWait(50);
        // Checked on one client after a wait, to show that no second push arrived late.
        QCOMPARE(clients.front()->messages.size(), 2 + refs.size());
    }

    void a_client_that_never_reads_stalls_nothing()
    {
        WsClient good;
        QVERIFY(good.open(port));
        QVERIFY(good.wait_messages(1));
        // A raw client that completes the handshake and then stops reading.
        QTcpSocket stuck;
        // A small read buffer makes the socket stop draining once it is full, so the server's
        // unsent data piles up.
        stuck.setReadBufferSize(1024);
        stuck.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(wait_for([&] { return stuck.state() == QAbstractSocket::ConnectedState; }));
        // A hand-written handshake with a fixed key; after it, the socket never reads, and the
        // server counts two clients.
        stuck.write("GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        QVERIFY(wait_for([&] { return server->client_count() == 2; }));

        // States at the pace a reader that keeps up takes them.
        const QString filler(32 * 1024, 'x');
        // Each push carries a label about 32K characters long.
        const int pushes = 600;   // about 20 MB for each client
        for (int i = 0; i < pushes; ++i) {
            const QString label = QString("push %1 ").arg(i) + filler;
            control.current.live = ref_for(label);
            server->state_changed();
            // Each round waits until the reading client has the new label, so the server is never
            // fed faster than that client takes.
            QVERIFY(wait_for([&] {
                return good.last().value("live").toObject().value("label").toString() == label;
            }));
        }
        // The reader that stopped was let go; the one that reads was not.
        QCOMPARE(server->client_count(), 1);
        // The server still answers HTTP after dropping the client that stopped reading.
        QCOMPARE(http(net, "GET", port, "/api/state").status, 200);
    }

    void the_pin_is_never_logged()
    {
        // Static because qInstallMessageHandler takes a plain function pointer, and only a
        // captureless lambda converts to one.
        static QStringList seen;
        seen.clear();
        // Debug output from every category is turned on, so any debug line that held a PIN would
        // be caught.
        QLoggingCategory::setFilterRules("*.debug=true");
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { seen << text; });
        post("/api/project", R"({"ref": "ioan 3 16"})");
        post("/api/release", "{}", "271828");
        WsClient ws;
        ws.open(port);
        ws.socket.sendTextMessage(QString(R"({"type": "auth", "pin": "%1"})").arg(QString(PIN)));
        ws.wait_messages(2);
        // The old handler and rules are restored before any check, since a failing QVERIFY returns
        // at once and would leave them installed.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        // Only the first post runs a command: the wrong PIN is refused, and WebSocket auth alone
        // records nothing.
        QCOMPARE(control.calls.size(), 1);
        for (const QString& line : std::as_const(seen)) {
            QVERIFY2(!line.contains(QString(PIN)) && !line.contains("271828"), qPrintable(line));
        }
    }

    void stop_and_restart()
    {
        WsClient ws;
        QVERIFY(ws.open(port));
        // Stopping closes the open WebSocket clients and leaves the server not running.
        server->stop();
        QVERIFY(!server->is_running());
        QVERIFY(wait_for([&] { return ws.socket.state() == QAbstractSocket::UnconnectedState; }));
        // The same port can be bound again after a stop.
        QVERIFY(server->start(port, QHostAddress::LocalHost));
        QCOMPARE(http(net, "GET", port, "/api/state").status, 200);
        // A port already taken is an error, not a crash.
        RemoteServer second(control);
        // A second server on a port that is already bound fails to start and sets a non-empty
        // error.
        QVERIFY(!second.start(port, QHostAddress::LocalHost));
        QVERIFY(!second.error().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRemoteServer)
#include "test_remote_server.moc"
