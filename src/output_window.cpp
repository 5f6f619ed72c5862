/*
 * Builds value keys from the fields that decide how a line or slide looks, and reads the first two
 * lines' text for display. Two slides' keys compare equal only when their references match and
 * their lines match one for one in text, colours, background, font, boldness, size limit, weight
 * and slot. The window methods here return fixed results: no target screen, a dash for the
 * description, and a one-pixel frame. release only hides the window.
 */
#include "output_window.h"

#include <QKeyEvent>
#include <QPainter>

namespace versalume {

Line::Key Line::key() const
{
    return {text, color, background, font, bold, max_pct, weight, slot};
}

// Line keys follow the slide's line order, so the same lines in another order give a different
// key. A slide with no lines still yields a key, made of the reference and an empty list.
Slide::Key Slide::key() const
{
    std::vector<Line::Key> keys;
    keys.reserve(size_t(lines.size()));
    for (const Line& line : lines)
        keys.push_back(line.key());
    return {reference, keys};
}

QString Slide::primary() const
{
    // Empty when the slide has no lines.
    return lines.isEmpty() ? QString() : lines.at(0).text;
}

QString Slide::secondary() const
{
    // A slide with fewer than two lines has no secondary text, so this returns an empty string
    // rather than indexing past the end.
    return lines.size() < 2 ? QString() : lines.at(1).text;
}

OutputWindow::OutputWindow(Settings& settings, QWidget* parent, const QString& role)
    : QWidget(parent, Qt::Window), m_settings(settings), m_role(role)
{
}

bool OutputWindow::is_ndi() const { return m_role == QLatin1String(ROLE_NDI); }

QScreen* OutputWindow::resolve_screen(int, QWidget*, const QList<QScreen*>&) { return nullptr; }
QString OutputWindow::describe_target() const { return QStringLiteral("—"); }
void OutputWindow::claim() {}
void OutputWindow::release() { hide(); }
bool OutputWindow::is_live() const { return isVisible(); }
void OutputWindow::show_slide(const Slide& slide) { m_slide = slide; }
QImage OutputWindow::frame() { return QImage(1, 1, QImage::Format_ARGB32_Premultiplied); }
void OutputWindow::_invalidate() {}
FitResult OutputWindow::_fit(const QRect&, const QString&, const QString&, bool, double) { return {}; }
void OutputWindow::_draw(QPainter&, const QRect&, const QString&, const QFont&, const QColor&) {}
std::optional<StyleOverride> OutputWindow::_style_override() const { return std::nullopt; }
QStringList OutputWindow::_style_key() const { return {}; }
void OutputWindow::paintEvent(QPaintEvent*) {}
void OutputWindow::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }
// Ignoring the event lets Qt pass the double-click on to the parent widget, if there is one.
void OutputWindow::mouseDoubleClickEvent(QMouseEvent* event) { event->ignore(); }
void OutputWindow::_paint(QPainter&, const QRect&, const std::optional<StyleOverride>&) {}
void OutputWindow::_paint_background(QPainter&, const QRect&) {}

} // namespace versalume
