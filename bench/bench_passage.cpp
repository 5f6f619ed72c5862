// Prints what passages and fades cost:
//   - one frame of an 8-verse passage (two languages, raised verse numbers)
//     at 1920x1080 and 3840x2160, short verses and long ones, and the paging
//     of Psalm 119:1-40 for one 1080p output;
//   - a one-second cross-fade with two 1920x1080 screens and the NDI stream
//     at 1080p and 60 fps: the frames each output got per second, how long
//     the event loop was held at a time, and the GUI thread's work of one
//     fade step, the former way beside the present one.
// Database: the test tree's passage fixture (1 Corinthians 13 with the real
// English of 13:4-7, Psalm 119 with verses of some 150 characters).

#include "bench_setup.h"
#include "control_window.h"
#include "fader.h"
#include "fit_cache.h"
#include "ndi_out.h"
#include "ndi_output.h"
#include "output_window.h"
#include "passage_fixture.h"
#include "projection_session.h"
#include "slide_renderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace versalume;

namespace {

void report(const char* what, std::vector<double> ms, double goal)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-52s median %8.3f ms   max %8.3f ms   (goal < %g ms, %zu runs)\n", what, ms[ms.size() / 2],
                ms.back(), goal, ms.size());
}

using bench::timings;

void bench_passage_frames(ProjectionSession& session, NdiOutput& sizer)
{
    struct Case {
        const char* name;
        RefTriple passage;
        QSize size;
        double goal;
    };
    {
        // The same work for one verse, measured alongside as the yardstick of
        // the machine's load at the time.
        sizer.set_size({1920, 1080});
        const Slide verse = session.slide_for({}, OutputKind::Screen, 43, 3, 16);
        SlideRenderer renderer;
        report("one-verse frame 1920x1080, Ioan 3:16 (yardstick)", timings(30, [&] {
                   renderer.invalidate();
                   renderer.render(verse, {1920, 1080});
               }),
               8);
    }
    const Case cases[] = {
        {"passage frame 1920x1080, 1 Cor 13:1-8", {46, 13, 1, 8}, {1920, 1080}, 8},
        {"passage frame 3840x2160, 1 Cor 13:1-8", {46, 13, 1, 8}, {3840, 2160}, 25},
        {"passage frame 1920x1080, Ps 119:1-8 (long verses)", {19, 119, 1, 8}, {1920, 1080}, 8},
        {"passage frame 3840x2160, Ps 119:1-8 (long verses)", {19, 119, 1, 8}, {3840, 2160}, 25},
    };
    for (const Case& c : cases) {
        sizer.set_size(c.size);
        const QList<int> verses = session.passage_verses(c.passage);
        const QList<PageSpan> pages = session.pages_for(sizer, c.passage, verses);
        const Slide slide = session.passage_slide({}, OutputKind::Screen, c.passage, verses, pages.first());
        SlideRenderer renderer;
        report(qPrintable(QStringLiteral("%1 (page 1/%2)").arg(QLatin1String(c.name)).arg(pages.size())),
               timings(30, [&] {
                   renderer.invalidate();
                   renderer.render(slide, c.size);
               }),
               c.goal);
    }
    sizer.set_size({1920, 1080});
    const RefTriple psalm{19, 119, 1, 40};
    const QList<int> verses = session.passage_verses(psalm);
    int pages = 0;
    // Each run pages afresh (as every output did before), then once more as
    // a second output of the same size and style, or the passage projected
    // again, now does: from the fits the first one found.
    std::vector<double> cold, warm;
    for (int run = 0; run < 11; ++run) {
        sizer.share(nullptr, std::make_shared<FitCache>());
        QElapsedTimer t;
        t.start();
        pages = int(session.pages_for(sizer, psalm, verses).size());
        cold.push_back(double(t.nsecsElapsed()) / 1e6);
        t.start();
        session.pages_for(sizer, psalm, verses);
        warm.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    cold.erase(cold.begin());   // the first warms the font caches
    warm.erase(warm.begin());
    report("paging Ps 119:1-40 at 1080p, before: each output", cold, 16);
    report("paging Ps 119:1-40 at 1080p, after: an output of a size paged", warm, 16);
    std::printf("  Ps 119:1-40 at 1080p: %d pages\n", pages);
}

void bench_fade(ControlWindow& w)
{
    ProjectionSession& session = w.session();
    NdiOutput* ndi = w.stream();
    QList<int> shown(w.outputs().size(), 0);
    std::vector<double> gaps;                   // between two pictures of screen 1
    QElapsedTimer since;
    QObject counting;   // the counters' connections end with this function
    for (int i = 0; i < w.outputs().size(); ++i) {
        const auto count = [&shown, &gaps, &since, i] {
            ++shown[i];
            if (i == 0) {
                if (since.isValid())
                    gaps.push_back(double(since.nsecsElapsed()) / 1e6);
                since.start();
            }
        };
        QObject::connect(w.outputs()[i], &OutputWindow::frame_shown, &counting, count);
    }

    session.select(43, 3, 16);
    session.project();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);

    std::fill(shown.begin(), shown.end(), 0);
    gaps.clear();
    since.invalidate();
    const int sent_before = ndi->frames_handed();
    QElapsedTimer clock;
    clock.start();
    session.select(43, 3, 17);
    session.project();
    // Waits for events as the program's own loop does, leaving the CPU to
    // the sender thread in between.
    while (ndi->fading() || std::any_of(w.outputs().begin(), w.outputs().end(), [](OutputWindow* o) { return o->fading(); }))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const int sent = ndi->frames_handed() - sent_before;
    for (int i = 0; i < shown.size(); ++i)
        std::printf("fade 1 s: screen %d showed %d frames  = %.1f fps\n", i + 1, shown[i], shown[i] / seconds);
    std::printf("fade 1 s: NDI stream was handed %d frames = %.1f fps (over %.2f s)\n", sent, sent / seconds,
                seconds);
    if (!gaps.empty())
        report("fade 1 s: time between two pictures of screen 1", gaps, 16.7 * 1.5);

    // One step's work alone, as one display refresh asks it of the GUI
    // thread. Before: each output blended its own frames (two screens and
    // the stream) and the stream's step went to the sender as an image.
    // After: the screens showing the same frames share one blend, and the
    // stream hands its pair to the sender thread, which blends it there.
    const QImage a = w.outputs()[0]->frame();
    const QImage b = ndi->frame();
    NdiSender& sender = *w.ndi_sender();
    report("  of which one 1080p blend", timings(60, [&] { blend_frames(a, a, 100); }), 5);
    report("  of which handing the sender a 1080p step", timings(60, [&] { sender.set_fade(b, b, 100); }), 5);
    int weight = 1;
    report("fade step before: blend 2 screens + stream, set_frame",
           timings(60, [&] {
               const QImage s1 = blend_frames(a, a, weight);
               const QImage s2 = blend_frames(a, a, weight);
               sender.set_frame(blend_frames(b, b, weight));
               weight = weight % 255 + 1;
               Q_UNUSED(s1);
               Q_UNUSED(s2);
           }),
           16.7);
    FadeBlends blends;
    report("fade step after: one shared blend, set_fade",
           timings(60, [&] {
               const QImage s1 = blends.blend(a, a, weight);
               const QImage s2 = blends.blend(a, a, weight);
               sender.set_fade(b, b, weight);
               weight = weight % 255 + 1;
               Q_UNUSED(s1);
               Q_UNUSED(s2);
           }),
           16.7);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir tmp;
    bench::use_three_screens(tmp, argv[0]);
    QApplication app(argc, argv);

    const QString db = tmp.filePath(QStringLiteral("bibles.sqlite"));
    if (!fixture::write_passage_fixture_db(db))
        return 1;
    Library lib(db);
    Settings settings(tmp.filePath(QStringLiteral("halvern.ini")));
    settings.set(QStringLiteral("lang/primary"), QStringLiteral("ro_test"));
    settings.set(QStringLiteral("lang/secondary"), QStringLiteral("en_test"));
    settings.set(QStringLiteral("ndi/enabled"), true);
    settings.set(QStringLiteral("ndi/fps"), 60);
    settings.set(QStringLiteral("output/transition_ms"), 1000);
    settings.set_screens({ScreenConfig{}, ScreenConfig{}});
    settings.set(QStringLiteral("ui/geometry"), QStringLiteral("0,0,1920,1080"));
    settings.set(QStringLiteral("ui/maximised"), false);

    ControlWindow w(lib, settings);
    w.start();
    QCoreApplication::processEvents();
    std::printf("NDI: %s\n", qPrintable(w.ndi_sender()->status()));
    bench_passage_frames(w.session(), *w.stream());
    bench_fade(w);
    w.close();
    return 0;
}
