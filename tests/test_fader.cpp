// Cross-fades: the blend of two frames, alpha included, and the fader that
// steps through it at a display's rate and ends on the target frame exactly.

#include "fader.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

using namespace versalume;

namespace {

QImage filled(const QColor& color, QSize size = QSize(8, 6))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QColor pixel(const QImage& image)
{
    return image.pixelColor(3, 3);   // straight (not premultiplied) colour
}

// The picture a step of the fader stands for: `to` at `weight` over `from`.
QImage picture(const QList<QVariant>& step)
{
    const QImage from = step.at(0).value<QImage>();
    const QImage to = step.at(1).value<QImage>();
    const int weight = step.at(2).toInt();
    return weight >= 256 ? to : blend_frames(from, to, weight);
}

// Random premultiplied pixels: alpha first, each colour no larger.
QImage noise(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int a = random.bounded(256);
            row[x] = qRgba(random.bounded(a + 1), random.bounded(a + 1), random.bounded(a + 1), a);
        }
    }
    return image;
}

} // namespace

class TestFader : public QObject {
    Q_OBJECT

private slots:
    void blend_data();
    void blend();
    void blend_is_exact_on_every_pixel();
    void blends_are_shared_and_reused();
    void fade_reaches_the_target_exactly();
    void first_step_is_handed_on_at_once();
    void cut_and_finish_and_stop();
    void restart_goes_on_from_the_frame_shown();
};

void TestFader::blend_data()
{
    QTest::addColumn<QImage>("from");
    QTest::addColumn<QImage>("to");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QColor>("expected");

    const QImage red = filled(QColor(255, 0, 0));
    const QImage blue = filled(QColor(0, 0, 255));
    const QImage clear = filled(Qt::transparent);
    const QImage white = filled(Qt::white);
    QTest::newRow("start") << red << blue << 0 << QColor(255, 0, 0);
    QTest::newRow("end") << red << blue << 256 << QColor(0, 0, 255);
    QTest::newRow("half") << red << blue << 128 << QColor(127, 0, 127);
    // Alpha fades with the colour: half of opaque white over nothing is
    // white at half alpha, not grey.
    QTest::newRow("fade in over alpha") << clear << white << 128 << QColor(255, 255, 255, 127);
    QTest::newRow("fade out to alpha") << white << clear << 192 << QColor(255, 255, 255, 63);
    // A frame of another size (a window resized mid-fade) counts as nothing.
    QTest::newRow("other size") << filled(Qt::red, QSize(4, 4)) << white << 128
                                << QColor(255, 255, 255, 127);
}

void TestFader::blend()
{
    QFETCH(QImage, from);
    QFETCH(QImage, to);
    QFETCH(int, weight);
    QFETCH(QColor, expected);
    const QImage out = blend_frames(from, to, weight);
    QCOMPARE(out.size(), to.size());
    QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
    const QColor got = pixel(out);
    QVERIFY2(std::abs(got.red() - expected.red()) <= 2 && std::abs(got.green() - expected.green()) <= 2
                 && std::abs(got.blue() - expected.blue()) <= 2 && std::abs(got.alpha() - expected.alpha()) <= 2,
             qPrintable(QStringLiteral("got %1 expected %2").arg(got.name(QColor::HexArgb), expected.name(QColor::HexArgb))));
}

// Every channel of every pixel, the row's tail included (a width that is
// not a multiple of four), is (from·(256-w) + to·w) / 256.
void TestFader::blend_is_exact_on_every_pixel()
{
    const QSize size(37, 5);
    const QImage from = noise(size, 1);
    const QImage to = noise(size, 2);
    for (int weight : {0, 1, 77, 128, 255}) {
        const QImage out = blend_frames(from, to, weight);
        const auto* got = reinterpret_cast<const quint32*>(out.constBits());
        const auto* a = reinterpret_cast<const quint32*>(from.constBits());
        const auto* b = reinterpret_cast<const quint32*>(to.constBits());
        for (int i = 0; i < size.width() * size.height(); ++i) {
            for (int shift = 0; shift < 32; shift += 8) {
                const quint32 expected = ((a[i] >> shift & 0xff) * quint32(256 - weight)
                                          + (b[i] >> shift & 0xff) * quint32(weight)) >> 8;
                QCOMPARE(got[i] >> shift & 0xff, expected);
            }
        }
    }
}

// Two outputs fading between the same two images at the same weight get
// the same blend; the images kept are written over once nobody holds them.
void TestFader::blends_are_shared_and_reused()
{
    const QImage from = filled(Qt::black, QSize(64, 8));
    const QImage to = filled(Qt::white, QSize(64, 8));
    FadeBlends blends;
    const QImage a = blends.blend(from, to, 100);
    QCOMPARE(blends.blend(from, to, 100).cacheKey(), a.cacheKey());
    QVERIFY(blends.blend(from, to, 101).cacheKey() != a.cacheKey());
    // Another pair of images is another blend, even at the same weight.
    const QImage other = filled(Qt::red, QSize(64, 8));
    QVERIFY(blends.blend(other, to, 100).cacheKey() != a.cacheKey());
    QCOMPARE(qGreen(blends.blend(other, to, 100).pixel(0, 0)), (255 * 100) >> 8);

    // Step after step with nobody holding the old ones: no new buffers.
    QList<const uchar*> buffers;
    for (int w = 1; w < 40; ++w) {
        const QImage step = blends.blend(from, to, w);
        QCOMPARE(qRed(step.pixel(0, 0)), (255 * w) >> 8);
        if (!buffers.contains(step.constBits()))
            buffers.append(step.constBits());
    }
    QVERIFY2(buffers.size() <= 4, qPrintable(QString::number(buffers.size())));
    // A step still held elsewhere keeps its pixels.
    const QImage held = blends.blend(from, to, 200);
    for (int w = 1; w < 10; ++w)
        blends.blend(from, to, w);
    QCOMPARE(qRed(held.pixel(0, 0)), (255 * 200) >> 8);
}

