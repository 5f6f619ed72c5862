#include "ndi_out.h"

#include "fader.h"
#include "ndi_runtime.h"
#include "settings.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

namespace versalume {

namespace {

const char* const DEFAULT_SOURCE_NAME = "Versalume";

// Frame sizes outside this range can only come from a hand-edited settings
// file; a 100000-pixel-wide buffer would take gigabytes.
const int MAX_FRAME_SIDE = 8192;

bool frame_size_ok(int width, int height)
{
    return width >= 1 && height >= 1 && width <= MAX_FRAME_SIDE && height <= MAX_FRAME_SIDE;
}

// A picture handed over, with the size the settings asked for at that
// moment; during a fade, `image` at `weight` over `from`.
struct Picture {
    QImage image;
    int width = 0;
    int height = 0;
    QImage from;
    int weight = 256;
};

QImage at_size(const QImage& image, int width, int height)
{
    if (image.isNull() || (image.width() == width && image.height() == height))
        return image;
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

using Clock = std::chrono::steady_clock;

} // namespace

// What the GUI thread and the sender thread share. Two locks: `state` is
// only ever held for a moment (the GUI thread takes it in set_frame), `work`
// is held while a picture is converted or a frame is sent, which may take
// the runtime several milliseconds.
struct NdiSender::Stream {
    std::mutex state;
    std::condition_variable wake;
    std::optional<Picture> pending;             // the latest picture not yet converted
    bool quit = false;
    bool failed = false;                        // a send error: silent until restart
    quint64 run = 0;                            // which start the thread belongs to
    std::thread thread;

    std::mutex work;
    QImage frame;                               // ARGB32 (BGRA in memory), stride = width * 4; survives stop

    // Geometry of the running sender, fixed between start and stop.
    void* sender = nullptr;
    int width = 0;
    int height = 0;
    int fps = 0;
    bool transparent = false;

    std::optional<Picture> take_pending()
    {
        std::lock_guard<std::mutex> lock(state);
        std::optional<Picture> out = std::move(pending);
        pending.reset();
        return out;
    }

    // Under `work`: the picture becomes the cached frame. The frame's buffer
    // is written over in place: a fresh one of 8 MB at 1080p would cost its
    // page faults on every new verse and every step of a fade.
    void convert(const Picture& p)
    {
        const QImage to = at_size(p.image, p.width, p.height);
        const QImage from = p.weight < 256 ? at_size(p.from, p.width, p.height) : QImage();
        if (to.isNull())
            return;
        if (frame.size() == to.size() && frame.isDetached() && frame.bytesPerLine() == qsizetype(p.width) * 4)
            frame.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        else
            frame = QImage(to.size(), QImage::Format_ARGB32_Premultiplied);
        if (frame.isNull())
            return;
        if (!from.isNull()) {
            blend_frames_into(frame, from, to, p.weight);
        } else {
            const QImage source = to.format() == QImage::Format_ARGB32_Premultiplied
                ? to
                : to.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const size_t row = size_t(p.width) * 4;
            for (int y = 0; y < p.height; ++y)
                std::memcpy(frame.scanLine(y), source.constScanLine(y), row);
        }
        // The stream carries straight alpha.
        frame.convertTo(QImage::Format_ARGB32);
    }

