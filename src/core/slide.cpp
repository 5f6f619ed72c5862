/*
 * Turns settings and verse texts into complete slides and gives each part a comparable key.
 * styled_lines dresses both translations, compose_slide lets the screen mode pick and order them
 * and drops the empty ones, and slide_style adds the frame's dressing, with the NDI settings
 * overriding it only for the stream. The key() methods flatten every field into tuples, so Slide
 * equality compares each text, colour, size and style value together.
 */
#include "slide.h"

#include <algorithm>

namespace versalume {

Line::Key Line::key() const
{
    return {text, color, background, font, bold, max_pct, weight, slot};
}

SlideStyle::Key SlideStyle::key() const
{
    // QMap iterates in key order, so two styles with the same slot colours always give the same
    // list.
    QList<QPair<QString, QString>> colors;
    for (auto it = slot_colors.cbegin(); it != slot_colors.cend(); ++it)
        colors.append({it.key(), it.value()});
    return {background_color, transparent,   background_image, margin_pct,     gap_pct, show_reference,
            reference_pct,    reference_color, reference_font, stripes, colors};
}

Slide::Key Slide::key() const
{
    std::vector<Line::Key> keys;
    keys.reserve(size_t(lines.size()));
    for (const Line& line : lines)
        keys.push_back(line.key());
    return {reference, keys, style.key()};
}

QString Slide::primary() const
{
    return lines.isEmpty() ? QString() : lines.at(0).text;
}

QString Slide::secondary() const
{
    return lines.size() < 2 ? QString() : lines.at(1).text;
}

SlideStyle slide_style(const Settings& settings, OutputKind kind)
{
    SlideStyle style;
    style.background_color = settings.output_bg_color();
    style.background_image = settings.output_bg_image();
    style.margin_pct = settings.output_margin_pct();
    style.gap_pct = settings.output_gap_pct();
    style.show_reference = settings.output_show_reference();
    style.reference_pct = settings.output_reference_pct();
    style.reference_color = settings.output_reference_color();
    style.reference_font = settings.primary_font();
    // A screen keeps the settings' dressing as read; only the stream goes on to the NDI overrides.
    if (kind != OutputKind::Stream)
        return style;

    // The stream paints the projector's background unless told otherwise;
    // its own colour or transparency leaves the background image out.
    const QString background = settings.ndi_background();
    if (background == QLatin1String("transparent")) {
        style.transparent = true;
        style.background_image.clear();
    } else if (background == QLatin1String("custom")) {
        const QString color = settings.ndi_bg_color();
        // An empty custom colour falls back to black.
        style.background_color = color.isEmpty() ? QStringLiteral("#000000") : color;
        style.background_image.clear();
    }
    if (settings.ndi_text_mode() == QLatin1String("custom")) {
        // An empty colour keeps the line's own.
        if (const QString color = settings.ndi_primary_color(); !color.isEmpty())
            style.slot_colors.insert(QStringLiteral("first"), color);
        if (const QString color = settings.ndi_secondary_color(); !color.isEmpty())
            style.slot_colors.insert(QStringLiteral("second"), color);
    }
    if (settings.ndi_plain_blocks())
        style.stripes = false;
    return style;
}

QPair<Line, Line> styled_lines(const Settings& settings, const QString& first_text, const QString& second_text)
{
    const double w = settings.primary_weight_pct();

    Line first;
    first.text = first_text;
    first.color = settings.primary_color();
    first.background = settings.primary_bg_color();
    first.font = settings.primary_font();
    first.bold = settings.primary_bold();
    first.max_pct = settings.primary_max_pct();
    first.weight = w;
    first.slot = QStringLiteral("first");

    Line second;
    second.text = second_text;
    second.color = settings.secondary_color();
    second.background = settings.secondary_bg_color();
    second.font = settings.type_same_font() ? settings.primary_font() : settings.secondary_font();
    second.bold = settings.secondary_bold();
    second.max_pct = settings.secondary_max_pct();
    // The second takes the rest of 100 but never less than 10: w = 70 gives 30 and w = 95 gives
    // 10, so the two weights need not sum to 100.
    second.weight = std::max(10.0, 100.0 - w);
    second.slot = QStringLiteral("second");
    return {first, second};
}

ScreenConfig stream_config(const Settings& settings)
{
    ScreenConfig config;
    config.screen = -1;
    // An unknown mode shows both; only "second" puts the second on top.
    config.mode = screen_mode_from_text(settings.ndi_mode()).value_or(ScreenMode::Both);
    // Any value other than "second", empty included, keeps the first on top.
    config.top = settings.ndi_top() == QLatin1String("second") ? TopText::Second : TopText::First;
    return config;
}

QPair<int, int> stream_size(const Settings& settings)
{
    // Only lower bounds are applied: a stored 200x100 becomes 320x240, while larger sizes pass
    // unchanged.
    return {std::max(320, settings.ndi_width()), std::max(240, settings.ndi_height())};
}

Slide compose_slide(const Settings& settings, OutputKind kind, const ScreenConfig& config,
                    const QString& reference, const QPair<QString, QString>& texts)
{
    const auto [first, second] = styled_lines(settings, texts.first, texts.second);
    QList<Line> chosen;
    switch (config.mode) {
    // An output of one translation shows the other where its own lacks the
    // verse, rather than a bare background.
    case ScreenMode::First:
        // With both texts empty the second is chosen, and the filter below drops it, leaving a
        // slide with no lines.
        chosen = {first.text.isEmpty() ? second : first};
        break;
    case ScreenMode::Second:
        chosen = {second.text.isEmpty() ? first : second};
        break;
    case ScreenMode::Both:
        // Both lines always go in here; an empty one is dropped below, so Both with a missing
        // second verse shows one line.
        chosen = config.top == TopText::Second ? QList<Line>{second, first} : QList<Line>{first, second};
        break;
    }

    Slide slide;
    slide.reference = reference;
    // The style depends only on the settings and the kind, never on which lines were chosen.
    slide.style = slide_style(settings, kind);
    for (const Line& line : chosen) {
        if (!line.text.isEmpty())
            slide.lines.append(line);
    }
    return slide;
}

} // namespace versalume
