// The word search off the asking thread: results by signal, the newest query
// winning, and a search that takes its time never holding up the asker.

#include "fixture_db.h"
#include "search_worker.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

using namespace versalume;
using namespace versalume::fixture;

namespace {

// A search that waits at a gate for queries starting with "slow" and records
// every query it really ran, with the thread it ran on.
class GatedSearch
{
public:
    SearchWorker::SearchFn fn()
    {
        return [this](const QString& query, std::optional<int>, int) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ran_.append(query);
                thread_ = QThread::currentThread();
            }
            if (query.startsWith("slow")) {
                inside_ = true;
                while (!open_)
                    QThread::msleep(1);
                inside_ = false;
            }
            return QList<SearchHit>{{VerseRef{1, 1, int(query.size())}, query}};
        };
    }
    void open() { open_ = true; }
    bool inside() const { return inside_; }
    QStringList ran() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return ran_;
    }
    QThread* thread() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return thread_;
    }

private:
    mutable std::mutex mutex_;
    QStringList ran_;
    QThread* thread_ = nullptr;
    std::atomic<bool> open_{false};
    std::atomic<bool> inside_{false};
};

} // namespace

class TestSearchWorker : public QObject
{
    Q_OBJECT

private slots:
    // The library's own search, run on another thread, delivered here.
    void library_results_by_signal()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("bibles.sqlite");
        QVERIFY(write_default_fixture_db(path));
        QVERIFY(stamp_fixture_db(path));
        const Library lib(path);
        SearchWorker worker(lib);
        QSignalSpy found(&worker, &SearchWorker::found);
        worker.search("in the beginning", DEFAULT_FIXTURE_EN, 25);
        QVERIFY(worker.busy());
        QTRY_COMPARE(found.size(), 1);
        QVERIFY(!worker.busy());
        QCOMPARE(found.at(0).at(0).toString(), QString("in the beginning"));
        const auto hits = found.at(0).at(1).value<QList<SearchHit>>();
        QCOMPARE(refs_of(hits), refs_of(lib.search_text("in the beginning", DEFAULT_FIXTURE_EN, 25)));
        QCOMPARE(refs_of(hits).value(0), (VerseRef{1, 1, 1}));
    }

    // Keystrokes while a slow search runs return at once (were they to wait
    // for it, this test would hang at the gate). The queries typed meanwhile
    // are not all run: only the newest, and only its results arrive.
    void newest_query_wins_over_a_slow_search()
    {
        GatedSearch gated;
        SearchWorker worker(gated.fn());
        QSignalSpy found(&worker, &SearchWorker::found);
        worker.search("slow wor");
        QTRY_VERIFY(gated.inside());
        for (const char* typed : {"slow word", "slow words", "slow words o", "quick"})
            worker.search(typed);
        QVERIFY(found.isEmpty());
        QVERIFY(gated.thread() != QThread::currentThread());
        gated.open();
        QTRY_COMPARE(found.size(), 1);
        QCOMPARE(found.at(0).at(0).toString(), QString("quick"));
        QCOMPARE(gated.ran(), QStringList({"slow wor", "quick"}));
        // Nothing late arrives from the dropped search.
        QTest::qWait(50);
        QCOMPARE(found.size(), 1);
    }

    // Cancelled, a search under way delivers nothing; the next one does.
    void cancel_drops_what_is_under_way()
    {
        GatedSearch gated;
        SearchWorker worker(gated.fn());
        QSignalSpy found(&worker, &SearchWorker::found);
        worker.search("slow");
        QTRY_VERIFY(gated.inside());
        worker.cancel();
        QVERIFY(!worker.busy());
        gated.open();
        QTRY_VERIFY(!gated.inside());
        QTest::qWait(50);
        QVERIFY(found.isEmpty());
        worker.search("next");
        QTRY_COMPARE(found.size(), 1);
        QCOMPARE(found.at(0).at(0).toString(), QString("next"));
    }

    // Going away while a search runs waits for it and delivers nothing.
    void destroyed_while_searching()
    {
        GatedSearch gated;
        auto worker = std::make_unique<SearchWorker>(gated.fn());
        int delivered = 0;
        connect(worker.get(), &SearchWorker::found, this, [&] { ++delivered; });
        worker->search("slow");
        QTRY_VERIFY(gated.inside());
        // The gate opens from elsewhere while this thread waits in the
        // destructor.
        std::thread opener([&] {
            QThread::msleep(30);
            gated.open();
        });
        worker.reset();
        opener.join();
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 0);
    }
};

QTEST_GUILESS_MAIN(TestSearchWorker)
#include "test_search_worker.moc"
