#include "ndi_runtime.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace versalume {
namespace ndi {

namespace {

// File names of the runtime on this platform, most recent first.
QStringList library_names()
{
#if defined(Q_OS_WIN)
    return {QStringLiteral("Processing.NDI.Lib.x64.dll")};
#elif defined(Q_OS_MACOS)
    return {QStringLiteral("libndi.dylib")};
#else
    return {QStringLiteral("libndi.so.6"), QStringLiteral("libndi.so.5"),
            QStringLiteral("libndi.so")};
#endif
}

// Candidates in search order: the folder from the environment first, then the
// bare names for the system loader (not on Windows, where the runtime is only
// taken from its own folder).
QStringList candidates()
{
    QStringList out;
    const QString dir = qEnvironmentVariable("NDI_RUNTIME_DIR_V6");
    const QStringList names = library_names();
    if (!dir.isEmpty()) {
        for (const QString& name : names)
            out << QDir(dir).filePath(name);
    }
#if !defined(Q_OS_WIN)
    out << names;
#endif
    return out;
}

// The first runtime file that was there but could not be used, and why.
QString& first_failure()
{
    static QString failure;
    return failure;
}

void note_failure(const QString& reason)
{
    if (first_failure().isEmpty())
        first_failure() = reason;
}

} // namespace

const Runtime* Runtime::get()
{
    static const Runtime* runtime = load();
    return runtime;
}

QString Runtime::load_error()
{
    return get() ? QString() : first_failure();
}

const Runtime* Runtime::load()
{
    for (const QString& file : candidates()) {
        // Deliberately never unloaded: the runtime lives as long as the process.
        auto* lib = new QLibrary(file);
        if (!lib->load()) {
            // A bare name the system loader cannot find is simply not
            // installed; a file that is there and still fails is worth naming.
            if (QFileInfo(file).isAbsolute() && QFileInfo::exists(file))
                note_failure(lib->errorString());
            delete lib;
            continue;
        }
        auto* rt = new Runtime;
        rt->m_library = lib;
        rt->m_initialize = reinterpret_cast<InitializeFn>(lib->resolve("NDIlib_initialize"));
        rt->m_destroy = reinterpret_cast<DestroyFn>(lib->resolve("NDIlib_destroy"));
        rt->m_send_create = reinterpret_cast<SendCreateFn>(lib->resolve("NDIlib_send_create"));
        rt->m_send_destroy = reinterpret_cast<SendDestroyFn>(lib->resolve("NDIlib_send_destroy"));
        rt->m_send_video = reinterpret_cast<SendVideoFn>(lib->resolve("NDIlib_send_send_video_v2"));
        auto version = reinterpret_cast<VersionFn>(lib->resolve("NDIlib_version"));
        if (!rt->m_initialize || !rt->m_destroy || !rt->m_send_create || !rt->m_send_destroy
            || !rt->m_send_video) {
            // Some other library of that name: not a runtime we can drive.
            QStringList missing;
            for (const char* symbol : {"NDIlib_initialize", "NDIlib_destroy", "NDIlib_send_create",
                                       "NDIlib_send_destroy", "NDIlib_send_send_video_v2"})
                if (!lib->resolve(symbol))
                    missing << QString::fromLatin1(symbol);
            note_failure(QStringLiteral("%1 is not an NDI 6 runtime: it lacks %2")
                             .arg(QDir::toNativeSeparators(lib->fileName()), missing.join(QStringLiteral(", "))));
            delete rt;
            lib->unload();
            delete lib;
            continue;
        }
        rt->m_name = QFileInfo(file).fileName();
        const char* v = version ? version() : nullptr;
        if (v && *v)
            rt->m_name += QLatin1Char(' ') + QString::fromUtf8(v);
        return rt;
    }
    return nullptr;
}

bool Runtime::initialize() const
{
    return m_initialize();
}

void Runtime::deinitialize() const
{
    m_destroy();
}

void* Runtime::send_create(const SendCreate& settings) const
{
    return m_send_create(&settings);
}

void Runtime::send_destroy(void* sender) const
{
    m_send_destroy(sender);
}

void Runtime::send_video(void* sender, const VideoFrame& frame) const
{
    m_send_video(sender, &frame);
}

} // namespace ndi
} // namespace versalume
