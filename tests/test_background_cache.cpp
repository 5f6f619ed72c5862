// Background pictures kept scaled per output size, read again only when the
// file changes, and refused with one notice when unreadable or too large.

#include "background_cache.h"

#include <QDataStream>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace versalume;

namespace {

void write_png(const QString& path, int w, int h, const QColor& color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QVERIFY(img.save(path, "PNG"));
}

// A BMP header that claims width x height pixels, with no pixels after it:
// enough for a reader to tell the size without anything to decode.
void write_bmp_header(const QString& path, int width, int height)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 data = quint32(width) * 3 * quint32(height);
    out.writeRawData("BM", 2);
    out << quint32(54 + data) << quint32(0) << quint32(54);
    out << quint32(40) << qint32(width) << qint32(height) << quint16(1) << quint16(24) << quint32(0)
        << data << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
}

} // namespace

class TestBackgroundCache : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    // Scaled to cover each size asked for, aspect kept; each size read once.
    void scaled_per_size_and_kept()
    {
        BackgroundCache cache;
        const QString path = m_dir.filePath("wide.png");
        write_png(path, 200, 100, Qt::green);
        QCOMPARE(cache.image(path, QSize(300, 300)).size(), QSize(600, 300));
        QCOMPARE(cache.image(path, QSize(300, 300)).size(), QSize(600, 300));
        QCOMPARE(cache.loads(), 1);
        QCOMPARE(cache.image(path, QSize(1920, 1080)).size(), QSize(2160, 1080));
        QCOMPARE(cache.image(path, QSize(1280, 720)).size(), QSize(1440, 720));
        QCOMPARE(cache.loads(), 3);
        QCOMPARE(cache.image(path, QSize(300, 300)).pixel(300, 150), QColor(Qt::green).rgb());
        QCOMPARE(cache.image(path, QSize(1920, 1080)).size(), QSize(2160, 1080));
        QCOMPARE(cache.loads(), 3);
        QVERIFY(!cache.take_notice());
        QVERIFY(cache.image(QString(), QSize(300, 300)).isNull());
        QVERIFY(cache.image(path, QSize()).isNull());
    }

    // A new picture under the same name (other bytes, or only a newer time)
    // is read again; an unchanged one is not.
    void reloaded_when_the_file_changes()
    {
        BackgroundCache cache;
        const QString path = m_dir.filePath("changing.png");
        write_png(path, 100, 100, Qt::red);
        QCOMPARE(cache.image(path, QSize(50, 50)).pixel(0, 0), QColor(Qt::red).rgb());
        write_png(path, 120, 100, Qt::blue);
        QCOMPARE(cache.image(path, QSize(50, 50)).pixel(0, 0), QColor(Qt::blue).rgb());
        QCOMPARE(cache.loads(), 2);

        write_png(path, 120, 100, Qt::yellow);   // same length in bytes as the blue one
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(cache.image(path, QSize(50, 50)).pixel(0, 0), QColor(Qt::yellow).rgb());
        QCOMPARE(cache.loads(), 3);
        cache.image(path, QSize(50, 50));
        QCOMPARE(cache.loads(), 3);
    }

    // A picture beyond the limit is refused from its header alone; an
    // unreadable or missing one shows nothing. Each says so once, however
    // many outputs and slides ask, and again only for a new version.
    void refused_with_one_notice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("too large") << "large" << int(BackgroundCache::Problem::TooLarge) << QSize(10000, 7000);
        QTest::newRow("corrupt") << "corrupt" << int(BackgroundCache::Problem::Unreadable) << QSize();
        QTest::newRow("missing") << "missing" << int(BackgroundCache::Problem::Unreadable) << QSize();
    }
    void refused_with_one_notice()
    {
        QFETCH(QString, kind);
        QFETCH(int, problem);
        QFETCH(QSize, pixels);
        const QString path = m_dir.filePath(kind + ".img");
        QFile::remove(path);
        if (kind == "large") {
            write_bmp_header(path, pixels.width(), pixels.height());
        } else if (kind == "corrupt") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\x89PNG\r\n\x1a\n this is not an image");
        }
        BackgroundCache cache;
        QVERIFY(cache.image(path, QSize(1920, 1080)).isNull());
        const auto notice = cache.take_notice();
        QVERIFY(notice);
        QCOMPARE(int(notice->problem), problem);
        QCOMPARE(notice->path, path);
        QCOMPARE(notice->pixels, pixels);
        QVERIFY(cache.image(path, QSize(1920, 1080)).isNull());
        QVERIFY(cache.image(path, QSize(1280, 720)).isNull());
        QVERIFY(!cache.take_notice());
        QCOMPARE(cache.loads(), 2);   // the failure is kept per size too

        // Replaced by a good picture, it shows; broken again, it says so again.
        write_png(path, 64, 36, Qt::white);
        QCOMPARE(cache.image(path, QSize(64, 36)).size(), QSize(64, 36));
        QVERIFY(!cache.take_notice());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("broken again");
        f.close();
        QVERIFY(cache.image(path, QSize(64, 36)).isNull());
        QVERIFY(cache.take_notice());
    }
};

QTEST_GUILESS_MAIN(TestBackgroundCache)
#include "test_background_cache.moc"
