#pragma once

// The word search, off the thread that asks for it. The operator types
// faster than a search of common words can answer, so each keystroke only
// hands the query over and returns; a worker thread runs the library's
// search and the results come back by signal, on the asking thread. Only the
// newest query counts: one not yet started is replaced by the next, and the
// results of any but the newest are dropped, never shown.

#include "library.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace versalume {

class SearchWorker : public QObject
{
    Q_OBJECT

public:
    using SearchFn = std::function<QList<SearchHit>(const QString& query,
                                                    std::optional<int> translation_id, int limit)>;

    // Searches the library, which must outlive the worker.
    explicit SearchWorker(const Library& library, QObject* parent = nullptr);
    // Runs any search function (tests slow it down on purpose).
    explicit SearchWorker(SearchFn search, QObject* parent = nullptr);
    // Waits for a search under way to end; nothing is delivered after.
    ~SearchWorker() override;

    // Asks for a search and returns at once.
    void search(const QString& query, std::optional<int> translation_id = std::nullopt,
                int limit = 40);
    // Replaces the search run for the requests from now on (tests slow it
    // down on purpose).
    void set_search_function(SearchFn search);
    // Forgets the current query: nothing is delivered until the next search.
    void cancel();
    // True from a search request until its results are delivered or dropped.
    bool busy() const { return pending_; }

signals:
    // The results of the newest query, delivered on the worker's own thread.
    void found(const QString& query, const QList<SearchHit>& hits);

private:
    struct Shared;
    void _run();
    void _deliver(quint64 serial, const QString& query, const QList<SearchHit>& hits);

    std::unique_ptr<Shared> shared_;
    quint64 latest_ = 0;                        // the serial of the newest request
    bool pending_ = false;
};

} // namespace versalume
