/*
 * Runs each search on one background thread, while the asking thread only records the newest
 * request and numbers it. Shared, guarded by its mutex, holds a single request slot that each new
 * search overwrites. _run takes the request from that slot, calls the search function outside the
 * lock and posts the hits back through the event loop. There _deliver drops them unless their
 * serial still equals latest_, which search and cancel both advance.
 */
#include "search_worker.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace versalume {

struct SearchWorker::Shared
{
    SearchFn search;
    std::mutex mutex;
    std::condition_variable wake;
    bool quit = false;
    // The request waiting to start, if any.
    bool has_request = false;
    quint64 serial = 0;
    QString query;
    std::optional<int> translation_id;
    int limit = 0;
    std::thread thread;
};

SearchWorker::SearchWorker(const Library& library, QObject* parent)
    : SearchWorker(SearchFn([&library](const QString& query, std::optional<int> translation_id,
                                       int limit) {
                       return library.search_text(query, translation_id, limit);
                   }),
                   parent)
{
}

SearchWorker::SearchWorker(SearchFn search, QObject* parent)
    : QObject(parent), shared_(std::make_unique<Shared>())
{
    shared_->search = std::move(search);
    // The thread starts only after the search function is in place.
    shared_->thread = std::thread([this] { _run(); });
}

SearchWorker::~SearchWorker()
{
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->quit = true;
    }
    shared_->wake.notify_all();
    shared_->thread.join();
}

void SearchWorker::search(const QString& query, std::optional<int> translation_id, int limit)
{
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->has_request = true;
        // latest_ is read and written only on the object's thread (search, cancel, _deliver); the
        // copy in Shared tags the request so its results can be matched when they come back.
        shared_->serial = ++latest_;
        shared_->query = query;
        shared_->translation_id = translation_id;
        shared_->limit = limit;
    }
    pending_ = true;
    shared_->wake.notify_one();
}

void SearchWorker::set_search_function(SearchFn search)
{
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->search = std::move(search);
}

void SearchWorker::cancel()
{
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->has_request = false;
    }
    ++latest_;   // whatever is running or on its way is dropped on arrival
    pending_ = false;
}

void SearchWorker::_run()
{
    Shared& s = *shared_;
    for (;;) {
        quint64 serial;
        QString query;
        std::optional<int> translation_id;
        int limit;
        SearchFn search;
        {
            std::unique_lock<std::mutex> lock(s.mutex);
            // The predicate covers spurious wakeups and a notify sent before the wait began.
            s.wake.wait(lock, [&] { return s.quit || s.has_request; });
            if (s.quit)
                return;
            // Clearing the slot here means a request that arrives during the search is run next,
            // while one that was overwritten is never run.
            s.has_request = false;
            serial = s.serial;
            query = s.query;
            translation_id = s.translation_id;
            limit = s.limit;
            // The function is copied under the lock, so set_search_function can swap it during a
            // search without touching the one in use.
            search = s.search;
        }
        // Runs unlocked, so search() and cancel() never wait for it.
        QList<SearchHit> hits = search(query, translation_id, limit);
        // Back on the worker's thread; dropped with the worker if it is gone.
        QMetaObject::invokeMethod(
            this, [this, serial, query, hits] { _deliver(serial, query, hits); },
            Qt::QueuedConnection);
    }
}

void SearchWorker::_deliver(quint64 serial, const QString& query, const QList<SearchHit>& hits)
{
    // With serials 1 and 2 asked quickly and 1 already running, the hits of 1 arrive while latest_
    // is 2 and are dropped, and pending_ stays true until the hits of 2 arrive.
    if (serial != latest_)
        return;   // a newer query was asked for meanwhile
    pending_ = false;
    emit found(query, hits);
}

} // namespace versalume
