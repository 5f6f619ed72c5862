/*
 * Picks a monitor index for an output from plain counts, names and index lists. pick_screen serves
 * an idle output and home_screen serves an output whose monitor went away; each returns nothing
 * when no monitor fits.
 */
#include "screen_policy.h"

namespace versalume {

std::optional<int> pick_screen(int configured, int count, const QList<int>& avoid)
{
    if (count <= 0)
        return std::nullopt;
    if (configured >= 0 && configured < count)
        return configured;
    for (int i = 0; i < count; ++i) {
        if (!avoid.contains(i))
            return i;
    }
    // Every index is avoided, so the last monitor is used rather than none: count 2 with avoid {0,
    // 1} gives 1.
    return count - 1;
}

std::optional<int> home_screen(const QStringList& screens, std::optional<int> own, const QString& lost,
                               int configured, const QList<int>& taken, std::optional<int> added)
{
    // Every return below except the early ones goes through this, so the control window's own
    // monitor turns into nothing.
    const auto not_own = [&](std::optional<int> i) { return i == own ? std::nullopt : i; };
    if (!lost.isEmpty()) {
        const int back = int(screens.indexOf(lost));
        if (back >= 0)
            return not_own(back);
        // Still missing: only a monitor that appears at the configured
        // place stands in for it.
        if (!added)
            return std::nullopt;
    }
    std::optional<int> home;
    if (configured >= 0) {
        if (configured < screens.size())
            home = configured;
        // Right after a monitor was added, a configured place that another output already holds is
        // not taken back.
        if (added && home && taken.contains(*home))
            home.reset();
    } else {
        for (int i = 0; i < screens.size(); ++i) {
            if (!taken.contains(i) && std::optional<int>(i) != own) {
                home = i;
                break;
            }
        }
    }
    // With a monitor just added, only that one may be taken: configured 1 with added 2 gives
    // nothing.
    if (added && home != added)
        return std::nullopt;
    return not_own(home);
}

} // namespace versalume
