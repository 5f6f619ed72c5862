// Rendering of slides, checked on the pixels of the frames the renderer
// paints, and the screen output window around it.

#include "fit_cache.h"
#include "output_window.h"
#include "settings.h"
#include "slide.h"
#include "slide_renderer.h"

#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

using namespace versalume;

namespace {

const char* const ROLE_SCREEN = "screen";
const char* const ROLE_NDI = "ndi";

const QColor RED(255, 0, 0);
const QColor BLUE(0, 0, 255);

// Far too long to fit any band of these tests even at 8 px.
QString endless_text()
{
    return QStringLiteral("lumina ").repeated(4000).trimmed();
}

Line make_line(const QString& text, const QString& color = QStringLiteral("#ffffff"),
               const QString& background = QString(), double weight = 50.0,
               const QString& slot = QStringLiteral("first"))
{
    Line line;
    line.text = text;
    line.color = color;
    line.background = background;
    line.weight = weight;
    line.slot = slot;
    return line;
}

QRgb opaque(const QColor& c)
{
    return c.rgba();
}

bool row_is(const QImage& img, int y, QRgb color)
{
    for (int x = 0; x < img.width(); ++x) {
        if (img.pixel(x, y) != color)
            return false;
    }
    return true;
}

bool all_pixels(const QImage& img, const QRect& area, QRgb color)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (img.pixel(x, y) != color)
                return false;
        }
    }
    return true;
}

int count_pixels(const QImage& img, const QRect& area, QRgb color)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += img.pixel(x, y) == color ? 1 : 0;
    }
    return n;
}

} // namespace

