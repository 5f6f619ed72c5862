#pragma once

// The fixed table of the 66 books: ids, OSIS and USFM ids, names, touch-grid
// stems, testaments and every alias an operator may type. Program data, not
// database data: names and aliases change here without rebuilding the database.

#include <QString>

#include <array>
#include <map>
#include <utility>
#include <vector>

namespace versalume {

// One book. Texts are UTF-8 literals; the aliases are written as an operator
// would type them and end at the first nullptr.
struct BookRow
{
    int id;
    const char* osis;
    const char* name_en;
    const char* name_ro;
    int ordinal;            // 0 for books without a number in front
    const char* stem_en;    // touch-grid code without the ordinal
    const char* stem_ro;
    const char* testament;  // "OT" or "NT"
    std::array<const char*, 8> aliases;

    QString english_name() const { return QString::fromUtf8(name_en); }
    QString romanian_name() const { return QString::fromUtf8(name_ro); }
    QString english_stem() const { return QString::fromUtf8(stem_en); }
    QString romanian_stem() const { return QString::fromUtf8(stem_ro); }
    // The extra aliases, in the table's order.
    std::vector<QString> extra_aliases() const;
};

constexpr int BOOK_COUNT = 66;

// The 66 rows in id order: BOOKS[n - 1].id == n.
extern const std::array<BookRow, BOOK_COUNT> BOOKS;

// Book id to its three-character USFM book identifier (used by the importer).
extern const std::map<int, const char*> USFM_IDS;

// The row of a book id, or nullptr outside 1..66.
const BookRow* book_row(int book_id);
// Book id for an OSIS id ("Gen", "1John"), 0 when unknown. Exact, case-sensitive.
int book_id_by_osis(const QString& osis);
// Book id for a USFM id ("GEN", "1JN"), 0 when unknown. Case-insensitive.
int book_id_by_usfm(const QString& usfm);
// The USFM id of a book, empty outside 1..66.
QString usfm_id(int book_id);

// (normalised alias, book id): for each book in id order its English name,
// Romanian name, OSIS id, ordinal+English stem, ordinal+Romanian stem and the
// extra aliases. Duplicates are kept; built anew on every call.
using AliasPair = std::pair<QString, int>;
std::vector<AliasPair> alias_pairs();

// The first broken invariant of a table as its message, or "" when the table
// is sound. Exposed so that a broken table can be checked in isolation.
QString book_table_violation(const std::vector<BookRow>& rows,
                             const std::map<int, const char*>& usfm_ids);
// Checks the built-in table; a broken table is a programming error and ends
// the program with the violation's message.
void check_book_table();

} // namespace versalume
