// The remote on the real projection session (no widgets): settings turn it
// on and off, the API drives the session, every change reaches the
// WebSocket clients. Fixture: ro_test on top, en_test below.

#include "fixture_db.h"
#include "library.h"
#include "output_sink.h"
#include "plan_runner.h"
#include "projection_session.h"
#include "remote_client.h"
#include "remote_link.h"
#include "settings.h"

#include <QJsonArray>
#include <QSignalSpy>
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
    // Each shown slide sets live and counts in shown, so the session sees this sink as on screen
    // from its first slide until release() clears live again.
    void show_live(const Slide&) override { live = true; ++shown; }
    void release() override { live = false; }
    bool on_screen() const override { return live; }
    // The tests read live straight from the sink, alongside what the API answers, to check that a
    // projection really reached a screen and a release really left it.
    bool live = false;
    int shown = 0;
};

} // namespace

// One Library serves every test function; Settings, session and link are built fresh in init() and
// torn down in cleanup(), so no test sees another's PIN, port or live verse.
class TestRemoteSession : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Built once in initTestCase from the fixture database; each session takes it by reference, so
    // it must outlive every session.
    std::unique_ptr<Library> lib;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ProjectionSession> session;
    // Holds a reference to *session, which is why cleanup() resets it before the session.
    std::unique_ptr<RemoteLink> link;
    // A member, not per test: the session keeps a pointer to it from set_sinks, so it must outlive
    // every session; its live flag carries over, but each test's own checks reset or set it.
    ScreenSink sink;
    // Shared by every request the helpers make; cleanup() empties its connection cache between
    // tests.
    QNetworkAccessManager net;
    // Set in init() from free_port(); 0 until then.
    quint16 port = 0;
    // The PIN the link made, read back from the settings as Latin-1 bytes and sent with every
    // post().
    QByteArray pin;

    // Every API call through here carries the current port and PIN, so these tests always talk to
    // the remote as an authorised client; wrong-PIN cases call http() directly.
    HttpAnswer post(const QString& path, const QByteArray& body)
    {
        return http(net, "POST", port, path, body, pin);
    }
    // The session's own view of what is live, so a test checks both the JSON the API answered and
    // what the session actually did.
    std::optional<RefTriple> live() const { return session->live(); }