    // Under `work`: sends the cached frame once. Returns the error text when
    // the frame cannot go out; the stream is then failed until restart.
    std::optional<QString> send()
    {
        const ndi::Runtime* rt = ndi::Runtime::get();
        if (!sender || !rt || frame.isNull())
            return std::nullopt;
        if (frame.width() != width || frame.height() != height || frame.bytesPerLine() != qsizetype(width) * 4) {
            {
                std::lock_guard<std::mutex> lock(state);
                failed = true;
            }
            return QStringLiteral("NDI send error: frame is %1x%2, stream is %3x%4")
                .arg(frame.width())
                .arg(frame.height())
                .arg(width)
                .arg(height);
        }
        ndi::VideoFrame f{};
        f.xres = width;
        f.yres = height;
        f.FourCC = transparent ? ndi::FOURCC_BGRA : ndi::FOURCC_BGRX;
        f.frame_rate_N = fps;
        f.frame_rate_D = 1;
        f.picture_aspect_ratio = 0.0f;
        f.frame_format_type = ndi::FRAME_FORMAT_PROGRESSIVE;
        f.timecode = ndi::TIMECODE_SYNTHESIZE;
        f.p_data = frame.bits();
        f.line_stride_in_bytes = width * 4;
        f.p_metadata = nullptr;
        f.timestamp = 0;
        // Synchronous: the bytes are ours again when it returns.
        rt->send_video(sender, f);
        return std::nullopt;
    }
};

NdiSender::NdiSender(Settings& settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_stream(new Stream)
{
}

NdiSender::~NdiSender()
{
    stop();
}

bool NdiSender::available()
{
    return ndi::Runtime::get() != nullptr;
}

QString NdiSender::interface_name()
{
    const ndi::Runtime* rt = ndi::Runtime::get();
    return rt ? rt->name() : QString();
}

QString NdiSender::install_hint()
{
    return QStringLiteral("install the NDI 6 Runtime, or set NDI_RUNTIME_DIR_V6 to its folder");
}

bool NdiSender::transparent() const
{
    return m_settings.ndi_background() == QLatin1String("transparent");
}

QString NdiSender::start()
{
    if (!m_settings.ndi_enabled()) {
        m_status = QStringLiteral("disabled");
        return m_status;
    }
    const ndi::Runtime* rt = ndi::Runtime::get();
    if (!rt) {
        const QString why = ndi::Runtime::load_error();
        m_status = why.isEmpty() ? QStringLiteral("no NDI binding installed — ") + install_hint()
                                 : QStringLiteral("NDI runtime cannot be used: %1 — %2").arg(why, install_hint());
        return m_status;
    }

    QString name = m_settings.ndi_name();
    if (name.isEmpty())
        name = QString::fromLatin1(DEFAULT_SOURCE_NAME);
    const int fps = std::clamp(m_settings.ndi_fps(), 1, 60);
    const int width = m_settings.ndi_width();
    const int height = m_settings.ndi_height();
    const bool alpha = transparent();

    auto fail = [this](const QString& reason) {
        m_sender = nullptr;
        m_status = QStringLiteral("NDI failed to start: %1").arg(reason);
        return m_status;
    };
    if (!frame_size_ok(width, height))
        return fail(QStringLiteral("frame size %1x%2 out of range").arg(width).arg(height));
    if (!rt->initialize())
        return fail(QStringLiteral("the runtime did not initialise"));

    const QByteArray utf8_name = name.toUtf8();
    // The sender thread paces the frames itself; a clocked send would only
    // add the runtime's own waiting to it.
    const ndi::SendCreate create{utf8_name.constData(), nullptr, false, false};
    void* sender = rt->send_create(create);
    if (!sender) {
        rt->deinitialize();
        return fail(QStringLiteral("the sender could not be created"));
    }

    m_sender = sender;
    Stream& st = *m_stream;
    st.sender = sender;
    st.width = width;
    st.height = height;
    st.fps = fps;
    st.transparent = alpha;
    quint64 run;
    {
        std::lock_guard<std::mutex> lock(st.state);
        st.quit = false;
        st.failed = false;
        run = ++st.run;
    }
    st.thread = std::thread([this, run] { _pace(run); });
    m_status = QStringLiteral("%1 @ %2fps (%3)%4")
                   .arg(name)
                   .arg(fps)
                   .arg(rt->name(), alpha ? QStringLiteral("  ·  alpha") : QString());
    return m_status;
}

// The sender thread: converts each picture handed over and sends it at
// once, then re-sends the same bytes every interval until a new picture, a
// send error or stop. Without a frame it sleeps, so nothing ticks while
// nothing is shown.
void NdiSender::_pace(quint64 run)
{
    Stream& st = *m_stream;
    const auto interval = std::chrono::milliseconds(1000 / st.fps);
    Clock::time_point due;
    bool scheduled = false;                     // false: nothing to send until a picture comes
    {
        // A frame kept from before the start goes out one interval after it.
        std::lock_guard<std::mutex> lock(st.work);
        if (!st.frame.isNull()) {
            due = Clock::now() + interval;
            scheduled = true;
        }
    }
    for (;;) {
        std::optional<Picture> picture;
        bool failed;
        {
            std::unique_lock<std::mutex> lock(st.state);
            const auto ready = [&] { return st.quit || st.pending.has_value(); };
            if (scheduled && !st.failed)
                st.wake.wait_until(lock, due, ready);
            else
                st.wake.wait(lock, ready);
            if (st.quit)
                return;
            picture = std::move(st.pending);
            st.pending.reset();
            failed = st.failed;
        }
        std::lock_guard<std::mutex> lock(st.work);
        if (picture) {
            st.convert(*picture);
            picture.reset();                    // the renderer may reuse its image now
            due = Clock::now();
            scheduled = true;
        }
        // After a send error pictures are still kept, but nothing goes out
        // until the next start.
        const auto now = Clock::now();
        if (failed || !scheduled || now < due)
            continue;
        if (const auto error = st.send()) {
            _report(run, *error);
            scheduled = false;
            continue;
        }
        // Late sends do not pile up: the next one is a whole interval away.
        due = std::max(due + interval, now);
    }
}

void NdiSender::_report(quint64 run, const QString& status)
{
    // Back on the GUI thread, and only if that start is still the current one.
    QMetaObject::invokeMethod(
        this,
        [this, run, status] {
            std::lock_guard<std::mutex> lock(m_stream->state);
            if (m_stream->run == run && m_sender)
                m_status = status;
        },
        Qt::QueuedConnection);
}

void NdiSender::stop()
{
    Stream& st = *m_stream;
    {
        std::lock_guard<std::mutex> lock(st.state);
        st.quit = true;
        ++st.run;                               // a report still on its way is dropped
    }
    st.wake.notify_all();
    if (st.thread.joinable())
        st.thread.join();
    if (m_sender) {
        if (const ndi::Runtime* rt = ndi::Runtime::get()) {
            rt->send_destroy(m_sender);
            rt->deinitialize();
        }
    }
    m_sender = nullptr;
    st.sender = nullptr;
    m_status = QStringLiteral("disabled");
}

QString NdiSender::restart()
{
    stop();
    return start();
}

bool NdiSender::pacing() const
{
    std::lock_guard<std::mutex> lock(m_stream->state);
    return m_stream->thread.joinable() && !m_stream->quit && !m_stream->failed;
}

int NdiSender::interval() const
{
    return m_sender ? 1000 / m_stream->fps : 0;
}

void NdiSender::set_frame(const QImage& image)
{
    set_fade(QImage(), image, 256);
}

void NdiSender::set_fade(const QImage& from, const QImage& to, int weight)
{
    if (!m_sender || to.isNull())
        return;
    const int width = m_settings.ndi_width();
    const int height = m_settings.ndi_height();
    // A hand-edited size takes effect (or is refused) at the next start;
    // until then the cached frame stays as it was.
    if (!frame_size_ok(width, height))
        return;
    {
        // A picture not yet converted is replaced: the newest one is what
        // the screens show, and frames never go out of order.
        std::lock_guard<std::mutex> lock(m_stream->state);
        m_stream->pending = Picture{to, width, height, weight < 256 ? from : QImage(), std::min(weight, 256)};
    }
    m_stream->wake.notify_one();
}

void NdiSender::_tick()
{
    if (!m_sender)
        return;
    Stream& st = *m_stream;
    std::lock_guard<std::mutex> lock(st.work);
    if (const auto picture = st.take_pending())
        st.convert(*picture);
    if (const auto error = st.send())
        m_status = *error;
}

} // namespace versalume
