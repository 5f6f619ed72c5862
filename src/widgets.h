#pragma once

// The touch widgets of the control surface. None of them scrolls with a
// scroll bar: every choice is laid out at once, or paged into bands that are
// as large as the panel can show at touch size. They answer only through
// signals; their setters never emit them, so a selection never feeds back.

#include "library.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace versalume {

// ---- Sizing shared by the grids (whole pixels or counts, never scaled) ----

inline constexpr int FLOOR_H = 38;       // smallest usable cell height
inline constexpr int FLOOR_W = 44;       // smallest usable cell width
inline constexpr int OT_ROW_BUDGET = 5;  // rows the 39 OT books may take
inline constexpr int NT_ROW_BUDGET = 3;  // rows the 27 NT books may take
inline constexpr int MIN_PAGE = 20;      // least band size at full touch size
inline constexpr int PAGING_RUNGS = 2;   // ladder rungs that may size bands

// How many cells of at least `minimum` px fit across `available` px, with
// `spacing` between cells and `margins` (both together) taken off first;
// kept within lo .. hi.
int _fit(int available, int minimum, int spacing, int margins, int lo = 1, int hi = 40);

// Touch sizes of one grid from the touch scale (clamped to 0.75 .. 2.0).
// They only decide how many cells are laid out; they are never set as a
// widget minimum, or the window would grow without end.
struct _Metrics {
    _Metrics(double scale, int base_min_w, int base_min_h, int base_max_h);
    int min_w;  // comfortable cell width: decides the columns
    int min_h;  // comfortable cell height: decides the rows
    int max_h;  // tallest a grid button may become
};

// Kinetic finger dragging on a scroll area's viewport. Fails silently.
void _enable_drag_scroll(QScrollArea* area);

// A push button that also reports a left-button double tap. A double tap
// reports clicked, double_clicked, clicked.
class TapButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

signals:
    void double_clicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The two-line book button: the ordinal on a small line above the stem. Both
// lines are labels so the style sheet colours them and the size hint follows
// from their layout.
class CodeButton : public QPushButton {
    Q_OBJECT
public:
    explicit CodeButton(QWidget* parent = nullptr);

    void set_code(int ordinal, const QString& stem);
    void set_active(bool active);

    QLabel* ordinal_label() const { return ordinal_; }
    QLabel* stem_label() const { return stem_; }

    // The two-label layout's preferred size, so a wide stem widens its
    // column instead of being clipped.
    QSize sizeHint() const override;

private:
    QLabel* ordinal_;
    QLabel* stem_;
};

// ---- Book grid ----

// All 66 books at once: two testament blocks in Bible order, one block in
// any other order. The column count follows the width, aiming at 9.
class BookGrid : public QWidget {
    Q_OBJECT
public:
    explicit BookGrid(double scale = 1.0, QWidget* parent = nullptr);

    void set_header_texts(const QString& ot, const QString& nt);
    void populate(const QList<Book>& books, const QString& lang = QStringLiteral("ro"),
                  const QString& order = QStringLiteral("canonical"));
    void set_current(std::optional<int> book_id);
    std::optional<int> current() const { return current_; }

    // Read-only views for the owner and for tests.
    int columns() const { return cols_; }
    CodeButton* button(int book_id) const { return buttons_.value(book_id); }
    QLabel* ot_header() const { return ot_header_; }
    QLabel* nt_header() const { return nt_header_; }
    const _Metrics& metrics() const { return metrics_; }
    // Column count and (button rows, header rows) for the current width.
    int column_count() const;
    QPair<int, int> rows_needed(int cols) const;

    QSize minimumSizeHint() const override;

signals:
    void selected(int book_id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Entry {
        int id;
        bool old_testament;
    };
    struct LayoutKey {
        int cols;
        QString order;
        int count;
        bool operator==(const LayoutKey& o) const {
            return cols == o.cols && order == o.order && count == o.count;
        }
    };

    CodeButton* button_for(int book_id);
    void mark(std::optional<int> previous, std::optional<int> now);
    void relayout(bool force);
    void lay_out(bool force);
    int code_width() const;
    void on_tap(int book_id);

    _Metrics metrics_;
    QHash<int, CodeButton*> buttons_;
    std::optional<int> current_;
    QString order_ = QStringLiteral("canonical");
    QString lang_ = QStringLiteral("ro");
    QList<Entry> books_;
    int cols_ = 0;
    std::optional<LayoutKey> key_;
    bool busy_ = false;
    QButtonGroup* group_;
    QGridLayout* grid_;
    QLabel* ot_header_;
    QLabel* nt_header_;
};

// ---- Range grid ----

// The numbers 1 .. count as number buttons: the chapters of a book or the
// verses of a chapter. Paged into bands only when they cannot all fit.
class RangeGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int BAND_H = 48;  // room the band strip is taken to need