private slots:
    void initTestCase()
    {
        // The fixture database is written once for all tests; if writing fails, QVERIFY stops here
        // before a Library is built on a missing file.
        QVERIFY(fixture::write_default_fixture_db(dir.filePath("bibles.sqlite")));
        lib = std::make_unique<Library>(dir.filePath("bibles.sqlite"));
    }

    void init()
    {
        // The ini is deleted first so each test starts with no stored PIN, port or enabled flag; a
        // PIN left over from the previous test would fail the empty-PIN check below.
        QFile::remove(dir.filePath("halvern.ini"));
        settings = std::make_unique<Settings>(dir.filePath("halvern.ini"));
        // Primary ro_test and secondary en_test decide the order of each reference's texts: the
        // Romanian text first, the English one second.
        settings->set("lang/primary", "ro_test");
        settings->set("lang/secondary", "en_test");
        session = std::make_unique<ProjectionSession>(*lib, *settings);
        // Sinks are set before the link is made, so the link starts on a session that already has
        // its screen.
        session->set_sinks({&sink});
        link = std::make_unique<RemoteLink>(*session);
        // Off until enabled.
        link->apply_settings(QHostAddress::LocalHost);
        QVERIFY(!link->server().is_running());
        // With the remote off, applying the settings stores no PIN; one appears only once it is
        // enabled, as the next steps check.
        QVERIFY(settings->get_string("remote/pin").isEmpty());
        // On: a PIN is made and stored.
        port = free_port();
        // Enabled flag and port are both set before applying, and apply_settings is what the link
        // acts on.
        settings->set("remote/enabled", true);
        settings->set("remote/port", port);
        link->apply_settings(QHostAddress::LocalHost);
        // QVERIFY2 prints the link's problem text on failure, for instance when the chosen port
        // was taken between free_port() and the listen.
        QVERIFY2(link->server().is_running(), qPrintable(link->problem()));
        // The test adopts whatever PIN the link generated; it never chooses one itself.
        pin = settings->get_string("remote/pin").toLatin1();
        QVERIFY(PinGuard::is_valid_pin(QString::fromLatin1(pin)));
    }

    void cleanup()
    {
        // Order matters: the link refers to the session, and the session to the settings and
        // library, so link goes first and session next, before init() replaces the settings.
        link.reset();
        session.reset();
        // Drops kept-alive connections to the stopped server, so the next test's requests cannot
        // reuse a socket opened to an old port.
        net.clearConnectionCache();
    }

    void projecting_through_the_api()
    {
        // One POST with a ref both selects and projects; the answer carries the whole state: live,
        // next, ready and on_air.
        const HttpAnswer answer = post("/api/project", R"({"ref": "ioan 3 16"})");
        QCOMPARE(answer.status, 200);
        // Book 43 is the one labelled Ioan; a single verse compares equal to the three-field
        // RefTriple, with no passage end.
        QCOMPARE(live(), std::optional<RefTriple>(RefTriple{43, 3, 16}));
        QVERIFY(sink.live);
        const QJsonObject r = answer.json.value("live").toObject();
        QCOMPARE(r.value("label").toString(), QString("Ioan 3:16"));
        const QJsonArray texts = r.value("texts").toArray();
        // Two texts, primary language first, as set in init().
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0].toObject().value("lang").toString(), QString("ro"));
        QCOMPARE(texts[0].toObject().value("text").toString(),
                 fixture::default_fixture_text(fixture::DEFAULT_FIXTURE_RO, 43, 3, 16));
        QCOMPARE(texts[1].toObject().value("lang").toString(), QString("en"));
        // on_air follows the sink: ScreenSink reports on_screen once show_live has run.
        QVERIFY(answer.json.value("on_air").toBool());
        // Next: 3:17, which the Romanian text lacks; only English is left.
        const QJsonObject next = answer.json.value("next").toObject();
        QCOMPARE(next.value("label").toString(), QString("Ioan 3:17"));
        // One text only: the verse missing from ro_test is left out, not sent empty.
        QCOMPARE(next.value("texts").toArray().size(), 1);
        // Ready stays at 16: projecting does not move ready on to the next verse.
        QCOMPARE(answer.json.value("ready").toObject().value("verse").toInt(), 16);

        // Step, step back, chapter; then release.
        QCOMPARE(post("/api/step", R"({"delta": 1})").status, 200);
        QCOMPARE(live(), std::optional<RefTriple>(RefTriple{43, 3, 17}));
        QCOMPARE(post("/api/step", R"({"delta": -2})").status, 200);
        QCOMPARE(live(), std::optional<RefTriple>(RefTriple{43, 3, 15}));
        // An empty body is accepted for release.
        QCOMPARE(post("/api/release", "").status, 200);
        QVERIFY(!live());
        // Release reaches the sink too, not only the session's state.
        QVERIFY(!sink.live);
        // {} projects the ready verse again.
        QCOMPARE(post("/api/project", "{}").status, 200);
        // 15, not 16: the steps moved the ready verse along with the live one, so {} projects
        // where the steps left it.
        QCOMPARE(live(), std::optional<RefTriple>(RefTriple{43, 3, 15}));
    }

    // End 0 means a single verse. Expected values from the fixture: a chapter alone gives verse 1,
    // a book alone gives 1:1, a passage past the chapter is cut at its last verse (6 here), a
    // backwards passage keeps only its first verse, verse 99 clamps to 21, the chapter's last, and
    // the words match Psalm 23:1.
    void the_search_box_forms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("book");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<int>("verse");
        QTest::addColumn<int>("end");   // 0: a single verse
        QTest::newRow("reference") << "ioan 3 16" << 43 << 3 << 16 << 0;
        QTest::newRow("abbreviated, no spaces") << "ps23:1" << 19 << 23 << 1 << 0;
        QTest::newRow("chapter only") << "ps 23" << 19 << 23 << 1 << 0;
        QTest::newRow("book only") << "iuda" << 65 << 1 << 1 << 0;
        QTest::newRow("passage, whole") << "ioan 3 16-18" << 43 << 3 << 16 << 18;
        QTest::newRow("passage, colon form") << "Psalmii 23:2-4" << 19 << 23 << 2 << 4;
        QTest::newRow("passage past the chapter: cut at its end") << "ps 23 5-40" << 19 << 23 << 5 << 6;
        QTest::newRow("passage backwards: its first verse") << "ps 23 4-2" << 19 << 23 << 4 << 0;
        QTest::newRow("beyond the chapter: clamped") << "ioan 3 99" << 43 << 3 << 21 << 0;
        QTest::newRow("words of a verse") << "pastorul meu" << 19 << 23 << 1 << 0;
    }
    // Each row goes through /api/select, which sets only the ready reference, then checks it three
    // ways: the session's ready, its verse_end and the JSON answer.
    void the_search_box_forms()
    {
        QFETCH(QString, text);
        QFETCH(int, book);
        QFETCH(int, chapter);
        QFETCH(int, verse);
        QFETCH(int, end);
        // The body is built with QJsonDocument so quotes or spaces in the search text are escaped.
        const HttpAnswer answer = post("/api/select", QJsonDocument(QJsonObject{{"ref", text}}).toJson());
        QCOMPARE(answer.status, 200);
        // For single-verse rows the fourth field is 0, so a single verse compares equal to a
        // RefTriple whose end is 0.
        QCOMPARE(session->ready(), std::optional<RefTriple>(RefTriple{book, chapter, verse, end}));
        QCOMPARE(session->verse_end().value_or(0), end);
        const QJsonValue ready_end = answer.json.value("ready").toObject().value("verse_end");
        // The JSON gives null for a single verse's end; null maps to 0 to match the end column.
        QCOMPARE(ready_end.isNull() ? 0 : ready_end.toInt(), end);
        QVERIFY(!live());   // selecting projects nothing
    }

    void passages_are_projected_whole()
    {
        // A passage projects as one slide: the live reference keeps all four fields, 16 to 18.
        const HttpAnswer answer = post("/api/project", R"({"ref": "ioan 3 16-18"})");
        QCOMPARE(answer.status, 200);
        QCOMPARE(live(), std::optional<RefTriple>(RefTriple{43, 3, 16, 18}));
        QVERIFY(sink.live);
        const QJsonObject r = answer.json.value("live").toObject();
        QCOMPARE(r.value("verse").toInt(), 16);
        QCOMPARE(r.value("verse_end").toInt(), 18);
        QCOMPARE(r.value("label").toString(), QString("Ioan 3:16-18"));
        // Every verse of it; the Romanian text lacks 3:17.
        const auto text = [](int tid, int verse) { return fixture::default_fixture_text(tid, 43, 3, verse); };
        const QJsonArray texts = r.value("texts").toArray();
        QCOMPARE(texts.size(), 2);
        // The Romanian text joins the verses it has with one space, skipping the missing 3:17; the
        // English text below joins all three.
        QCOMPARE(texts[0].toObject().value("text").toString(),
                 text(fixture::DEFAULT_FIXTURE_RO, 16) + " " + text(fixture::DEFAULT_FIXTURE_RO, 18));
        QCOMPARE(texts[1].toObject().value("text").toString(),
                 QStringList({text(fixture::DEFAULT_FIXTURE_EN, 16), text(fixture::DEFAULT_FIXTURE_EN, 17),
                              text(fixture::DEFAULT_FIXTURE_EN, 18)}).join(' '));
        // Next: the verse after the passage, not after its first verse.
        QCOMPARE(answer.json.value("next").toObject().value("label").toString(), QString("Ioan 3:19"));
        // Ready keeps the passage end as well as its first verse.
        QCOMPARE(answer.json.value("ready").toObject().value("verse_end").toInt(), 18);
        // GET /api/state answers the very same object, so the project answer is the full state,
        // not a partial reply.
        QCOMPARE(http(net, "GET", port, "/api/state").json, answer.json);

        // A single verse again: no end.
        const HttpAnswer single = post("/api/project", R"({"ref": "ps 23 4"})");
        // Projecting a single verse after a passage clears the end: the live RefTriple has three
        // fields again.
        QCOMPARE(live(), std::optional<RefTriple>(RefTriple{19, 23, 4}));
        QVERIFY(single.json.value("live").toObject().value("verse_end").isNull());
        QCOMPARE(single.json.value("live").toObject().value("label").toString(), QString("Psalmii 23:4"));
    }

    void nothing_found_changes_nothing()
    {
        // A reference is made live first, so the checks below can show a refusal leaves it
        // untouched.
        QCOMPARE(post("/api/project", R"({"ref": "ioan 3 16"})").status, 200);
        const HttpAnswer answer = post("/api/project", R"({"ref": "qqqq zzzz"})");
        // 422 for a query that matches nothing, and the error echoes the query text.
        QCOMPARE(answer.status, 422);
        QVERIFY(answer.json.value("error").toString().contains("qqqq zzzz"));
        QCOMPARE(live(), std::optional<RefTriple>(RefTriple{43, 3, 16}));
        // The session's selected verse is unchanged as well as the live one.
        QCOMPARE(session->verse(), std::optional<int>(16));
        // A book the database lacks: refused with the session's note,
        // never another book's verse.
        const HttpAnswer missing = post("/api/project", R"({"ref": "exod 3 4"})");
        QCOMPARE(missing.status, 422);
        // The error is the session's own note, naming the book and both texts that lack it.
        QCOMPARE(missing.json.value("error").toString(), QStringLiteral(u"Exodul (lipsește în Test RO, Test EN)"));
        QCOMPARE(live(), std::optional<RefTriple>(RefTriple{43, 3, 16}));
        // The selected book stays 43; nothing moved to a nearby book.
        QCOMPARE(session->book(), std::optional<int>(43));
    }

    void fifty_clients_hear_every_projection()
    {
        // open_clients may return fewer than asked, hence the size check before the 50 are relied
        // on.
        const auto clients = open_clients(port, 50);
        QCOMPARE(int(clients.size()), 50);
        // As the operator projects: through the session, not the API.
        const QList<RefTriple> refs = {{43, 3, 16}, {19, 23, 1}, {1, 1, 1}, {66, 22, 21}};
        for (int round = 0; round < refs.size(); ++round) {
            const RefTriple& r = refs[round];
            // Select then project, as the operator would; both change the state, yet the count
            // below shows one message per round.
            QVERIFY(session->select(r.book, r.chapter, r.verse));
            QVERIFY(session->project());
            for (auto& c : clients) {
                // Each client holds one message from connecting, then one per projection: after
                // round 0 it waits for 2, after round 3 for 5.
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
        // A release made in the session reaches every client too: live becomes null and on_air
        // false.
        session->release();
        for (auto& c : clients) {
            QVERIFY(c->wait_messages(2 + refs.size()));
            QVERIFY(c->last().value("live").isNull());
            QVERIFY(!c->last().value("on_air").toBool());
        }
    }

    void the_plan_is_listed_taken_and_followed()
    {
        // The plan as the control window keeps it: beside the session.
        auto* runner = new PlanRunner(*session, session.get());
        // add_text returns the entries it could not read; of the four, only the zzz line fails.
        QCOMPARE(runner->plan().add_text("ps 23 1-3; zzz 9; ioan 3 16; ps 23 6").size(), 1);   // zzz 9
        link->apply_settings(QHostAddress::LocalHost);   // finds the plan now
        auto clients = open_clients(port, 3);
        QCOMPARE(int(clients.size()), 3);
        // wait_for polls while events run; clients receive the plan asynchronously after
        // connecting.
        QVERIFY(wait_for([&] { return clients[0]->plans.size() == 1; }));
        // The same checks run on the HTTP answer and on the first plan message a client got, so
        // both channels must give the same shape.
        for (const QJsonObject& plan : {http(net, "GET", port, "/api/plan").json, clients[0]->plans[0]}) {
            const QJsonArray items = plan.value("items").toArray();
            QCOMPARE(items.size(), 4);
            QCOMPARE(items[0].toObject().value("label").toString(), QString("Psalmii 23:1-3"));
            QCOMPARE(items[0].toObject().value("verse_end").toInt(), 3);
            QCOMPARE(items[1].toObject().value("readable").toBool(), false);
            // An unreadable line keeps its typed text as the label and is marked readable false.
            QCOMPARE(items[1].toObject().value("label").toString(), QString("zzz 9"));
            QCOMPARE(items[2].toObject().value("label").toString(), QString("Ioan 3:16"));
            // current is -1 before any item has been taken.
            QCOMPARE(plan.value("current").toInt(), -1);
        }

        // A tap makes the item ready; PROJECT then projects it.
        const QByteArray first = R"({"row": 0, "book": 19, "chapter": 23, "verse": 1, "verse_end": 3})";
        QCOMPARE(post("/api/plan", first).status, 200);
        // A tap only makes the item ready, with its end 3; nothing is projected yet.
        QCOMPARE(session->ready(), std::optional<RefTriple>(RefTriple{19, 23, 1, 3}));
        QVERIFY(!live());
        QCOMPARE(runner->plan().current(), 0);
        // {} projects the ready passage, as in the first test.
        const HttpAnswer projected = post("/api/project", "{}");
        QCOMPARE(live(), std::optional<RefTriple>(RefTriple{19, 23, 1, 3}));
        // What comes next is the plan's next reading, past the unread line.
        QCOMPARE(projected.json.value("next").toObject().value("label").toString(), QString("Ioan 3:16"));
        // Each client gets both the plan update (current 0) and the state update; both arrive
        // asynchronously, hence wait_for.
        for (auto& c : clients) {
            QVERIFY(wait_for([&] { return c->plans.last().value("current").toInt() == 0; }));
            QVERIFY(wait_for([&] {
                return c->last().value("next").toObject().value("label").toString() == "Ioan 3:16";
            }));
        }

        // Read verse by verse, the reading comes first; its last verse leads
        // on to the plan's next reading.
        const auto next_label = [&](const char* ref) {
            return post("/api/project", QJsonDocument(QJsonObject{{"ref", ref}}).toJson())
                .json.value("next").toObject().value("label").toString();
        };
        // Inside the plan's reading 23:1-3, verse 2 leads to verse 3, and the plan's current row
        // stays 0.
        QCOMPARE(next_label("ps 23 2"), QString("Psalmii 23:3"));
        QCOMPARE(runner->plan().current(), 0);
        // At the reading's last verse, next jumps to the plan's next readable row, skipping the
        // zzz line; a range ending at 3 does the same.
        QCOMPARE(next_label("ps 23 3"), QString("Ioan 3:16"));
        QCOMPARE(next_label("ps 23 2-3"), QString("Ioan 3:16"));

        // Or projected at once; the plan's last reading is followed by the
        // verse after it.
        QCOMPARE(post("/api/plan", R"({"row": 3, "book": 19, "chapter": 23, "verse": 6, "project": true})").status, 200);
        QCOMPARE(live(), std::optional<RefTriple>(RefTriple{19, 23, 6}));
        QCOMPARE(runner->plan().current(), 3);
        // The verse after 23:6 comes from the session's own neighbour lookup and the library's
        // Romanian label, so the test does not hardcode what follows in the fixture.
        const auto after = session->neighbour(19, 23, 6, 1);   // where Next goes
        QVERIFY(after);
        QCOMPARE(http(net, "GET", port, "/api/state").json.value("next").toObject().value("label").toString(),
                 lib->reference_label(after->book_id, after->chapter, after->verse, "ro"));

        // Stepping off the plan's reading: the next verse comes next.
        QCOMPARE(post("/api/plan", R"({"row": 2, "book": 43, "chapter": 3, "verse": 16, "project": true})").status, 200);
        QCOMPARE(http(net, "GET", port, "/api/state").json.value("next").toObject().value("label").toString(),
                 QString("Psalmii 23:6"));
        // Stepping to 3:17 leaves the plan's reading, so next becomes the plain next verse, 3:18.
        QCOMPARE(post("/api/step", R"({"delta": 1})").status, 200);
        QCOMPARE(live(), std::optional<RefTriple>(RefTriple{43, 3, 17}));
        QCOMPARE(http(net, "GET", port, "/api/state").json.value("next").toObject().value("label").toString(),
                 QString("Ioan 3:18"));

        // The operator edits the plan: the old row is refused, nothing moves.
        runner->plan().move(2, 0);
        for (auto& c : clients)
            QVERIFY(wait_for([&] { return c->plans.last().value("items").toArray()[0].toObject()
                                              .value("label").toString() == "Ioan 3:16"; }));
        // The reused body still names row 0 with Psalm 23:1-3, but row 0 now holds John 3:16; the
        // mismatch gives 409 and changes neither live nor ready.
        const HttpAnswer stale = post("/api/plan", first);
        QCOMPARE(stale.status, 409);
        QCOMPARE(live(), std::optional<RefTriple>(RefTriple{43, 3, 17}));
        QCOMPARE(session->ready(), std::optional<RefTriple>(RefTriple{43, 3, 17}));
        // The same reading at its new row 1 is accepted.
        QCOMPARE(post("/api/plan", R"({"row": 1, "book": 19, "chapter": 23, "verse": 1, "verse_end": 3})").status, 200);
        QCOMPARE(session->ready(), std::optional<RefTriple>(RefTriple{19, 23, 1, 3}));
    }

    void a_port_in_use_is_reported_and_taken_once_free()
    {
        // Another program on the port first.
        QTcpServer other;
        // Port 0 lets the system choose a free port for the other server.
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        // Records every problem_changed emission with its text argument.
        QSignalSpy problems(link.get(), &RemoteLink::problem_changed);
        settings->set("remote/port", other.serverPort());
        link->apply_settings(QHostAddress::LocalHost);
        QVERIFY(!link->server().is_running());
        const QString port_text = QString::number(other.serverPort());
        QVERIFY2(link->problem().contains(port_text) && link->problem().contains("alt program"),
                 qPrintable(link->problem()));
        // Exactly one emission for the failed start, carrying the same text link->problem()
        // returns.
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems[0][0].toString(), link->problem());
        // The session goes on as ever.
        QVERIFY(session->select(43, 3, 16));
        QVERIFY(session->project());
        QVERIFY(sink.live);
        // In English for an English interface.
        settings->set("lang/ui", "en");
        // Reapplying after the UI language change rewrites the problem text in English.
        link->apply_settings(QHostAddress::LocalHost);
        QVERIFY2(link->problem().contains("used by another program"), qPrintable(link->problem()));

        // Let go: the remote starts on its own within a few seconds.
        const quint16 freed = other.serverPort();
        other.close();
        // Up to 15 seconds for the link's own retry; the test never calls apply_settings again.
        QVERIFY(wait_for([&] { return link->server().is_running(); }, 15000));
        QCOMPARE(link->server().port(), freed);
        QVERIFY(link->problem().isEmpty());
        // Clearing the problem is signalled too, with an empty string as the last emission.
        QCOMPARE(problems.last()[0].toString(), QString());
        // The restarted server serves the state from before: 3:16, projected while the remote was
        // down.
        QCOMPARE(http(net, "GET", freed, "/api/state").json.value("live").toObject().value("verse").toInt(), 16);
    }

    void settings_move_and_stop_the_server()
    {
        // A second free port, so the move is to a port nobody else holds.
        const quint16 moved = free_port();
        settings->set("remote/port", moved);
        link->apply_settings(QHostAddress::LocalHost);
        // Applying the new port restarts the server there, and it answers at once.
        QCOMPARE(link->server().port(), moved);
        QCOMPARE(http(net, "GET", moved, "/api/state").status, 200);
        // A hand-edited PIN that is not six digits is replaced, never accepted.
        settings->set("remote/pin", "12");
        link->apply_settings(QHostAddress::LocalHost);
        // The stored "12" has been replaced by a newly made six-digit PIN.
        const QString made = settings->get_string("remote/pin");
        QVERIFY(PinGuard::is_valid_pin(made));
        // http() is called directly with "12" as the PIN: 401, so the hand-edited value opens
        // nothing.
        QCOMPARE(http(net, "POST", moved, "/api/release", "{}", "12").status, 401);
        settings->set("remote/enabled", false);
        link->apply_settings(QHostAddress::LocalHost);
        QVERIFY(!link->server().is_running());
        // 0 is no HTTP status at all: nothing answered on the port once the remote was disabled.
        QCOMPARE(http(net, "GET", moved, "/api/state").status, 0);
    }
};

// No QApplication or widgets; the event loop still serves the HTTP and WebSocket traffic.
QTEST_GUILESS_MAIN(TestRemoteSession)
#include "test_remote_session.moc"
