// Prints how long the output's work takes: one frame of a two-language slide
// at 1080p and 4K (long and short verse), the text fit alone, and one NDI
// frame conversion at 1080p.
//
// The conversion needs a running sender and so an NDI runtime: the one named
// by NDI_RUNTIME_DIR_V6, else the test tree's fake runtime beside this build.

#include "bench_setup.h"
#include "ndi_out.h"
#include "slide.h"
#include "slide_renderer.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace versalume;

namespace {

// About the length of the longest verses (some 90 words).
const char* const LONG_RO =
    "Atunci au fost chemați logofeții împăratului, în vremea aceea, în luna a treia, care este "
    "luna Sivan, în a douăzeci și treia zi a lunii, și s-a scris, după tot ce a poruncit "
    "Mardoheu, iudeilor, dregătorilor, căpeteniilor și mai marilor celor o sută douăzeci și "
    "șapte de ținuturi, de la India până la Etiopia, fiecărui ținut după scrierea lui, fiecărui "
    "popor după limba lui, și iudeilor după scrierea și limba lor.";
// The same verse in English as LONG_RO, so both lines of the long slide are near the longest text
// a slide carries.
const char* const LONG_EN =
    "Then were the king's scribes called at that time in the third month, that is, the month "
    "Sivan, on the three and twentieth day thereof; and it was written according to all that "
    "Mordecai commanded unto the Jews, and to the lieutenants, and the deputies and rulers of "
    "the provinces which are from India unto Ethiopia, an hundred twenty and seven provinces, "
    "unto every province according to the writing thereof, and unto every people after their "
    "language, and to the Jews according to their writing, and according to their language.";
// The short pair is the other extreme, two lines of a few words each.
const char* const SHORT_RO = "Isus a plâns.";
const char* const SHORT_EN = "Jesus wept.";

// The Romanian line takes the first slot with the larger cap and share (9% and 60) over the
// English line (7% and 40). Style is left empty here; callers fill it from the settings for the
// output kind.
Slide two_language_slide(const char* ro, const char* en)
{
    Line first;
    first.text = QString::fromUtf8(ro);
    first.max_pct = 9.0;
    first.weight = 60.0;
    first.slot = QStringLiteral("first");
    Line second;
    second.text = QString::fromUtf8(en);
    second.color = QStringLiteral("#c8d4e0");
    second.max_pct = 7.0;
    second.weight = 40.0;
    second.slot = QStringLiteral("second");
    Slide slide;
    slide.reference = QStringLiteral("Estera 8:9");
    slide.lines = {first, second};
    return slide;
}

// Median and worst of `runs` timings of fn, in milliseconds.
void report(const char* what, int runs, const std::function<void()>& fn)
{
    // The median is the middle element after sorting, the upper one for even counts: with 30 runs
    // it is index 15.
    std::vector<double> ms = bench::timings(runs, fn);
    std::sort(ms.begin(), ms.end());
    std::printf("%-46s median %8.3f ms   max %8.3f ms   (%d runs)\n", what, ms[ms.size() / 2],
                ms.back(), runs);
}

void bench_frames(Settings& settings)
{
    struct Case {
        const char* name;
        int w, h;
        const char *ro, *en;
    };
    const Case cases[] = {
        {"frame() 1920x1080, long verse", 1920, 1080, LONG_RO, LONG_EN},
        {"frame() 1920x1080, short verse", 1920, 1080, SHORT_RO, SHORT_EN},
        {"frame() 3840x2160, long verse", 3840, 2160, LONG_RO, LONG_EN},
        {"frame() 3840x2160, short verse", 3840, 2160, SHORT_RO, SHORT_EN},
    };
    const auto styled = [&](const char* ro, const char* en) {
        Slide slide = two_language_slide(ro, en);
        slide.style = slide_style(settings, OutputKind::Screen);
        return slide;
    };
    for (const Case& c : cases) {
        SlideRenderer renderer;
        const Slide slide = styled(c.ro, c.en);
        // Every timed frame follows an invalidate, so each run starts from the same renderer state
        // rather than reusing the previous run's work.
        report(c.name, 30, [&] {
            renderer.invalidate();
            renderer.render(slide, QSize(c.w, c.h));
        });
    }
    // A new verse usually fits at a new size: glyphs are rasterised afresh.
    for (const Case& c : {cases[0], cases[2]}) {
        SlideRenderer renderer;
        const Slide slide = styled(c.ro, c.en);
        int step = 0;
        report(qPrintable(QStringLiteral("%1, new size each").arg(c.name)), 30, [&] {
            ++step;
            // The size shrinks 7 px per run in both directions: at 1080p run 1 is 1913x1073 and
            // run 30 is 1710x870, so no two runs share a size.
            renderer.render(slide, QSize(c.w - 7 * step, c.h - 7 * step));
        });
    }
}

void bench_fit()
{
    // 64 px margins on each side leave a 1792x500 band, and the largest size, 1080 * 0.09 = 97.2,
    // matches the first line's 9% cap at 1080p.
    const QRect band(0, 0, 1920 - 2 * 64, 500);
    report("_fit alone, long verse, 1080p band", 100, [&] {
        SlideRenderer::fit(band, QString::fromUtf8(LONG_RO), QStringLiteral("Segoe UI"), false,
                           1080 * 0.09);
    });
    report("_fit alone, short verse, 1080p band", 100, [&] {
        SlideRenderer::fit(band, QString::fromUtf8(SHORT_RO), QStringLiteral("Segoe UI"), false,
                           1080 * 0.09);
    });
}

void bench_set_frame(Settings& settings)
{
    // A runtime already named in the environment is kept; the fake one is set only when it exists
    // beside the build, and before NdiSender::available() is asked.
    if (qEnvironmentVariableIsEmpty("NDI_RUNTIME_DIR_V6")) {
        const QString fake = QDir(QCoreApplication::applicationDirPath())
                                 .absoluteFilePath(QStringLiteral("../tests/fake_ndi"));
        if (QFileInfo::exists(fake))
            qputenv("NDI_RUNTIME_DIR_V6", QFile::encodeName(fake));
    }
    if (!NdiSender::available()) {
        std::printf("set_frame 1920x1080: skipped, no NDI runtime (build the fake_ndi target)\n");
        return;
    }
    // NDI is enabled in the settings before the sender is built, and restart's returned status is
    // printed to show which runtime answered.
    settings.set(QStringLiteral("ndi/enabled"), true);
    NdiSender sender(settings);
    std::printf("NDI sender: %s\n", qPrintable(sender.restart()));

    SlideRenderer renderer;
    Slide slide = two_language_slide(LONG_RO, LONG_EN);
    slide.style = slide_style(settings, OutputKind::Stream);
    // This frame is rendered at exactly the sender's 1920x1080, so the first timing has no
    // scaling; the 960x600 frame below times the scaled path.
    const QImage same_size = renderer.render(slide, QSize(1920, 1080));
    report("set_frame 1920x1080 (premultiplied in)", 30, [&] { sender.set_frame(same_size); });

    const QImage smaller = renderer.render(slide, QSize(960, 600));
    report("set_frame 960x600 scaled to 1920x1080", 30, [&] { sender.set_frame(smaller); });
    sender.stop();
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the benchmark run without a display; it must be set before
    // QApplication is built, and a platform already chosen is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("halvern.ini")));
    // Every slide's style comes from these shared settings through slide_style, so this background
    // colour applies to all of them.
    settings.set(QStringLiteral("primary/bg_color"), QStringLiteral("#203040"));

    bench_frames(settings);
    bench_fit();
    bench_set_frame(settings);
    return 0;
}
