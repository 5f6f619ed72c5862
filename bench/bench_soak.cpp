// Hours on air in minutes: the real control window on the offscreen platform
// (a control screen and a projector screen, two outputs) with NDI on through
// the test tree's fake runtime, driven by an operator's actions in a loop:
// project a passage, step through the whole chapter, go on to the next
// chapter, switch the translation pair, release, and now and then open the
// settings dialog and accept it (with another NDI size each time).
//
//   bench_soak [ACTIONS] [DATABASE]        ACTIONS: default 100000
//
// Prints actions per second, the resident memory at the start, after the
// warm-up and at the end, and the number of frames sent. Every frame the
// runtime receives is checked against the NDI size declared at that moment;
// the exit code is 1 when one was not, or when a typed reference put another
// verse live. Database: DATABASE, else data/bibles.sqlite of the default
// build, else one imported from ../shared/data/*.tsv.xz with the importer,
// else the small test fixture.

#include "control_window.h"
#include "fixture_db.h"
#include "library.h"
#include "ndi_out.h"
#include "output_window.h"
#include "projection_session.h"
#include "settings.h"
#include "settings_dialog.h"
#include "widgets.h"

#include "fake_ndi/fake_ndi.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace versalume;

namespace {

#ifndef FAKE_NDI_DIR
#define FAKE_NDI_DIR ""
#endif
#ifndef IMPORT_BIBLES
#define IMPORT_BIBLES ""
#endif
#ifndef SOURCE_DIR
#define SOURCE_DIR "."
#endif

// Resident memory of this process, in MiB.
double rss_mib()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// One translation from ../shared/data through the importer.
bool import_tsv(const QString& tool, const QString& db, const QString& xz_path, const QString& code,
                const QString& lang, const QString& name, const QTemporaryDir& tmp)
{
    const QString tsv = tmp.filePath(code + QStringLiteral(".tsv"));
    QProcess xz;
    xz.setStandardOutputFile(tsv);
    xz.start(QStringLiteral("xz"), {QStringLiteral("-dc"), xz_path});
    if (!xz.waitForFinished(120000) || xz.exitCode() != 0)
        return false;
    return QProcess::execute(tool, {QStringLiteral("--db"), db, QStringLiteral("--code"), code,
                                    QStringLiteral("--lang"), lang, QStringLiteral("--name"), name,
                                    QStringLiteral("--format"), QStringLiteral("tsv"), tsv})
        == 0;
}

QString database(int argc, char** argv, const QTemporaryDir& tmp, QString& what)
{
    if (argc > 2) {
        what = QStringLiteral("given");
        return QString::fromLocal8Bit(argv[2]);
    }
    const QString source = QStringLiteral(SOURCE_DIR);
    for (const QString& path : {QCoreApplication::applicationDirPath() + QStringLiteral("/../data/bibles.sqlite"),
                                source + QStringLiteral("/build/data/bibles.sqlite")}) {
        if (QFileInfo::exists(path)) {
            what = QStringLiteral("default");
            return QFileInfo(path).canonicalFilePath();
        }
    }
    const QString built = tmp.filePath(QStringLiteral("bibles.sqlite"));
    QString tool = QStringLiteral(IMPORT_BIBLES);
    if (!QFileInfo(tool).isExecutable())
        tool = source + QStringLiteral("/build/tools/import_bibles");
    const QDir shared(source + QStringLiteral("/../shared/data"));
    if (QFileInfo(tool).isExecutable()
        && import_tsv(tool, built, shared.filePath(QStringLiteral("ro_rccv.tsv.xz")), QStringLiteral("ro_rccv"),
                      QStringLiteral("ro"), QStringLiteral("Romanian"), tmp)
        && import_tsv(tool, built, shared.filePath(QStringLiteral("en_kjv.tsv.xz")), QStringLiteral("en_kjv"),
                      QStringLiteral("en"), QStringLiteral("KJV"), tmp)) {
        what = QStringLiteral("imported from ../shared/data");
        return built;
    }
    QFile::remove(built);
    fixture::write_default_fixture_db(built);
    what = QStringLiteral("small test fixture");
    return built;
}

// Memory and objects alive, a tenth of the run at a time: widgets or
// windows that pile up show here before they show in the memory.
void print_progress(long actions)
{
    std::printf("  %7ld actions: resident %.1f MiB, heap in use %.1f MiB, widgets %d, windows %d\n", actions,
                rss_mib(), double(mallinfo2().uordblks) / (1024.0 * 1024.0),
                int(QApplication::allWidgets().size()), int(QGuiApplication::allWindows().size()));
}

FakeNdiState* fake_state()
{
    QLibrary runtime(qEnvironmentVariable("NDI_RUNTIME_DIR_V6") + QStringLiteral("/libndi.so.6"));
    auto fn = reinterpret_cast<FakeNdiStateFn>(runtime.resolve("fake_ndi_state"));
    return fn ? fn() : nullptr;
}

// The operator: a passage projected and read through to the chapter's end,
// then on to the next chapter, another passage, a translation switch or a
// release; the settings accepted every settings_every actions.
class Operator {
public:
    Operator(ControlWindow& w, Library& lib, Settings& settings, FakeNdiState* fake, long settings_every)
        : settings_every(settings_every), w(w), lib(lib), settings(settings), fake(fake),
          // The window keeps its parts to itself; found as a test finds them.
          search(w.findChild<QLineEdit*>(QStringLiteral("searchBox"))),
          translations(w.findChild<TranslationBar*>())
    {
        for (const Book& book : lib.books())
            books.append(book.id);
    }

