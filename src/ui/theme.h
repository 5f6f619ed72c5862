#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace versalume {

// A theme's colours: colour name ("BG", "ACCENT", ...) to "#rrggbb".
using Palette = QHash<QString, QString>;

// Theme key ("dark", "light") to its palette; both hold the same 43 names.
extern const QHash<QString, Palette> PALETTES;

// The themes the settings dialog offers, in order: (key, label).
extern const QList<QPair<QString, QString>> THEMES;

// The control surface's style sheet for a touch scale (clamped to 0.75..2.0)
// and a theme key (any unknown key reads "dark"). Pure: the same arguments
// give the same text.
QString stylesheet(double scale = 1.0, const QString& theme = QStringLiteral("dark"));

} // namespace versalume
