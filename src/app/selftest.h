#pragma once

// The self-test report's wording, kept apart from the windows and screens it
// describes so that every line can be checked without a display. Each
// function returns whole lines, without line breaks, in report order.

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace versalume {

struct Translation;

// What the report needs to know of one screen.
struct SelftestScreen
{
    QString name;
    QRect geometry;      // device-independent pixels
    double ratio = 1.0;  // device pixel ratio
};

// Pads text with spaces to width code points; longer text is never cut.
QString selftest_pad(const QString& text, int width);

// The banner and the installation's facts, before any window is built.
QStringList selftest_head_lines(const QString& base_dir, const QString& db_path,
                                const QString& icon_path, const QString& stats,
                                const QList<Translation>& translations);

// Whether settings changes can be saved: the settings file opens for writing,
// or, before it exists, a new file can be made in its folder.
bool selftest_settings_writable(const QString& settings_path);
// The warning when they cannot be saved (a folder under Program Files, a
// read-only stick), naming the file; or no line.
QStringList selftest_settings_lines(const QString& settings_path, bool writable);

// The projection passed: a first line with text under a label ending "3:16".
bool selftest_passed(const QString& reference, const QString& primary);

// The first 60 code points followed by "…"; "(empty)" for empty text.
QString selftest_excerpt(const QString& text);

// "projected", "top line" and, when there is one, "bottom line".
QStringList selftest_projection_lines(const QString& reference, const QString& primary,
                                      const QString& secondary);

QString selftest_window_line(QSize floor);

// The font count and, below 10 families, its warning.
QStringList selftest_font_lines(int families);

// A ratio within 0.01 of 1.0 is unscaled.
bool selftest_is_scaled(double ratio);
// "  (Windows scaling 150%)", or "" when the screen is not scaled.
QString selftest_scaling_note(double ratio);

// The screen count, one line per screen and the warnings about them.
QStringList selftest_screen_lines(const QList<SelftestScreen>& screens, QSize floor);

// What became of taking the remote's port for a moment.
struct SelftestPort
{
    quint16 port = 0;
    bool opened = false;
    bool in_use = false;   // another program holds it
    QString error;         // why it could not be opened otherwise
};

// The remote's line and, when its port cannot be opened, a warning; first_url
// is the first address a phone would open ("" without a network).
QStringList selftest_remote_lines(bool enabled, const SelftestPort& port, const QString& first_url);

QString selftest_ndi_line(bool enabled, const QString& status);

QString selftest_result_line(bool passed);

} // namespace versalume
