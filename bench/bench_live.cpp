// The control window driven as the operator drives it, on the default
// database (KJV + WEB), with two 1920x1080 outputs and NDI 1920x1080 through
// the fake runtime. Keys come from another thread, as the system's input
// does, and each key's time runs from its arrival to the end of its handling:
//   - start-up in process: the library opened, the window built and shown;
//   - typing "the lord is my shepherd" with the word search: each key, and
//     the results in the popup after the last key;
//   - typing "ioan 3 16" while live, NDI at 30 fps with every send costing
//     8 ms; "before" models the earlier sender (that send on the GUI thread
//     from a 30 fps timer) beside the real one;
//   - Next (Down) with a 6000x4000 background picture: until both screens
//     and NDI have their new picture, after the first slide.
// Database: the first argument, else data/bibles.sqlite beside the build.

#include "bench_setup.h"
#include "control_window.h"
#include "library.h"
#include "output_window.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QLinearGradient>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace versalume;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    void print(const char* what, double goal) const
    {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        if (s.empty())
            return;
        std::printf("%-52s n=%-4zu median %7.3f ms  p90 %7.3f ms  max %7.3f ms  (goal < %g ms)\n", what,
                    s.size(), s[s.size() / 2], s[s.size() * 9 / 10], s.back(), goal);
    }
};

double ms_since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

// Types text into the box from another thread, a key every gap_ms, and
// times each key from its posting to the end of the box's edit handling.
Figures type_from_outside(QLineEdit* box, const QString& text, int gap_ms,
                          Clock::time_point* last_key = nullptr)
{
    Figures keys;
    std::mutex mutex;
    std::deque<Clock::time_point> stamps;
    auto conn = QObject::connect(box, &QLineEdit::textEdited, box, [&] {
        // Connected after the window's own handler, so this runs once it is done.
        std::lock_guard<std::mutex> lock(mutex);
        if (!stamps.empty()) {
            keys.add(ms_since(stamps.front()));
            stamps.pop_front();
        }
    });
    std::atomic<bool> done{false};
    std::thread feeder([&] {
        for (QChar c : text) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
            const Qt::Key key = c == QLatin1Char(' ') ? Qt::Key_Space
                              : c.isDigit()           ? Qt::Key(Qt::Key_0 + c.digitValue())
                                                      : Qt::Key(Qt::Key_A + (c.toLower().unicode() - 'a'));
            {
                std::lock_guard<std::mutex> lock(mutex);
                stamps.push_back(Clock::now());
                if (last_key)
                    *last_key = stamps.back();
            }
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
        }
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    feeder.join();
    while (true) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stamps.empty())
                break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    QObject::disconnect(conn);
    return keys;
}

