#pragma once

// A control window on a fixture database of two translations (ro_test on
// top, en_test below) with a settings file in a temporary folder, and the
// fake NDI runtime's record of what was sent.

#include "control_window.h"
#include "fixture_db.h"
#include "settings_dialog.h"
#include "library.h"
#include "ndi_out.h"
#include "output_window.h"
#include "ndi_output.h"
#include "projection_session.h"
#include "settings.h"
#include "widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QTimer>
#include <QListWidget>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include "fake_ndi/fake_ndi.h"

namespace versalume::testing {

// The control window's parts, found by the name each carries in its "part"
// property: the window keeps its members to itself.
namespace ui {

template <typename T>
T* part(const ControlWindow* w, const char* name)
{
    const QList<T*> all = w->findChildren<T*>();
    for (T* child : all) {
        if (child->property("part").toByteArray() == name)
            return child;
    }
    return nullptr;
}

inline QLineEdit* search(const ControlWindow* w) { return part<QLineEdit>(w, "search"); }
inline QListWidget* popup(const ControlWindow* w) { return part<QListWidget>(w, "popup"); }
inline QLabel* status(const ControlWindow* w) { return part<QLabel>(w, "status"); }
inline QLabel* ready_label(const ControlWindow* w) { return part<QLabel>(w, "ready_label"); }
inline QLabel* note_label(const ControlWindow* w) { return part<QLabel>(w, "note_label"); }
inline QLabel* live_label(const ControlWindow* w) { return part<QLabel>(w, "live_label"); }
inline QPushButton* prev_btn(const ControlWindow* w) { return part<QPushButton>(w, "prev_btn"); }
inline QPushButton* next_btn(const ControlWindow* w) { return part<QPushButton>(w, "next_btn"); }
inline QPushButton* project_btn(const ControlWindow* w) { return part<QPushButton>(w, "project_btn"); }
inline QPushButton* release_btn(const ControlWindow* w) { return part<QPushButton>(w, "release_btn"); }
inline QPushButton* settings_btn(const ControlWindow* w) { return part<QPushButton>(w, "settings_btn"); }
inline BookGrid* book_grid(const ControlWindow* w) { return part<BookGrid>(w, "book_grid"); }
inline RangeGrid* chapter_grid(const ControlWindow* w) { return part<RangeGrid>(w, "chapter_grid"); }
inline RangeGrid* verse_grid(const ControlWindow* w) { return part<RangeGrid>(w, "verse_grid"); }
inline VerseReader* reader(const ControlWindow* w) { return part<VerseReader>(w, "reader"); }
inline TranslationBar* translations(const ControlWindow* w) { return part<TranslationBar>(w, "translations"); }
inline SelectorBlock* block(const ControlWindow* w) { return part<SelectorBlock>(w, "block"); }
inline SegmentedControl* order_toggle(const ControlWindow* w) { return part<SegmentedControl>(w, "order_toggle"); }
inline HistoryStrip* history_strip(const ControlWindow* w) { return part<HistoryStrip>(w, "history_strip"); }
inline FramePreview* live_preview(const ControlWindow* w) { return part<FramePreview>(w, "live_preview"); }
inline FramePreview* ready_preview(const ControlWindow* w) { return part<FramePreview>(w, "ready_preview"); }
// Columns layout only: book, chapter, verse.
inline QList<QLabel*> column_headers(const ControlWindow* w)
{
    QList<QLabel*> out;
    for (QLabel* label : w->findChildren<QLabel*>()) {
        if (label->property("part").toByteArray() == "column_header")
            out.append(label);
    }
    return out;
}

} // namespace ui

struct ControlFixture {
    QTemporaryDir dir;
    std::unique_ptr<Library> lib;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ControlWindow> window;

    // Closing runs the window's close sequence (geometry, NDI, outputs).
    ~ControlFixture()
    {
        if (window)
            window->close();
    }

