// The remote on the real projection session (no widgets): settings turn it
// on and off, the API drives the session, every change reaches the
// WebSocket clients. Fixture: ro_test on top, en_test below.

#include "fixture_db.h"
#include "library.h"
#include "output_sink.h"
#include "projection_session.h"
#include "remote_client.h"
#include "remote_link.h"
#include "settings.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace versalume;
using namespace versalume::remote_test;

namespace {

// A screen that is on screen once it shows a slide.
class ScreenSink : public OutputSink {
public:
    ScreenConfig config() const override { return {}; }
    OutputKind kind() const override { return OutputKind::Screen; }
    void begin_live() override {}
    void show_live(const Slide&) override { live = true; ++shown; }
    void release() override { live = false; }
    bool on_screen() const override { return live; }
    bool live = false;
    int shown = 0;
};

} // namespace

class TestRemoteSession : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Library> lib;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ProjectionSession> session;
    std::unique_ptr<RemoteLink> link;
    ScreenSink sink;
    QNetworkAccessManager net;
    quint16 port = 0;
    QByteArray pin;

    HttpAnswer post(const QString& path, const QByteArray& body)
    {
        return http(net, "POST", port, path, body, pin);
    }
    std::optional<RefTriple> live() const { return session->live(); }

private slots:
    void initTestCase()
    {
        QVERIFY(fixture::write_default_fixture_db(dir.filePath("bibles.sqlite")));
        lib = std::make_unique<Library>(dir.filePath("bibles.sqlite"));
    }

    void init()
    {
        QFile::remove(dir.filePath("halvern.ini"));
        settings = std::make_unique<Settings>(dir.filePath("halvern.ini"));
        settings->set("lang/primary", "ro_test");
        settings->set("lang/secondary", "en_test");
        session = std::make_unique<ProjectionSession>(*lib, *settings);
        session->set_sinks({&sink});
        link = std::make_unique<RemoteLink>(*session);
        // Off until enabled.
        link->apply_settings(QHostAddress::LocalHost);
        QVERIFY(!link->server().is_running());
        QVERIFY(settings->get_string("remote/pin").isEmpty());
        // On: a PIN is made and stored.
        port = free_port();
        settings->set("remote/enabled", true);
        settings->set("remote/port", port);
        link->apply_settings(QHostAddress::LocalHost);
        QVERIFY2(link->server().is_running(), qPrintable(link->problem()));
        pin = settings->get_string("remote/pin").toLatin1();
        QVERIFY(PinGuard::is_valid_pin(QString::fromLatin1(pin)));
    }

    void cleanup()
    {
        link.reset();
        session.reset();
        net.clearConnectionCache();
    }

    void projecting_through_the_api()
    {
        const HttpAnswer answer = post("/api/project", R"({"ref": "ioan 3 16"})");
        QCOMPARE(answer.status, 200);
        QCOMPARE(live(), std::optional<RefTriple>(RefTriple{43, 3, 16}));
        QVERIFY(sink.live);
        const QJsonObject r = answer.json.value("live").toObject();
        QCOMPARE(r.value("label").toString(), QString("Ioan 3:16"));
        const QJsonArray texts = r.value("texts").toArray();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0].toObject().value("lang").toString(), QString("ro"));
        QCOMPARE(texts[0].toObject().value("text").toString(),
                 fixture::default_fixture_text(fixture::DEFAULT_FIXTURE_RO, 43, 3, 16));
        QCOMPARE(texts[1].toObject().value("lang").toString(), QString("en"));
        QVERIFY(answer.json.value("on_air").toBool());
        // Next: 3:17, which the Romanian text lacks; only English is left.
        const QJsonObject next = answer.json.value("next").toObject();
        QCOMPARE(next.value("label").toString(), QString("Ioan 3:17"));
        QCOMPARE(next.value("texts").toArray().size(), 1);
        QCOMPARE(answer.json.value("ready").toObject().value("verse").toInt(), 16);

        // Step, step back, chapter; then release.
        QCOMPARE(post("/api/step", R"({"delta": 1})").status, 200);
        QCOMPARE(live(), std::optional<RefTriple>(RefTriple{43, 3, 17}));
        QCOMPARE(post("/api/step", R"({"delta": -2})").status, 200);
        QCOMPARE(live(), std::optional<RefTriple>(RefTriple{43, 3, 15}));
        QCOMPARE(post("/api/release", "").status, 200);
        QVERIFY(!live());
        QVERIFY(!sink.live);
        // {} projects the ready verse again.
        QCOMPARE(post("/api/project", "{}").status, 200);
        QCOMPARE(live(), std::optional<RefTriple>(RefTriple{43, 3, 15}));
    }

    void the_search_box_forms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("book");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<int>("verse");
        QTest::newRow("reference") << "ioan 3 16" << 43 << 3 << 16;
        QTest::newRow("abbreviated, no spaces") << "ps23:1" << 19 << 23 << 1;
        QTest::newRow("chapter only") << "ps 23" << 19 << 23 << 1;
        QTest::newRow("book only") << "iuda" << 65 << 1 << 1;
        QTest::newRow("passage: its first verse") << "ioan 3 16-18" << 43 << 3 << 16;
        QTest::newRow("beyond the chapter: clamped") << "ioan 3 99" << 43 << 3 << 21;
        QTest::newRow("words of a verse") << "pastorul meu" << 19 << 23 << 1;
    }
    void the_search_box_forms()
    {
        QFETCH(QString, text);
        QFETCH(int, book);
        QFETCH(int, chapter);
        QFETCH(int, verse);
        const HttpAnswer answer = post("/api/select", QJsonDocument(QJsonObject{{"ref", text}}).toJson());
        QCOMPARE(answer.status, 200);
        QCOMPARE(session->book(), std::optional<int>(book));
        QCOMPARE(session->chapter(), std::optional<int>(chapter));
        QCOMPARE(session->verse(), std::optional<int>(verse));
        QVERIFY(!live());   // selecting projects nothing
    }

    void nothing_found_changes_nothing()
    {
        QCOMPARE(post("/api/project", R"({"ref": "ioan 3 16"})").status, 200);
        const HttpAnswer answer = post("/api/project", R"({"ref": "qqqq zzzz"})");
        QCOMPARE(answer.status, 422);
        QVERIFY(answer.json.value("error").toString().contains("qqqq zzzz"));
        QCOMPARE(live(), std::optional<RefTriple>(RefTriple{43, 3, 16}));
        QCOMPARE(session->verse(), std::optional<int>(16));
    }

    void fifty_clients_hear_every_projection()
    {
        const auto clients = open_clients(port, 50);
        QCOMPARE(int(clients.size()), 50);
        // As the operator projects: through the session, not the API.
        const QList<RefTriple> refs = {{43, 3, 16}, {19, 23, 1}, {1, 1, 1}, {66, 22, 21}};
        for (int round = 0; round < refs.size(); ++round) {
            const RefTriple& r = refs[round];
            QVERIFY(session->select(r.book, r.chapter, r.verse));
            QVERIFY(session->project());
            for (auto& c : clients) {
                QVERIFY(c->wait_messages(2 + round));
                const QJsonObject live = c->last().value("live").toObject();
                QCOMPARE(live.value("verse").toInt(), r.verse);
                QCOMPARE(live.value("book").toInt(), r.book);
            }
        }
        // One message per projection, though ready and live both changed.
        QTest::qWait(50);
        for (auto& c : clients)
            QCOMPARE(c->messages.size(), 1 + refs.size());
        session->release();
        for (auto& c : clients) {
            QVERIFY(c->wait_messages(2 + refs.size()));
            QVERIFY(c->last().value("live").isNull());
            QVERIFY(!c->last().value("on_air").toBool());
        }
    }

    void settings_move_and_stop_the_server()
    {
        const quint16 moved = free_port();
        settings->set("remote/port", moved);
        link->apply_settings(QHostAddress::LocalHost);
        QCOMPARE(link->server().port(), moved);
        QCOMPARE(http(net, "GET", moved, "/api/state").status, 200);
        // A hand-edited PIN that is not six digits is replaced, never accepted.
        settings->set("remote/pin", "12");
        link->apply_settings(QHostAddress::LocalHost);
        const QString made = settings->get_string("remote/pin");
        QVERIFY(PinGuard::is_valid_pin(made));
        QCOMPARE(http(net, "POST", moved, "/api/release", "{}", "12").status, 401);
        settings->set("remote/enabled", false);
        link->apply_settings(QHostAddress::LocalHost);
        QVERIFY(!link->server().is_running());
        QCOMPARE(http(net, "GET", moved, "/api/state").status, 0);
    }
};

QTEST_GUILESS_MAIN(TestRemoteSession)
#include "test_remote_session.moc"
