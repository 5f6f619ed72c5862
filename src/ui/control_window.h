#pragma once

// The operator's main window: a touch control surface on which a book, a
// chapter and a verse are picked (on grids or by typing) and then projected
// onto every configured output screen and the NDI stream. It is a view of
// the projection session: it forwards what the operator does to the session
// and redraws from the session's signals.

#include "library.h"
#include "settings.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScreen;
class QTimer;

namespace versalume {

class BookGrid;
class FramePreview;
class BackgroundCache;
class FadeBlends;
class FitCache;
class FrameCache;
class GlyphCache;
class SearchWorker;
class HistoryStrip;
class Library;
class NdiOutput;
class NdiSender;
class OutputWindow;
class PlanPanel;
class PlanRunner;
class ProjectionSession;
class RangeGrid;
class RemoteLink;
class SegmentedControl;
class SelectorBlock;
class SlideRenderer;
class TranslationBar;
class VerseReader;
struct ParseResult;
struct Slide;
struct Translation;

// What one popup row stands for: ("book", id, typed chapter, typed verse) or
// ("verse", book, chapter, verse). Stored under Qt::UserRole as a QVariantList.
struct PopupRecord {
    QString kind;
    int book = 0;
    std::optional<int> chapter;
    std::optional<int> verse;
};

class ControlWindow : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window and its outputs; nothing is shown or started.
    ControlWindow(Library& lib, Settings& settings, QWidget* parent = nullptr);
    ~ControlWindow() override;

    // Restores the saved geometry, shows the window and, once it is on
    // screen, starts the outputs and follows screens that come and go.
    void start();

    // What is ready and live, and the operations on it.
    ProjectionSession& session() const { return *session_; }
    // The network remote, once started (for tests and measurements); none in
    // a build without the remote.
    RemoteLink* remote() const { return remote_; }
    // The service plan, run through the session (and found from it too).
    PlanRunner& plan() const { return *plan_; }

    // The operator's intents, forwarded to the session.
    void select(std::optional<int> book, std::optional<int> chapter = std::nullopt,
                std::optional<int> verse = std::nullopt, bool from_search = false,
                bool advance = true);
    void project();
    void release();
    void step(int delta);
    void step_chapter(int delta);

    // The settings dialog; accepted, its settings are applied.
    void open_settings();
    // Applies settings that changed in the store: look, language, outputs,
    // the stream, and the live verse shown again with them.
    void apply_settings();

    // ---- the outputs (sinks of the session), owned by the window ----
    const QList<OutputWindow*>& outputs() const { return outputs_; }
    OutputWindow* output() const;             // the first screen output
    NdiOutput* stream() const { return ndi_sink_.get(); }
    NdiSender* ndi_sender() const { return ndi_; }
    bool is_live() const;                     // any screen output visible

    bool eventFilter(QObject* obj, QEvent* event) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- state ----
    Library& lib;
    Settings& settings;
    QString lang_ui;
    bool _suppress_search = false;

    // ---- outputs ----
    NdiSender* ndi_ = nullptr;                // owned, lives as long as the window
    QList<OutputWindow*> outputs_;            // top-level windows, owned
    // On screen, or live with outputs waiting for their screens to return:
    // stepping follows and RELEASE acts. The same as is_live() while the
    // screens stay as they are.
    bool _on_air() const;
    // An output still fading (a release fading out, a fade under way).
    bool _fading() const;

    // ---- widgets ----
    QLineEdit* search = nullptr;
    SegmentedControl* order_toggle = nullptr;
    QPushButton* settings_btn = nullptr;
    BookGrid* book_grid = nullptr;
    RangeGrid* chapter_grid = nullptr;
    RangeGrid* verse_grid = nullptr;
    VerseReader* reader = nullptr;
    TranslationBar* translations = nullptr;
    SelectorBlock* block = nullptr;           // block layout only
    QList<QLabel*> column_headers;            // columns layout only: book, chapter, verse
    QLabel* ready_label = nullptr;
    QLabel* note_label = nullptr;
    QLabel* live_label = nullptr;
    QPushButton* prev_btn = nullptr;
    QPushButton* project_btn = nullptr;
    QPushButton* next_btn = nullptr;
    QPushButton* release_btn = nullptr;
    HistoryStrip* history_strip = nullptr;
    QLabel* status = nullptr;
    QListWidget* popup = nullptr;
    // Small pictures beside the buttons: what the first screen shows now
    // (its own frame) and what PROJECT would put there.
    FramePreview* live_preview = nullptr;
    FramePreview* ready_preview = nullptr;
    PlanPanel* plan_panel = nullptr;

    // ---- the interface strings ----
    QString _t(const QString& key) const;

    // ---- selection ----
    QString _book_lang() const;

