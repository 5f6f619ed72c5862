#include "ndi_out.h"

#include "ndi_runtime.h"
#include "settings.h"

#include <QTimer>

#include <algorithm>
#include <cstring>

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

} // namespace

NdiSender::NdiSender(Settings& settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &NdiSender::_tick);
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
    return m_settings.get_string(QStringLiteral("ndi/background")) == QLatin1String("transparent");
}

QString NdiSender::start()
{
    if (!m_settings.get_bool(QStringLiteral("ndi/enabled"))) {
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

    QString name = m_settings.get_string(QStringLiteral("ndi/name"));
    if (name.isEmpty())
        name = QString::fromLatin1(DEFAULT_SOURCE_NAME);
    const int fps = std::clamp(m_settings.get_int(QStringLiteral("ndi/fps")), 1, 60);
    const int width = m_settings.get_int(QStringLiteral("ndi/width"));
    const int height = m_settings.get_int(QStringLiteral("ndi/height"));
    const bool alpha = transparent();

    auto fail = [this](const QString& reason) {
        m_sender = nullptr;
        m_timer->stop();
        m_status = QStringLiteral("NDI failed to start: %1").arg(reason);
        return m_status;
    };
    if (!frame_size_ok(width, height))
        return fail(QStringLiteral("frame size %1x%2 out of range").arg(width).arg(height));
    if (!rt->initialize())
        return fail(QStringLiteral("the runtime did not initialise"));

    const QByteArray utf8_name = name.toUtf8();
    // The sender's own timer paces the frames: a clocked send could block
    // the GUI thread.
    const ndi::SendCreate create{utf8_name.constData(), nullptr, false, false};
    void* sender = rt->send_create(create);
    if (!sender) {
        rt->deinitialize();
        return fail(QStringLiteral("the sender could not be created"));
    }

    m_sender = sender;
    m_width = width;
    m_height = height;
    m_fps = fps;
    m_transparent = alpha;
    m_timer->start(1000 / fps);
    m_status = QStringLiteral("%1 @ %2fps (%3)%4")
                   .arg(name)
                   .arg(fps)
                   .arg(rt->name(), alpha ? QStringLiteral("  ·  alpha") : QString());
    return m_status;
}

void NdiSender::stop()
{
    m_timer->stop();
    if (m_sender) {
        if (const ndi::Runtime* rt = ndi::Runtime::get()) {
            rt->send_destroy(m_sender);
            rt->deinitialize();
        }
    }
    m_sender = nullptr;
    m_status = QStringLiteral("disabled");
}

QString NdiSender::restart()
{
    stop();
    return start();
}

void NdiSender::set_frame(const QImage& image)
{
    if (!m_sender || image.isNull())
        return;
    const int width = m_settings.get_int(QStringLiteral("ndi/width"));
    const int height = m_settings.get_int(QStringLiteral("ndi/height"));
    // A hand-edited size takes effect (or is refused) at the next start;
    // until then the cached frame stays as it was.
    if (!frame_size_ok(width, height))
        return;

    QImage picture = image;
    if (picture.width() != width || picture.height() != height)
        picture = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull())
        return;

    // The previous frame's buffer is overwritten in place: a fresh one of
    // 8 MB at 1080p would cost its page faults on every new verse.
    const qsizetype row = qsizetype(width) * 4;
    if (m_frame.size() != row * height)
        m_frame = QByteArray(row * height, Qt::Uninitialized);
    char* bytes = m_frame.data();
    for (int y = 0; y < height; ++y)
        std::memcpy(bytes + row * y, picture.constScanLine(y), size_t(row));
    m_frame_width = width;
    m_frame_height = height;
}

void NdiSender::_tick()
{
    const ndi::Runtime* rt = ndi::Runtime::get();
    if (!m_sender || !rt || m_frame.isEmpty())
        return;
    if (m_frame_width != m_width || m_frame_height != m_height
        || m_frame.size() != qsizetype(m_width) * m_height * 4) {
        m_timer->stop();
        m_status = QStringLiteral("NDI send error: frame is %1x%2, stream is %3x%4")
                       .arg(m_frame_width)
                       .arg(m_frame_height)
                       .arg(m_width)
                       .arg(m_height);
        return;
    }
    ndi::VideoFrame frame{};
    frame.xres = m_width;
    frame.yres = m_height;
    frame.FourCC = m_transparent ? ndi::FOURCC_BGRA : ndi::FOURCC_BGRX;
    frame.frame_rate_N = m_fps;
    frame.frame_rate_D = 1;
    frame.picture_aspect_ratio = 0.0f;
    frame.frame_format_type = ndi::FRAME_FORMAT_PROGRESSIVE;
    frame.timecode = ndi::TIMECODE_SYNTHESIZE;
    frame.p_data = reinterpret_cast<uint8_t*>(m_frame.data());
    frame.line_stride_in_bytes = m_width * 4;
    frame.p_metadata = nullptr;
    frame.timestamp = 0;
    rt->send_video(m_sender, frame);
}

} // namespace versalume
