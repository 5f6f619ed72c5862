// Cross-fades: the blend of two frames, alpha included, and the fader that
// steps through it at a display's rate and ends on the target frame exactly.

#include "fader.h"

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

} // namespace

class TestFader : public QObject {
    Q_OBJECT

private slots:
    void blend_data();
    void blend();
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
    QCOMPARE(frames.last().at(0).value<QImage>(), to);
    QCOMPARE(fader.current(), to);
    // The alpha of a pixel that ends transparent only falls; that of the
    // pixel that ends opaque never drops.
    int last_alpha = 256;
    for (const QList<QVariant>& f : frames) {
        const int a = qAlpha(f.at(0).value<QImage>().pixel(0, 0));
        QVERIFY(a <= last_alpha);
        last_alpha = a;
        QCOMPARE(qAlpha(f.at(0).value<QImage>().pixel(3, 3)), 255);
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
    const QImage first = frames.first().at(0).value<QImage>();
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
        QCOMPARE(frames.first().at(0).value<QImage>(), to);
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
        QCOMPARE(frames.last().at(0).value<QImage>(), to);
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
    const QImage next = frames.last().at(0).value<QImage>();
    QVERIFY(qGreen(next.pixel(0, 0)) > grey / 2);
    QVERIFY(QTest::qWaitFor([&] { return !fader.running(); }, 2000));
    QCOMPARE(fader.current(), filled(Qt::red));
}

QTEST_MAIN(TestFader)
#include "test_fader.moc"
