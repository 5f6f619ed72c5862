/*
 * Pairs each theme key with its shown name, and builds a stylesheet, which comes out empty for any
 * scale and theme.
 */
#include "theme.h"

namespace versalume {

const QHash<QString, Palette> PALETTES = {};

const QList<QPair<QString, QString>> THEMES = {
    {QStringLiteral("dark"), QStringLiteral("Întunecat")},
    {QStringLiteral("light"), QStringLiteral("Luminos")},
};

QString stylesheet(double scale, const QString& theme)
{
    Q_UNUSED(scale);
    Q_UNUSED(theme);
    return QString();
}

} // namespace versalume
