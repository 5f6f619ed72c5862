// Prints how long the control window's live paths take:
//   - one keystroke's search-box handling, typing "ioan 3 16" a key at a time;
//   - select of a chapter not read before (reads it in every translation);
//   - project from Enter until both screen outputs (1920x1080) and the NDI
//     window have their new frame, NDI on (the fake runtime of the test tree
//     unless NDI_RUNTIME_DIR_V6 names another).
// Database: the first argument, else data/bibles.sqlite beside the program's
// build, else one built from ../shared/data/*.tsv.xz (Romanian + KJV), else
// the small test fixture.

#include "bench_setup.h"
#include "control_window.h"
#include "fixture_db.h"
#include "library.h"
#include "ndi_out.h"
#include "output_window.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace versalume;

namespace {

struct Figures {
    std::vector<double> ms;
    void add(qint64 ns) { ms.push_back(ns / 1e6); }
    void print(const char* what, double goal) const
    {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        double sum = 0;
        for (double v : s)
            sum += v;
        std::printf("%-44s n=%-4zu mean %7.3f ms  median %7.3f ms  max %7.3f ms  (goal < %g ms)\n", what,
                    s.size(), sum / s.size(), s[s.size() / 2], s.back(), goal);
    }
};

qint64 timed(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed();
}

// One translation of a "book_id chapter verse text" file, xz-compressed.
bool read_tsv(const QString& path, int tid, std::vector<fixture::FixtureVerse>& out)
{
    QProcess xz;
    xz.start(QStringLiteral("xz"), {QStringLiteral("-dc"), path});
    if (!xz.waitForFinished(120000) || xz.exitCode() != 0)
        return false;
    const QList<QByteArray> lines = xz.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> f = line.split('\t');
        bool ok = f.size() == 4;
        const int book = ok ? f[0].toInt(&ok) : 0;
        if (!ok)
            continue;   // the header and the last empty line
        out.push_back({tid, book, f[1].toInt(), f[2].toInt(), QString::fromUtf8(f[3])});
    }
    return true;
}

QString database(int argc, char** argv, const QTemporaryDir& tmp, QString& what)
{
    if (argc > 1) {
        what = QStringLiteral("given");
        return QString::fromLocal8Bit(argv[1]);
    }
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/../data/bibles.sqlite");
    if (QFileInfo::exists(beside)) {
        what = QStringLiteral("default");
        return beside;
    }
    const QString built = tmp.filePath(QStringLiteral("bibles.sqlite"));
    const QDir shared(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../../shared/data")));
    std::vector<fixture::FixtureVerse> verses;
    if (read_tsv(shared.filePath(QStringLiteral("ro_rccv.tsv.xz")), 1, verses)
        && read_tsv(shared.filePath(QStringLiteral("en_kjv.tsv.xz")), 2, verses)
        && fixture::write_fixture_db(built, {{1, "ro_test", "ro", "Romanian", ""}, {2, "en_test", "en", "KJV", ""}},
                                     verses)) {
        what = QStringLiteral("Romanian + KJV from ../shared/data");
        return built;
    }
    fixture::write_default_fixture_db(built);
    what = QStringLiteral("small test fixture");
    return built;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir tmp;
    bench::use_three_screens(tmp, argv[0]);
    QApplication app(argc, argv);

    QString what;
    const QString db = database(argc, argv, tmp, what);
    Library lib(db);
    Settings settings(tmp.filePath(QStringLiteral("halvern.ini")));
    const QList<Translation>& ts = lib.translations();
    if (ts.size() >= 2) {
        settings.set(QStringLiteral("lang/primary"), ts[0].code);
        settings.set(QStringLiteral("lang/secondary"), ts[1].code);
    }
    settings.set(QStringLiteral("ndi/enabled"), true);
    settings.set_screens({ScreenConfig{}, ScreenConfig{}});
    settings.set(QStringLiteral("ui/geometry"), QStringLiteral("0,0,1920,1080"));
    settings.set(QStringLiteral("ui/maximised"), false);
    std::printf("database: %s (%s)\n%s\n", qPrintable(db), qPrintable(what), qPrintable(lib.stats()));

    ControlWindow w(lib, settings);
    w.start();
    // The window keeps its parts to itself; the benchmark finds them as a
    // test does.
    auto* search = w.findChild<QLineEdit*>(QStringLiteral("searchBox"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    std::printf("NDI: %s\n", qPrintable(w.ndi_sender()->status()));

    // Keystrokes: from another book each round, so each round moves the grids.
    Figures keys;
    const QString typed = QStringLiteral("ioan 3 16");
    for (int round = 0; round < 30; ++round) {
        w.select(1, 1, 1);
        for (int n = 1; n <= typed.size(); ++n) {
            search->setText(typed.left(n));
            keys.add(timed([&] { emit search->textEdited(typed.left(n)); }));
        }
    }
    keys.print("keystroke (ioan 3 16, a key at a time)", 2);

    // New chapters: the Psalms, each read for the first time.
    Figures chapters;
    const int psalms = std::min(120, lib.chapter_count(19));
    for (int c = 1; c <= psalms; ++c)
        chapters.add(timed([&] { w.select(19, c); }));
    chapters.print("select of a new chapter (with prefetch)", 30);

    // Project from Enter: both screens and the NDI window get their frame.
    Figures project;
    w.select(43, 3, 1);
    w.project();
    for (int round = 0; round < 40; ++round) {
        const int verse = 1 + round % 20;
        search->setText(QStringLiteral("ioan 3 %1").arg(verse));
        project.add(timed([&] {
            emit search->returnPressed();
            for (OutputWindow* o : w.outputs())
                o->frame();
        }));
        QCoreApplication::processEvents();
    }
    project.print("project from Enter (2 x 1080p + NDI 1080p)", 16);

    // Its parts: the selection Enter makes, then project alone, then the
    // screen frames alone.
    Figures sel, proj, frames;
    for (int round = 0; round < 40; ++round) {
        const int verse = 1 + round % 20;
        sel.add(timed([&] { w.select(43, 3, verse, true); }));
        proj.add(timed([&] { w.project(); }));
        frames.add(timed([&] {
            for (OutputWindow* o : w.outputs())
                o->frame();
        }));
        QCoreApplication::processEvents();
    }
    sel.print("  of which select", 16);
    proj.print("  of which project (with the NDI frame)", 16);
    frames.print("  of which the two screen frames", 16);
    std::printf("outputs live: %d, NDI: %s\n", int(w.is_live()), qPrintable(w.ndi_sender()->status()));
    w.close();
    return 0;
}
