// Verse reader timings on the longest chapter (176 verses): loading a new
// chapter and moving the current verse, each until the passage is re-centred
// and painted. Uses the Romanian text of Psalm 119 from ../shared/data when
// present, otherwise verses of similar length.
//
//   QT_QPA_PLATFORM=offscreen bench_widgets [path/to/ro_rccv.tsv.xz]

#include "theme.h"
#include "widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace versalume;

namespace {

Chapter psalm_119(const QString& path)
{
    Chapter verses;
    if (QFile::exists(path)) {
        QProcess xz;
        xz.start(QStringLiteral("xz"), {QStringLiteral("-dc"), path});
        if (xz.waitForFinished(60000) && xz.exitCode() == 0) {
            const QList<QByteArray> lines = xz.readAllStandardOutput().split('\n');
            for (const QByteArray& line : lines) {
                const QList<QByteArray> f = line.split('\t');
                if (f.size() == 4 && f[0] == "19" && f[1] == "119")
                    verses.insert(f[2].toInt(), QString::fromUtf8(f[3]));
            }
        }
    }
    if (verses.size() == 176) {
        std::printf("text: Psalm 119 from %s\n", qPrintable(path));
        return verses;
    }
    verses.clear();
    for (int v = 1; v <= 176; ++v)
        verses.insert(v, QStringLiteral("Ferice de cei fără prihană în calea lor, care umblă "
                                         "totdeauna după Legea Domnului %1.").arg(v));
    std::printf("text: generated (no data file at %s)\n", qPrintable(path));
    return verses;
}

// Runs the event loop until the deferred centring and the repaint are done.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

struct Figures {
    double call;   // median of the call itself
    double total;  // median until re-centred and repainted
    double worst;  // worst total
};

template <typename Step>
Figures measure(int rounds, Step step)
{
    std::vector<double> call, total;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        step(i);
        call.push_back(timer.nsecsElapsed() / 1e6);
        settle();
        total.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(call.begin(), call.end());
    std::sort(total.begin(), total.end());
    return {call[call.size() / 2], total[total.size() / 2], total.back()};
}

void report(const char* what, const Figures& f, const char* goal)
{
    std::printf("%-34s call %7.3f ms   with layout and paint %7.2f ms (worst %.2f)   goal %s\n", what,
                f.call, f.total, f.worst, goal);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString path = args.size() > 1 ? args.at(1) : QStringLiteral("../shared/data/ro_rccv.tsv.xz");
    const Chapter psalm = psalm_119(path);
    // A second chapter of the same size, so every load below rebuilds.
    Chapter other;
    for (auto it = psalm.cbegin(); it != psalm.cend(); ++it)
        other.insert(it.key(), it.value() + QStringLiteral(" Amin."));

    QWidget window;
    window.setStyleSheet(stylesheet(1.0, QStringLiteral("dark")));
    auto* reader = new VerseReader(1.0);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(reader);
    window.resize(760, 980);
    window.show();
    settle();

    reader->set_chapter(QStringLiteral("PSALMI 119"), psalm, 1);  // grows the row pool once
    settle();

    const Figures chapter = measure(20, [&](int i) {
        reader->set_chapter(QStringLiteral("PSALMI 119"), i % 2 ? psalm : other, 1 + (i * 37) % 176);
    });
    const Figures verse = measure(200, [&](int i) { reader->set_current(1 + (i * 53) % 176); });

    report("set_chapter, 176 verses (new):", chapter, "< 30 ms");
    report("set_current in it (verse change):", verse, "< 2 ms");
    return 0;
}
