#pragma once

// The operator's main window: a touch control surface on which a book, a
// chapter and a verse are picked (on grids or by typing) and then projected
// onto every configured output screen and the NDI stream.

#include "settings.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QString>

#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScreen;

namespace versalume {

class BookGrid;
class HistoryStrip;
class Library;
class NdiSender;
class OutputWindow;
class RangeGrid;
class SegmentedControl;
class SelectorBlock;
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
    // headless: built for the self-test; never put on a display and the
    // outputs are never started on their own.
    ControlWindow(Library& lib, Settings& settings, bool headless = false,
                  QWidget* parent = nullptr);
    ~ControlWindow() override;

    // ---- state ----
    const bool headless;
    Library& lib;
    Settings& settings;
    QString lang_ui;
    std::optional<int> sel_book, sel_chapter, sel_verse;   // the ready reference
    std::optional<RefTriple> live;                         // what the screens show
    bool _suppress_search = false;
    QList<RefTriple> _history;                             // newest first

    // ---- outputs ----
    NdiSender* ndi = nullptr;                 // owned, lives as long as the window
    QList<OutputWindow*> outputs;             // screen role, top-level, owned
    OutputWindow* ndi_output = nullptr;       // NDI role, never shown, owned
    OutputWindow* output() const;             // the first screen-role window
    bool is_live() const;                     // any screen-role window visible
    // Screen-role windows that were live when their screen went away, with
    // that screen's name: hidden, and claimed again only when their own
    // screen is back.
    QHash<OutputWindow*, QString> _awaiting;
    // On screen, or live with outputs waiting for their screens to return:
    // stepping follows and RELEASE acts. The same as is_live() while the
    // screens stay as they are.
    bool _on_air() const;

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

    // ---- the interface strings ----
    QString _t(const QString& key) const;

    // ---- selection ----
    void select(std::optional<int> book, std::optional<int> chapter = std::nullopt,
                std::optional<int> verse = std::nullopt, bool from_search = false,
                bool advance = true);
    QString _book_lang() const;
    QString _output_lang() const;
    QList<Translation> _reader_choices() const;
    Translation _reader_translation() const;

    // ---- projection ----
    void project();
    void release();
    void step(int delta);
    void step_chapter(int delta);
    QPair<QString, QString> _texts(int book, int chapter, int verse) const;
    Slide _slide_for_screen(const ScreenConfig& config, int book, int chapter, int verse) const;
    bool _push_live(bool claim = false);

    // ---- output targets ----
    ScreenConfig _ndi_config() const;
    void _rebuild_outputs();
    void _rebuild_ndi_output();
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

    // ---- settings ----
    void open_settings();

    // ---- search box ----
    void _sync_search_box();
    void _on_search_edited(const QString& text);
    void _on_search_return();
    void _show_book_candidates(const QList<int>& candidates, std::optional<int> chapter,
                               std::optional<int> verse);
    void _show_text_results(const QString& query);
    void _place_popup();
    void _hide_popup();
    void _on_popup_chosen(QListWidgetItem* item);

    // ---- strip and history ----
    void _update_strip(const QString& note = QString());
    void _set_live_style(bool on);
    void _push_history(const RefTriple& reference);
    void _refresh_history();

    // ---- look and language ----
    void _apply_theme();
    void _apply_ui_language();
    void _refresh_books();
    void _refresh_translations();
    void _update_stage_labels();
    void _advance_stage();

    bool eventFilter(QObject* obj, QEvent* event) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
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
    void _restore_geometry();

    void _on_book_picked(int book_id);
    void _on_chapter_picked(int chapter);
    void _on_verse_picked(int verse);
    void _on_verse_activated(int verse);
    void _on_history_picked(int book, int chapter, int verse);
    void _on_order_changed(const QString& key);
    void _on_translations_changed(const QString& top, const QString& bottom);
    // select's work; false when the chapter could not be read (nothing changed).
    bool _select(std::optional<int> book, std::optional<int> chapter = std::nullopt,
                 std::optional<int> verse = std::nullopt, bool from_search = false,
                 bool advance = true);
    void _load_reader();
    void _focus_search();
    void _watch_screen(QScreen* screen);
    QScreen* _own_screen() const;
    void _write_output_status(const QString& ndi_text);
    bool _reclaim_awaiting(QList<QScreen*>& taken, QScreen* added);

    std::optional<Translation> _primary() const;
    std::optional<Translation> _secondary() const;
    QString _read_error_note() const;
};

} // namespace versalume
