#pragma once

// The word search's ranking, as an FTS5 function of this program's own:
//   search_rank(verses_fts, 'HITS')
// where HITS holds, for each word of the MATCH expression in its order, the
// number of rows that hold it, separated by spaces. Lower ranks first.
//
// It orders as operators expect: a verse that begins with the typed words,
// in the order typed, first; then one holding them in that order anywhere;
// then one holding them anywhere. Within each, FTS5's own bm25 (k1 = 1.2,
// b = 0.75) decides. The built-in bm25 counts the rows holding each word
// anew on every query, which for "the*" alone reads 53,000 of them; the
// caller knows those counts, the file being read-only, and hands them over.

#include <sqlite3.h>

namespace versalume {

inline constexpr const char* SEARCH_RANK = "search_rank";

// Makes search_rank() known on this connection; false when the SQLite in use
// has no FTS5.
bool register_search_rank(sqlite3* db);

} // namespace versalume
