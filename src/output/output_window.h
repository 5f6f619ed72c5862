#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "settings.h"

class QPainter;

namespace versalume {

class Settings;

// The two roles of an output window.
inline constexpr const char* ROLE_SCREEN = "screen";
inline constexpr const char* ROLE_NDI = "ndi";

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

// Everything one output draws at one moment.
struct Slide {
    using Key = std::pair<QString, std::vector<Line::Key>>;

    QString reference;                          // label under the text; "" = none
    QList<Line> lines;                          // top to bottom

    Key key() const;
    QString primary() const;                    // text of the first line, or ""
    QString secondary() const;                  // text of the second line, or ""

    // Slides compare by key, everywhere.
    bool operator==(const Slide& other) const { return key() == other.key(); }
    bool operator!=(const Slide& other) const { return !(*this == other); }
};

// How the NDI role paints differently from a projector screen. An absent
// entry means "as on the projector".
struct StyleOverride {
    std::optional<QString> background;          // "" = transparent; else a fill colour
    std::optional<QMap<QString, QString>> colors; // slot -> text colour ("" = line's own)
    std::optional<bool> stripes;                // false = no stripes
};

// What _fit returns: the font to draw with (none when the band is too small
// or the text empty) and the height the wrapped text needs.
struct FitResult {
    std::optional<QFont> font;
    int height = 0;
};

// A frameless top-level window that borrows one screen while a verse is
// projected, or (in the NDI role) is never shown and only renders frames
// for the NDI sender.
//
// Construction: OutputWindow(settings, parent = nullptr, role = "screen").
//   - settings: the program's store, shared, not owned; read at paint time.
//   - parent: normally none (output windows are top-level windows without a
//     parent); when given, key presses are handed on to it.
//   - role: ROLE_SCREEN ("screen") for a projector window, ROLE_NDI ("ndi")
//     for the stream's window. The NDI window is never shown: give it
//     Qt::WA_DontShowOnScreen and resize() it to the stream size; call frame()
//     after show_slide() and connect `rendered` to NdiSender::set_frame.
// The window is created hidden; the owner assigns `config` after construction.
// Windows built for the self-test should carry Qt::WA_DontShowOnScreen too.
class OutputWindow : public QWidget {
    Q_OBJECT

public:
    explicit OutputWindow(Settings& settings, QWidget* parent = nullptr,
                          const QString& role = QString::fromLatin1(ROLE_SCREEN));

    Settings& settings() const { return m_settings; }
    const QString& role() const { return m_role; }
    bool is_ndi() const;
    const Slide& slide() const { return m_slide; }

    // What this window shows; set by the owner, never read by the window.
    ScreenConfig config;

    // The screen this window would project onto; null when none was resolved
    // or the screen has since gone away.
    QScreen* target_screen() const { return m_target_screen.data(); }

    // Works out the target screen without claiming it. An index inside Qt's
    // screen list wins; otherwise the first screen that neither `avoid` nor
    // control_window's screen holds, or the last screen when all are taken.
    QScreen* resolve_screen(int index = -1, QWidget* control_window = nullptr,
                            const QList<QScreen*>& avoid = {});
    // "—" without a target, otherwise "NAME (WxH)".
    QString describe_target() const;

    void claim();                               // show full-screen on the target
    void release();                             // hide at once
    bool is_live() const;                       // visible

    void show_slide(const Slide& slide);        // no-op for an equal slide
    QImage frame();                             // cached; renders once per change
    void _invalidate();

    // Pure helpers (no window state), public so that tests and benchmarks
    // can measure them.
    static FitResult _fit(const QRect& rect, const QString& text, const QString& family,
                          bool bold, double max_px);
    static void _draw(QPainter& painter, const QRect& rect, const QString& text,
                      const QFont& font, const QColor& color);

    std::optional<StyleOverride> _style_override() const;
    QStringList _style_key() const;

signals:
    // NDI role only: every freshly rendered frame (never a cache hit).
    void rendered(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct FrameKey {
        Slide::Key slide;
        int width = 0;
        int height = 0;
        QStringList style;
        bool operator==(const FrameKey& o) const
        {
            return width == o.width && height == o.height && slide == o.slide
                && style == o.style;
        }
    };

    // The colour that fills the whole frame first: the override's, else the
    // projector's; transparent when the override paints no background.
    QColor _background_color(const std::optional<StyleOverride>& ov) const;
    void _paint(QPainter& painter, const QRect& rect, const std::optional<StyleOverride>& ov,
                bool background_filled);
    void _paint_background(QPainter& painter, const QRect& rect);

    Settings& m_settings;
    QString m_role;
    Slide m_slide;
    QPointer<QScreen> m_target_screen;

    QImage m_bg_image;                          // scaled background, or null
    std::optional<std::tuple<QString, int, int>> m_bg_source;

    QImage m_frame;
    std::optional<FrameKey> m_frame_key;
};

} // namespace versalume