QString write_background(const QTemporaryDir& tmp)
{
    QImage img(6000, 4000, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 6000, 4000);
    g.setColorAt(0, QColor("#102040"));
    g.setColorAt(1, QColor("#c09030"));
    p.fillRect(img.rect(), g);
    for (int i = 0; i < 60; ++i)
        p.fillRect(i * 100, (i * 37) % 4000, 80, 300, QColor::fromHsv(i * 6, 120, 200));
    p.end();
    const QString path = tmp.filePath(QStringLiteral("background.jpg"));
    img.save(path, "JPEG", 90);
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir tmp;
    bench::use_three_screens(tmp, argv[0]);
    qputenv("FAKE_NDI_SEND_COST_US", "8000");
    QApplication app(argc, argv);
    // The first key event makes the keyboard device, which must belong to this thread.
    QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);

    const QString db = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                : QCoreApplication::applicationDirPath() + QStringLiteral("/../data/bibles.sqlite");
    if (!QFileInfo::exists(db)) {
        std::fprintf(stderr, "no database at %s: run scripts/import_defaults.sh build\n", qPrintable(db));
        return 1;
    }
    Settings settings(tmp.filePath(QStringLiteral("halvern.ini")));
    settings.set(QStringLiteral("lang/primary"), QStringLiteral("en_kjv"));
    settings.set(QStringLiteral("lang/secondary"), QStringLiteral("en_web"));
    settings.set(QStringLiteral("ndi/enabled"), true);
    settings.set(QStringLiteral("ndi/fps"), 30);
    settings.set_screens({ScreenConfig{}, ScreenConfig{}});
    settings.set(QStringLiteral("ui/geometry"), QStringLiteral("0,0,1920,1080"));
    settings.set(QStringLiteral("ui/maximised"), false);

    const auto started = Clock::now();
    auto lib = std::make_unique<Library>(db);
    const double opened = ms_since(started);
    auto w = std::make_unique<ControlWindow>(*lib, settings);
    w->start();
    QCoreApplication::processEvents();
    const double shown = ms_since(started);
    std::printf("database: %s\n%s\n", qPrintable(db), qPrintable(lib->stats()));
    std::printf("start-up in process: library %.1f ms, window built and shown %.1f ms (goal < 250 ms to window)\n",
                opened, shown);
    pump(300);

    auto* box = w->findChild<QLineEdit*>(QStringLiteral("searchBox"));
    auto* popup = w->findChild<QListWidget*>(QStringLiteral("popupList"));
    if (!box || !popup)
        return 1;
    box->setFocus();

    // Word search: a fast typist, a key every 60 ms.
    Figures words_keys, words_results;
    const QString words = QStringLiteral("the lord is my shepherd");
    for (int round = 0; round < 10; ++round) {
        box->clear();
        pump(50);
        Clock::time_point last;
        const Figures keys = type_from_outside(box, words, 60, &last);
        for (double v : keys.ms)
            words_keys.add(v);
        while (popup->count() == 0 || !popup->item(0)->text().contains(QStringLiteral("shepherd")))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        words_results.add(ms_since(last));
    }
    words_keys.print("typing \"the lord is my shepherd\", each key", 2);
    words_results.print("  results in the popup after the last key", 20);

    // Live with NDI; keys while the sender sends at 30 fps, 8 ms a send.
    const auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &event);
    };
    press(Qt::Key_Escape);   // the popup goes
    box->setText(QStringLiteral("ioan 3 16"));
    press(Qt::Key_Return);
    pump(300);
    for (const bool modelled_before : {true, false}) {
        QTimer old_sender;
        if (modelled_before) {
            // The earlier sender: the runtime's 8 ms send, on this thread, 30 times a second.
            QObject::connect(&old_sender, &QTimer::timeout, [] { QThread::usleep(8000); });
            old_sender.start(1000 / 30);
        }
        Figures keys;
        for (int round = 0; round < 8; ++round) {
            box->selectAll();
            for (double v : type_from_outside(box, QStringLiteral("ioan 3 1%1").arg(round), 47).ms)
                keys.add(v);
        }
        old_sender.stop();
        keys.print(modelled_before ? "keys while live, NDI 30 fps at 8 ms a send: before"
                                   : "keys while live, NDI 30 fps at 8 ms a send: after",
                   2);
    }

    // Enter to the first picture of the first screen: a reference typed and
    // left a moment (the ready preview is drawn while the window idles), then
    // Enter, timed from its arrival to the end of that screen's paint.
    Figures enter;
    OutputWindow* first_screen = w->outputs().value(0);
    for (int round = 0; first_screen && round < 20; ++round) {
        box->selectAll();
        type_from_outside(box, QStringLiteral("ioan 3 %1").arg(round + 2), 20);
        pump(250);
        bool seen = false;
        Clock::time_point t;
        const auto conn = QObject::connect(first_screen, &OutputWindow::frame_shown, first_screen, [&] {
            if (!seen)
                enter.add(ms_since(t));
            seen = true;
        });
        t = Clock::now();
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
        while (!seen)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QObject::disconnect(conn);
        pump(100);
    }
    enter.print("Enter to the first screen's new picture, in process", 16.7);

    // Next with a large background: the same picture on every slide.
    settings.set(QStringLiteral("output/bg_image"), write_background(tmp));
    Figures next;
    const auto step = [&] {
        const auto t = Clock::now();
        press(Qt::Key_Down);
        // Both screens paint when Qt next asks: until then the step is not seen.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != w.get() && top->isVisible())
                top->repaint();
        }
        return ms_since(t);
    };
    int visible = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        visible += top != w.get() && top->isVisible();
    std::printf("outputs visible: %d\n", visible);
    const double first = step();
    for (int i = 0; i < 30; ++i) {
        next.add(step());
        pump(5);
    }
    std::printf("Next with a 6000x4000 background, first slide: %.1f ms\n", first);
    next.print("Next with a 6000x4000 background, 2 x 1080p + NDI", 16);
    w->close();
    w.reset();
    return 0;
}