    explicit RangeGrid(double scale = 1.0, QWidget* parent = nullptr);

    void set_count(int count, std::optional<int> current = std::nullopt);
    void set_current(std::optional<int> number);
    std::optional<int> current() const { return current_; }

    // Read-only views for the owner and for tests.
    int count() const { return count_; }
    int page_start() const { return page_start_; }
    int page_size() const { return page_size_; }
    int columns() const { return cols_; }
    const QList<QPair<int, int>>& bands() const { return bands_; }
    QString band_mode() const { return stepper_ ? QStringLiteral("stepper") : QStringLiteral("full"); }
    const QList<TapButton*>& number_buttons() const { return num_buttons_; }
    const QList<QPushButton*>& band_buttons() const { return band_buttons_; }
    QPushButton* prev_band_button() const { return prev_; }
    QPushButton* next_band_button() const { return next_; }
    QLabel* band_label() const { return band_label_; }
    QWidget* band_strip() const { return strip_; }
    QWidget* grid_host() const { return host_; }
    const _Metrics& metrics() const { return metrics_; }

    QSize minimumSizeHint() const override;

signals:
    void selected(int number);
    void activated(int number);

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void recompute(bool keep_page);
    void compute(bool keep_page);
    void build_band_strip();
    void fill_page();
    void update_band_state();
    void remark();
    void move_page_to(int number);
    int band_of(int number) const;
    int band_starting_at(int start) const;
    void step_band(int step);
    TapButton* number_button(int index);
    QPushButton* band_button(int index);
    void on_tap(int index);
    void on_double_tap(int index);
    void on_band(int index);

    _Metrics metrics_;
    int count_ = 0;
    std::optional<int> current_;
    int page_start_ = 1;
    int page_size_ = 40;
    QList<QPair<int, int>> bands_;
    int cols_ = 5;
    std::optional<QList<int>> key_;
    bool busy_ = false;
    bool stepper_ = false;
    QList<TapButton*> num_buttons_;
    QList<QPushButton*> band_buttons_;
    QButtonGroup* num_group_;
    QButtonGroup* band_group_;
    QWidget* strip_;
    QHBoxLayout* strip_layout_;
    QWidget* host_;
    QGridLayout* grid_;
    QPushButton* prev_;
    QPushButton* next_;
    QLabel* band_label_;
};

// ---- Verse reader ----

// One verse of the reader: its number and its wrapped text.
class VerseRow : public QFrame {
    Q_OBJECT
public:
    explicit VerseRow(QWidget* parent = nullptr);

    void set_verse(int number, const QString& text, int number_width);
    void set_active(bool active);
    int number() const { return number_; }
    QLabel* number_label() const { return number_label_; }
    QLabel* text_label() const { return text_label_; }

signals:
    void clicked(int number);
    void activated(int number);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int number_ = 0;
    QLabel* number_label_;
    QLabel* text_label_;
};

// The current chapter as continuous text, one row per verse, with the
// current verse boxed and kept in the middle of the panel.
class VerseReader : public QWidget {
    Q_OBJECT
public:
    static constexpr int MIN_CHARS = 32;  // characters a line must hold at least
    static constexpr int MIN_ROWS = 3;    // three-line rows that must fit at least

    explicit VerseReader(double scale = 1.0, QWidget* parent = nullptr);

    void set_header_widget(QWidget* widget);
    QWidget* header_widget() const { return header_; }
    void set_chapter(const QString& title, const QMap<int, QString>& verses,
                     std::optional<int> current = std::nullopt);
    void set_current(std::optional<int> verse, bool centre = true);
    std::optional<int> current() const { return current_; }

    // Read-only views for the owner and for tests.
    QScrollArea* scroll_area() const { return scroll_; }
    VerseRow* row(int verse) const { return row_by_number_.value(verse); }
    VerseRow* active_row() const { return active_; }
    const QList<VerseRow*>& row_pool() const { return rows_; }

