#pragma once

// What one output draws at one moment, complete: the texts, the reference
// label and every colour, font and size they are drawn with. A renderer needs
// nothing else, so a slide's key is a complete cache key.

#include "settings.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <tuple>
#include <utility>
#include <vector>

namespace versalume {

// One language block of a slide: the verse text in one translation together
// with the way it is dressed.
struct Line {
    using Key = std::tuple<QString, QString, QString, QString, bool, double, double, QString>;

    QString text;
    QString color = QStringLiteral("#ffffff");
    QString background;                         // stripe colour; "" = no stripe
    QString font = QStringLiteral("Segoe UI");
    bool bold = false;
    double max_pct = 9.0;                       // largest size, % of output height
    double weight = 50.0;                       // share of the text area; < 10 counts as 10
    QString slot;                               // "first", "second" or ""

    // All eight fields in order: two lines are the same line exactly when
    // their keys are equal.
    Key key() const;
};

// How the whole frame is dressed around the lines. The defaults are the
// settings' defaults, so a slide made without settings looks as a fresh
// installation's does.
struct SlideStyle {
    using Key = std::tuple<QString, bool, QString, double, double, bool, double, QString, QString, bool,
                           QList<QPair<QString, QString>>>;

    QString background_color = QStringLiteral("#000000");  // unparsable = black
    bool transparent = false;                   // nothing painted under the text
    QString background_image;                   // file path; "" = none
    double margin_pct = 6.0;                    // % of the output height
    double gap_pct = 4.0;                       // between the blocks, % of height
    bool show_reference = true;
    double reference_pct = 4.0;
    QString reference_color = QStringLiteral("#8aa0b8");
    QString reference_font = QStringLiteral("Segoe UI");
    bool stripes = true;                        // false = the lines' stripes are left out
    QMap<QString, QString> slot_colors;         // slot -> text colour replacing the line's

    Key key() const;
};

// Everything one output draws at one moment.
struct Slide {
    using Key = std::tuple<QString, std::vector<Line::Key>, SlideStyle::Key>;

    QString reference;                          // label under the text; "" = none
    QList<Line> lines;                          // top to bottom
    SlideStyle style;

    Key key() const;
    QString primary() const;                    // text of the first line, or ""
    QString secondary() const;                  // text of the second line, or ""

    // Slides compare by key, everywhere.
    bool operator==(const Slide& other) const { return key() == other.key(); }
    bool operator!=(const Slide& other) const { return !(*this == other); }
};

// The two kinds of output a slide is made for: a projector screen, or the
// NDI stream with its own background and colour choices.
enum class OutputKind { Screen, Stream };

// The frame's dressing for one kind of output, read from the settings.
SlideStyle slide_style(const Settings& settings, OutputKind kind);

// The lines of both translations dressed as the settings say (slot "first"
// and "second"), before a screen's mode picks among them.
QPair<Line, Line> styled_lines(const Settings& settings, const QString& first_text,
                               const QString& second_text);

// What the NDI stream shows: its mode and top from the settings, an unknown
// mode read as "both".
ScreenConfig stream_config(const Settings& settings);
// The stream's frame size, at least 320x240 whatever the file says.
QPair<int, int> stream_size(const Settings& settings);

// The slide one output shows: `texts` are the verse in the top and the bottom
// translation ("" where it is missing), `config` says which of them the
// output shows and in which order. Empty texts are left out; an output of
// one translation shows the other's text where its own is missing.
Slide compose_slide(const Settings& settings, OutputKind kind, const ScreenConfig& config,
                    const QString& reference, const QPair<QString, QString>& texts);

} // namespace versalume