    QString db_path() const { return dir.filePath(QStringLiteral("bibles.sqlite")); }
    QString ini_path() const { return dir.filePath(QStringLiteral("halvern.ini")); }

    // Opens the library on the database written at db_path() (the default
    // fixture when none was written) and a settings store with the two
    // fixture translations as the projected pair.
    bool open()
    {
        if (!QFile::exists(db_path()) && !fixture::write_default_fixture_db(db_path()))
            return false;
        lib = std::make_unique<Library>(db_path());
        settings = std::make_unique<Settings>(ini_path());
        settings->set(QStringLiteral("lang/primary"), QStringLiteral("ro_test"));
        settings->set(QStringLiteral("lang/secondary"), QStringLiteral("en_test"));
        return true;
    }

    // started: shown as the program shows it, the outputs started once it
    // is on screen; otherwise only built.
    ControlWindow* build(bool started = true)
    {
        window = std::make_unique<ControlWindow>(*lib, *settings);
        if (started)
            window->start();
        QCoreApplication::processEvents();
        return window.get();
    }

    void set(const char* key, const QVariant& value) { settings->set(QString::fromLatin1(key), value); }

    // On a real X server: the control window in English at 0,0 on the first
    // monitor with these output screens, its deferred output start done.
    ControlWindow* build_on_first(const QList<ScreenConfig>& screens)
    {
        if (!open())
            return nullptr;
        set("lang/ui", "en");
        set("ui/geometry", "0,0,1600,950");
        set("ui/maximised", false);
        settings->set_screens(screens);
        ControlWindow* w = build();
        if (!QTest::qWaitForWindowExposed(w))
            return nullptr;
        if (!QTest::qWaitFor([w] { return !ui::status(w)->text().isEmpty(); }))
            return nullptr;
        return w;
    }
};

// Types text into the search box one key at a time, as the operator does.
inline void type(ControlWindow* w, const QString& text)
{
    QTest::keyClicks(ui::search(w), text);
}

inline void key(ControlWindow* w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(ui::search(w), k, mods);
}

// Counts the hide events of the widgets it is installed on: an output that
// stays on air must never have one.
struct HideCounter : QObject {
    int hides = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        hides += e->type() == QEvent::Hide ? 1 : 0;
        return false;
    }
};

// Opens the settings with F1, lets `change` work the dialog as the operator
// would, then presses OK or Cancel.
inline void through_settings(ControlWindow* w, const std::function<void(SettingsDialog*)>& change, bool ok = true)
{
    auto* poll = new QTimer(w);
    QObject::connect(poll, &QTimer::timeout, w, [=] {
        auto* dialog = qobject_cast<SettingsDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        change(dialog);
        auto* box = dialog->findChild<QDialogButtonBox*>();
        box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    poll->start(10);
    QTest::keyClick(ui::search(w), Qt::Key_F1);
}

// Picks the item of a dialog's box that carries `data`.
inline void choose(QComboBox* combo, const QVariant& data)
{
    combo->setCurrentIndex(combo->findData(data));
}

// The fake NDI runtime's record, or nullptr when the runtime in use is not
// the fake (NDI_RUNTIME_DIR_V6 unset).
inline FakeNdiState* fake_ndi()
{
    const QByteArray dir = qgetenv("NDI_RUNTIME_DIR_V6");
    if (dir.isEmpty())
        return nullptr;
#ifdef Q_OS_WIN
    QLibrary runtime(QString::fromLocal8Bit(dir) + QStringLiteral("/Processing.NDI.Lib.x64.dll"));
#else
    QLibrary runtime(QString::fromLocal8Bit(dir) + QStringLiteral("/libndi.so.6"));
#endif
    auto fn = reinterpret_cast<FakeNdiStateFn>(runtime.resolve("fake_ndi_state"));
    return fn ? fn() : nullptr;
}

// FNV-1a over the bytes of a picture as the sender hands them to NDI.
inline uint64_t ndi_checksum(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes;
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    return fake_ndi_checksum(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

} // namespace versalume::testing
