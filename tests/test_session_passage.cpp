// Passages through the session, with outputs that only record what they are
// given and read a page as readable while it holds at most so many
// characters (the renderer's own test is in test_passage_output).
// Fixture: ro_test on top, en_test below; Psalm 119 and 1 Corinthians 13.

#include "library.h"
#include "output_sink.h"
#include "passage.h"
#include "passage_fixture.h"
#include "projection_session.h"
#include "settings.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(versalume::RefTriple)

using namespace versalume;

namespace {

class PagingSink : public OutputSink {
public:
    explicit PagingSink(int capacity, OutputKind kind = OutputKind::Screen, ScreenConfig config = {})
        : capacity_(capacity), kind_(kind), config_(config)
    {
    }
    ScreenConfig config() const override { return config_; }
    OutputKind kind() const override { return kind_; }
    void show_live(const Slide& slide) override
    {
        slides.append(slide);
        live = kind_ == OutputKind::Screen;
    }
    void release() override { live = false; }
    bool on_screen() const override { return live; }
    bool readable(const Slide& slide, double min_pct) const override
    {
        asked_pct = min_pct;
        qsizetype chars = 0;
        for (const Line& line : slide.lines)
            chars += line.text.size();
        return chars <= capacity_;
    }
    void set_transition(int ms) override { transition = ms; }
    void settle() override { ++settles; }

    QList<Slide> slides;
    bool live = false;
    int transition = -1;
    int settles = 0;
    mutable double asked_pct = -1;

private:
    int capacity_;
    OutputKind kind_;
    ScreenConfig config_;
};

// The verse numbers a text carries, in order, read from its raised digits.
QList<int> numbers_in(const QString& text)
{
    static const QString RAISED = QStringLiteral(u"⁰¹²³⁴⁵⁶⁷⁸⁹");
    QList<int> numbers;
    QString digits;
    for (const QChar c : text + QLatin1Char(' ')) {
        const int d = int(RAISED.indexOf(c));
        if (d >= 0) {
            digits += QChar(u'0' + d);
        } else if (!digits.isEmpty()) {
            numbers.append(digits.toInt());
            digits.clear();
        }
    }
    return numbers;
}

QList<int> range(int from, int to)
{
    QList<int> out;
    for (int v = from; v <= to; ++v)
        out.append(v);
    return out;
}

} // namespace

class TestSessionPassage : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Library> lib;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ProjectionSession> session;

    QString ini() const { return dir.filePath(QStringLiteral("halvern.ini")); }