class TestOutput : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;

    // A window of the given size whose frames are rendered without showing it.
    std::unique_ptr<OutputWindow> window(int w = 600, int h = 400)
    {
        auto win = std::make_unique<OutputWindow>();
        win->setAttribute(Qt::WA_DontShowOnScreen);
        win->resize(w, h);
        return win;
    }

    // The slide dressed as the settings say for a screen or the stream.
    Slide styled(const Slide& slide, const char* role = ROLE_SCREEN)
    {
        Slide out = slide;
        out.style = slide_style(*m_settings, QLatin1String(role) == QLatin1String(ROLE_NDI) ? OutputKind::Stream
                                                                                          : OutputKind::Screen);
        return out;
    }

    QImage render(const Slide& slide, int w = 600, int h = 400, const char* role = ROLE_SCREEN)
    {
        SlideRenderer renderer;
        return renderer.render(styled(slide, role), QSize(w, h)).convertToFormat(QImage::Format_ARGB32);
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(m_dir.filePath("halvern.ini"));
        m_settings = std::make_unique<Settings>(m_dir.filePath("halvern.ini"));
    }

    void cleanup() { m_settings.reset(); }

    void slide_keys_and_texts()
    {
        Slide a;
        a.reference = "Ioan 3:16";
        a.lines = {make_line("Fiindcă atât de mult"), make_line("For God so loved")};
        Slide b = a;
        QVERIFY(a == b);
        QCOMPARE(a.primary(), QString("Fiindcă atât de mult"));
        QCOMPARE(a.secondary(), QString("For God so loved"));
        b.lines[1].slot = "second";
        QVERIFY(a != b);
        b = a;
        b.lines[0].max_pct = 9.5;
        QVERIFY(a != b);
        QCOMPARE(Slide().primary(), QString());
        b.lines.removeLast();
        QCOMPARE(b.secondary(), QString());
    }

    // Nothing to say shows the background alone: no stripe, no reference.
    void empty_lines_show_background_only_data()
    {
        QTest::addColumn<QString>("bg");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("colour") << "#102030" << QColor("#102030");
        QTest::newRow("unparsable colour is opaque black") << "no-such-colour" << QColor(Qt::black);
    }
    void empty_lines_show_background_only()
    {
        QFETCH(QString, bg);
        QFETCH(QColor, expected);
        m_settings->set("output/bg_color", bg);
        Slide slide;
        slide.reference = "Ioan 3:16";
        slide.lines = {make_line("", "#ffffff", "#ff0000"), make_line("", "#ffffff", "#00ff00")};
        const QImage img = render(slide);
        QVERIFY(all_pixels(img, img.rect(), opaque(expected)));
    }

    // Margin 0: the first stripe starts at the top edge and keeps its full
    // height h + 2 * pad even though its top is held there.
    void stripes_at_margin_zero()
    {
        m_settings->set("output/margin_pct", 0.0);
        m_settings->set("output/gap_pct", 4.0);      // g = 16 at H = 400
        m_settings->set("output/show_reference", false);
        Slide slide;
        slide.lines = {make_line(endless_text(), "#ff0000", "#ff0000"),
                       make_line(endless_text(), "#0000ff", "#0000ff")};
        const QImage img = render(slide);
        // Bands 192 each, pad 6: stripe 1 covers rows 0..203, stripe 2 starts
        // at 192 + 16 - 6 = 202 and runs past the bottom edge.
        QVERIFY(row_is(img, 0, opaque(RED)));
        QVERIFY(row_is(img, 201, opaque(RED)));
        QVERIFY(row_is(img, 202, opaque(BLUE)));
        QVERIFY(row_is(img, 399, opaque(BLUE)));
    }

    // The bands share the text box by weight, any weight below 10 counting as
    // 10. Stripes (text in the stripe's colour) make the band boundary visible.
    void bands_follow_weights_data()
    {
        QTest::addColumn<double>("w1");
        QTest::addColumn<double>("w2");
        QTest::addColumn<int>("band1");
        QTest::newRow("5:95 counts as 10:95") << 5.0 << 95.0 << 38;
        QTest::newRow("50:50") << 50.0 << 50.0 << 200;
        QTest::newRow("0:0 counts as 10:10") << 0.0 << 0.0 << 200;
        QTest::newRow("-20:30 counts as 10:30") << -20.0 << 30.0 << 100;
        QTest::newRow("60:40") << 60.0 << 40.0 << 240;
    }
    void bands_follow_weights()
    {
        QFETCH(double, w1);
        QFETCH(double, w2);
        QFETCH(int, band1);
        m_settings->set("output/margin_pct", 0.0);
        m_settings->set("output/gap_pct", 0.0);
        m_settings->set("output/show_reference", false);
        Slide slide;
        slide.lines = {make_line(endless_text(), "#ff0000", "#ff0000", w1),
                       make_line(endless_text(), "#0000ff", "#0000ff", w2)};
        const QImage img = render(slide);
        const int pad = 6;
        QVERIFY(row_is(img, band1 - pad - 1, opaque(RED)));
        QVERIFY(row_is(img, band1 - pad, opaque(BLUE)));
    }

    // A text that cannot fit even at 8 px stays inside its band.
    void unfittable_text_is_clipped_to_its_band()
    {
        m_settings->set("output/margin_pct", 10.0);  // 40 px at H = 400
        m_settings->set("output/show_reference", false);
        Slide slide;
        slide.lines = {make_line(endless_text())};
        const QImage img = render(slide);
        const QRgb black = opaque(Qt::black);
        QVERIFY(all_pixels(img, QRect(0, 0, 600, 40), black));
        QVERIFY(all_pixels(img, QRect(0, 360, 600, 40), black));
        QVERIFY(all_pixels(img, QRect(0, 0, 40, 400), black));
        QVERIFY(count_pixels(img, QRect(40, 40, 520, 320), black) < 520 * 320);
    }

    void fit_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("max_px");
        QTest::addColumn<bool>("has_font");
        QTest::addColumn<int>("px");
        QTest::newRow("empty text") << QSize(500, 500) << "" << 50.0 << false << 0;
        QTest::newRow("7 px high") << QSize(500, 7) << "Amen" << 50.0 << false << 0;
        QTest::newRow("7 px wide") << QSize(7, 500) << "Amen" << 50.0 << false << 0;
        QTest::newRow("short text reaches the cap") << QSize(1000, 1000) << "Amen" << 50.7 << true << 50;
        QTest::newRow("tiny cap searches up to 9") << QSize(1000, 1000) << "Amen" << 3.0 << true << 9;
        QTest::newRow("unfittable gives 8") << QSize(200, 40) << endless_text() << 60.0 << true << 8;
    }
    void fit()
    {
        QFETCH(QSize, size);
        QFETCH(QString, text);
        QFETCH(double, max_px);
        QFETCH(bool, has_font);
        QFETCH(int, px);
        const QRect rect(QPoint(0, 0), size);
        const FitResult fit = SlideRenderer::fit(rect, text, "DejaVu Sans", false, max_px);
        QCOMPARE(fit.font.has_value(), has_font);
        if (!has_font) {
            QCOMPARE(fit.height, 0);
            return;
        }
        QCOMPARE(fit.font->pixelSize(), px);
        QVERIFY(fit.height > 0 && fit.height <= size.height());
    }

    // A fitted size is the largest that fits: one pixel more does not.
    void fit_is_largest_that_fits()
    {
        const QRect rect(0, 0, 700, 300);
        const QString text = "Fiindcă atât de mult a iubit Dumnezeu lumea, că a dat pe singurul Lui Fiu";
        const FitResult fit = SlideRenderer::fit(rect, text, "DejaVu Sans", true, 200);
        QVERIFY(fit.font);
        QFont bigger = *fit.font;
        bigger.setPixelSize(fit.font->pixelSize() + 1);
        const QRect need = QFontMetrics(bigger).boundingRect(rect, Qt::AlignCenter | Qt::TextWordWrap, text);
        QVERIFY(need.height() > rect.height() || need.width() > rect.width());
    }

    void reference_label_drawn_in_its_band_data()
    {
        QTest::addColumn<bool>("show");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("shown") << true << "Ioan 3:16" << true;
        QTest::newRow("switched off") << false << "Ioan 3:16" << false;
        QTest::newRow("empty reference") << true << "" << false;
    }
    void reference_label_drawn_in_its_band()
    {
        QFETCH(bool, show);
        QFETCH(QString, reference);
        QFETCH(bool, drawn);
        m_settings->set("output/show_reference", show);
        m_settings->set("output/reference_color", "#00ff00");
        m_settings->set("output/reference_pct", 8.0);
        Slide slide;
        slide.reference = reference;
        slide.lines = {make_line("Amen")};
        const QImage img = render(slide);
        // Margin 24, ref_h = 57: the band is rows 318..374.
        const int green = count_pixels(img, QRect(0, 318, 600, 57), opaque(QColor("#00ff00")));
        QCOMPARE(green > 0, drawn);
        QCOMPARE(count_pixels(img, QRect(0, 0, 600, 318), opaque(QColor("#00ff00"))), 0);
    }

    // The stream's transparent background leaves every untouched pixel fully
    // transparent; plain blocks drop the stripes.
    void ndi_transparent_background_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::newRow("stripes") << false;
        QTest::newRow("plain blocks") << true;
    }
    void ndi_transparent_background()
    {
        QFETCH(bool, plain);
        m_settings->set("ndi/background", "transparent");
        m_settings->set("ndi/plain_blocks", plain);
        m_settings->set("output/bg_color", "#336699");
        Slide slide;
        slide.reference = "Ioan 3:16";
        slide.lines = {make_line("Amen", "#ffffff", "#ff0000")};
        const QImage img = render(slide, 600, 400, ROLE_NDI);
        // Margin 24 px: the top rows hold nothing but (maybe) the stripe.
        QVERIFY(all_pixels(img, QRect(0, 0, 600, 20), 0));
        int red_at_left = 0;
        for (int y = 0; y < img.height(); ++y)
            red_at_left += img.pixel(0, y) == opaque(RED) ? 1 : 0;
        QCOMPARE(red_at_left > 0, !plain);
        // Without the stripe, column 0 is untouched from top to bottom.
        if (plain)
            QVERIFY(all_pixels(img, QRect(0, 0, 1, 400), 0));
        QVERIFY(count_pixels(img, img.rect(), 0) < 600 * 400);
    }

    void ndi_custom_background_fills_without_image()
    {
        m_settings->set("ndi/background", "custom");
        m_settings->set("ndi/bg_color", "#204060");
        Slide slide;
        const QImage img = render(slide, 200, 100, ROLE_NDI);
        QVERIFY(all_pixels(img, img.rect(), opaque(QColor("#204060"))));
    }

    // Custom stream colours replace the line's own, slot by slot; an empty one
    // keeps the line's colour, and the projector windows ignore them.
    void ndi_custom_text_colours_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        QTest::newRow("ndi") << QString(ROLE_NDI) << QColor("#00ff00") << QColor("#ff00ff");
        QTest::newRow("screen") << QString(ROLE_SCREEN) << QColor("#ffff00") << QColor("#ff00ff");
    }
    void ndi_custom_text_colours()
    {
        QFETCH(QString, role);
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        m_settings->set("ndi/text_mode", "custom");
        m_settings->set("ndi/primary_color", "#00ff00");
        m_settings->set("ndi/secondary_color", "");
        m_settings->set("output/gap_pct", 10.0);
        m_settings->set("output/show_reference", false);
        Slide slide;
        slide.lines = {make_line("HHHH", "#ffff00", "", 50, "first"),
                       make_line("HHHH", "#ff00ff", "", 50, "second")};
        for (Line& line : slide.lines)
            line.max_pct = 30;
        const QImage img = render(slide, 600, 400, role.toLatin1().constData());
        const QRect top(0, 0, 600, 200), bottom(0, 200, 600, 200);
        QVERIFY(count_pixels(img, top, opaque(first)) > 100);
        QVERIFY(count_pixels(img, bottom, opaque(second)) > 100);
        QCOMPARE(count_pixels(img, top, opaque(second)), 0);
        QCOMPARE(count_pixels(img, bottom, opaque(first)), 0);
    }

    // Text above 64 px is drawn from the window's own glyph images: the same
    // wrapping, the same places and the same amount of ink as drawText, each
    // pixel within a small antialiasing difference.
    void large_text_matches_draw_text_data()
    {
        QTest::addColumn<int>("px");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("text");
        const QString verse = "Fiindcă atât de mult a iubit Dumnezeu lumea, că a dat pe singurul Lui Fiu, "
                              "pentru ca oricine crede în El să nu piară.";
        QTest::newRow("65 px, wrapped") << 65 << false << QRect(20, 10, 860, 560) << verse;
        QTest::newRow("120 px, bold, odd origin") << 120 << true << QRect(33, 17, 850, 570) << "Isus a plâns.";
        QTest::newRow("line breaks and tabs") << 80 << false << QRect(0, 0, 900, 600)
                                              << "Line one\nline two\r\ttabbed ȘȚĂÎÂ";
        QTest::newRow("overflow is clipped") << 140 << false << QRect(0, 150, 600, 200) << verse;
    }
    void large_text_matches_draw_text()
    {
        QFETCH(int, px);
        QFETCH(bool, bold);
        QFETCH(QRect, rect);
        QFETCH(QString, text);
        QFont font("DejaVu Sans");
        font.setBold(bold);
        font.setPixelSize(px);
        const QColor bg("#203040"), ink("#ffee99");
        QImage expected(900, 600, QImage::Format_ARGB32_Premultiplied);
        expected.fill(bg);
        QImage actual = expected;
        {
            QPainter p(&expected);
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            p.setFont(font);
            p.setPen(ink);
            p.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, text);
        }
        SlideRenderer renderer;
        for (int round = 0; round < 2; ++round) {  // rasterised, then from the cache
            actual.fill(bg);
            QPainter p(&actual);
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            renderer.draw(p, rect, text, font, ink);
            p.end();
            QRect inked[2];
            qint64 amount[2] = {0, 0};
            int worst = 0;
            for (int y = 0; y < expected.height(); ++y) {
                for (int x = 0; x < expected.width(); ++x) {
                    const int e = qGreen(expected.pixel(x, y)) - bg.green();
                    const int a = qGreen(actual.pixel(x, y)) - bg.green();
                    worst = std::max(worst, std::abs(e - a));
                    for (const auto& [i, v] : {std::pair{0, e}, std::pair{1, a}}) {
                        amount[i] += v;
                        if (v > 0)
                            inked[i] |= QRect(x, y, 1, 1);
                    }
                }
            }
            QVERIFY2(worst <= 48, qPrintable(QString::number(worst)));
            QVERIFY(!inked[0].isEmpty());
            for (const int d : {inked[0].left() - inked[1].left(), inked[0].top() - inked[1].top(),
                                inked[0].right() - inked[1].right(), inked[0].bottom() - inked[1].bottom()})
                QVERIFY2(std::abs(d) <= 1, qPrintable(QString::number(d)));
            QVERIFY(std::abs(amount[0] - amount[1]) * 200 < amount[0]);
        }
    }

    // One glyph in two colours: each keeps its own colour.
    void large_glyphs_keep_their_colour()
    {
        QFont font("DejaVu Sans");
        font.setPixelSize(100);
        QImage img(400, 300, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        SlideRenderer renderer;
        renderer.draw(p, QRect(0, 0, 400, 150), "HH", font, RED);
        renderer.draw(p, QRect(0, 150, 400, 150), "HH", font, BLUE);
        p.end();
        QVERIFY(count_pixels(img, QRect(0, 0, 400, 150), opaque(RED)) > 500);
        QVERIFY(count_pixels(img, QRect(0, 150, 400, 150), opaque(BLUE)) > 500);
        QCOMPARE(count_pixels(img, QRect(0, 0, 400, 150), opaque(BLUE)), 0);
        QCOMPARE(count_pixels(img, QRect(0, 150, 400, 150), opaque(RED)), 0);
    }

    // The reference keeps its colour on the stream whatever the text mode.
    void ndi_reference_colour_not_overridden()
    {
        m_settings->set("ndi/text_mode", "custom");
        m_settings->set("output/reference_color", "#00ff00");
        m_settings->set("output/reference_pct", 8.0);
        Slide slide;
        slide.reference = "Ioan 3:16";
        slide.lines = {make_line("Amen")};
        const QImage img = render(slide, 600, 400, ROLE_NDI);
        QVERIFY(count_pixels(img, QRect(0, 318, 600, 57), opaque(QColor("#00ff00"))) > 0);
    }

    // One rendering per change: the same slide again is no new frame.
    void rendered_once_per_change()
    {
        SlideRenderer renderer;
        const QSize size(320, 240);
        Slide slide;
        slide.lines = {make_line("Amen")};
        const QImage first = renderer.render(styled(slide, ROLE_NDI), size);
        QVERIFY(renderer.painted());
        const Slide same = slide;
        const QImage again = renderer.render(styled(same, ROLE_NDI), size);
        QVERIFY(!renderer.painted());
        QCOMPARE(again.cacheKey(), first.cacheKey());

        // A style setting is part of the slide, and so of the frame's key.
        m_settings->set("output/bg_color", "#0000ff");
        const QImage restyled = renderer.render(styled(slide, ROLE_NDI), size);
        QVERIFY(renderer.painted());
        QCOMPARE(restyled.pixel(0, 0), opaque(BLUE));

        slide.lines[0].text = "Aleluia";
        renderer.render(styled(slide, ROLE_NDI), size);
        QVERIFY(renderer.painted());

        renderer.invalidate();
        renderer.render(styled(slide, ROLE_NDI), size);
        QVERIFY(renderer.painted());

        // Another size is another frame.
        renderer.render(styled(slide, ROLE_NDI), QSize(640, 360));
        QVERIFY(renderer.painted());
    }

    // Renderers sharing a frame cache (two projectors of one size) paint a
    // slide once and hold the very same image; a background picture
    // replaced on disk is a new frame even for the same slide.
    void frames_shared_between_renderers()
    {
        const QString path = m_dir.filePath("shared-bg.png");
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(RED);
        QVERIFY(picture.save(path));
        m_settings->set("output/bg_image", path);
        auto frames = std::make_shared<FrameCache>();
        SlideRenderer a, b, apart;
        a.set_frames(frames);
        b.set_frames(frames);
        Slide slide;
        slide.lines = {make_line("Amen")};
        const QSize size(320, 240);
        const QImage first = a.render(styled(slide), size);
        const QImage second = b.render(styled(slide), size);
        QVERIFY(b.painted());   // a new frame for b, though a painted it
        QCOMPARE(second.cacheKey(), first.cacheKey());
        // Another size, or a renderer of its own, paints afresh.
        QVERIFY(b.render(styled(slide), QSize(160, 120)).cacheKey() != first.cacheKey());
        QVERIFY(apart.render(styled(slide), size).cacheKey() != first.cacheKey());
        QCOMPARE(apart.render(styled(slide), size), first);

        // The picture replaced (another size, another time): a new frame.
        picture.fill(BLUE);
        QVERIFY(picture.save(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        file.close();
        const QImage replaced = a.render(styled(slide), size);
        QVERIFY(a.painted());
        QCOMPARE(replaced.pixel(0, 0), opaque(BLUE));
        QCOMPARE(b.render(styled(slide), size).cacheKey(), replaced.cacheKey());

        // Invalidating one forgets the shared frames too.
        a.invalidate();
        QVERIFY(a.render(styled(slide), size).cacheKey() != replaced.cacheKey());
        QVERIFY(a.painted());
        // Frames that no renderer shows any more are let go.
        slide.lines = {make_line("Aleluia")};
        a.render(styled(slide), size);
        b.render(styled(slide), size);
        QCOMPARE(frames->size(), 1);
    }

    // Page fits remembered: the same answers as the renderer's own test,
    // asked once per slide, size and minimum, whoever asks.
    void fits_remembered_per_slide_and_size()
    {
        FitCache fits;
        Slide short_text, long_text;
        short_text.lines = {make_line("Amen")};
        long_text.lines = {make_line(QStringLiteral("lumina lumii ").repeated(200))};
        short_text.lines[0].max_pct = long_text.lines[0].max_pct = 12;
        struct Case {
            const Slide* slide;
            QSize size;
            double min_pct;
        };
        const Case cases[] = {
            {&short_text, {1920, 1080}, 5}, {&long_text, {1920, 1080}, 5}, {&long_text, {1920, 1080}, 1},
            {&long_text, {640, 360}, 5},    {&short_text, {640, 360}, 5},
        };
        for (const Case& c : cases)
            QCOMPARE(fits.readable(styled(*c.slide), c.size, c.min_pct),
                     SlideRenderer::readable(styled(*c.slide), c.size, c.min_pct));
        QCOMPARE(fits.size(), 5);
        QVERIFY(fits.readable(styled(short_text), {1920, 1080}, 5));
        QVERIFY(!fits.readable(styled(long_text), {1920, 1080}, 5));
        QCOMPARE(fits.size(), 5);
    }

    // The screen window paints its slide as the renderer does.
    void window_frame_is_the_renderers()
    {
        auto win = window();
        Slide slide;
        slide.lines = {make_line("Amen", "#ffffff", "#ff0000")};
        win->show_slide(styled(slide));
        QCOMPARE(win->frame().convertToFormat(QImage::Format_ARGB32), render(slide));
        const qint64 key = win->frame().cacheKey();
        QCOMPARE(win->frame().cacheKey(), key);
    }

    void zero_size_renders_one_pixel()
    {
        auto win = window(0, 0);
        QCOMPARE(win->size(), QSize(0, 0));
        Slide slide;
        slide.reference = "Ioan 3:16";
        slide.lines = {make_line("Amen", "#ffffff", "#ff0000")};
        win->show_slide(styled(slide));
        QCOMPARE(win->frame().size(), QSize(1, 1));
    }

    // A background image covers the whole output; one that is missing or
    // broken leaves the colour alone.
    void background_image_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("valid") << "valid" << QColor("#00ff00");
        QTest::newRow("missing") << "missing" << QColor("#204060");
        QTest::newRow("corrupt") << "corrupt" << QColor("#204060");
    }
    void background_image()
    {
        QFETCH(QString, kind);
        QFETCH(QColor, expected);
        const QString path = m_dir.filePath(kind + ".png");
        if (kind == "valid") {
            QImage src(100, 50, QImage::Format_RGB32);
            src.fill(QColor("#00ff00"));
            QVERIFY(src.save(path));
        } else if (kind == "corrupt") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\x89PNG\r\n\x1a\n this is not an image");
        }
        m_settings->set("output/bg_color", "#204060");
        m_settings->set("output/bg_image", path);
        Slide slide;
        slide.lines = {make_line("")};
        const QImage img = render(slide);
        QVERIFY(all_pixels(img, img.rect(), opaque(expected)));
    }

    // The image is centred and overhangs equally: a 2:1 image with a red left
    // and a blue right half on a 1:1 output shows the middle half.
    void background_image_is_centred()
    {
        const QString path = m_dir.filePath("halves.png");
        QImage src(200, 100, QImage::Format_RGB32);
        src.fill(RED);
        QPainter(&src).fillRect(100, 0, 100, 100, BLUE);
        QVERIFY(src.save(path));
        m_settings->set("output/bg_image", path);
        const QImage img = render(Slide(), 300, 300);
        QCOMPARE(img.pixel(10, 150), opaque(RED));
        QCOMPARE(img.pixel(289, 150), opaque(BLUE));
    }

    void describe_target_without_screen()
    {
        auto win = window();
        QCOMPARE(win->describe_target(), QString("—"));
    }

    // A window with a parent hands its key presses on, so the operator's
    // keys keep working when an output window has the focus.
    void key_presses_go_to_the_parent()
    {
        struct KeyCounter : QObject {
            int keys = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                keys += e->type() == QEvent::KeyPress ? 1 : 0;
                return false;
            }
        } counter;
        QWidget parent;
        parent.installEventFilter(&counter);
        OutputWindow win(&parent);
        QVERIFY(win.isWindow());
        QTest::keyClick(&win, Qt::Key_Escape);
        QCOMPARE(counter.keys, 1);
    }

    void window_setup()
    {
        auto win = window();
        QVERIFY(win->isWindow());
        QVERIFY(!win->isVisible());
        QVERIFY(!win->is_live());
        QCOMPARE(win->windowTitle(), QString("Versalume — Output"));
        QCOMPARE(win->cursor().shape(), Qt::BlankCursor);
        QVERIFY(win->testAttribute(Qt::WA_OpaquePaintEvent));
        QCOMPARE(win->slide().key(), Slide().key());
    }
};

QTEST_MAIN(TestOutput)
#include "test_output.moc"
