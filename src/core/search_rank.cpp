#include "search_rank.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace versalume {

namespace {

// Rank bands: the placing of the words first, bm25 within (its scores stay
// far below this for any query a search box takes).
const double BAND = 1e6;

void search_rank(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* ctx, int argc,
                 sqlite3_value** argv)
{
    const int phrases = api->xPhraseCount(fts);
    std::vector<double> hits(size_t(phrases), 0.0);
    if (argc > 0) {
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        for (int i = 0; text && *text && i < phrases; ++i) {
            char* end = nullptr;
            hits[size_t(i)] = std::strtod(text, &end);
            if (end == text)
                break;
            text = end;
        }
    }

    sqlite3_int64 rows = 0;
    sqlite3_int64 tokens = 0;
    int length = 0;
    int count = 0;
    if (api->xRowCount(fts, &rows) != SQLITE_OK || api->xColumnTotalSize(fts, -1, &tokens) != SQLITE_OK
        || api->xColumnSize(fts, -1, &length) != SQLITE_OK || api->xInstCount(fts, &count) != SQLITE_OK) {
        sqlite3_result_error(ctx, "search_rank: the index cannot be read", -1);
        return;
    }

    // Where each word stands: (column, token offset) of every instance.
    std::vector<std::vector<std::pair<int, int>>> at{size_t(phrases)};
    for (int i = 0; i < count; ++i) {
        int phrase = 0, column = 0, offset = 0;
        if (api->xInst(fts, i, &phrase, &column, &offset) == SQLITE_OK && phrase >= 0 && phrase < phrases)
            at[size_t(phrase)].emplace_back(column, offset);
    }

    // bm25 exactly as FTS5 computes it, every column weighing 1.
    const double k1 = 1.2, b = 0.75;
    const double n = double(rows > 0 ? rows : 1);
    const double avgdl = tokens > 0 ? double(tokens) / n : 1.0;
    double score = 0;
    for (int i = 0; i < phrases; ++i) {
        double idf = std::log((n - hits[size_t(i)] + 0.5) / (hits[size_t(i)] + 0.5));
        if (idf <= 0.0)
            idf = 1e-6;
        const double freq = double(at[size_t(i)].size());
        score += idf * (freq * (k1 + 1.0)) / (freq + k1 * (1 - b + b * length / avgdl));
    }

    // 0: the words open the verse in the order typed; 1: they stand in that
    // order somewhere; 2: anywhere. One word has no order to keep.
    int band = 0;
    if (phrases > 1) {
        band = 2;
        for (const auto& [column, offset] : at[0]) {
            int next = offset + api->xPhraseSize(fts, 0);
            bool chained = true;
            for (int i = 1; i < phrases && chained; ++i) {
                const auto& places = at[size_t(i)];
                chained = std::find(places.begin(), places.end(), std::make_pair(column, next)) != places.end();
                next += api->xPhraseSize(fts, i);
            }
            if (chained)
                band = std::min(band, offset == 0 ? 0 : 1);
        }
    }
    sqlite3_result_double(ctx, band * BAND - score);
}

} // namespace

bool register_search_rank(sqlite3* db)
{
    fts5_api* api = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_pointer(st, 1, reinterpret_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(st);
    sqlite3_finalize(st);
    if (!api || api->iVersion < 2)
        return false;
    return api->xCreateFunction(api, SEARCH_RANK, nullptr, search_rank, nullptr) == SQLITE_OK;
}

} // namespace versalume