    void act()
    {
        ++actions;
        if (actions % settings_every == 0)
            return accept_settings();
        if (walk > 0 && w.is_live()) {
            --walk;
            return w.step(1);
        }
        switch (rng() % 6) {
        case 0:
        case 1:
            return project_passage();
        case 2:
            if (w.is_live() && w.session().book() && w.session().chapter()
                && *w.session().chapter() < lib.chapter_count(*w.session().book())) {
                w.step_chapter(1);
                walk = lib.verse_count(*w.session().book(), *w.session().chapter()) - 1;
                return;
            }
            return project_passage();
        case 3:
            return switch_pair();
        case 4:
            return translations->swap_btn->click();
        default:
            return w.release();
        }
    }

    const long settings_every;
    long actions = 0;
    int wrong_verses = 0;

private:
    // Half typed into the search box, half picked on the grids.
    void project_passage()
    {
        const int book = books.at(int(rng() % books.size()));
        const int chapter = 1 + int(rng() % std::max(1, lib.chapter_count(book)));
        const int verses = lib.verse_count(book, chapter);
        if (verses < 1)
            return;
        const int verse = 1 + int(rng() % verses);
        const QString name = lib.book_name(book, QStringLiteral("en"));
        // A name that names two books ("Jude") opens the popup instead.
        if (rng() % 2 && lib.parse(name).candidates.size() == 1) {
            const QString typed = QStringLiteral("%1 %2 %3").arg(name).arg(chapter).arg(verse);
            search->setText(typed);
            emit search->textEdited(typed);
            emit search->returnPressed();
            if (!w.session().live() || w.session().live()->book != book || w.session().live()->chapter != chapter || w.session().live()->verse != verse) {
                if (++wrong_verses <= 5)
                    std::printf("typed \"%s\": live %s\n", qPrintable(typed),
                                w.session().live() ? qPrintable(lib.reference_label(w.session().live()->book, w.session().live()->chapter,
                                                                        w.session().live()->verse, QStringLiteral("en")))
                                       : "none");
            }
        } else {
            w.select(book, chapter, verse);
            w.project();
        }
        walk = verses - verse;
    }

    // The second translation off, or on again.
    void switch_pair()
    {
        QComboBox* bottom = translations->bottom;
        const int none = bottom->count() - 1;
        bottom->setCurrentIndex(bottom->currentIndex() == none ? 0 : none);
    }

