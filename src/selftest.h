#pragma once

// The self-test report's wording, kept apart from the screens and windows it
// describes so that every line can be checked without a display.

#include <QString>
#include <QStringList>
#include <QList>
#include <QRect>
#include <QSize>

namespace versalume {

struct SelftestScreen
{
    QString name;
    QRect geometry;
    double ratio = 1.0;
};

// "  translation   : %-16s %s (%s)"
QString selftest_translation_line(const QString& code, const QString& name,
                                  const QString& lang);
// "  top line      : …" / "  bottom line   : …": 60 code points and "…".
QString selftest_text_line(const QString& label, const QString& text);
// The "…" excerpt alone: the first 60 code points followed by "…",
// or "(empty)" for empty text.
QString selftest_excerpt(const QString& text);
// "  (Windows scaling 150%)", or "" for a ratio within 0.01 of 1.0.
QString selftest_scaling_note(double ratio);
bool selftest_is_scaled(double ratio);
// The screens' lines, from "  screens       : %d" through the warnings.
QStringList selftest_screen_lines(const QList<SelftestScreen>& screens, QSize floor);
// "  fonts available: %d" and, below 10 families, its warning.
QStringList selftest_font_lines(int families);

} // namespace versalume
