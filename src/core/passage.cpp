#include "passage.h"

#include <QStringList>

#include <algorithm>
#include <limits>
#include <vector>

namespace versalume {

namespace {

// The last verse that still fits on a page starting at `first`: the page
// doubles until it overflows, then the boundary is halved down, so a page of
// p verses costs about 2·log2(p) fit tests instead of p.
int last_fitting(int first, int count, const PageFits& fits)
{
    int good = first;              // a single verse is a page even when it overflows
    int bad = count;               // the first end known not to fit, or count
    for (int step = 1;; step *= 2) {
        const int probe = std::min(good + step, count - 1);
        if (probe <= good)
            break;
        if (!fits(first, probe)) {
            bad = probe;
            break;
        }
        good = probe;
    }
    while (bad - good > 1) {
        const int mid = good + (bad - good) / 2;
        if (fits(first, mid))
            good = mid;
        else
            bad = mid;
    }
    return good;
}

QList<PageSpan> greedy_pages(int count, const PageFits& fits)
{
    QList<PageSpan> pages;
    for (int first = 0; first < count;) {
        const int last = last_fitting(first, count, fits);
        pages.append({first, last});
        first = last + 1;
    }
    return pages;
}

// The split of the verses into `parts` consecutive pages whose longest page
// is as short as possible (in characters).
QList<PageSpan> even_pages(const QList<int>& lengths, int parts)
{
    const int n = int(lengths.size());
    std::vector<long long> prefix(size_t(n) + 1, 0);
    for (int i = 0; i < n; ++i)
        prefix[size_t(i) + 1] = prefix[size_t(i)] + std::max(0, lengths.at(i));
    const long long INF = std::numeric_limits<long long>::max();
    // cost[k][i]: the best longest page for the first i verses in k pages;
    // cut[k][i]: where the last of those pages starts.
    std::vector<std::vector<long long>> cost(size_t(parts) + 1, std::vector<long long>(size_t(n) + 1, INF));
    std::vector<std::vector<int>> cut(size_t(parts) + 1, std::vector<int>(size_t(n) + 1, 0));
    cost[0][0] = 0;
    for (int k = 1; k <= parts; ++k) {
        for (int i = k; i <= n; ++i) {
            for (int j = k - 1; j < i; ++j) {
                if (cost[size_t(k) - 1][size_t(j)] == INF)
                    continue;
                const long long page = prefix[size_t(i)] - prefix[size_t(j)];
                const long long worst = std::max(cost[size_t(k) - 1][size_t(j)], page);
                if (worst < cost[size_t(k)][size_t(i)]) {
                    cost[size_t(k)][size_t(i)] = worst;
                    cut[size_t(k)][size_t(i)] = j;
                }
            }
        }
    }
    QList<PageSpan> pages;
    for (int k = parts, i = n; k > 0; --k) {
        const int j = cut[size_t(k)][size_t(i)];
        pages.prepend({j, i - 1});
        i = j;
    }
    return pages;
}

} // namespace

QList<PageSpan> paginate(const QList<int>& lengths, const PageFits& fits)
{
    const int count = int(lengths.size());
    if (count == 0)
        return {};
    if (fits(0, count - 1))
        return {PageSpan{0, count - 1}};
    const QList<PageSpan> greedy = greedy_pages(count, fits);
    if (greedy.size() < 2 || greedy.size() >= count)
        return greedy;
    const QList<PageSpan> even = even_pages(lengths, int(greedy.size()));
    if (even == greedy)
        return greedy;
    for (const PageSpan& page : even) {
        // A page of one verse is always allowed, as in the greedy split.
        if (page.size() > 1 && !fits(page.first, page.last))
            return greedy;
    }
    return even;
}

int page_of(const QList<PageSpan>& pages, int position)
{
    for (int i = 0; i < pages.size(); ++i) {
        if (position >= pages.at(i).first && position <= pages.at(i).last)
            return i;
    }
    return -1;
}

QString raised_number(int number)
{
    static const char16_t DIGITS[] = {u'⁰', u'¹', u'²', u'³', u'⁴', u'⁵', u'⁶', u'⁷', u'⁸', u'⁹'};
    const QString plain = QString::number(number);
    QString raised;
    raised.reserve(plain.size());
    for (const QChar c : plain)
        raised.append(c.isDigit() ? QChar(DIGITS[c.digitValue()]) : c);
    return raised;
}

QString numbered_text(const QList<std::pair<int, QString>>& verses)
{
    QStringList parts;
    for (const auto& [number, text] : verses) {
        const QString body = text.trimmed();
        if (body.isEmpty())
            continue;
        // A no-break space keeps the number on the line of its first word.
        parts.append(raised_number(number) + QChar(0x00A0) + body);
    }
    return parts.join(QLatin1Char(' '));
}

QList<int> passage_verses(const QMap<int, QString>& first, const QMap<int, QString>& second, int from,
                          int to)
{
    QList<int> verses;
    auto a = first.lowerBound(from);
    auto b = second.lowerBound(from);
    // Both maps walked together in verse order, each number once.
    while ((a != first.cend() && a.key() <= to) || (b != second.cend() && b.key() <= to)) {
        const bool take_a = a != first.cend() && a.key() <= to;
        const bool take_b = b != second.cend() && b.key() <= to;
        const int next = take_a && take_b ? std::min(a.key(), b.key()) : take_a ? a.key() : b.key();
        verses.append(next);
        if (take_a && a.key() == next)
            ++a;
        if (take_b && b.key() == next)
            ++b;
    }
    return verses;
}

QPair<QString, QString> page_texts(const QMap<int, QString>& first, const QMap<int, QString>& second,
                                   const QList<int>& verses, PageSpan span)
{
    QList<std::pair<int, QString>> top, bottom;
    for (int i = std::max(0, span.first); i <= span.last && i < verses.size(); ++i) {
        const int v = verses.at(i);
        top.append({v, first.value(v)});
        bottom.append({v, second.value(v)});
    }
    return {numbered_text(top), numbered_text(bottom)};
}

QList<int> verse_lengths(const QMap<int, QString>& first, const QMap<int, QString>& second,
                         const QList<int>& verses)
{
    QList<int> lengths;
    lengths.reserve(verses.size());
    for (int v : verses)
        lengths.append(int(std::max(first.value(v).size(), second.value(v).size())));
    return lengths;
}

} // namespace versalume