    // The dialog opened, the NDI size changed, OK pressed.
    void accept_settings()
    {
        ++settings_round;
        const bool small = settings_round % 2;
        const int width = small ? 1280 : 1920, height = small ? 720 : 1080;
        QTimer::singleShot(0, &w, [=] {
            auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->ndi_w->setValue(width);
            dialog->ndi_h->setValue(height);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        w.open_settings();
        // The sender was restarted with the new size inside open_settings.
        if (fake) {
            fake->expect_xres = settings.get_int(QStringLiteral("ndi/width"));
            fake->expect_yres = settings.get_int(QStringLiteral("ndi/height"));
        }
    }

    ControlWindow& w;
    Library& lib;
    Settings& settings;
    FakeNdiState* fake;
    QLineEdit* search;
    TranslationBar* translations;
    QList<int> books;
    std::mt19937 rng{20240601};
    int walk = 0;
    int settings_round = 0;
};

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // progress lines as they come
    const long count = argc > 1 ? std::max(1L, std::atol(argv[1])) : 100000L;
    QTemporaryDir tmp;
    // The control screen and one projector screen, 1920x1080 each.
    const QString screens = tmp.filePath(QStringLiteral("screens.json"));
    QFile json(screens);
    if (!json.open(QIODevice::WriteOnly))
        return 2;
    json.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false, "screens": [
 {"name":"CONTROL","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},
 {"name":"PROJ","x":1920,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    json.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("NDI_RUNTIME_DIR_V6"))
        qputenv("NDI_RUNTIME_DIR_V6", FAKE_NDI_DIR);
    // The offscreen platform's notes (no raise(), no size hints) on every projection.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtWarningMsg || !text.startsWith(QLatin1String("This plugin does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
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
    ScreenConfig on_projector;
    on_projector.screen = 1;
    ScreenConfig second;
    second.mode = ScreenMode::Second;
    settings.set_screens({on_projector, second});
    settings.set(QStringLiteral("ui/geometry"), QStringLiteral("0,0,1920,1080"));
    settings.set(QStringLiteral("ui/maximised"), false);
    std::printf("database: %s (%s)\n%s\n", qPrintable(db), qPrintable(what), qPrintable(lib.stats()));

    FakeNdiState* fake = fake_state();
    if (!fake)
        std::printf("the fake NDI runtime was not found: frames are not counted\n");
    const double rss_start = rss_mib();
    double rss_warm = 0;
    // A fifth of the run: long enough for the output's glyph cache to reach its
    // 16 MiB bound (some 15,000 actions of this mix), so what follows shows
    // growth, not caches filling up.
    const long warmup = count / 5;

    ControlWindow w(lib, settings);
    w.start();
    // The window keeps its parts to itself; the benchmark finds them as a
    // test does.
    // Ten times in a short run, every 2,000 actions in a long one.
    Operator op(w, lib, settings, fake, std::clamp(count / 10, 20L, 2000L));
    QElapsedTimer clock;
    double run_s = 0;
    long run_actions = 0;

    // The warm-up fills the chapter cache to its bound (every chapter read
    // once, as a long service would) and the glyph cache to its own.
    QTimer::singleShot(0, &w, [&] {
        std::printf("NDI: %s\n", qPrintable(w.ndi_sender()->status()));
        for (const Book& book : lib.books())
            for (int c = 1; c <= lib.chapter_count(book.id); ++c)
                lib.prefetch(book.id, c);
        if (fake) {
            fake->expect_xres = settings.get_int(QStringLiteral("ndi/width"));
            fake->expect_yres = settings.get_int(QStringLiteral("ndi/height"));
        }
        auto* tick = new QTimer(&w);
        QObject::connect(tick, &QTimer::timeout, &w, [&, tick] {
            op.act();
            if (op.actions == warmup) {
                rss_warm = rss_mib();
                clock.start();
            }
            if (op.actions % std::max(1L, count / 10) == 0)
                print_progress(op.actions);
            if (op.actions >= count) {
                tick->stop();
                run_s = clock.isValid() ? clock.nsecsElapsed() / 1e9 : 0;
                run_actions = count - warmup;
                w.close();
            }
        });
        tick->start(0);
    });
    app.exec();

    const double rss_end = rss_mib();
    const double growth = rss_warm > 0 ? (rss_end - rss_warm) / rss_warm * 100 : 0;
    std::printf("actions: %ld (warm-up %ld), settings accepted %ld times\n", count, warmup,
                count / op.settings_every);
    if (run_s > 0)
        std::printf("after warm-up: %.1f s, %.1f actions/s\n", run_s, run_actions / run_s);
    std::printf("resident memory: start %.1f MiB, after warm-up %.1f MiB, end %.1f MiB; growth %.2f %% (goal < 5 %%)\n",
                rss_start, rss_warm, rss_end, growth);
    int failed = 0;
    if (fake) {
        std::printf("NDI frames sent: %d, of another size than declared: %d\n", fake->sends,
                    fake->wrong_size_frames);
        failed |= fake->wrong_size_frames != 0;
    }
    std::printf("typed references that put another verse live: %d\n", op.wrong_verses);
    failed |= op.wrong_verses != 0;
    return failed;
}
