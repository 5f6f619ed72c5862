// Prints the word search's figures, before and after side by side in one run:
//   - opening the library (the verse counts read at start-up);
//   - search time for the queries: "before" is the earlier query (bm25
//     only) on a file of the earlier layout (no prefix index, no stored
//     counts), "old file" today's search on that file, "after" today's search
//     on the file as the importer writes it now;
//   - the search worker while "the lord is my shepherd" is typed a key at a
//     time: what each key costs the typing thread, and when the results of
//     the last key arrive.
// Database: the first argument, else data/bibles.sqlite beside the program's
// build (the bundled KJV + WEB), else one imported here with --defaults.

#include "fixture_db.h"
#include "fts5_ranked.h"
#include "library.h"
#include "search_worker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace versalume;

namespace {

struct Figures {
    std::vector<double> ms;
    void add(qint64 ns) { ms.push_back(ns / 1e6); }
    double median() const
    {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[s.size() / 2];
    }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

qint64 timed(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed();
}

bool exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "%s: %s\n", sql, error);
    sqlite3_free(error);
    return false;
}

// A copy of the file in the layout of the importer before the schema stamp.
bool write_earlier_layout(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(to).constData(), &db) == SQLITE_OK
        && exec(db, "DROP TABLE IF EXISTS verse_counts; DROP TABLE verses_fts;"
                    "CREATE VIRTUAL TABLE verses_fts USING fts5(text, content='',"
                    " tokenize='unicode61 remove_diacritics 2');"
                    "INSERT INTO verses_fts(rowid, text) SELECT m.rowid, v.text FROM fts_map m"
                    " JOIN verses v USING (translation_id, book_id, chapter, verse);"
                    "INSERT INTO verses_fts(verses_fts) VALUES('optimize');"
                    "PRAGMA user_version = 0; VACUUM;");
    sqlite3_close(db);
    return ok;
}

// `runs` timings of fn on a read-only connection to the file at path.
Figures on_file(const QString& path, int runs, const std::function<void(sqlite3*)>& fn)
{
    const QByteArray uri = "file:" + QFile::encodeName(path) + "?mode=ro&immutable=1";
    sqlite3* db = nullptr;
    sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    exec(db, "PRAGMA temp_store = MEMORY; PRAGMA mmap_size = 268435456");
    Figures f;
    for (int i = 0; i < runs; ++i)
        f.add(timed([&] { fn(db); }));
    sqlite3_close(db);
    return f;
}

// The earlier search: every word of three letters or more a prefix, bm25 only.
Figures earlier_search(const QString& path, const QString& query, int translation, int runs)
{
    QStringList words = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& w : words)
        if (w.size() > 2)
            w += QLatin1Char('*');
    const QByteArray match = words.join(QLatin1Char(' ')).toUtf8();
    return on_file(path, runs, [&](sqlite3* db) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT m.book_id, m.chapter, m.verse, v.text FROM verses_fts"
                           " JOIN fts_map AS m ON m.rowid = verses_fts.rowid"
                           " JOIN verses AS v ON v.translation_id = m.translation_id"
                           " AND v.book_id = m.book_id AND v.chapter = m.chapter AND v.verse = m.verse"
                           " WHERE verses_fts MATCH ?1 AND (?2 = 0 OR m.translation_id = ?2)"
                           " ORDER BY bm25(verses_fts) LIMIT 25",
                           -1, &st, nullptr);
        sqlite3_bind_text(st, 1, match.constData(), match.size(), SQLITE_STATIC);
        sqlite3_bind_int(st, 2, translation);
        while (sqlite3_step(st) == SQLITE_ROW)
            sqlite3_column_text(st, 3);
        sqlite3_finalize(st);
    });
}

// The search until now on today's file: the same order, with FTS5's own
// bm25 and two phrase queries besides.
Figures sql_bm25_search(const QString& path, const QString& query, int translation, int limit, int runs)
{
    const QStringList words = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return on_file(path, runs, [&](sqlite3* db) { testing::fts5_ranked(db, words, translation, limit); });
}

Figures search(const Library& lib, const QString& query, int translation, int runs)
{
    Figures f;
    for (int i = 0; i < runs; ++i)
        f.add(timed([&] { lib.search_text(query, translation, 25); }));
    return f;
}