    QSize minimumSizeHint() const override;

    QLabel* title;
    QPushButton* up;
    QPushButton* down;

signals:
    void selected(int verse);
    void activated(int verse);
    void stepped(int step);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    VerseRow* pooled_row(int index);
    int number_width();
    void refresh_number_width();
    void rebuild_rows();
    void mark();
    void schedule_centre();
    void centre();
    void on_row_clicked(int number);
    void on_row_activated(int number);

    double scale_;
    QMap<int, QString> verses_;
    int verse_count_ = 0;
    int number_width_ = 0;
    std::optional<int> current_;
    QList<VerseRow*> rows_;
    QHash<int, VerseRow*> row_by_number_;
    VerseRow* active_ = nullptr;
    QPointer<QWidget> header_;
    QHBoxLayout* title_row_;
    QScrollArea* scroll_;
    QWidget* host_;
    QVBoxLayout* host_layout_;
};

// ---- Stage tabs and selector block ----

// (key, title) pairs in display order.
using StageList = QList<QPair<QString, QString>>;

// The row of stage tabs; each tab also shows what is chosen at its stage.
class StageTabs : public QWidget {
    Q_OBJECT
public:
    explicit StageTabs(const StageList& stages, QWidget* parent = nullptr);

    void set_current(const QString& key);
    QString current() const { return current_; }
    void set_value(const QString& key, const QString& value);
    void set_titles(const StageList& stages);
    void set_reachable(const QString& key, bool reachable);
    QPushButton* tab(const QString& key) const { return tabs_.value(key); }

signals:
    void picked(const QString& key);

private:
    void on_pick(const QString& key);

    QHash<QString, QString> titles_;
    QStringList keys_;
    QHash<QString, QPushButton*> tabs_;
    QString current_;
    QButtonGroup* group_;
};

// Stage tabs over a stack of pages, one page per stage.
class SelectorBlock : public QWidget {
    Q_OBJECT
public:
    SelectorBlock(const StageList& stages, const QList<QWidget*>& pages, QWidget* parent = nullptr);

    void show_stage(const QString& key);
    QString stage() const;
    QStackedWidget* stack() const { return stack_; }

    StageTabs* tabs;

signals:
    void stage_changed(const QString& key);

private:
    QStringList keys_;
    QStackedWidget* stack_;
};

// ---- Segmented control, history strip, translation bar ----

// Two or three mutually exclusive options in a row.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(const StageList& options = {}, const QString& current = QString(),
                              QWidget* parent = nullptr);

    void set_options(const StageList& options, const QString& current = QString());
    void set_current(const QString& key);
    QString current() const { return current_; }
    QPushButton* button(const QString& key) const { return buttons_.value(key); }

signals:
    void changed(const QString& key);

private:
    QStringList keys_;
    QHash<QString, QPushButton*> buttons_;
    QString current_;
    QButtonGroup* group_;
    QHBoxLayout* layout_;
};

// One projected reference and its label, for the history strip.
struct HistoryItem {
    int book_id = 0;
    int chapter = 0;
    int verse = 0;
    QString label;
};

// The most recent references as chips, as many as the width holds.
class HistoryStrip : public QWidget {
    Q_OBJECT
public:
    explicit HistoryStrip(QWidget* parent = nullptr);

    void set_items(const QList<HistoryItem>& items);
    const QList<QPushButton*>& chips() const { return chips_; }

    QSize sizeHint() const override;

signals:
    void picked(int book_id, int chapter, int verse);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    QList<HistoryItem> items_;
    QList<QPushButton*> chips_;
    bool busy_ = false;
    QHBoxLayout* layout_;
};

// The two translations on the screens and their order.
class TranslationBar : public QWidget {
    Q_OBJECT
public:
    explicit TranslationBar(QWidget* parent = nullptr);

    void set_translations(const QList<Translation>& translations, const QString& top,
                          const QString& bottom, const QString& none_label = QStringLiteral("—"));
    void swap();
    QPair<QString, QString> pair() const;

    QComboBox* top;
    QComboBox* bottom;
    QPushButton* swap_btn;

signals:
    void changed(const QString& top, const QString& bottom);

private:
    void report();

    bool loading_ = false;
};

} // namespace versalume
