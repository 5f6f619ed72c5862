// The library's per-thread connections: every thread that reads gets its own,
// and it is closed when that thread ends, whichever way the thread was made,
// so threads can come and go for the whole run without piling up open files
// or crashing at exit.

#include "fixture_db.h"
#include "library.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace versalume;
using namespace versalume::fixture;

namespace {

constexpr int EN = DEFAULT_FIXTURE_EN;
constexpr int THREADS = 8;
constexpr int ROUNDS = 5;

// One thread's work: a verse, a chapter and a word search, each on the
// thread's own connection.
bool read_some(const Library& lib)
{
    return lib.get_verse(EN, 43, 3, 16).has_value() && lib.get_chapter(EN, 19, 23).size() == 6
        && lib.search_text("shepherd").size() == 1;
}

} // namespace

class TestLibraryThreads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void qthreads_close_their_connections();
    void plain_threads_close_their_connections();
    void thread_outliving_the_library();
    void library_gone_before_its_threads_end();

private:
    QTemporaryDir dir_;
    QString db_;
};

void TestLibraryThreads::initTestCase()
{
    QVERIFY(dir_.isValid());
    db_ = dir_.filePath("threads.sqlite");
    QVERIFY(write_default_fixture_db(db_));
}

void TestLibraryThreads::qthreads_close_their_connections()
{
    const Library lib(db_);
    QCOMPARE(lib.open_connections(), 1);   // the opening thread's
    std::atomic<int> good{0};
    for (int round = 0; round < ROUNDS; ++round) {
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < THREADS; ++i) {
            threads.emplace_back(QThread::create([&] { good += read_some(lib) ? 1 : 0; }));
            threads.back()->start();
        }
        for (auto& thread : threads)
            QVERIFY(thread->wait(30000));
        // Closed as each thread finished, not when the library goes.
        QTRY_COMPARE(lib.open_connections(), 1);
    }
    QCOMPARE(good.load(), THREADS * ROUNDS);
    QVERIFY(read_some(lib));   // the opening thread's connection still serves
}

void TestLibraryThreads::plain_threads_close_their_connections()
{
    const Library lib(db_);
    std::atomic<int> good{0};
    for (int round = 0; round < ROUNDS; ++round) {
        std::vector<std::thread> threads;
        for (int i = 0; i < THREADS; ++i)
            threads.emplace_back([&] { good += read_some(lib) ? 1 : 0; });
        for (std::thread& thread : threads)
            thread.join();
        // Qt notices a thread it did not start ending a little later on
        // some systems: waited for, within bounds.
        QTRY_COMPARE_WITH_TIMEOUT(lib.open_connections(), 1, 10000);
    }
    QCOMPARE(good.load(), THREADS * ROUNDS);
}

void TestLibraryThreads::thread_outliving_the_library()
{
    // A worker that read from a library still runs when the library is
    // destroyed: its connection is closed with the library, and its end later
    // finds nothing left to close.
    QSemaphore read_done;
    QSemaphore may_end;
    std::unique_ptr<QThread> thread;
    {
        const Library lib(db_);
        thread.reset(QThread::create([&] {
            QVERIFY(read_some(lib));
            read_done.release();
            may_end.acquire();
        }));
        thread->start();
        QVERIFY(read_done.tryAcquire(1, 30000));
        QCOMPARE(lib.open_connections(), 2);
    }
    may_end.release();
    QVERIFY(thread->wait(30000));
}

void TestLibraryThreads::library_gone_before_its_threads_end()
{
    // Libraries made and dropped one after another while the same long-lived
    // threads keep reading, the last holder of a library (sometimes a reader)
    // destroying it: each library gets fresh connections, never a dead one's.
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    auto shared = std::make_shared<Library>(db_);
    std::mutex swap_mutex;
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                std::shared_ptr<Library> mine;
                {
                    std::lock_guard<std::mutex> lock(swap_mutex);
                    mine = shared;
                }
                if (!read_some(*mine))
                    ++bad;
            }
        });
    }
    for (int i = 0; i < 10; ++i) {
        auto next = std::make_shared<Library>(db_);
        std::lock_guard<std::mutex> lock(swap_mutex);
        shared = next;
    }
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    QCOMPARE(bad.load(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(shared->open_connections(), 1, 10000);
}

QTEST_GUILESS_MAIN(TestLibraryThreads)
#include "test_library_threads.moc"
