#include "slide.h"

#include <algorithm>

namespace versalume {

Line::Key Line::key() const
{
    return {text, color, background, font, bold, max_pct, weight, slot};
}

SlideStyle::Key SlideStyle::key() const
{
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
    const auto s = [&](const char* key) { return settings.get_string(QString::fromLatin1(key)); };
    SlideStyle style;
    style.background_color = s("output/bg_color");
    style.background_image = s("output/bg_image");
    style.margin_pct = settings.get_double(QStringLiteral("output/margin_pct"));
    style.gap_pct = settings.get_double(QStringLiteral("output/gap_pct"));
    style.show_reference = settings.get_bool(QStringLiteral("output/show_reference"));
    style.reference_pct = settings.get_double(QStringLiteral("output/reference_pct"));
    style.reference_color = s("output/reference_color");
    style.reference_font = s("primary/font");
    if (kind != OutputKind::Stream)
        return style;

    // The stream paints the projector's background unless told otherwise;
    // its own colour or transparency leaves the background image out.
    const QString background = s("ndi/background");
    if (background == QLatin1String("transparent")) {
        style.transparent = true;
        style.background_image.clear();
    } else if (background == QLatin1String("custom")) {
        const QString color = s("ndi/bg_color");
        style.background_color = color.isEmpty() ? QStringLiteral("#000000") : color;
        style.background_image.clear();
    }
    if (s("ndi/text_mode") == QLatin1String("custom")) {
        // An empty colour keeps the line's own.
        for (const auto& [slot, key] : {std::pair{"first", "ndi/primary_color"}, std::pair{"second", "ndi/secondary_color"}}) {
            const QString color = s(key);
            if (!color.isEmpty())
                style.slot_colors.insert(QString::fromLatin1(slot), color);
        }
    }
    if (settings.get_bool(QStringLiteral("ndi/plain_blocks")))
        style.stripes = false;
    return style;
}

QPair<Line, Line> styled_lines(const Settings& settings, const QString& first_text, const QString& second_text)
{
    const auto s = [&](const char* key) { return settings.get_string(QString::fromLatin1(key)); };
    const auto b = [&](const char* key) { return settings.get_bool(QString::fromLatin1(key)); };
    const auto d = [&](const char* key) { return settings.get_double(QString::fromLatin1(key)); };
    const double w = d("primary/weight_pct");

    Line first;
    first.text = first_text;
    first.color = s("primary/color");
    first.background = s("primary/bg_color");
    first.font = s("primary/font");
    first.bold = b("primary/bold");
    first.max_pct = d("primary/max_pct");
    first.weight = w;
    first.slot = QStringLiteral("first");

    Line second;
    second.text = second_text;
    second.color = s("secondary/color");
    second.background = s("secondary/bg_color");
    second.font = b("type/same_font") ? s("primary/font") : s("secondary/font");
    second.bold = b("secondary/bold");
    second.max_pct = d("secondary/max_pct");
    second.weight = std::max(10.0, 100.0 - w);
    second.slot = QStringLiteral("second");
    return {first, second};
}

ScreenConfig stream_config(const Settings& settings)
{
    ScreenConfig config;
    config.screen = -1;
    const QString mode = settings.get_string(QStringLiteral("ndi/mode"));
    const bool known = mode == QLatin1String("first") || mode == QLatin1String("second")
        || mode == QLatin1String("both");
    config.mode = known ? mode : QStringLiteral("both");
    config.top = settings.get_string(QStringLiteral("ndi/top")) == QLatin1String("second") ? QStringLiteral("second")
                                                                                         : QStringLiteral("first");
    return config;
}

QPair<int, int> stream_size(const Settings& settings)
{
    return {std::max(320, settings.get_int(QStringLiteral("ndi/width"))),
            std::max(240, settings.get_int(QStringLiteral("ndi/height")))};
}

Slide compose_slide(const Settings& settings, OutputKind kind, const ScreenConfig& config,
                    const QString& reference, const QPair<QString, QString>& texts)
{
    const auto [first, second] = styled_lines(settings, texts.first, texts.second);
    QList<Line> chosen;
    if (config.mode == QLatin1String("first"))
        chosen = {first};
    else if (config.mode == QLatin1String("second"))
        chosen = {second.text.isEmpty() ? first : second};
    else if (config.top == QLatin1String("second"))
        chosen = {second, first};
    else
        chosen = {first, second};

    Slide slide;
    slide.reference = reference;
    slide.style = slide_style(settings, kind);
    for (const Line& line : chosen) {
        if (!line.text.isEmpty())
            slide.lines.append(line);
    }
    return slide;
}

} // namespace versalume
