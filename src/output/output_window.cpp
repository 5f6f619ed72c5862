#include "output_window.h"

#include "glyph_cache.h"
#include "screen_policy.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>

namespace versalume {

OutputWindow::OutputWindow(QWidget* parent, std::shared_ptr<GlyphCache> glyphs)
    : QWidget(parent, Qt::Window), renderer_(std::move(glyphs))
{
    setWindowTitle(QStringLiteral("Versalume — Output"));
    setCursor(Qt::BlankCursor);
    // Every pixel comes from the cached frame: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setStyleSheet(QStringLiteral("background: black;"));
    // A projector screen never takes the keyboard from the operator: Enter,
    // Escape and the arrows must keep reaching the search box.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

QScreen* OutputWindow::resolve_screen(int index, QWidget* control_window, const QList<QScreen*>& avoid)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<int> taken;
    for (QScreen* screen : avoid)
        taken.append(int(screens.indexOf(screen)));
    // A control window that was never shown has no native window and so no
    // screen of its own yet.
    if (control_window && control_window->windowHandle() && control_window->windowHandle()->screen())
        taken.append(int(screens.indexOf(control_window->windowHandle()->screen())));
    const std::optional<int> picked = pick_screen(index, int(screens.size()), taken);
    target_screen_ = picked ? screens.at(*picked) : nullptr;
    return target_screen_;
}

QString OutputWindow::describe_target() const
{
    const QScreen* screen = target_screen_.data();
    if (!screen)
        return QStringLiteral("—");
    const QRect geo = screen->geometry();
    return QStringLiteral("%1 (%2x%3)").arg(screen->name()).arg(geo.width()).arg(geo.height());
}

void OutputWindow::claim()
{
    if (!target_screen_)
        resolve_screen();
    QScreen* screen = target_screen_.data();
    if (!screen)
        return;
    const QRect geo = screen->geometry();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setGeometry(geo);
    // showFullScreen() would also activate the window; the keyboard stays
    // with the operator.
    setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) | Qt::WindowFullScreen);
    show();
    if (QWindow* handle = windowHandle())
        handle->setScreen(screen);
    // Again, since moving the native window to another screen may have
    // resized it to that screen's old idea of our geometry.
    setGeometry(geo);
    invalidate();
    update();
}

void OutputWindow::release()
{
    awaiting_.reset();
    hide();
}

bool OutputWindow::is_live() const
{
    return isVisible();
}

bool OutputWindow::on_screen() const
{
    return is_live() || awaiting_.has_value();
}

void OutputWindow::await_screen(const QString& name)
{
    hide();
    awaiting_ = name;
}

void OutputWindow::begin_live()
{
    emit going_live();
}

void OutputWindow::show_live(const Slide& slide)
{
    show_slide(slide);
    // A window whose screen went away waits for that screen.
    if (!is_live() && !awaiting_)
        claim();
}

void OutputWindow::show_slide(const Slide& slide)
{
    if (slide.key() == slide_.key())
        return;
    slide_ = slide;
    update();
}

void OutputWindow::invalidate()
{
    renderer_.invalidate();
}

QImage OutputWindow::frame()
{
    return renderer_.render(slide_, size());
}

void OutputWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, frame());
}

void OutputWindow::keyPressEvent(QKeyEvent* event)
{
    if (QWidget* parent = parentWidget()) {
        QCoreApplication::sendEvent(parent, event);
        return;
    }
    QWidget::keyPressEvent(event);
}

void OutputWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->ignore();
}

} // namespace versalume
