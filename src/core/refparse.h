#pragma once

// What typed text currently means: the forgiving reference parser used on
// every keystroke of the search box, and the text normalisation it shares
// with the book aliases.

#include "booktable.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace versalume {

// Comma-below and cedilla s/t to plain letters, NFKD, lower case, and only
// letters and numbers kept: "1 Împărați" -> "1imparati". Pure; never fails.
QString normalize(const QString& text);

struct ParseResult
{
    QString raw;                       // the text given to parse, unchanged
    QString book_query;                // ordinal digit + normalised book part
    QList<int> candidates;             // plausible book ids, best first
    std::optional<int> chapter;        // first typed number
    std::optional<int> verse;          // second typed number
    std::optional<int> verse_end;      // third, never below verse

    // The single candidate, when there is exactly one.
    std::optional<int> book_id() const;
    // Enough to project: a single book, a chapter and a verse.
    bool complete() const;
    // A single book and a chapter, no verse.
    bool chapter_only() const;
};

// Numbers longer than an int saturate here, above any chapter or verse count.
constexpr int PARSE_NUMBER_MAX = 2147483647;

class ReferenceParser
{
public:
    // aliases: (normalised alias, book id) pairs; primary: per book the
    // aliases that are full display names, preferred among prefix matches.
    explicit ReferenceParser(const std::vector<AliasPair>& aliases,
                             const QHash<int, QSet<QString>>& primary = {});

    // Book ids matching a normalised fragment, best first. An exact alias
    // returns all its books regardless of limit.
    QList<int> match_books(const QString& fragment, int limit = 12) const;
    // Never fails: text the grammar rejects gives a result with only raw set.
    ParseResult parse(const QString& text, int limit = 12) const;

private:
    QHash<QString, QList<int>> exact_;
    std::vector<AliasPair> sorted_;   // distinct pairs, by alias then id
    std::vector<bool> primary_;       // per sorted_ entry: a full display name
};

// The parser over the book table's aliases, with each book's English and
// Romanian display names as its primary names: the one the library uses.
ReferenceParser book_table_parser();

} // namespace versalume
