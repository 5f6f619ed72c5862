#pragma once

// Background pictures for the outputs, read once and kept scaled to each
// output's size. A 6000x4000 photograph takes half a second to decode and
// scale; a slide change must not pay that again, so a picture is read anew
// only when its file changes (path, size or modification time) or an output
// of another size asks for it.
//
// A picture that cannot be read, or whose pixel count is beyond MAX_PIXELS
// (checked from the file's header, before anything is decoded), shows no
// picture; take_notice() says so once per file version, for the status strip.

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace versalume {

class BackgroundCache
{
public:
    // 60 megapixels: 240 MB decoded, just inside what Qt agrees to allocate
    // for one image; a 12000x5000 panorama still passes.
    static constexpr qint64 MAX_PIXELS = 60'000'000;
    static constexpr int CAPACITY = 4;          // sizes kept: outputs, NDI, preview

    enum class Problem { Unreadable, TooLarge };
    struct Notice
    {
        Problem problem;
        QString path;
        QSize pixels;                           // the file's size; empty when unreadable
    };

    // The picture at path scaled to cover size with its aspect kept (the
    // caller centres it, so it overhangs equally); a null image when path is
    // empty or the picture cannot be shown.
    QImage image(const QString& path, const QSize& size);

    // The problem met with a file, once; afterwards nothing until another
    // file or a new version of it has one.
    std::optional<Notice> take_notice();
    // Hands each notice to `handler` as it happens instead of keeping it for
    // take_notice (a renderer that meets it cannot say so itself).
    void set_notice_handler(std::function<void(const Notice&)> handler) { handler_ = std::move(handler); }

    // What tells one version of the file at path from another, by a stat:
    // its size and modification time (ms), or -1 and -1 without a file.
    static std::pair<qint64, qint64> version(const QString& path);

    // Files decoded so far; for tests and benchmarks.
    int loads() const { return loads_; }

private:
    struct Stamp
    {
        QString path;
        qint64 bytes = -1;
        QDateTime modified;
        bool operator==(const Stamp& o) const
        {
            return path == o.path && bytes == o.bytes && modified == o.modified;
        }
    };
    struct Entry
    {
        Stamp stamp;
        QSize size;
        QImage image;                           // null: the file cannot be shown
    };

    QImage load(const Stamp& stamp, const QSize& size);
    void report(const Stamp& stamp, Problem problem, const QSize& pixels);

    QList<Entry> entries_;                      // newest first
    std::optional<Stamp> reported_;             // the file version last reported
    std::optional<Notice> notice_;
    std::function<void(const Notice&)> handler_;
    int loads_ = 0;
};

} // namespace versalume