void TestFader::fade_reaches_the_target_exactly()
{
    const QImage from = filled(Qt::black);
    QImage to = filled(Qt::transparent);
    to.setPixelColor(3, 3, QColor(200, 100, 50, 255));
    Fader fader;
    QSignalSpy frames(&fader, &Fader::frame);
    QSignalSpy done(&fader, &Fader::finished);
    fader.start(from, to, 150, 10);
    QVERIFY(fader.running());
    QVERIFY(done.wait(2000));
    QCOMPARE(done.count(), 1);
    QVERIFY(!fader.running());
    QVERIFY(frames.count() >= 3);
    QCOMPARE(picture(frames.last()), to);
    QCOMPARE(fader.current(), to);
    // The alpha of a pixel that ends transparent only falls; that of the
    // pixel that ends opaque never drops.
    int last_alpha = 256;
    for (const QList<QVariant>& f : frames) {
        const int a = qAlpha(picture(f).pixel(0, 0));
        QVERIFY(a <= last_alpha);
        last_alpha = a;
        QCOMPARE(qAlpha(picture(f).pixel(3, 3)), 255);
    }
    QCOMPARE(last_alpha, 0);
    // Nothing more after the end.
    QTest::qWait(50);
    QCOMPARE(done.count(), 1);
}

void TestFader::first_step_is_handed_on_at_once()
{
    Fader fader;
    QSignalSpy frames(&fader, &Fader::frame);
    fader.start(filled(Qt::black), filled(Qt::white), 1000, 16);
    QCOMPARE(frames.count(), 1);   // before any event is processed
    const QImage first = picture(frames.first());
    QVERIFY(first != filled(Qt::black));
    QVERIFY(qRed(first.pixel(0, 0)) < 20);
    fader.stop();
}

void TestFader::cut_and_finish_and_stop()
{
    const QImage from = filled(Qt::black);
    const QImage to = filled(Qt::white);
    {
        Fader fader;   // 0 ms is a cut: the target at once, finished
        QSignalSpy frames(&fader, &Fader::frame);
        QSignalSpy done(&fader, &Fader::finished);
        fader.start(from, to, 0, 16);
        QCOMPARE(frames.count(), 1);
        QCOMPARE(picture(frames.first()), to);
        QCOMPARE(done.count(), 1);
        QVERIFY(!fader.running());
    }
    {
        Fader fader;   // nothing shown before: nothing to fade from
        QSignalSpy frames(&fader, &Fader::frame);
        fader.start(QImage(), to, 500, 16);
        QCOMPARE(frames.count(), 1);
        QVERIFY(!fader.running());
    }
    {
        Fader fader;   // finish mid-fade: the target now, then silence
        QSignalSpy frames(&fader, &Fader::frame);
        QSignalSpy done(&fader, &Fader::finished);
        fader.start(from, to, 1000, 10);
        QTest::qWait(40);
        fader.finish();
        QCOMPARE(picture(frames.last()), to);
        const int count = int(frames.count());
        QTest::qWait(60);
        QCOMPARE(frames.count(), count);
        QCOMPARE(done.count(), 1);
    }
    {
        Fader fader;   // stop mid-fade: no more frames, no finished
        QSignalSpy frames(&fader, &Fader::frame);
        QSignalSpy done(&fader, &Fader::finished);
        fader.start(from, to, 1000, 10);
        fader.stop();
        const int count = int(frames.count());
        QTest::qWait(60);
        QCOMPARE(frames.count(), count);
        QCOMPARE(done.count(), 0);
    }
}

void TestFader::restart_goes_on_from_the_frame_shown()
{
    Fader fader;
    QSignalSpy frames(&fader, &Fader::frame);
    fader.start(filled(Qt::black), filled(Qt::white), 2000, 10);
    QTest::qWait(300);
    const QImage shown = fader.current();
    const int grey = qRed(shown.pixel(0, 0));
    QVERIFY(grey > 5 && grey < 250);
    // Towards red now: the first new step starts near the grey, not at black.
    fader.start(filled(Qt::black), filled(Qt::red), 400, 10);
    const QImage next = picture(frames.last());
    QVERIFY(qGreen(next.pixel(0, 0)) > grey / 2);
    QVERIFY(QTest::qWaitFor([&] { return !fader.running(); }, 2000));
    QCOMPARE(fader.current(), filled(Qt::red));
}

QTEST_MAIN(TestFader)
#include "test_fader.moc"
