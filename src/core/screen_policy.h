#pragma once

// Which monitor each output takes, as pure functions of the monitors' names
// in Qt's order: no window, no QScreen, so every rule is tested as a table.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace versalume {

// The monitor an idle output would project onto: a configured index inside
// the list wins; otherwise the first monitor neither taken by another output
// nor the control window's own (`avoid`), or the last one when all are
// taken. Nothing when there is no monitor at all.
std::optional<int> pick_screen(int configured, int count, const QList<int>& avoid);

// The monitor an output that lost its monitor may take again: the monitor
// it lost when that is back (known by name, since a returning monitor may
// come back at another place), else, only when a monitor was just `added`,
// its configured one (or the first free one for an automatic output) if
// that is the added monitor. Never the control window's own monitor.
std::optional<int> home_screen(const QStringList& screens, std::optional<int> own, const QString& lost,
                               int configured, const QList<int>& taken, std::optional<int> added);

} // namespace versalume
