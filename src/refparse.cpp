/*
 * Reports what a parse result holds. A book counts as known only when exactly one candidate
 * remains, and a reference is complete with book, chapter and verse, or chapter-only when the
 * verse is missing.
 */
#include "refparse.h"

namespace versalume {

QString normalize(const QString& text)
{
    return text;
}

std::optional<int> ParseResult::book_id() const
{
    // Two or more candidates are ambiguous and none means no match. Both cases give no book id,
    // which also makes complete() and chapter_only() false.
    if (candidates.size() == 1)
        return candidates.front();
    return std::nullopt;
}

bool ParseResult::complete() const
{
    return book_id() && chapter && verse;
}

bool ParseResult::chapter_only() const
{
    return book_id() && chapter && !verse;
}

ReferenceParser::ReferenceParser(const std::vector<AliasPair>& aliases,
                                 const QHash<int, QSet<QString>>& primary)
    : primary_(primary)
{
    Q_UNUSED(aliases);
}

QList<int> ReferenceParser::match_books(const QString&, int) const
{
    return {};
}

ParseResult ReferenceParser::parse(const QString& text, int) const
{
    ParseResult r;
    r.raw = text;
    return r;
}

} // namespace versalume