private slots:
    void initTestCase()
    {
        QVERIFY(fixture::write_passage_fixture_db(dir.filePath(QStringLiteral("bibles.sqlite"))));
        lib = std::make_unique<Library>(dir.filePath(QStringLiteral("bibles.sqlite")));
    }

    void init()
    {
        QFile::remove(ini());
        settings = std::make_unique<Settings>(ini());
        settings->set(QStringLiteral("lang/primary"), QStringLiteral("ro_test"));
        settings->set(QStringLiteral("lang/secondary"), QStringLiteral("en_test"));
        session = std::make_unique<ProjectionSession>(*lib, *settings);
    }

    void cleanup()
    {
        session.reset();
        settings.reset();
    }

    void short_passage_on_one_slide()
    {
        PagingSink sink(5000);
        ScreenConfig english;
        english.mode = ScreenMode::Second;
        PagingSink foyer(5000, OutputKind::Screen, english);
        session->set_sinks({&sink, &foyer});
        QVERIFY(session->select(RefTriple{46, 13, 4, 7}));
        QCOMPARE(session->verse_end(), std::optional<int>(7));
        QCOMPARE(session->ready(), (RefTriple{46, 13, 4, 7}));
        QVERIFY(session->project());
        QCOMPARE(session->live(), (RefTriple{46, 13, 4, 7}));
        QCOMPARE(session->page_count(), 1);
        const Slide& slide = sink.slides.last();
        QCOMPARE(slide.reference, QStringLiteral("1 Corinteni 13:4-7"));
        QCOMPARE(numbers_in(slide.primary()), range(4, 7));
        QCOMPARE(numbers_in(slide.secondary()), range(4, 7));
        QVERIFY(slide.primary().startsWith(QStringLiteral(u"⁴\u00a0Iubirea rabdă")));
        QVERIFY(slide.secondary().contains(QStringLiteral(u"⁷\u00a0Beareth all things")));
        // The readable size asked for is the setting's.
        QCOMPARE(sink.asked_pct, 4.0);
        QCOMPARE(session->history().first(), (RefTriple{46, 13, 4, 7}));
        // A screen showing the English alone names the passage in English.
        QCOMPARE(foyer.slides.last().reference, QStringLiteral("1 Corinthians 13:4-7"));
        QCOMPARE(numbers_in(foyer.slides.last().primary()), range(4, 7));
    }

    // Psalm 119:1-40 in pages of whole verses; Next and Previous page through
    // it, then leave it at both ends.
    void long_passage_pages_and_steps()
    {
        PagingSink sink(2000);
        session->set_sinks({&sink});
        QSignalSpy pages(session.get(), &ProjectionSession::page_changed);
        QVERIFY(session->select(RefTriple{19, 119, 1, 40}));
        QVERIFY(session->project());
        const int count = session->page_count();
        QVERIFY2(count >= 5, qPrintable(QString::number(count)));
        QList<int> seen;
        for (int page = 0; page < count; ++page) {
            QCOMPARE(session->page(), page);
            const Slide& slide = sink.slides.last();
            QCOMPARE(slide.reference, QStringLiteral("Psalmii 119:1-40"));
            const QList<int> shown = numbers_in(slide.primary());
            QVERIFY(!shown.isEmpty());
            QCOMPARE(numbers_in(slide.secondary()), shown);
            QCOMPARE(shown, range(shown.first(), shown.last()));   // whole, consecutive
            if (!seen.isEmpty())
                QCOMPARE(shown.first(), seen.last() + 1);
            seen += shown;
            if (page + 1 < count)
                session->step(1);
        }
        QCOMPARE(seen, range(1, 40));
        QCOMPARE(pages.count(), count - 1);
        // Paging kept the history to one entry and the passage live.
        QCOMPARE(session->history().size(), 1);
        QCOMPARE(session->live(), (RefTriple{19, 119, 1, 40}));

        // Back one page, then forward past the last page: verse 41 alone.
        session->step(-1);
        QCOMPARE(session->page(), count - 2);
        session->step(1);
        session->step(1);
        QCOMPARE(session->live(), (RefTriple{19, 119, 41}));
        QCOMPARE(session->verse_end(), std::nullopt);
        QCOMPARE(session->page_count(), 1);
        QCOMPARE(numbers_in(sink.slides.last().primary()), QList<int>{});
        QCOMPARE(sink.slides.last().reference, QStringLiteral("Psalmii 119:41"));

        // Previous on a passage's first page: the verse before it.
        QVERIFY(session->select(RefTriple{43, 3, 16, 18}));
        QVERIFY(session->project());
        QCOMPARE(session->page(), 0);
        session->step(-1);
        QCOMPARE(session->live(), (RefTriple{43, 3, 15}));
    }

    // Each output pages by its own fit; the one with the most pages leads
    // and the others show their page holding its first verse.
    void each_output_pages_by_its_own_fit()
    {
        PagingSink big(4000), small(1500), stream(100000, OutputKind::Stream);
        session->set_sinks({&big, &small, &stream});
        QVERIFY(session->select(RefTriple{19, 119, 1, 16}));
        QVERIFY(session->project());
        const QList<int> lead = numbers_in(small.slides.last().primary());
        QCOMPARE(numbers_in(stream.slides.last().primary()), range(1, 16));   // all on one page
        QVERIFY(session->page_count() > 2);
        for (int page = 0; page < session->page_count(); ++page) {
            if (page > 0)
                session->step(1);
            const QList<int> small_shows = numbers_in(small.slides.last().primary());
            const QList<int> big_shows = numbers_in(big.slides.last().primary());
            QVERIFY(big_shows.contains(small_shows.first()));
            QVERIFY(big_shows.size() >= small_shows.size());
        }
        QVERIFY(!lead.isEmpty());
    }

    void a_verse_missing_in_one_translation()
    {
        PagingSink sink(5000);
        session->set_sinks({&sink});
        QVERIFY(session->select(RefTriple{43, 3, 16, 18}));   // ro_test lacks 3:17
        QVERIFY(session->project());
        QCOMPARE(numbers_in(sink.slides.last().primary()), (QList<int>{16, 18}));
        QCOMPARE(numbers_in(sink.slides.last().secondary()), range(16, 18));
        QCOMPARE(sink.slides.last().reference, QStringLiteral("Ioan 3:16-18"));
    }

    // Passages where the translations lack verses (the gaps fixture): a verse
    // one lacks keeps its place in the other; an output whose translation
    // lacks the whole passage shows the other's; a passage no shown
    // translation holds is not put up.
    void passages_where_translations_lack_verses_data()
    {
        QTest::addColumn<RefTriple>("passage");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("projected");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QList<int>>("first_numbers");   // of the slide's first line
        QTest::addColumn<QList<int>>("second_numbers");
        QTest::addColumn<QString>("note");
        const QList<int> none;
        QTest::newRow("a verse one lacks") << RefTriple{42, 17, 35, 37} << "both" << true
                                           << QStringList{"first", "second"} << range(35, 37)
                                           << QList<int>{35, 37} << "";
        QTest::newRow("a verse neither holds") << RefTriple{44, 8, 36, 38} << "both" << true
                                               << QStringList{"first", "second"} << QList<int>{36, 38}
                                               << QList<int>{36, 38} << "";
        QTest::newRow("the first lacks it all") << RefTriple{1, 2, 1, 3} << "first" << true
                                                << QStringList{"second"} << range(1, 3) << none
                                                << QStringLiteral(u"Geneza 2:1-3 (lipsește în Test RO)");
        QTest::newRow("neither holds any") << RefTriple{44, 7, 6, 7} << "both" << false << QStringList{} << none
                                           << none
                                           << QStringLiteral(u"Faptele Apostolilor 7:6-7 (lipsește în Test RO, Test EN)");
    }
    void passages_where_translations_lack_verses()
    {
        QFETCH(RefTriple, passage);
        QFETCH(QString, mode);
        QFETCH(bool, projected);
        QFETCH(QStringList, order);
        const QString path = dir.filePath(QStringLiteral("gaps.sqlite"));
        QVERIFY(QFile::exists(path) || fixture::write_gaps_fixture_db(path));
        Library gaps(path);
        ProjectionSession gapped(gaps, *settings);
        ScreenConfig config;
        config.mode = *screen_mode_from_text(mode);
        PagingSink sink(5000, OutputKind::Screen, config);
        gapped.set_sinks({&sink});
        QVERIFY(gapped.select(passage));
        QCOMPARE(gapped.project(), projected);
        QTEST(gapped.note(), "note");
        if (!projected) {
            QVERIFY(sink.slides.isEmpty());
            QVERIFY(!gapped.on_air());
            return;
        }
        const Slide& slide = sink.slides.last();
        QStringList got;
        for (const Line& line : slide.lines)
            got << line.slot;
        QCOMPARE(got, order);
        QTEST(numbers_in(slide.primary()), "first_numbers");
        QTEST(numbers_in(slide.secondary()), "second_numbers");
    }

    // Next past a passage passes over the verses no shown translation holds.
    void stepping_past_a_passage_over_a_gap()
    {
        const QString path = dir.filePath(QStringLiteral("gaps.sqlite"));
        QVERIFY(QFile::exists(path) || fixture::write_gaps_fixture_db(path));
        Library gaps(path);
        ProjectionSession gapped(gaps, *settings);
        PagingSink sink(5000);
        gapped.set_sinks({&sink});
        QVERIFY(gapped.select(RefTriple{44, 8, 35, 36}));
        QVERIFY(gapped.project());
        gapped.step(1);
        QCOMPARE(gapped.live(), (RefTriple{44, 8, 38}));
        gapped.step(-1);
        QCOMPARE(gapped.live(), (RefTriple{44, 8, 36}));
    }

    void extend_and_clamp()
    {
        QVERIFY(session->select(43, 3, 16));
        QVERIFY(session->extend_to(18));
        QCOMPARE(session->ready(), (RefTriple{43, 3, 16, 18}));
        QVERIFY(session->extend_to(14));   // held before: the passage runs from there
        QCOMPARE(session->ready(), (RefTriple{43, 3, 14, 16}));
        QVERIFY(session->extend_to(14));   // the first verse itself: one verse again
        QCOMPARE(session->ready(), (RefTriple{43, 3, 14}));
        QCOMPARE(session->verse_end(), std::nullopt);
        // Past the chapter's end the passage stops at its last verse.
        QVERIFY(session->select(RefTriple{19, 23, 4, 99}));
        QCOMPARE(session->ready(), (RefTriple{19, 23, 4, 6}));
        // A plain select makes one verse ready again.
        QVERIFY(session->select(19, 23, 2));
        QCOMPARE(session->verse_end(), std::nullopt);
        QVERIFY(session->select(RefTriple{19, 23, 6, 9}));   // nothing after the last verse
        QCOMPARE(session->ready(), (RefTriple{19, 23, 6}));
        // Nothing ready to extend.
        QVERIFY(session->select(19, 23));
        QVERIFY(!session->extend_to(3));
    }

    void history_keeps_passages()
    {
        PagingSink sink(5000);
        session->set_sinks({&sink});
        QVERIFY(session->select(RefTriple{46, 13, 4, 7}));
        QVERIFY(session->project());
        QVERIFY(session->select(46, 13, 4));
        QVERIFY(session->project());
        // The verse alone and the passage are two entries.
        QCOMPARE(session->history(), (QList<RefTriple>{{46, 13, 4}, {46, 13, 4, 7}}));
        QVERIFY(settings->sync());
        const Settings reread(ini());
        QCOMPARE(reread.history(), (QList<RefTriple>{{46, 13, 4}, {46, 13, 4, 7}}));
        const ProjectionSession again(*lib, *settings);
        QCOMPARE(again.history().at(1), (RefTriple{46, 13, 4, 7}));
    }

    // Steps past a passage follow in one entry of their own; the passage
    // itself stays where the operator chose it.
    void stepping_past_a_passage_keeps_it_in_the_history()
    {
        PagingSink sink(100000);
        session->set_sinks({&sink});
        QVERIFY(session->select(RefTriple{19, 23, 1, 3}));
        QVERIFY(session->project());
        session->step(1);   // one page only: past it at once
        QCOMPARE(session->live(), (RefTriple{19, 23, 4}));
        session->step(1);
        QCOMPARE(session->history(), (QList<RefTriple>{{19, 23, 5}, {19, 23, 1, 3}}));
    }

    // Holding a second verse is a touch: with auto-project on, the passage
    // goes on screen at once, while a plain selection does not.
    void extending_projects_with_auto_project()
    {
        settings->set(QStringLiteral("ui/auto_project"), true);
        PagingSink sink(100000);
        session->set_sinks({&sink});
        QVERIFY(session->select(19, 23, 2));
        QCOMPARE(session->live(), std::nullopt);
        QVERIFY(session->extend_to(4));
        QCOMPARE(session->live(), (RefTriple{19, 23, 2, 4}));
        QCOMPARE(sink.slides.last().reference, QStringLiteral("Psalmii 23:2-4"));
    }

    void transition_reaches_every_output()
    {
        PagingSink a(5000), b(5000, OutputKind::Stream);
        session->set_sinks({&a, &b});
        settings->set(QStringLiteral("output/transition_ms"), 400);
        QVERIFY(session->select(43, 3, 16));
        QVERIFY(session->project());
        QCOMPARE(a.transition, 400);
        QCOMPARE(b.transition, 400);
        settings->set(QStringLiteral("output/transition_ms"), 99999);   // a hand-edited file
        session->release();
        QCOMPARE(a.transition, 1000);
        // Released, a second release ends any fade still running.
        QCOMPARE(a.settles, 0);
        session->release();
        QCOMPARE(a.settles, 1);
        QCOMPARE(b.settles, 1);
    }
};

QTEST_GUILESS_MAIN(TestSessionPassage)
#include "test_session_passage.moc"
