/*
 * Builds the operator's main window on QMainWindow, bound to a Library and Settings that the
 * caller owns and that must outlive it. The constructor settles visibility once: a headless window
 * gets Qt::WA_DontShowOnScreen, so calling show() lays out its widgets without putting anything on
 * a display. output() gives access to the first entry of the outputs list. Closing is always
 * accepted, and event filtering is passed on to QMainWindow.
 */
#include "control_window.h"

#include "library.h"
#include "ndi_out.h"
#include "output_window.h"

#include <QCloseEvent>
#include <QFrame>

namespace versalume {

// headless is initialized first, as the body reads it. lib and settings are references, so the
// window neither copies nor owns the library or the settings.
ControlWindow::ControlWindow(Library& lib_, Settings& settings_, bool headless_, QWidget* parent)
    : QMainWindow(parent), headless(headless_), lib(lib_), settings(settings_)
{
    // Only the headless case sets the attribute; otherwise the window keeps Qt's default and
    // appears when shown.
    if (headless)
        setAttribute(Qt::WA_DontShowOnScreen);
    setWindowTitle(QStringLiteral("Versalume"));
}

ControlWindow::~ControlWindow() = default;

OutputWindow* ControlWindow::output() const
{
    // QList::value returns nullptr when outputs is empty, so callers must check the result before
    // using it.
    return outputs.value(0);
}

bool ControlWindow::is_live() const
{
    return false;
}

QString ControlWindow::_t(const QString& key) const
{
    // The key is returned unchanged as the displayed text.
    return key;
}

void ControlWindow::select(std::optional<int>, std::optional<int>, std::optional<int>, bool, bool)
{
}

QString ControlWindow::_book_lang() const
{
    return QStringLiteral("ro");
}

QString ControlWindow::_output_lang() const
{
    return QStringLiteral("ro");
}

QList<Translation> ControlWindow::_reader_choices() const
{
    return {};
}

Translation ControlWindow::_reader_translation() const
{
    return {};
}

void ControlWindow::project()
{
}

void ControlWindow::release()
{
}

void ControlWindow::step(int)
{
}

void ControlWindow::step_chapter(int)
{
}

QPair<QString, QString> ControlWindow::_texts(int, int, int) const
{
    return {};
}

Slide ControlWindow::_slide_for_screen(const ScreenConfig&, int, int, int) const
{
    return {};
}

bool ControlWindow::_push_live(bool)
{
    return false;
}

ScreenConfig ControlWindow::_ndi_config() const
{
    return {};
}

void ControlWindow::_rebuild_outputs()
{
}

void ControlWindow::_rebuild_ndi_output()
{
}

void ControlWindow::_resolve_screens()
{
}

void ControlWindow::_start_output()
{
}

void ControlWindow::_set_status(const QString&)
{
}

void ControlWindow::open_settings()
{
}

void ControlWindow::_sync_search_box()
{
}

void ControlWindow::_on_search_edited(const QString&)
{
}

void ControlWindow::_on_search_return()
{
}

void ControlWindow::_show_book_candidates(const QList<int>&, std::optional<int>, std::optional<int>)
{
}

void ControlWindow::_show_text_results(const QString&)
{
}

void ControlWindow::_place_popup()
{
}

void ControlWindow::_hide_popup()
{
}

void ControlWindow::_on_popup_chosen(QListWidgetItem*)
{
}

void ControlWindow::_update_strip(const QString&)
{
}

void ControlWindow::_set_live_style(bool)
{
}

void ControlWindow::_push_history(const RefTriple&)
{
}

void ControlWindow::_refresh_history()
{
}

void ControlWindow::_apply_theme()
{
}

void ControlWindow::_apply_ui_language()
{
}

void ControlWindow::_refresh_books()
{
}

void ControlWindow::_refresh_translations()
{
}

void ControlWindow::_update_stage_labels()
{
}

void ControlWindow::_advance_stage()
{
}

bool ControlWindow::eventFilter(QObject* obj, QEvent* event)
{
    // Every event goes on to QMainWindow's filter, so this override changes no behaviour.
    return QMainWindow::eventFilter(obj, event);
}

void ControlWindow::closeEvent(QCloseEvent* event)
{
    // Accepting lets the close proceed, so a caller's close() always succeeds.
    event->accept();
}

void ControlWindow::_build_ui()
{
}

QFrame* ControlWindow::_column(const QString&, QWidget*, QLabel**)
{
    return nullptr;
}

QFrame* ControlWindow::_stacked_column(const QList<Section>&)
{
    return nullptr;
}

QFrame* ControlWindow::_bare_column(QWidget*)
{
    return nullptr;
}

void ControlWindow::_install_shortcuts()
{
}

void ControlWindow::_restore_geometry()
{
}

void ControlWindow::_on_book_picked(int)
{
}

void ControlWindow::_on_chapter_picked(int)
{
}

void ControlWindow::_on_verse_picked(int)
{
}

void ControlWindow::_on_verse_activated(int)
{
}

void ControlWindow::_on_history_picked(int, int, int)
{
}

void ControlWindow::_on_order_changed(const QString&)
{
}

void ControlWindow::_on_translations_changed(const QString&, const QString&)
{
}

void ControlWindow::_load_reader()
{
}

void ControlWindow::_focus_search()
{
}

std::optional<Translation> ControlWindow::_primary() const
{
    return std::nullopt;
}

std::optional<Translation> ControlWindow::_secondary() const
{
    return std::nullopt;
}

QString ControlWindow::_read_error_note() const
{
    return {};
}

} // namespace versalume
