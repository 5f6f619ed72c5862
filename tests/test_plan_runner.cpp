// The service plan run through the projection session: what a tap, a double
// tap, the next-item key and the add button do to what is ready and live,
// without any window.

#include "fixture_db.h"
#include "library.h"
#include "output_sink.h"
#include "plan_runner.h"
#include "projection_session.h"
#include "settings.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace versalume;

namespace {

// A screen that remembers what it was shown.
class RecordingSink : public OutputSink {
public:
    ScreenConfig config() const override { return ScreenConfig{}; }
    void show_live(const Slide& slide) override
    {
        slides.append(slide);
        on = true;
    }
    void release() override { on = false; }
    bool on_screen() const override { return on; }

    QList<Slide> slides;
    bool on = false;
};

} // namespace

class TestPlanRunner : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        const QString db = dir_.filePath("bibles.sqlite");
        if (!QFile::exists(db))
            QVERIFY(fixture::write_default_fixture_db(db));
        lib_ = std::make_unique<Library>(db);
        QFile::remove(dir_.filePath("service_plan.txt"));
        settings_ = std::make_unique<Settings>(dir_.filePath("halvern.ini"));
        settings_->set("lang/primary", "ro_test");
        settings_->set("lang/secondary", "en_test");
        session_ = std::make_unique<ProjectionSession>(*lib_, *settings_);
        session_->set_sinks({&sink_});
        sink_.slides.clear();
        sink_.on = false;
    }
    void cleanup()
    {
        session_.reset();
        settings_.reset();
    }

    void reachable_through_the_session()
    {
        QCOMPARE(PlanRunner::of(*session_), nullptr);
        auto* runner = new PlanRunner(*session_, session_.get());
        QCOMPARE(PlanRunner::of(*session_), runner);
    }

    void tap_double_tap_and_next()
    {
        PlanRunner runner(*session_);
        ServicePlan& plan = runner.plan();
        plan.add_text("ioan 3 16\nunread line\nps 23 1\ngen 1 1");

        // A tap: ready, nothing on screen.
        QVERIFY(runner.make_ready(2));
        QCOMPARE(session_->book(), std::optional<int>(19));
        QCOMPARE(session_->verse(), std::optional<int>(1));
        QVERIFY(!session_->live());
        QCOMPARE(plan.current(), 2);
        QVERIFY(!runner.make_ready(1));   // an unread line cannot be made ready
        QVERIFY(!runner.make_ready(9));
        QCOMPARE(plan.current(), 2);

        // A double tap: projected in the usual translations.
        QVERIFY(runner.project(0));
        QCOMPARE(session_->live(), std::optional<RefTriple>(RefTriple{43, 3, 16}));
        QCOMPARE(sink_.slides.last().primary().left(7), QString::fromUtf8("Fiindcă"));
        QCOMPARE(sink_.slides.last().secondary().left(7), QStringLiteral("For God"));
        QCOMPARE(plan.current(), 0);

        // The next item skips the unread line; at the end, a message and
        // nothing changes.
        QVERIFY(runner.project_next());
        QCOMPARE(session_->live(), std::optional<RefTriple>(RefTriple{19, 23, 1}));
        QVERIFY(runner.project_next());
        QCOMPARE(session_->live(), std::optional<RefTriple>(RefTriple{1, 1, 1}));
        QSignalSpy message(&runner, &PlanRunner::message);
        QVERIFY(!runner.project_next());
        QCOMPARE(message.count(), 1);
        QCOMPARE(message.first().at(0).toString(), QString::fromUtf8("Planul s-a încheiat"));
        QCOMPARE(session_->live(), std::optional<RefTriple>(RefTriple{1, 1, 1}));
    }

    // A plan reading projected by other means (typed, tapped on a grid)
    // becomes the current item, so the next item follows it.
    void projections_by_other_means_move_the_plan_along()
    {
        PlanRunner runner(*session_);
        ServicePlan& plan = runner.plan();
        plan.add_text("gen 1 1; ioan 3 16; ps 23 1; ioan 3 16; rev 22 21");
        session_->select(19, 23, 1);
        session_->project();
        QCOMPARE(plan.current(), 2);
        QVERIFY(runner.project_next());
        QCOMPARE(plan.current(), 3);   // the second John 3:16, not the first
        QCOMPARE(session_->live(), std::optional<RefTriple>(RefTriple{43, 3, 16}));
        session_->select(43, 3, 17);
        session_->project();   // not in the plan: the plan stays where it was
        QCOMPARE(plan.current(), 3);
        QVERIFY(runner.project_next());
        QCOMPARE(session_->live(), std::optional<RefTriple>(RefTriple{66, 22, 21}));
    }

    void adding_the_ready_reference()
    {
        PlanRunner runner(*session_);
        ServicePlan& plan = runner.plan();
        QCOMPARE(runner.add_ready(), -1);   // nothing ready
        session_->select(43);
        QCOMPARE(runner.add_ready(), -1);   // a book alone is no reading
        session_->select(43, 3, 16);
        QCOMPARE(runner.add_ready(), 0);
        session_->select(19, 23);
        QCOMPARE(runner.add_ready(), 1);    // a chapter: all of it
        QCOMPARE(plan.label(0), QStringLiteral("Ioan 3:16"));
        QCOMPARE(plan.label(1), QStringLiteral("Psalmii 23:1-6"));
    }

    // The plan lives beside the settings file and comes back with the next run.
    void kept_beside_the_settings()
    {
        {
            PlanRunner runner(*session_);
            runner.plan().add_text("ioan 3 16; ps 23 1-3");
        }
        QFile file(dir_.filePath("service_plan.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Ioan 3:16\nPsalmii 23:1-3\n"));
        settings_->set("lang/ui", "en");
        PlanRunner again(*session_);
        QCOMPARE(again.plan().count(), 2);
        QCOMPARE(again.plan().label(1), QStringLiteral("Psalms 23:1-3"));
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<Library> lib_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<ProjectionSession> session_;
    RecordingSink sink_;
};

QTEST_GUILESS_MAIN(TestPlanRunner)
#include "test_plan_runner.moc"