    // ---- output targets ----
    void _rebuild_outputs();
    OutputWindow* _new_output(const ScreenConfig& config);
    // The monitor each configuration resolves to, in order: an index that
    // exists wins, automatic ones avoid the earlier ones' monitors and the
    // control window's own.
    QList<QScreen*> _screens_for(const QList<ScreenConfig>& configs) const;
    void _configure_ndi();
    void _resolve_screens();
    void _start_output();
    void _set_status(const QString& text);
    // A screen came (added), went (removed) or changed its geometry.
    void _screens_changed(QScreen* added, bool removed);
    // The screen an awaiting window may claim, given the screens others
    // hold: the screen it lost when that is back, else its configured one
    // (only when that is the screen just added, if one is given); none
    // while that is missing or would be the control window's own.
    QScreen* _home_screen(OutputWindow* w, const QList<QScreen*>& taken,
                          QScreen* added = nullptr) const;
    // The sinks the session projects onto: the screens, and the stream when on.
    void _attach_sinks();

    // ---- settings ----

    // ---- search box ----
    void _sync_search_box();
    void _on_search_edited(const QString& text);
    void _on_search_return();
    void _show_book_candidates(const QList<int>& candidates, std::optional<int> chapter,
                               std::optional<int> verse);
    void _show_text_results(const QString& query);
    void _fill_text_results(const QList<SearchHit>& hits);
    void _place_popup();
    void _hide_popup();
    void _on_popup_chosen(QListWidgetItem* item);

    // ---- the service plan ----
    void _on_plan_picked(int row);
    void _edit_plan();
    void _apply_plan_language();

    // ---- strip and history ----
    void _update_strip(const QString& note = QString());
    void _set_live_style(bool on);
    void _refresh_history();
    void _keep_first_chip_whole();

    // ---- look and language ----
    void _apply_theme();
    void _apply_ui_language();
    void _refresh_books();
    void _refresh_translations();
    void _update_stage_labels();
    void _advance_stage();


    void _build_ui();
    QFrame* _column(const QString& title, QWidget* body, QLabel** header = nullptr);
    struct Section {
        QString title;
        QWidget* widget;
        int weight;
        QLabel** header;
    };
    QFrame* _stacked_column(const QList<Section>& sections);
    QFrame* _bare_column(QWidget* body);
    void _install_shortcuts();
    void _keep_keyboard_in_search();
    void _restore_geometry();

    void _on_book_picked(int book_id);
    void _on_chapter_picked(int chapter);
    void _on_verse_picked(int verse);
    void _on_verse_activated(int verse);
    void _on_history_picked(int book, int chapter, int verse, int verse_end);
    // A verse held on the grid or in the reader: the ready verse becomes a
    // passage reaching it.
    void _on_verse_extended(int verse);
    // False when the session refused it (the note says why).
    bool _select_reference(const RefTriple& reference, bool from_search);
    // The live preview follows the first screen output.
    void _follow_first_output();
    // The ready preview is drawn when the window has nothing else to do.
    void _schedule_ready_preview();
    void _render_ready_preview();
    void _on_order_changed(const QString& key);
    void _on_translations_changed(const QString& top, const QString& bottom);
    // Redraws from the session.
    void _on_ready_changed();
    void _on_projected(bool was_on_air);
    void _on_live_changed();
    void _load_reader();
    void _focus_search();
    void _watch_screen(QScreen* screen);
    QScreen* _own_screen() const;
    void _write_output_status(const QString& ndi_text);
    bool _reclaim_awaiting(QList<QScreen*>& taken, QScreen* added);

    ProjectionSession* session_ = nullptr;
    RemoteLink* remote_ = nullptr;            // the network remote, once started
    PlanRunner* plan_ = nullptr;
    std::shared_ptr<GlyphCache> glyphs_;      // shared by every output
    std::shared_ptr<BackgroundCache> backgrounds_;   // shared by every output
    std::shared_ptr<FrameCache> frames_;      // shared by every output and the ready preview
    std::shared_ptr<FadeBlends> blends_;      // shared by the screen outputs
    std::shared_ptr<FitCache> fits_;          // shared by every output
    QString _background_note(const QString& path, bool too_large) const;
    // The word search, off the typing thread: its results fill the popup.
    SearchWorker* words_ = nullptr;           // owned
    std::unique_ptr<NdiOutput> ndi_sink_;
    std::unique_ptr<SlideRenderer> preview_renderer_;   // the ready preview's own
    QTimer* ready_preview_timer_ = nullptr;
    bool started_ = false;
    // How the next ready change is shown: typed (the search box keeps its
    // text) and whether the block layout moves to the next stage.
    bool from_search_ = false;
    bool advance_ = true;
    // The ready reference the widgets show, for keeping the grids' pages.
    std::optional<int> shown_book_, shown_chapter_, shown_verse_;
    bool fresh_book_ = false;
    bool keep_verse_page_ = false;
};

} // namespace versalume
