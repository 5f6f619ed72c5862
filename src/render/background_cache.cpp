#include "background_cache.h"

#include <QFileInfo>
#include <QImageReader>

namespace versalume {

QImage BackgroundCache::image(const QString& path, const QSize& size)
{
    if (path.isEmpty() || size.isEmpty())
        return {};
    // A stat per slide is microseconds; it is what notices a replaced file.
    const QFileInfo info(path);
    const Stamp stamp{path, info.exists() ? info.size() : -1,
                      info.exists() ? info.lastModified() : QDateTime()};
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].stamp == stamp && entries_[i].size == size) {
            if (i > 0)
                entries_.move(i, 0);
            return entries_.first().image;
        }
    }
    // Versions of the file that are gone are no use to anyone.
    entries_.removeIf([&](const Entry& e) { return e.stamp.path == path && !(e.stamp == stamp); });
    const QImage scaled = load(stamp, size);
    entries_.prepend({stamp, size, scaled});
    while (entries_.size() > CAPACITY)
        entries_.removeLast();
    return scaled;
}

std::pair<qint64, qint64> BackgroundCache::version(const QString& path)
{
    if (path.isEmpty())
        return {-1, -1};
    const QFileInfo info(path);
    if (!info.exists())
        return {-1, -1};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

QImage BackgroundCache::load(const Stamp& stamp, const QSize& size)
{
    ++loads_;
    QImageReader reader(stamp.path);
    const QSize pixels = reader.size();
    if (pixels.isValid() && qint64(pixels.width()) * pixels.height() > MAX_PIXELS) {
        report(stamp, Problem::TooLarge, pixels);
        return {};
    }
    // Decoding straight to the size needed lets a JPEG decoder skip most of
    // the work, and never holds the full picture in memory.
    if (pixels.isValid())
        reader.setScaledSize(pixels.scaled(size, Qt::KeepAspectRatioByExpanding));
    QImage picture = reader.read();
    if (picture.isNull()) {
        report(stamp, Problem::Unreadable, pixels.isValid() ? pixels : QSize());
        return {};
    }
    if (!pixels.isValid())   // a format that does not tell its size beforehand
        picture = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return picture;
}

void BackgroundCache::report(const Stamp& stamp, Problem problem, const QSize& pixels)
{
    if (reported_ && *reported_ == stamp)
        return;
    reported_ = stamp;
    if (handler_)
        handler_(Notice{problem, stamp.path, pixels});
    else
        notice_ = Notice{problem, stamp.path, pixels};
}

std::optional<BackgroundCache::Notice> BackgroundCache::take_notice()
{
    std::optional<Notice> out = std::move(notice_);
    notice_.reset();
    return out;
}

} // namespace versalume
