// Passages, previews and fades on the real control window (offscreen, two
// 1920x1080 screens, the fake NDI runtime): typed and held ranges, paging
// with Next and Previous, the history, the two previews and the fades of the
// screens and the stream.

#include "frame_preview.h"
#include "history_strip.h"
#include "passage_fixture.h"
#include "range_grid.h"
#include "hold_detector.h"
#include "slide_renderer.h"
#include "test_control_fixture.h"
#include "verse_reader.h"
#include "widget_input.h"

#include <QPushButton>

#include <functional>
#include <QSignalSpy>
#include <QtTest>

using namespace versalume;
using namespace versalume::testing;

namespace {

// The page a live label names ("… · pagina 2/5"), as "2/5"; "" for none.
QString page_of(const QLabel* label)
{
    const QString text = label->text();
    const qsizetype at = text.lastIndexOf(QLatin1Char(' '));
    return text.contains(QStringLiteral("pagina")) ? text.mid(at + 1) : QString();
}

// Mean difference per channel of two images of one size.
double difference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size())
        return 255;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 4; ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (double(x.width()) * x.height() * 4);
}

void hold(QWidget* widget)
{
    press_and_hold(widget, HoldDetector::HOLD_MS + 150);
}

} // namespace

class TestPassageWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<ControlFixture> f;

    // prepare: settings written before the window is built.
    ControlWindow* open_window(const std::function<void(ControlFixture&)>& prepare = {})
    {
        f = std::make_unique<ControlFixture>();
        if (!fixture::write_passage_fixture_db(f->db_path()) || !f->open())
            return nullptr;
        f->set("ui/geometry", "0,0,1600,950");
        f->set("ui/maximised", false);
        if (prepare)
            prepare(*f);
        ControlWindow* w = f->build();
        if (!QTest::qWaitForWindowExposed(w) || !QTest::qWaitFor([w] { return !ui::status(w)->text().isEmpty(); }))
            return nullptr;
        return w;
    }

