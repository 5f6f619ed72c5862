// The projection session on its own: no widget, no window, outputs that only
// record what they are given. Fixture: ro_test on top, en_test below.

#include "fixture_db.h"
#include "library.h"
#include "output_sink.h"
#include "projection_session.h"
#include "settings.h"
#include "slide.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace versalume;

namespace {

// An output that keeps everything it was asked to do.
class RecordingSink : public OutputSink {
public:
    explicit RecordingSink(ScreenConfig config = {}, OutputKind kind = OutputKind::Screen)
        : config_(config), kind_(kind)
    {
    }
    ScreenConfig config() const override { return config_; }
    OutputKind kind() const override { return kind_; }
    void begin_live() override { ++begins; }
    void show_live(const Slide& slide) override
    {
        slides.append(slide);
        live = kind_ == OutputKind::Screen;
    }
    void release() override
    {
        ++releases;
        live = false;
    }
    bool on_screen() const override { return live; }

    QList<Slide> slides;
    int begins = 0;
    int releases = 0;
    bool live = false;

private:
    ScreenConfig config_;
    OutputKind kind_;
};

ScreenConfig screen(const char* mode, const char* top = "first")
{
    ScreenConfig c;
    c.mode = *screen_mode_from_text(QString::fromLatin1(mode));
    c.top = *top_text_from_text(QString::fromLatin1(top));
    return c;
}

} // namespace

class TestSession : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Library> lib;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ProjectionSession> session;
    RecordingSink sink;

    QString db_path() const { return dir.filePath(QStringLiteral("bibles.sqlite")); }

    void open()
    {
        lib = std::make_unique<Library>(db_path());
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("halvern.ini")));
        settings->set(QStringLiteral("lang/primary"), QStringLiteral("ro_test"));
        settings->set(QStringLiteral("lang/secondary"), QStringLiteral("en_test"));
        session = std::make_unique<ProjectionSession>(*lib, *settings);
        sink = RecordingSink();
        session->set_sinks({&sink});
    }

    // The gaps fixture instead of the default one.
    bool open_gaps()
    {
        cleanup();
        if (!fixture::write_gaps_fixture_db(db_path()))
            return false;
        open();
        return true;
    }

    // "book,chapter,verse" of the ready verse.
    QString ready_text() const
    {
        const auto r = session->ready();
        return r ? QStringLiteral("%1,%2,%3").arg(r->book).arg(r->chapter).arg(r->verse) : QString();
    }