QString database(int argc, char** argv, const QTemporaryDir& tmp)
{
    if (argc > 1)
        return QString::fromLocal8Bit(argv[1]);
    const QString dir = QCoreApplication::applicationDirPath();
    const QString beside = dir + QStringLiteral("/../data/bibles.sqlite");
    if (QFileInfo::exists(beside))
        return beside;
    const QString built = tmp.filePath(QStringLiteral("bibles.sqlite"));
    QProcess::execute(dir + QStringLiteral("/../tools/import_bibles"),
                      {QStringLiteral("--defaults"), QStringLiteral("--db"), built});
    return built;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString current = database(argc, argv, tmp);
    const QString earlier = tmp.filePath(QStringLiteral("earlier.sqlite"));
    if (!write_earlier_layout(current, earlier))
        return 1;
    std::printf("database: %s (%.1f MB; earlier layout %.1f MB)\n", qPrintable(current),
                QFileInfo(current).size() / 1e6, QFileInfo(earlier).size() / 1e6);

    Figures open_old, open_new;
    for (int i = 0; i < 15; ++i) {
        open_old.add(timed([&] { Library lib(earlier); }));
        open_new.add(timed([&] { Library lib(current); }));
    }
    std::printf("opening the library (counts at start-up): before %.2f ms, after %.2f ms (median of 15)\n",
                open_old.median(), open_new.median());

    const Library old_lib(earlier);
    const Library lib(current);
    std::printf("%s\n", qPrintable(lib.stats()));
    const auto primary = lib.translation_by_code(QStringLiteral("en_kjv"));
    const int tid = primary ? primary->id : lib.translations().value(0).id;
    const char* const queries[] = {"in the beginning", "the lord is my shepherd", "love one another", "pamantul"};
    std::printf("\nsearch, translation %d, 25 hits, median / max of 40 runs (goal < 3 ms):\n", tid);
    std::printf("  before: bm25 alone on the earlier layout; old file: today's search on it;\n"
                "  SQL bm25: the phrase ranking with FTS5's own bm25 (the search until now) on today's file\n");
    std::printf("%-26s %17s %17s %17s %17s   top hit after\n", "query", "before", "old file", "SQL bm25",
                "after");
    for (const char* q : queries) {
        const QString query = QString::fromUtf8(q);
        const Figures before = earlier_search(earlier, query, tid, 40);
        const Figures middle = search(old_lib, query, tid, 40);
        const Figures sql = sql_bm25_search(current, query, tid, 25, 40);
        const Figures after = search(lib, query, tid, 40);
        const auto hits = lib.search_text(query, tid, 25);
        const QString top = hits.isEmpty() ? QStringLiteral("-")
                                           : lib.reference_label(hits[0].first.book_id, hits[0].first.chapter,
                                                                 hits[0].first.verse, QStringLiteral("en"));
        std::printf("%-26s %7.2f / %7.2f %7.2f / %7.2f %7.2f / %7.2f %7.2f / %7.2f   %s\n", q, before.median(),
                    before.max(), middle.median(), middle.max(), sql.median(), sql.max(), after.median(),
                    after.max(), qPrintable(top));
    }

    // What the program runs: every translation, ranked across them, each
    // reference once; and the very first search of a word after opening,
    // which counts the rows holding it once.
    std::printf("\nsearch in every translation (the program's), 25 references, median / max of 40 runs:\n");
    std::printf("%-26s %17s %17s %17s\n", "query", "SQL bm25", "after", "first search");
    for (const char* q : queries) {
        const QString query = QString::fromUtf8(q);
        const Figures sql = sql_bm25_search(current, query, 0, 50, 40);
        Figures after;
        for (int i = 0; i < 40; ++i)
            after.add(timed([&] { lib.search_verses(query, 25); }));
        Figures first;
        for (int i = 0; i < 5; ++i) {
            const Library fresh(current);
            first.add(timed([&] { fresh.search_verses(query, 25); }));
        }
        std::printf("%-26s %7.2f / %7.2f %7.2f / %7.2f %7.2f / %7.2f\n", q, sql.median(), sql.max(),
                    after.median(), after.max(), first.median(), first.max());
    }

    // Typing through the worker: each key only hands its text over.
    SearchWorker worker(lib);
    const QString typed = QStringLiteral("the lord is my shepherd");
    Figures keys, last;
    for (int round = 0; round < 15; ++round) {
        QElapsedTimer since_last;
        bool done = false;
        QObject::connect(&worker, &SearchWorker::found, &app, [&](const QString& q, const QList<SearchHit>&) {
            if (q == typed) {
                last.add(since_last.nsecsElapsed());
                done = true;
            }
        });
        for (int n = 3; n <= typed.size(); ++n) {
            keys.add(timed([&] { worker.search(typed.left(n), tid, 25); }));
            since_last.start();
            // A fast typist: a key every 60 ms, the event loop running between.
            QElapsedTimer gap;
            gap.start();
            while (gap.elapsed() < 60)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        worker.disconnect(&app);
    }
    std::printf("\nsearch worker, typing \"%s\" (a key every 60 ms, 15 rounds):\n", qPrintable(typed));
    std::printf("  per key on the typing thread: median %.4f ms, max %.4f ms (goal < 2 ms)\n", keys.median(),
                keys.max());
    std::printf("  results after the last key:   median %.2f ms, max %.2f ms (goal < 20 ms)\n", last.median(),
                last.max());
    return 0;
}
