// The remote's pure parts: the PIN guard, the request gate and the API's
// JSON, without a server.

#include "pin_guard.h"
#include "remote_api.h"
#include "request_gate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QtTest>

using namespace versalume;
using Verdict = PinGuard::Verdict;

// Pure units: PinGuard, RequestGate and the JSON conversions, run without any server or socket.
class TestRemoteUnits : public QObject {
    Q_OBJECT

private slots:
    void generated_pins_are_six_random_digits()
    {
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString pin = PinGuard::generate_pin();
            QVERIFY2(PinGuard::is_valid_pin(pin), qPrintable(pin));
            seen.insert(pin);
        }
        // Among 200 draws from a million PINs, the expected number of repeated pairs is about
        // 200·199/2 / 10^6 ≈ 0.02, so 190 distinct is a loose bound.
        QVERIFY(seen.size() > 190);   // 200 draws from a million rarely repeat
    }

    void pin_validity_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("valid");
        // A leading zero is allowed; lengths 5 and 7 are not.
        QTest::newRow("six digits") << "012345" << true;
        QTest::newRow("five") << "12345" << false;
        QTest::newRow("seven") << "1234567" << false;
        QTest::newRow("letter") << "12345a" << false;
        // Digits outside ASCII 0-9 are refused, though Unicode counts them as digits.
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢٣٤٥٦") << false;
        QTest::newRow("empty") << "" << false;
    }
    void pin_validity()
    {
        QFETCH(QString, pin);
        QFETCH(bool, valid);
        QCOMPARE(PinGuard::is_valid_pin(pin), valid);
    }

    void constant_time_compare()
    {
        // Covers equal strings, a differing last digit, either side one character shorter, an
        // empty string against one character, and two empty strings, which are equal.
        QVERIFY(constant_time_equal("123456", "123456"));
        QVERIFY(!constant_time_equal("123456", "123457"));
        QVERIFY(!constant_time_equal("123456", "12345"));
        QVERIFY(!constant_time_equal("123456", "1234560"));
        QVERIFY(!constant_time_equal("", "1"));
        QVERIFY(constant_time_equal("", ""));
    }

    void five_wrong_lock_the_address_for_a_minute()
    {
        PinGuard guard;
        guard.set_pin("424242");
        // The clock is passed in: t starts at 1000 and moves 10 ms per try.
        qint64 t = 1000;
        for (int i = 0; i < 4; ++i)
            QCOMPARE(guard.check("10.0.0.5", "000000", t += 10), Verdict::Wrong);
        // Four wrong tries leave the address unlocked; the fifth locks it.
        QVERIFY(!guard.locked("10.0.0.5", t));
        QCOMPARE(guard.check("10.0.0.5", "000000", t += 10), Verdict::Wrong);
        QVERIFY(guard.locked("10.0.0.5", t));
        // The right PIN is not even compared while locked.
        QCOMPARE(guard.check("10.0.0.5", "424242", t + 1), Verdict::Locked);
        // At the moment of the fifth failure the full LOCKOUT_MS remains, so the lock counts from
        // the last wrong try.
        QCOMPARE(guard.retry_after_ms("10.0.0.5", t), PinGuard::LOCKOUT_MS);
        // Another address is untouched.
        QCOMPARE(guard.check("10.0.0.6", "424242", t), Verdict::Accepted);
        // A minute later the address may try again, with a fresh count.
        t += PinGuard::LOCKOUT_MS;
        QVERIFY(!guard.locked("10.0.0.5", t));
        // After the lock expires a single wrong try does not relock, since the count starts
        // afresh.
        QCOMPARE(guard.check("10.0.0.5", "000000", t), Verdict::Wrong);
        QCOMPARE(guard.check("10.0.0.5", "424242", t), Verdict::Accepted);
    }

    void a_right_pin_clears_the_count()
    {
        PinGuard guard;
        guard.set_pin("424242");
        // Three rounds of four wrong tries make 12 failures, yet no lock: each right PIN resets
        // the count before it reaches five.
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 4; ++i)
                QCOMPARE(guard.check("a", "111111", 0), Verdict::Wrong);
            QCOMPARE(guard.check("a", "424242", 0), Verdict::Accepted);
        }
        QVERIFY(!guard.locked("a", 0));
    }

    void without_a_pin_nothing_is_accepted()
    {
        PinGuard guard;
        // With no PIN set, even an empty attempt is Wrong.
        QCOMPARE(guard.check("a", "", 0), Verdict::Wrong);
        // An invalid set_pin leaves the guard without a PIN, as has_pin shows.
        guard.set_pin("12");   // not six digits: refused, so still none
        QVERIFY(!guard.has_pin());
        QCOMPARE(guard.check("a", "12", 0), Verdict::Wrong);
    }

    void many_addresses_stay_bounded()
    {
        PinGuard guard;
        guard.set_pin("424242");
        // MAX_TRACKED × 3 distinct addresses, one wrong try each at time i, far more than the
        // guard tracks.
        for (int i = 0; i < PinGuard::MAX_TRACKED * 3; ++i)
            guard.check(QString::number(i), "000000", i);
        // The latest address still counts its tries.
        const QString last = QString::number(PinGuard::MAX_TRACKED * 3 - 1);
        // The newest address already has one wrong try; four more make five and lock it, which
        // holds only if its first count survived the flood.
        for (int i = 0; i < 4; ++i)
            guard.check(last, "000000", 1000000);
        QVERIFY(guard.locked(last, 1000000));
    }

    void request_gate_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<int>("verdict");
        using V = RequestGate::Verdict;
        // Content-Length 11 matches the 11 bytes of {"delta":1} exactly.
        const QByteArray get = "GET /api/state HTTP/1.1\r\nHost: x\r\n\r\n";
        const QByteArray post = "POST /api/step HTTP/1.1\r\nContent-Length: 11\r\n\r\n{\"delta\":1}";
        QTest::newRow("one get") << QList<QByteArray>{get} << int(V::More);
        // Fed one byte at a time, the complete request still ends at More.
        QTest::newRow("a post in bytes")
            << [&] { QList<QByteArray> l; for (char c : post) l.append(QByteArray(1, c)); return l; }()
            << int(V::More);
        // Many small requests on one connection are each within the limit.
        QTest::newRow("pipelined") << QList<QByteArray>(200, post + get) << int(V::More);
        // A body announced at 65536 bytes, the gate's own limit, is refused before any body
        // arrives.
        QTest::newRow("announced body too large")
            << QList<QByteArray>{"POST /api/project HTTP/1.1\r\nContent-Length: 65536\r\n\r\n"}
            << int(V::TooLarge);
        // Each line is 10 + 1014 + 2 = 1026 bytes with no blank line ending the head; 64 lines
        // make 65,664 bytes, past the 65,536 limit.
        QTest::newRow("head never ends")
            << QList<QByteArray>(70, "X-Filler: " + QByteArray(1014, 'a') + "\r\n")
            << int(V::TooLarge);
        // Chunked bodies are refused with LengthRequired; only Content-Length is taken.
        QTest::newRow("chunked body")
            << QList<QByteArray>{"POST /api/project HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"}
            << int(V::LengthRequired);
        QTest::newRow("unreadable length")
            << QList<QByteArray>{"POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n"} << int(V::BadRequest);
        // Bare LF line ends are accepted as head ends; two bodiless requests leave the gate at
        // More.
        QTest::newRow("bare LF heads")
            << QList<QByteArray>{"GET / HTTP/1.1\nHost: x\n\nGET / HTTP/1.1\n\n"} << int(V::More);
        // The loop below stops at the first verdict that is not More, so this row ends at Upgraded
        // after the head chunk.
        QTest::newRow("websocket")
            << QList<QByteArray>{"GET /ws HTTP/1.1\r\nUpgrade: websocket\r\n\r\n",
                                 QByteArray(100000, 'x')}
            << int(V::Upgraded);
        // Only a websocket upgrade lifts the limit: h2c with a 900000-byte body is still TooLarge.
        QTest::newRow("other upgrades keep the limit")
            << QList<QByteArray>{"POST / HTTP/1.1\r\nUpgrade: h2c\r\nContent-Length: 900000\r\n\r\n"}
            << int(V::TooLarge);
    }
    void request_gate()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(int, verdict);
        // Limit of 64 × 1024 = 65,536 bytes.
        RequestGate gate(64 * 1024);
        auto last = RequestGate::Verdict::More;
        // Chunks are fed until a verdict other than More; a row that never stops ends with More.
        for (const QByteArray& chunk : chunks) {
            last = gate.feed(chunk);
            if (last != RequestGate::Verdict::More)
                break;
        }
        // Compared as int because the data column stores the verdict as int.
        QCOMPARE(int(last), verdict);
    }

    void state_json_has_the_documented_shape()
    {
        // Book, chapter, verse, no passage end, label, then the texts in order.
        RemoteRef ref{43, 3, 16, std::nullopt, "Ioan 3:16",
                      {{"ro", "Fiindcă atât de mult"}, {"en", "For God so loved"}}};
        RemoteState state;
        state.live = ref;
        state.on_air = true;
        const QJsonObject json = to_json(state);
        // Unset ready and next appear as JSON null, not as missing keys or empty objects.
        QVERIFY(json.value("ready").isNull());
        QVERIFY(json.value("next").isNull());
        QCOMPARE(json.value("on_air").toBool(), true);
        const QJsonObject live = json.value("live").toObject();
        QCOMPARE(live.value("book").toInt(), 43);
        QCOMPARE(live.value("chapter").toInt(), 3);
        QCOMPARE(live.value("verse").toInt(), 16);
        // No end gives null; setting it to 18 below writes 18.
        QVERIFY(live.value("verse_end").isNull());
        QCOMPARE(live.value("label").toString(), QString("Ioan 3:16"));
        const QJsonArray texts = live.value("texts").toArray();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0].toObject().value("lang").toString(), QString("ro"));
        QCOMPARE(texts[1].toObject().value("text").toString(), QString("For God so loved"));
        ref.verse_end = 18;
        QCOMPARE(to_json(ref).value("verse_end").toInt(), 18);
    }

    void commands_from_json_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("delta");
        using K = RemoteCommand::Kind;
        // project accepts a ref, {} or an empty body; select needs a ref.
        QTest::newRow("project ref") << "project" << QByteArray(R"({"ref": "ioan 3 16"})") << true << int(K::Project) << 0;
        QTest::newRow("project ready") << "project" << QByteArray("{}") << true << int(K::Project) << 0;
        QTest::newRow("project empty body") << "project" << QByteArray("") << true << int(K::Project) << 0;
        QTest::newRow("select") << "select" << QByteArray(R"({"ref": "ps 23"})") << true << int(K::Select) << 0;
        QTest::newRow("select without ref") << "select" << QByteArray("{}") << false << 0 << 0;
        // A ref must be a non-blank string; 201 characters are refused.
        QTest::newRow("ref not text") << "project" << QByteArray(R"({"ref": 5})") << false << 0 << 0;
        QTest::newRow("ref blank") << "select" << QByteArray(R"({"ref": "   "})") << false << 0 << 0;
        QTest::newRow("ref too long") << "select" << "{\"ref\": \"" + QByteArray(201, 'a') + "\"}" << false << 0 << 0;
        // step takes exactly one of delta or chapter, as a whole, non-zero number in range; 1.5,
        // 1e12, "1", 0, both or neither are refused.
        QTest::newRow("step") << "step" << QByteArray(R"({"delta": -1})") << true << int(K::Step) << -1;
        QTest::newRow("chapter") << "step" << QByteArray(R"({"chapter": 1})") << true << int(K::StepChapter) << 1;
        QTest::newRow("step both") << "step" << QByteArray(R"({"delta": 1, "chapter": 1})") << false << 0 << 0;
        QTest::newRow("step none") << "step" << QByteArray("{}") << false << 0 << 0;
        QTest::newRow("step fraction") << "step" << QByteArray(R"({"delta": 1.5})") << false << 0 << 0;
        QTest::newRow("step huge") << "step" << QByteArray(R"({"delta": 1e12})") << false << 0 << 0;
        QTest::newRow("step text") << "step" << QByteArray(R"({"delta": "1"})") << false << 0 << 0;
        QTest::newRow("step zero") << "step" << QByteArray(R"({"delta": 0})") << false << 0 << 0;
        QTest::newRow("release") << "release" << QByteArray("") << true << int(K::Release) << 0;
        // Malformed JSON, an array instead of an object, and an unknown command name are refused.
        QTest::newRow("malformed") << "project" << QByteArray(R"({"ref": )") << false << 0 << 0;
        QTest::newRow("array") << "project" << QByteArray("[1]") << false << 0 << 0;
        QTest::newRow("unknown") << "format_disk" << QByteArray("{}") << false << 0 << 0;
        // The reading fields shared by the plan rows.
        const QByteArray seen = R"("book": 19, "chapter": 23, "verse": 1)";
        // plan needs a whole, non-negative row in range plus book, chapter and verse as numbers;
        // verse 0 is refused.
        QTest::newRow("plan item") << "plan" << "{\"row\": 2, " + seen + "}" << true << int(K::PlanItem) << 0;
        QTest::newRow("plan item, projected")
            << "plan" << "{\"row\": 0, " + seen + R"(, "verse_end": 6, "project": true})" << true << int(K::PlanItem) << 0;
        // verse_end may be a number or null; project must be a boolean.
        QTest::newRow("plan item, end null") << "plan" << "{\"row\": 0, " + seen + R"(, "verse_end": null})" << true << int(K::PlanItem) << 0;
        QTest::newRow("plan without row") << "plan" << "{" + seen + "}" << false << 0 << 0;
        QTest::newRow("plan row negative") << "plan" << "{\"row\": -1, " + seen + "}" << false << 0 << 0;
        QTest::newRow("plan row fraction") << "plan" << "{\"row\": 0.5, " + seen + "}" << false << 0 << 0;
        QTest::newRow("plan row huge") << "plan" << "{\"row\": 1e15, " + seen + "}" << false << 0 << 0;
        QTest::newRow("plan row only") << "plan" << QByteArray(R"({"row": 1})") << false << 0 << 0;
        QTest::newRow("plan verse zero") << "plan" << QByteArray(R"({"row": 1, "book": 19, "chapter": 23, "verse": 0})") << false << 0 << 0;
        QTest::newRow("plan book text") << "plan" << QByteArray(R"({"row": 1, "book": "19", "chapter": 23, "verse": 1})") << false << 0 << 0;
        QTest::newRow("plan end text") << "plan" << "{\"row\": 0, " + seen + R"(, "verse_end": "6"})" << false << 0 << 0;
        QTest::newRow("plan project not bool") << "plan" << "{\"row\": 0, " + seen + R"(, "project": 1})" << false << 0 << 0;
    }
    void commands_from_json()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QString reason;
        // Parsing comes first; if it fails, command_from_json is not called and reason holds the
        // parser's message.
        const auto object = parse_json_object(body, &reason);
        const auto command = object ? command_from_json(name, *object, &reason) : std::nullopt;
        QCOMPARE(command.has_value(), ok);
        if (!ok) {
            // Every refusal comes with a non-empty reason on one line.
            QVERIFY(!reason.isEmpty());
            QVERIFY2(!reason.contains('\n'), qPrintable(reason));
            return;
        }
        // Kind and delta are read only for accepted rows, since refused rows leave them 0.
        QFETCH(int, kind);
        QFETCH(int, delta);
        QCOMPARE(int(command->kind), kind);
        QCOMPARE(command->delta, delta);
    }

    void plan_commands_carry_the_item_seen()
    {
        QString reason;
        // A WebSocket message names its command in "type" and carries the same fields as the HTTP
        // body.
        const auto cmd = command_from_message(
            R"({"type": "plan", "row": 3, "book": 19, "chapter": 23, "verse": 1, "verse_end": 6, "project": true})",
            &reason);
        QVERIFY2(cmd, qPrintable(reason));
        QCOMPARE(cmd->row, 3);
        QVERIFY(cmd->project);
        // Label, readable, book, chapter, verse, end.
        RemotePlanItem item{"Psalmii 23:1-6", true, 19, 23, 1, 6};
        QVERIFY(same_reading(cmd->seen, item));
        // The label's language does not matter; the verses do.
        item.label = "Psalms 23:1-6";
        QVERIFY(same_reading(cmd->seen, item));
        // A different end makes a different reading.
        item.verse_end = 5;
        QVERIFY(!same_reading(cmd->seen, item));
        // An end not past the verse is a single verse.
        const auto single = command_from_message(
            R"({"type": "plan", "row": 0, "book": 19, "chapter": 23, "verse": 4, "verse_end": 4})", &reason);
        QVERIFY(single && !single->project);
        QVERIFY(same_reading(single->seen, RemotePlanItem{"x", true, 19, 23, 4, std::nullopt}));
    }

    void plan_json_lists_readings_and_unread_lines()
    {
        RemotePlan plan;
        // Two readable items and one unread line.
        plan.items = {{"Psalmii 23:1-6", true, 19, 23, 1, 6},
                      {"zzz 9", false, 0, 0, 0, std::nullopt},
                      {"Ioan 3:16", true, 43, 3, 16, std::nullopt}};
        plan.current = 0;
        plan.next = 2;
        const QJsonObject json = to_json(plan);
        QCOMPARE(json.value("current").toInt(), 0);
        QCOMPARE(json.value("next").toInt(), 2);
        const QJsonArray items = json.value("items").toArray();
        QCOMPARE(items.size(), 3);
        const QJsonObject first = items[0].toObject();
        QCOMPARE(first.value("label").toString(), QString("Psalmii 23:1-6"));
        QCOMPARE(first.value("verse_end").toInt(), 6);
        // The unread line is exactly its label and readable false, with no verse fields at all.
        QCOMPARE(items[1].toObject(), (QJsonObject{{"label", "zzz 9"}, {"readable", false}}));
        QVERIFY(items[2].toObject().value("verse_end").isNull());
        QCOMPARE(items[2].toObject().value("verse").toInt(), 16);
        // An empty plan gives an empty items array, with current and next both -1.
        QCOMPARE(to_json(RemotePlan{}), (QJsonObject{{"items", QJsonArray{}}, {"current", -1}, {"next", -1}}));
    }

    void websocket_messages()
    {
        QString reason;
        // auth carries the PIN in its message.
        auto auth = command_from_message(R"({"type": "auth", "pin": "123456"})", &reason);
        QVERIFY(auth && auth->kind == RemoteCommand::Kind::Auth && auth->pin == "123456");
        auto project = command_from_message(R"({"type": "project", "ref": "ioan 3 16"})", &reason);
        QVERIFY(project && project->ref == QString("ioan 3 16"));
        // A message with no type is refused.
        QVERIFY(!command_from_message(R"({"ref": "ioan 3 16"})", &reason));
        QVERIFY(!command_from_message("not json", &reason));
        // Unparsable text gets a reason starting with "malformed JSON".
        QVERIFY(reason.startsWith("malformed JSON"));
    }
};

// Pure code; no QApplication needed.
QTEST_GUILESS_MAIN(TestRemoteUnits)
#include "test_remote_units.moc"