private slots:
    void init()
    {
        QFile::remove(db_path());
        QFile::remove(dir.filePath(QStringLiteral("halvern.ini")));
        QVERIFY(fixture::write_default_fixture_db(db_path()));
        open();
    }

    void cleanup()
    {
        session.reset();
        settings.reset();
        lib.reset();
    }

    // select, project, step and release, as the keys drive them.
    void select_project_step_release()
    {
        QSignalSpy ready(session.get(), &ProjectionSession::ready_changed);
        QSignalSpy live(session.get(), &ProjectionSession::live_changed);
        QSignalSpy projected(session.get(), &ProjectionSession::projected);

        QVERIFY(!session->project());   // nothing ready
        QVERIFY(session->select(43));
        QCOMPARE(session->book(), std::optional<int>(43));
        QCOMPARE(session->chapter(), std::nullopt);
        QVERIFY(session->select(43, 3));
        QCOMPARE(session->verse(), std::nullopt);
        QVERIFY(!session->chapter_text().isEmpty());
        QCOMPARE(ready.count(), 2);

        // A chapter alone projects its verse 1.
        QVERIFY(session->project());
        QCOMPARE(session->live(), (RefTriple{43, 3, 1}));
        QCOMPARE(sink.begins, 1);
        QCOMPARE(projected.count(), 1);
        QCOMPARE(projected.at(0).at(0).toBool(), false);
        QVERIFY(session->on_air());

        // On air, a step projects at once; no second begin.
        session->step(1);
        QCOMPARE(session->live(), (RefTriple{43, 3, 2}));
        QCOMPARE(sink.slides.last().reference, QStringLiteral("Ioan 3:2"));
        QCOMPARE(sink.begins, 1);
        QCOMPARE(projected.last().at(0).toBool(), true);
        session->step(-1);
        QCOMPARE(session->live(), (RefTriple{43, 3, 1}));

        session->step_chapter(1);   // John has only chapter 3 here
        QCOMPARE(session->chapter(), std::optional<int>(3));

        session->release();
        QCOMPARE(session->live(), std::nullopt);
        QVERIFY(!session->on_air());
        QCOMPARE(sink.releases, 1);
        const int lives = live.count();
        session->release();   // nothing on air: nothing happens
        QCOMPARE(live.count(), lives);
        QCOMPARE(sink.releases, 1);

        // Off air, stepping only moves the ready verse.
        const int shown = sink.slides.size();
        session->step(1);
        QCOMPARE(session->verse(), std::optional<int>(2));
        QCOMPARE(sink.slides.size(), shown);
        QCOMPARE(session->live(), std::nullopt);
    }

    // Chapters and verses are clamped to the book; a clamped verse says so.
    void clamping_and_notes_data()
    {
        QTest::addColumn<int>("chapter");
        QTest::addColumn<int>("verse");
        QTest::addColumn<int>("want_chapter");
        QTest::addColumn<int>("want_verse");
        QTest::addColumn<QString>("note");
        QTest::newRow("in range") << 23 << 4 << 23 << 4 << "";
        QTest::newRow("verse past the end") << 23 << 40 << 23 << 6 << "Capitolul are doar 6 versete";
        QTest::newRow("verse zero") << 23 << 0 << 23 << 1 << "";
        QTest::newRow("chapter past the end") << 999 << 1 << -1 << 1 << "";
    }
    void clamping_and_notes()
    {
        QFETCH(int, chapter);
        QFETCH(int, verse);
        QSignalSpy notes(session.get(), &ProjectionSession::note_changed);
        QFETCH(int, want_chapter);
        QVERIFY(session->select(19, chapter, verse));
        // -1: the book's last chapter.
        QCOMPARE(*session->chapter(), want_chapter < 0 ? lib->chapter_count(19) : want_chapter);
        if (*session->chapter() == 23)
            QTEST(*session->verse(), "want_verse");
        QTEST(session->note(), "note");
    }

    // The history: newest first, no duplicates, bounded, kept in the settings.
    void history_rules()
    {
        QSignalSpy changed(session.get(), &ProjectionSession::history_changed);
        settings->set(QStringLiteral("ui/history_size"), 2);
        for (const auto& [b, c, v] : {std::tuple{1, 1, 1}, std::tuple{19, 23, 1}, std::tuple{1, 1, 1}, std::tuple{43, 3, 16}}) {
            session->select(b, c, v);
            QVERIFY(session->project());
        }
        QCOMPARE(changed.count(), 4);
        const QList<RefTriple> want{{43, 3, 16}, {1, 1, 1}};
        QCOMPARE(session->history(), want);
        QCOMPARE(settings->history(), want);
        // A new session starts from what the settings kept.
        ProjectionSession again(*lib, *settings);
        QCOMPARE(again.history(), want);
        // A negative size (a hand-edited file) keeps none.
        settings->set(QStringLiteral("ui/history_size"), -3);
        session->project();
        QVERIFY(session->history().isEmpty());
    }

    // Each mode and top gives its slide, composed from the same texts.
    void slide_of_each_mode_and_top_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("both, first on top") << "both" << "first" << QStringList{"first", "second"};
        QTest::newRow("both, second on top") << "both" << "second" << QStringList{"second", "first"};
        QTest::newRow("first") << "first" << "second" << QStringList{"first"};
        QTest::newRow("second") << "second" << "first" << QStringList{"second"};
    }
    void slide_of_each_mode_and_top()
    {
        QFETCH(QString, mode);
        QFETCH(QString, top);
        QFETCH(QStringList, order);
        RecordingSink screen_sink(screen(mode.toLatin1().constData(), top.toLatin1().constData()));
        RecordingSink stream_sink(screen("both"), OutputKind::Stream);
        settings->set(QStringLiteral("ndi/background"), QStringLiteral("transparent"));
        session->set_sinks({&screen_sink, &stream_sink});
        session->select(43, 3, 16);
        QVERIFY(session->project());
        const Slide slide = screen_sink.slides.last();
        QStringList got;
        for (const Line& line : slide.lines)
            got << line.slot;
        QCOMPARE(got, order);
        QCOMPARE(slide.reference, order.first() == QLatin1String("second") ? QStringLiteral("John 3:16")
                                                                          : QStringLiteral("Ioan 3:16"));
        QVERIFY(!slide.style.transparent);
        // The stream's slide carries the stream's dressing.
        QVERIFY(stream_sink.slides.last().style.transparent);
        QCOMPARE(stream_sink.slides.last().lines.size(), 2);
        // Composition is a pure function of the same inputs.
        QCOMPARE(slide, compose_slide(*settings, OutputKind::Screen, screen_sink.config(), slide.reference,
                                      session->texts(43, 3, 16)));
    }

    // Each output's reference follows the language of the text on top.
    void reference_follows_the_top_language_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("top");
        QTest::addColumn<int>("verse");
        QTest::addColumn<QString>("reference");
        QTest::newRow("both, first on top") << "both" << "first" << 16 << "Ioan 3:16";
        QTest::newRow("both, second on top") << "both" << "second" << 16 << "John 3:16";
        QTest::newRow("first only") << "first" << "second" << 16 << "Ioan 3:16";
        QTest::newRow("second only") << "second" << "first" << 16 << "John 3:16";
        QTest::newRow("first missing: the second alone") << "both" << "first" << 17 << "John 3:17";
    }
    void reference_follows_the_top_language()
    {
        QFETCH(QString, mode);
        QFETCH(QString, top);
        QFETCH(int, verse);
        RecordingSink screen_sink(screen(mode.toLatin1().constData(), top.toLatin1().constData()));
        RecordingSink stream_sink(screen(mode.toLatin1().constData(), top.toLatin1().constData()), OutputKind::Stream);
        session->set_sinks({&screen_sink, &stream_sink});
        session->select(43, 3, verse);
        QVERIFY(session->project());
        QTEST(screen_sink.slides.last().reference, "reference");
        QTEST(stream_sink.slides.last().reference, "reference");
    }

    // A verse missing from one translation shows the other alone; the
    // "second" mode falls back to the first text.
    void missing_translation()
    {
        RecordingSink both;
        RecordingSink second_only(screen("second"));
        session->set_sinks({&both, &second_only});
        session->select(43, 3, 17);   // not in ro_test
        QVERIFY(session->project());
        QCOMPARE(session->texts(43, 3, 17).first, QString());
        QCOMPARE(both.slides.last().lines.size(), 1);
        QCOMPARE(both.slides.last().lines.first().slot, QStringLiteral("second"));
        QCOMPARE(second_only.slides.last().lines.size(), 1);

        session->select(1, 1, 1);
        settings->set(QStringLiteral("lang/secondary"), QStringLiteral("no_such"));
        QVERIFY(session->project());
        QCOMPARE(session->secondary(), std::nullopt);
        QCOMPARE(second_only.slides.last().primary(), session->texts(1, 1, 1).first);
    }

    // Each output shows the other translation where its own lacks the verse,
    // screens and the stream alike, labelled in the language it shows; the
    // strip names the translation that lacks it.
    void missing_translation_falls_back_per_output_data()
    {
        QTest::addColumn<int>("book");
        QTest::addColumn<int>("chapter");
        QTest::addColumn<int>("verse");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("note");
        const QStringList first{"first"}, second{"second"};
        const QString no_ro = QStringLiteral(u"Ioan 3:17 (lipsește în Test RO)");
        const QString no_en = QStringLiteral(u"Luca 17:36 (lipsește în Test EN)");
        QTest::newRow("first, lacking it") << 43 << 3 << 17 << "first" << "first" << second << "John 3:17" << no_ro;
        QTest::newRow("first, a chapter it lacks") << 1 << 2 << 1 << "first" << "first" << second << "Genesis 2:1"
                                                   << QStringLiteral(u"Geneza 2:1 (lipsește în Test RO)");
        QTest::newRow("both, first lacking it") << 43 << 3 << 17 << "both" << "first" << second << "John 3:17" << no_ro;
        QTest::newRow("second, lacking it") << 42 << 17 << 36 << "second" << "first" << first << "Luca 17:36" << no_en;
        QTest::newRow("both, second on top lacking it") << 42 << 17 << 36 << "both" << "second" << first
                                                        << "Luca 17:36" << no_en;
        QTest::newRow("first, holding it") << 42 << 17 << 36 << "first" << "second" << first << "Luca 17:36" << no_en;
        QTest::newRow("both hold it") << 42 << 17 << 35 << "both" << "second" << QStringList{"second", "first"}
                                      << "Luke 17:35" << "";
    }
    void missing_translation_falls_back_per_output()
    {
        QFETCH(int, book);
        QFETCH(int, chapter);
        QFETCH(int, verse);
        QFETCH(QString, mode);
        QFETCH(QString, top);
        QVERIFY(open_gaps());
        RecordingSink screen_sink(screen(mode.toLatin1().constData(), top.toLatin1().constData()));
        RecordingSink stream_sink(screen(mode.toLatin1().constData(), top.toLatin1().constData()), OutputKind::Stream);
        session->set_sinks({&screen_sink, &stream_sink});
        QVERIFY(session->select(book, chapter, verse));
        QVERIFY(session->project());
        for (const RecordingSink* s : {&screen_sink, &stream_sink}) {
            const Slide& slide = s->slides.last();
            QStringList got;
            for (const Line& line : slide.lines) {
                got << line.slot;
                QVERIFY(!line.text.isEmpty());
            }
            QTEST(got, "order");
            QTEST(slide.reference, "reference");
        }
        QTEST(session->note(), "note");
    }

    // A verse no shown translation holds is never put up: what is on the
    // screens stays, the live verse and the history with it, and the note
    // says which verse is missing in which translation.
    void verse_in_no_shown_translation_keeps_the_screens()
    {
        QVERIFY(open_gaps());
        QSignalSpy live(session.get(), &ProjectionSession::live_changed);
        QSignalSpy notes(session.get(), &ProjectionSession::note_changed);
        const QString acts = QStringLiteral(u"Faptele Apostolilor 8:37 (lipsește în Test RO, Test EN)");

        // Nothing on the screens: they stay free.
        QVERIFY(session->select(44, 8, 37));
        QVERIFY(!session->project());
        QCOMPARE(sink.begins, 0);
        QVERIFY(sink.slides.isEmpty());
        QVERIFY(!session->on_air());
        QCOMPARE(session->note(), acts);
        QCOMPARE(notes.last().at(0).toString(), acts);
        QCOMPARE(live.count(), 0);

        // A verse on the screens: it stays.
        QVERIFY(session->select(43, 3, 16));
        QVERIFY(session->project());
        const int shown = sink.slides.size();
        QVERIFY(session->select(44, 8, 37));
        QVERIFY(!session->project());
        QCOMPARE(sink.slides.size(), shown);
        QCOMPARE(session->live(), (RefTriple{43, 3, 16}));
        QCOMPARE(session->history(), (QList<RefTriple>{{43, 3, 16}}));
        QCOMPARE(session->note(), acts);
        QVERIFY(session->on_air());
        // The ready verse is what the operator asked for, to go on from.
        QCOMPARE(ready_text(), QStringLiteral("44,8,37"));

        // One translation shown: a verse only the hidden one holds.
        settings->set(QStringLiteral("lang/show_secondary"), false);
        QVERIFY(session->select(43, 3, 17));
        QVERIFY(!session->project());
        QCOMPARE(session->note(), QStringLiteral(u"Ioan 3:17 (lipsește în Test RO)"));
        QCOMPARE(session->live(), (RefTriple{43, 3, 16}));

        // Shown in the second translation only, then the pair changes to
        // one without it: the screens keep the verse as they show it.
        settings->set(QStringLiteral("lang/show_secondary"), true);
        QVERIFY(session->project());
        QCOMPARE(sink.slides.last().reference, QStringLiteral("John 3:17"));
        const int before = sink.slides.size();
        session->set_translations(QStringLiteral("ro_test"), QString());
        QCOMPARE(sink.slides.size(), before);
        QCOMPARE(session->live(), (RefTriple{43, 3, 17}));
        QCOMPARE(session->note(), QStringLiteral(u"Ioan 3:17 (lipsește în Test RO)"));
        QVERIFY(!session->refresh_live());
        QCOMPARE(sink.slides.size(), before);

        // In English, as the strip reads then.
        settings->set(QStringLiteral("lang/ui"), QStringLiteral("en"));
        QVERIFY(session->select(44, 8, 37));
        QVERIFY(!session->project());
        QCOMPARE(session->note(), QStringLiteral("Acts 8:37 (missing in Test RO)"));
    }

    // Next and Previous pass over verses no shown translation holds, within
    // a chapter, at its ends and across books, on air and off; PgUp and PgDown
    // go to the first verse of a chapter that one holds.
    void steps_pass_over_verses_no_translation_holds_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("by_chapter");
        QTest::addColumn<bool>("english_only");
        QTest::addColumn<QString>("expected");   // "" = nothing moves
        QTest::newRow("next over a gap") << "44,8,36" << 1 << false << false << "44,8,38";
        QTest::newRow("previous over a gap") << "44,8,38" << -1 << false << false << "44,8,36";
        QTest::newRow("next at a chapter end, verse 1 missing") << "44,8,40" << 1 << false << false << "44,9,2";
        QTest::newRow("previous from the first held verse") << "44,9,2" << -1 << false << false << "44,8,40";
        QTest::newRow("previous at a chapter start, last verses missing") << "44,8,1" << -1 << false << false
                                                                          << "44,7,5";
        QTest::newRow("next over a chapter's missing last verses") << "44,7,5" << 1 << false << false << "44,8,1";
        QTest::newRow("one translation holds it") << "42,17,35" << 1 << false << false << "42,17,36";
        QTest::newRow("only a hidden translation holds it") << "42,17,35" << 1 << false << true << "42,17,37";
        QTest::newRow("back over it") << "42,17,37" << -1 << false << true << "42,17,35";
        QTest::newRow("next across books over missing chapters") << "65,1,25" << 1 << false << false << "66,22,1";
        QTest::newRow("previous across missing books") << "19,23,1" << -1 << false << false << "1,2,3";
        QTest::newRow("nothing held after") << "66,22,21" << 1 << false << false << "";
        QTest::newRow("PgDown, verse 1 missing") << "44,8,10" << 1 << true << false << "44,9,2";
        QTest::newRow("PgUp") << "44,9,3" << -1 << true << false << "44,8,1";
        QTest::newRow("PgUp, no chapter before held") << "43,3,9" << -1 << true << false << "";
    }
    void steps_pass_over_verses_no_translation_holds()
    {
        QFETCH(QString, from);
        QFETCH(int, delta);
        QFETCH(bool, by_chapter);
        QFETCH(bool, english_only);
        QFETCH(QString, expected);
        QVERIFY(open_gaps());
        if (english_only)
            session->set_translations(QStringLiteral("en_test"), QString());
        const QStringList parts = from.split(QLatin1Char(','));
        const QString want = expected.isEmpty() ? from : expected;
        for (bool on_air : {false, true}) {
            QVERIFY(session->select(parts[0].toInt(), parts[1].toInt(), parts[2].toInt()));
            if (on_air)
                QVERIFY(session->project());
            const int shown = sink.slides.size();
            if (by_chapter)
                session->step_chapter(delta);
            else
                session->step(delta);
            QCOMPARE(ready_text(), want);
            QCOMPARE(session->on_air(), on_air);
            if (on_air) {
                const RefTriple live = *session->live();
                QCOMPARE(QStringLiteral("%1,%2,%3").arg(live.book).arg(live.chapter).arg(live.verse), want);
                QCOMPARE(sink.slides.size(), shown + (expected.isEmpty() ? 0 : 1));
                QVERIFY(!sink.slides.last().lines.isEmpty());
            }
            session->release();
        }
    }

    // A book the database lacks is refused with a note, never clamped to a
    // verse of another book; nothing else changes.
    void missing_book_is_refused()
    {
        QVERIFY(open_gaps());
        QVERIFY(session->select(43, 3, 16));
        QVERIFY(session->project());
        const int shown = sink.slides.size();
        QSignalSpy ready(session.get(), &ProjectionSession::ready_changed);
        for (const std::optional<int> chapter : {std::optional<int>(3), std::optional<int>()}) {
            QVERIFY(!session->select(2, chapter, chapter ? std::optional<int>(4) : std::nullopt));
            QCOMPARE(session->note(), QStringLiteral(u"Exodul (lipsește în Test RO, Test EN)"));
            QCOMPARE(ready_text(), QStringLiteral("43,3,16"));
        }
        QVERIFY(!session->select(RefTriple{2, 3, 4, 8}));
        QCOMPARE(ready.count(), 0);
        QVERIFY(session->project());   // the ready verse is still John 3:16
        QCOMPARE(session->live(), (RefTriple{43, 3, 16}));
        QCOMPARE(sink.slides.last(), sink.slides.at(shown - 1));   // nothing changed
        settings->set(QStringLiteral("lang/ui"), QStringLiteral("en"));
        QVERIFY(!session->select(2));
        QCOMPARE(session->note(), QStringLiteral("Exodus (missing in Test RO, Test EN)"));
    }

    // A database that fails keeps the last good state everywhere.
    void database_failure_keeps_the_last_good_state()
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(db_path().toUtf8().constData(), &db), SQLITE_OK);
        const char* sql =
            "ALTER TABLE verses RENAME TO verses_data;"
            "CREATE VIEW verses AS SELECT translation_id, book_id, chapter, verse,"
            " CASE WHEN (translation_id = 1 AND book_id = 19) OR (translation_id = 2 AND book_id = 43)"
            " THEN abs(-9223372036854775807 - 1) ELSE text END AS text FROM verses_data;";
        QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        open();

        session->select(1, 1, 3);
        QVERIFY(session->project());
        const int shown = sink.slides.size();
        QSignalSpy ready(session.get(), &ProjectionSession::ready_changed);

        // The chapter cannot be read: nothing changes but the note.
        QVERIFY(!session->select(19, 23, 1));
        QCOMPARE(ready.count(), 0);
        QCOMPARE(session->book(), std::optional<int>(1));
        QCOMPARE(session->verse(), std::optional<int>(3));
        QCOMPARE(session->note(), session->read_error_note());

        // The second text cannot be read: the outputs keep the live verse.
        QVERIFY(session->select(43, 3, 16));
        QVERIFY(!session->project());
        QCOMPARE(sink.slides.size(), shown);
        QCOMPARE(session->live(), (RefTriple{1, 1, 3}));
        QCOMPARE(session->history().first(), (RefTriple{1, 1, 3}));
        QCOMPARE(session->note(), session->read_error_note());
    }

    // With auto-project on, a touched verse goes on air at once; a verse
    // made ready any other way (typed, stepped) waits for project.
    void auto_project_rule()
    {
        settings->set(QStringLiteral("ui/auto_project"), true);
        QVERIFY(!session->touch_verse(2));   // no chapter yet
        session->select(19, 23);
        session->select(19, 23, 2);
        session->step(1);
        QCOMPARE(session->live(), std::nullopt);
        QVERIFY(session->touch_verse(2));
        QCOMPARE(session->live(), (RefTriple{19, 23, 2}));
        settings->set(QStringLiteral("ui/auto_project"), false);
        session->release();
        QVERIFY(session->touch_verse(4));
        QCOMPARE(session->live(), std::nullopt);
        QCOMPARE(session->verse(), std::optional<int>(4));
    }

    // Steps on air follow in the front history entry while they stay in its
    // chapter; a projection of the operator's own is a new entry.
    void stepping_keeps_one_history_entry_per_chapter()
    {
        session->select(1, 1, 1);
        QVERIFY(session->project());
        session->select(19, 23, 1);
        QVERIFY(session->project());
        session->step(1);
        session->step(1);
        QCOMPARE(session->history(), (QList<RefTriple>{{19, 23, 3}, {1, 1, 1}}));
        session->select(19, 23, 5);
        QVERIFY(session->project());
        QCOMPARE(session->history().size(), 3);
        session->select(1, 1, 5);
        QVERIFY(session->project());
        session->step(1);   // into Genesis 2: another chapter
        QCOMPARE(session->history().value(0), (RefTriple{1, 2, 1}));
        QCOMPARE(session->history().value(1), (RefTriple{1, 1, 5}));
    }

    // Typed text goes through the library's parser.
    void parse_typed_text()
    {
        const ParseResult parsed = session->parse(QStringLiteral("ioan 3 16"));
        QCOMPARE(parsed.book_id(), std::optional<int>(43));
        QCOMPARE(parsed.chapter, std::optional<int>(3));
        QCOMPARE(parsed.verse, std::optional<int>(16));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
