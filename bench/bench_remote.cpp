// Prints how long the network remote takes, from a POST /api/project sent on
// 127.0.0.1 (so including its arrival) to
//   - the screen outputs' new frame (two 1920x1080 outputs), and
//   - the state written to the 50 WebSocket clients' sockets, and its arrival
//     at the last of them (the clients on a thread of their own, as other
//     machines would be).
// Goal: within one display frame, 16.7 ms.

#include "control_window.h"
#include "fixture_db.h"
#include "library.h"
#include "output_window.h"
#include "remote_client.h"
#include "remote_link.h"
#include "remote_server.h"
#include "settings.h"

#include <QApplication>
#include <QHash>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace versalume;
using namespace versalume::remote_test;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
    std::vector<double> ms;
    void add(Clock::duration d) { ms.push_back(std::chrono::duration<double, std::milli>(d).count()); }
    void print(const char* what, double goal) const
    {
        if (ms.empty()) {
            std::printf("%-52s no samples\n", what);
            return;
        }
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        double sum = 0;
        for (double v : s)
            sum += v;
        std::printf("%-52s n=%-4zu mean %7.3f ms  median %7.3f ms  p95 %7.3f ms  max %7.3f ms  (goal < %g ms)\n",
                    what, s.size(), sum / s.size(), s[s.size() / 2], s[s.size() * 95 / 100], s.back(), goal);
    }
};

// Fifty WebSocket clients living on their own thread; each records when its
// latest state message came.
class Listeners : public QObject {
public:
    explicit Listeners(int count) : count_(count) {}
    void open(quint16 port)
    {
        for (int i = 0; i < count_; ++i) {
            auto* ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
            connect(ws, &QWebSocket::textMessageReceived, this, [this](const QString& m) {
                if (m.contains(QLatin1String("\"type\":\"state\""))) {
                    ++received;
                    last_at = Clock::now().time_since_epoch().count();
                }
            });
            connect(ws, &QWebSocket::connected, this, [this] { ++connected; });
            ws->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
        }
    }
    std::atomic<int> connected{0};
    std::atomic<int> received{0};
    std::atomic<Clock::rep> last_at{0};

private:
    int count_;
};

} // namespace

namespace {

// Records when each output window has finished painting: the frame is on its
// screen then.
class PaintClock : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || inside_)
            return false;
        inside_ = true;
        const Clock::time_point start = Clock::now();
        QCoreApplication::sendEvent(obj, event);   // the window paints here
        inside_ = false;
        painted[obj] = Clock::now();
        painting += painted[obj] - start;
        return true;
    }
    QHash<QObject*, Clock::time_point> painted;
    Clock::duration painting{};

private:
    bool inside_ = false;
};

// A virtual desktop of three 1920x1080 monitors: the control window and two outputs.
void three_screens(const QTemporaryDir& tmp)
{
    QByteArray list;
    for (int i = 0; i < 3; ++i)
        list += QByteArray(i ? "," : "") + R"({"name":"S)" + QByteArray::number(i) + R"(","x":)"
                + QByteArray::number(1920 * i) + R"(,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1})";
    QFile json(tmp.filePath("screens.json"));
    json.open(QIODevice::WriteOnly);
    json.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false, "screens": [)" + list + "]}");
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + json.fileName().toLocal8Bit());
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir tmp;
    three_screens(tmp);
    QApplication app(argc, argv);

    const QString db = tmp.filePath("bibles.sqlite");
    fixture::write_default_fixture_db(db);
    Library lib(db);
    Settings settings(tmp.filePath("halvern.ini"));
    settings.set_lang_primary("ro_test");
    settings.set_lang_secondary("en_test");
    settings.set_screens({ScreenConfig{}, ScreenConfig{}});
    settings.set_ui_geometry("0,0,1920,1080");
    settings.set_ui_maximised(false);
    const quint16 port = free_port();
    const QByteArray pin = "123456";
    settings.set_remote_enabled(true);
    settings.set_remote_port(port);
    settings.set_remote_pin(QString::fromLatin1(pin));

    ControlWindow w(lib, settings);
    w.start();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    PaintClock clock;
    for (OutputWindow* o : w.outputs())
        o->installEventFilter(&clock);

    // The 50 listeners on their own thread.
    QThread thread;
    Listeners listeners(50);
    listeners.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(&listeners, [&] { listeners.open(port); });
    if (!wait_for([&] { return listeners.connected == 50 && listeners.received >= 50; }, 20000)) {
        std::printf("the 50 WebSocket clients did not connect\n");
        return 1;
    }

    // One client's raw POSTs on a kept connection, timed from the write.
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    wait_for([&] { return client.state() == QAbstractSocket::ConnectedState; });
    Figures to_frames, to_ws, to_answer, paints, to_pushed;
    Clock::time_point pushed{};
    // The server's own moment: the state written to all 50 sockets.
    QObject::connect(&w.remote()->server(), &RemoteServer::state_pushed, [&] { pushed = Clock::now(); });
    const int rounds = 60;
    for (int round = 0; round < rounds + 5; ++round) {
        const int verse = 1 + round % 21;
        const QByteArray body = "{\"ref\": \"ioan 3 " + QByteArray::number(verse) + "\"}";
        const QByteArray request = "POST /api/project HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Versalume-Pin: " + pin
                                   + "\r\nContent-Type: application/json\r\nContent-Length: "
                                   + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        clock.painted.clear();
        clock.painting = {};
        const int heard = listeners.received;
        QByteArray answer;
        const Clock::time_point sent = Clock::now();
        client.write(request);
        Clock::time_point answered{};
        // Timed where they happen, not when this loop next looks.
        const auto reading = QObject::connect(&client, &QTcpSocket::readyRead, [&] {
            answer += client.readAll();
            if (answered == Clock::time_point{} && answer.contains("\r\n\r\n{") && answer.endsWith('}'))
                answered = Clock::now();
        });
        const bool done = wait_for([&] {
            return answered != Clock::time_point{} && clock.painted.size() == w.outputs().size()
                   && listeners.received >= heard + 50;
        }, 10000);
        QObject::disconnect(reading);
        if (!done || !answer.startsWith("HTTP/1.1 200")) {
            std::printf("round %d failed: %s\n", round, answer.left(200).constData());
            return 1;
        }
        if (round < 5)
            continue;   // warm-up: caches, first paints
        Clock::time_point last_paint = sent;
        for (const auto& at : std::as_const(clock.painted))
            last_paint = std::max(last_paint, at);
        to_frames.add(last_paint - sent);
        to_ws.add(Clock::time_point(Clock::duration(listeners.last_at.load())) - sent);
        to_answer.add(answered - sent);
        paints.add(clock.painting);
        to_pushed.add(pushed - sent);
    }
    std::printf("outputs: %d screen windows of 1920x1080; WebSocket clients: 50 (own thread)\n",
                int(w.outputs().size()));
    to_frames.print("POST /api/project -> both screens' new frame", 16.7);
    to_pushed.print("POST /api/project -> state written to 50 sockets", 16.7);
    to_ws.print("POST /api/project -> state at the last of 50 clients", 16.7);
    // Read by a client on the program's own thread: after the repaint.
    to_answer.print("POST /api/project -> its HTTP answer (same thread)", 16.7);
    paints.print("  of which the two windows' paint events", 16.7);

    QMetaObject::invokeMethod(&listeners, [&] {
        for (QWebSocket* ws : listeners.findChildren<QWebSocket*>())
            ws->abort();
    }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    w.close();
    return 0;
}