private slots:
    void cleanup() { f.reset(); }

    void typed_short_passage_is_one_slide()
    {
        ControlWindow* w = open_window();
        QVERIFY(w);
        type(w, QStringLiteral("1 cor 13 4-7"));
        QCOMPARE(ui::ready_label(w)->text(), QStringLiteral(u"PREGĂTIT:  1 Corinteni 13:4-7"));
        key(w, Qt::Key_Return);
        OutputWindow* out = w->output();
        QVERIFY(out->is_live());
        QCOMPARE(out->slide().reference, QStringLiteral("1 Corinteni 13:4-7"));
        QVERIFY(out->slide().primary().startsWith(QStringLiteral(u"⁴\u00a0Iubirea")));
        QVERIFY(out->slide().primary().contains(QStringLiteral(u"⁷\u00a0toate le suportă")));
        QCOMPARE(page_of(ui::live_label(w)), QString());
        QCOMPARE(ui::live_label(w)->text(), QStringLiteral("PE ECRAN:  1 Corinteni 13:4-7"));
        // Marked as one passage on the verse grid.
        QVERIFY(ui::verse_grid(w)->number_buttons().at(3)->isChecked());
        for (int n : {5, 6, 7})
            QCOMPARE(ui::verse_grid(w)->number_buttons().at(n - 1)->property("range").toString(), QStringLiteral("true"));
        QCOMPARE(ui::verse_grid(w)->number_buttons().at(7)->property("range").toString(), QStringLiteral("false"));
        // The history chip names the passage and brings it back whole.
        QCOMPARE(ui::history_strip(w)->chips().first()->text(), QStringLiteral("1 Corinteni 13:4-7"));
    }

    void long_passage_pages_with_next_and_previous()
    {
        ControlWindow* w = open_window();
        QVERIFY(w);
        type(w, QStringLiteral("ps 119 1-40"));
        key(w, Qt::Key_Return);
        OutputWindow* out = w->output();
        const QString first_page = page_of(ui::live_label(w));
        QVERIFY2(first_page.startsWith(QStringLiteral("1/")), qPrintable(ui::live_label(w)->text()));
        const int pages = first_page.mid(2).toInt();
        QVERIFY(pages >= 2);
        // Every page readable: the renderer's own test at this screen's size.
        const double min_pct = f->settings->get_double(QStringLiteral("output/min_text_pct"));
        for (int page = 1; page <= pages; ++page) {
            QCOMPARE(page_of(ui::live_label(w)), QStringLiteral("%1/%2").arg(page).arg(pages));
            QVERIFY(SlideRenderer::readable(out->slide(), out->size(), min_pct));
            QCOMPARE(out->slide().reference, QStringLiteral("Psalmii 119:1-40"));
            key(w, Qt::Key_Down);
        }
        // Past the last page: the verse after the passage.
        QCOMPARE(out->slide().reference, QStringLiteral("Psalmii 119:41"));
        QCOMPARE(page_of(ui::live_label(w)), QString());
        // Back into the passage by its chip, then before its first page.
        QCOMPARE(ui::history_strip(w)->chips().at(1)->text(), QStringLiteral("Psalmii 119:1-40"));
        tap(ui::history_strip(w)->chips().at(1));
        QCOMPARE(page_of(ui::live_label(w)), QStringLiteral("1/%1").arg(pages));
        key(w, Qt::Key_Down);
        key(w, Qt::Key_Up);
        QCOMPARE(page_of(ui::live_label(w)), QStringLiteral("1/%1").arg(pages));
        key(w, Qt::Key_Up);
        QVERIFY(w->session().live());
        QVERIFY(!w->session().live()->is_range());
        QCOMPARE(page_of(ui::live_label(w)), QString());
    }

    void held_verse_extends_the_ready_verse()
    {
        ControlWindow* w = open_window();
        QVERIFY(w);
        type(w, QStringLiteral("ps 23 2"));
        QTRY_VERIFY(ui::reader(w)->row(4) && ui::reader(w)->row(4)->isVisible());
        hold(ui::reader(w)->row(4));
        QCOMPARE(ui::ready_label(w)->text(), QStringLiteral(u"PREGĂTIT:  Psalmii 23:2-4"));
        for (int v = 1; v <= 6; ++v)
            QCOMPARE(ui::reader(w)->row(v)->property("range").toString() == QLatin1String("true"), v == 3 || v == 4);
        QCOMPARE(ui::verse_grid(w)->range_end(), std::optional<int>(4));
        key(w, Qt::Key_Return);
        QCOMPARE(w->output()->slide().reference, QStringLiteral("Psalmii 23:2-4"));
        QVERIFY(ui::search(w)->text().endsWith(QStringLiteral("23:2-4")));
    }

    // The live preview is the first screen's own frame, scaled; the ready
    // preview shows what PROJECT would put there.
    void previews_show_the_outputs_frames()
    {
        ControlWindow* w = open_window();
        QVERIFY(w);
        QVERIFY(ui::live_preview(w)->is_empty());
        type(w, QStringLiteral("ioan 3 16"));
        QTRY_VERIFY(!ui::ready_preview(w)->is_empty());
        const QImage ready = ui::ready_preview(w)->frame();
        QVERIFY(ui::live_preview(w)->is_empty());
        key(w, Qt::Key_Return);
        OutputWindow* out = w->output();
        QTRY_VERIFY(!ui::live_preview(w)->is_empty());
        QCOMPARE(ui::live_preview(w)->frame().cacheKey(), out->shown_frame().cacheKey());
        QCOMPARE(ready.size(), out->frame().size());
        QVERIFY(difference(ready, out->frame()) < 0.01);
        // What the preview paints is that frame scaled into its picture.
        const QImage painted = ui::live_preview(w)->grab().toImage();
        const QRect pic = ui::live_preview(w)->picture_rect();
        const QImage scaled = out->frame().scaled(pic.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY(difference(painted.copy(pic.adjusted(2, 2, -2, -2)), scaled.copy(QRect(QPoint(2, 2), pic.size() - QSize(4, 4)))) < 12);
        // A step while live: the preview follows; a new ready verse is drawn
        // only once the window is idle.
        key(w, Qt::Key_Down);
        QTRY_COMPARE(ui::live_preview(w)->frame().cacheKey(), out->shown_frame().cacheKey());
        key(w, Qt::Key_Escape);
        QTRY_VERIFY(ui::live_preview(w)->is_empty());
    }

    // The audience's screen has its new picture before the key's handling
    // returns, ahead of the control window's redrawing; so does the first
    // step of a fade.
    void screens_painted_before_the_key_returns()
    {
        ControlWindow* w = open_window();
        QVERIFY(w);
        type(w, QStringLiteral("ioan 3 16"));
        key(w, Qt::Key_Return);
        OutputWindow* out = w->output();
        QTRY_VERIFY(out->isVisible());
        QTest::qWait(50);
        for (const int transition : {0, 300}) {
            f->set("output/transition_ms", transition);
            QSignalSpy shown(out, &OutputWindow::frame_shown);
            key(w, Qt::Key_Down);   // handled at once, no event loop in between
            QVERIFY2(!shown.isEmpty(), transition ? "fading" : "cut");
            QCOMPARE(shown.last().at(0).value<QImage>().cacheKey(), out->shown_frame().cacheKey());
            if (transition == 0)
                QCOMPARE(shown.last().at(0).value<QImage>(), out->frame());
            QTRY_VERIFY_WITH_TIMEOUT(!out->fading(), 3000);
        }
    }

    // Fades on the screens: the first changed frame at once, the last one
    // exactly the slide's, and Escape during a fade ending it at once.
    void screens_fade_and_escape_ends_a_fade()
    {
        ControlWindow* w = open_window();
        QVERIFY(w);
        f->set("output/transition_ms", 300);
        type(w, QStringLiteral("ioan 3 16"));
        key(w, Qt::Key_Return);
        OutputWindow* out = w->output();
        QVERIFY(out->is_live());
        QVERIFY(out->fading());
        QTRY_VERIFY(!out->fading());
        QCOMPARE(out->shown_frame(), out->frame());
        const QImage before = out->frame();
        key(w, Qt::Key_Down);   // 3:17
        QVERIFY(out->fading());
        const QImage first = out->shown_frame();
        QVERIFY(first != before);
        QVERIFY(first != out->frame());
        QTRY_VERIFY_WITH_TIMEOUT(!out->fading(), 3000);
        QCOMPARE(out->shown_frame(), out->frame());

        // Release fades out, the screen no longer counts as on air.
        key(w, Qt::Key_Escape);
        QVERIFY(out->is_live());
        QVERIFY(out->fading());
        QVERIFY(!w->session().on_air());
        QTRY_VERIFY_WITH_TIMEOUT(!out->is_live(), 3000);

        // Escape during a fade: off at once, nothing left running.
        key(w, Qt::Key_Return);
        QVERIFY(out->fading());
        key(w, Qt::Key_Escape);
        QVERIFY(!out->is_live());
        QVERIFY(!out->fading());
        QTest::qWait(400);
        QVERIFY(!out->is_live());
        // And during a fade out, a second Escape ends it.
        key(w, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!out->fading(), 3000);
        key(w, Qt::Key_Escape);
        QVERIFY(out->fading());
        key(w, Qt::Key_Escape);
        QVERIFY(!out->is_live());
        QVERIFY(!out->fading());
    }

    // The stream fades too, alpha included, and ends on the exact frame.
    void stream_fades_with_alpha()
    {
        FakeNdiState* fake = fake_ndi();
        QVERIFY2(fake, "run through ctest, which points NDI_RUNTIME_DIR_V6 at the fake runtime");
        ControlWindow* w = open_window([](ControlFixture& fx) {
            fx.set("ndi/enabled", true);
            fx.set("ndi/background", "transparent");
            fx.set("ndi/width", 640);
            fx.set("ndi/height", 360);
            fx.set("output/transition_ms", 300);
        });
        QVERIFY(w);
        NdiOutput* ndi = w->stream();
        type(w, QStringLiteral("ioan 3 16"));
        key(w, Qt::Key_Return);
        QVERIFY(ndi->fading());
        // The text fades in over nothing: its pixels' alpha only grows.
        const QImage target = ndi->frame();
        QPoint text_pixel(-1, -1);
        for (int y = 0; y < target.height() && text_pixel.x() < 0; ++y)
            for (int x = 0; x < target.width(); ++x)
                if (qAlpha(target.pixel(x, y)) == 255) {
                    text_pixel = QPoint(x, y);
                    break;
                }
        QVERIFY(text_pixel.x() >= 0);
        QCOMPARE(qAlpha(target.pixel(0, 0)), 0);
        int last = -1, steps = 0;
        while (ndi->fading()) {
            const int a = qAlpha(ndi->sent_frame().pixel(text_pixel));
            QVERIFY(a >= last);
            if (a != last)
                ++steps;
            last = a;
            QTest::qWait(5);
        }
        QVERIFY2(steps >= 3, qPrintable(QString::number(steps)));
        QCOMPARE(ndi->sent_frame(), target);
        QTRY_VERIFY(fake->sends > 0);
        QCOMPARE(fake->wrong_size_frames, 0);

        // Fade out to full transparency, then the stream stops.
        key(w, Qt::Key_Escape);
        QVERIFY(ndi->fading());
        QTRY_VERIFY_WITH_TIMEOUT(!ndi->fading(), 3000);
        const QImage gone = ndi->sent_frame();
        for (int y = 0; y < gone.height(); y += 7)
            for (int x = 0; x < gone.width(); x += 7)
                QCOMPARE(qAlpha(gone.pixel(x, y)), 0);
        QCOMPARE(w->ndi_sender()->status(), QStringLiteral("disabled"));
    }
};

QTEST_MAIN(TestPassageWindow)
#include "test_passage_window.moc"
