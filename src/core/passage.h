#pragma once

// Passages: a range of verses projected as one text, with each verse's
// number raised inside it, split into the fewest readable pages when the
// whole range does not fit one slide.

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <functional>
#include <utility>

namespace versalume {

// Verses first..last of a passage, as positions in its verse list (both
// inclusive).
struct PageSpan {
    int first = 0;
    int last = 0;

    int size() const { return last - first + 1; }
    bool operator==(const PageSpan& o) const { return first == o.first && last == o.last; }
    bool operator!=(const PageSpan& o) const { return !(*this == o); }
};

// Whether verses first..last (positions, inclusive) stay readable on one
// page. Must be monotone: a page that fits still fits without its last verse.
using PageFits = std::function<bool(int first, int last)>;

// The fewest pages of whole consecutive verses such that every page fits.
// `lengths` holds one entry per verse (its length in characters); among the
// splits into that many pages, one that shares the text evenly is preferred
// when every page of it fits, so the pages read at similar sizes. A verse
// that does not fit even alone gets a page of its own. An empty list gives
// no pages.
QList<PageSpan> paginate(const QList<int>& lengths, const PageFits& fits);

// The page holding the verse at `position`, or -1.
int page_of(const QList<PageSpan>& pages, int position);

// A verse number in raised (superscript) digits: 12 -> "¹²". Raised digits
// are ordinary characters, so every renderer, fitter and cache key treats
// them as text, and they are drawn small and high in any font that has them.
QString raised_number(int number);

// The verses as one text, each preceded by its raised number joined to its
// first word ("¹ In the beginning… ² And the earth…"). Verses without text
// are left out with their numbers; no verse with text gives "".
QString numbered_text(const QList<std::pair<int, QString>>& verses);

// The verses of from..to that either translation holds, in order: a verse
// missing from one translation still has its place in the passage.
QList<int> passage_verses(const QMap<int, QString>& first, const QMap<int, QString>& second, int from,
                          int to);

// The numbered texts of one page (positions `span` of `verses`) in both
// translations; a verse missing from one is left out of that one's text.
QPair<QString, QString> page_texts(const QMap<int, QString>& first, const QMap<int, QString>& second,
                                   const QList<int>& verses, PageSpan span);

// The characters of each verse, the longer of its two texts: what paginate
// shares out evenly.
QList<int> verse_lengths(const QMap<int, QString>& first, const QMap<int, QString>& second,
                         const QList<int>& verses);

} // namespace versalume
