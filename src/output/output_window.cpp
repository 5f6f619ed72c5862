#include "output_window.h"

#include "fader.h"
#include "glyph_cache.h"
#include "screen_policy.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>

namespace versalume {

OutputWindow::OutputWindow(QWidget* parent, std::shared_ptr<GlyphCache> glyphs)
    : QWidget(parent, Qt::Window), renderer_(glyphs), background_renderer_(glyphs),
      fits_(std::make_shared<FitCache>()), fader_(new Fader(this))
{
    connect(fader_, &Fader::frame, this, [this] { update(); });
    connect(fader_, &Fader::finished, this, &OutputWindow::fade_finished);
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
    // Text fades in over the background, which shows at once.
    if (transition_ms_ > 0)
        start_fade(background_frame(), frame());
    update();
}

void OutputWindow::share(std::shared_ptr<FrameCache> frames, std::shared_ptr<FadeBlends> blends,
                         std::shared_ptr<FitCache> fits)
{
    fits_ = fits ? std::move(fits) : std::make_shared<FitCache>();
    renderer_.set_frames(frames);
    background_renderer_.set_frames(std::move(frames));
    fader_->set_blends(std::move(blends));
}

void OutputWindow::release()
{
    awaiting_.reset();
    // Released during a fade: off at once, with nothing left running.
    if (fading()) {
        fader_->stop();
        fading_out_ = false;
        hide();
        return;
    }
    if (transition_ms_ > 0 && is_live()) {
        fading_out_ = true;
        start_fade(shown_frame(), background_frame());
        return;
    }
    hide();
}

void OutputWindow::settle()
{
    if (fader_->running())
        fader_->finish();
}

bool OutputWindow::fading() const
{
    return fader_->running();
}

void OutputWindow::fade_finished()
{
    if (fading_out_) {
        fading_out_ = false;
        hide();
    }
    update();
}

void OutputWindow::start_fade(const QImage& from, const QImage& to)
{
    const QScreen* screen = target_screen_ ? target_screen_.data() : this->screen();
    fader_->start(from, to, transition_ms_, Fader::interval_for(screen ? screen->refreshRate() : 60));
}

QImage OutputWindow::background_frame()
{
    Slide bare;
    bare.style = slide_.style;
    return background_renderer_.render(bare, size());
}

QImage OutputWindow::shown_frame()
{
    return fader_->running() ? fader_->current() : frame();
}

bool OutputWindow::readable(const Slide& slide, double min_pct) const
{
    // Paged for the screen it shows on, or will claim.
    QSize at = target_screen_ ? target_screen_->geometry().size() : size();
    if (isVisible() || at.isEmpty())
        at = size();
    return fits_->readable(slide, at, min_pct);
}

bool OutputWindow::is_live() const
{
    return isVisible();
}

bool OutputWindow::on_screen() const
{
    return (is_live() && !fading_out_) || awaiting_.has_value();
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
    // The same slide while fading out is a projection taking the screen back.
    if (slide.key() == slide_.key() && !fading_out_)
        return;
    const bool fade = transition_ms_ > 0 && is_live();
    const QImage from = fade ? shown_frame() : QImage();
    fading_out_ = false;
    slide_ = slide;
    if (fade)
        start_fade(from, frame());
    else
        fader_->stop();
    // On air, the new picture goes to the screen now, before the control
    // window redraws its panels and before the stream is served: the
    // audience's screen is what the operator waits for.
    if (isVisible())
        repaint();
    else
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
    const QImage image = shown_frame();
    QPainter painter(this);
    // Every pixel is the frame's: copied, not blended over what was there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image);
    if (image.cacheKey() != shown_key_) {
        shown_key_ = image.cacheKey();
        emit frame_shown(image);
    }
}

void OutputWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (shown_key_ != 0) {
        shown_key_ = 0;
        emit frame_shown(QImage());
    }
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
