#pragma once

// Sizing rules shared by the touch widgets, and the small helpers their
// files share.

#include <QString>

#include <functional>

class QAbstractButton;
class QEvent;
class QLayout;
class QScrollArea;
class QWidget;

namespace versalume {

// ---- Sizing shared by the grids (whole pixels or counts, never scaled) ----

inline constexpr int FLOOR_H = 38;       // smallest usable cell height
inline constexpr int FLOOR_W = 44;       // smallest usable cell width
inline constexpr int OT_ROW_BUDGET = 5;  // rows the 39 OT books may take
inline constexpr int NT_ROW_BUDGET = 3;  // rows the 27 NT books may take
inline constexpr int MIN_PAGE = 20;      // least band size at full touch size
// Ladder rungs that may size bands: all three. Where full size and 85 %
// both give fewer than MIN_PAGE numbers a band, the floor cell (still a
// fingertip) makes bands about twice as large: a narrow column paged the
// 150 psalms in 25 bands of 6.
inline constexpr int PAGING_RUNGS = 3;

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

// ---- Helpers the widget files share ----

// The dynamic property the style sheet's highlight rules match on.
inline constexpr const char* ACTIVE = "active";

QString bool_text(bool on);

// Sets the "active" property and re-polishes, so the style sheet's property
// rules take effect at once. A widget already in that state is left alone:
// re-polishing costs far more than the check, and a chapter change would
// otherwise restyle every row.
void set_active_property(QWidget* widget, const QString& value);

// The same for any state property the sheet matches on ("range").
void set_state_property(QWidget* widget, const char* name, const QString& value);

// The dynamic property that marks the verses of a passage after its first.
inline constexpr const char* RANGE = "range";

// A Qt exclusive group refuses a plain uncheck of its checked button; the
// exclusivity is there for the operator's taps only, so lift it briefly.
void set_checked(QAbstractButton* button, bool on);

// Empties a layout without deleting the widgets it held.
void take_all(QLayout* layout, bool hide_widgets);

int ceil_div(int a, int b);

// Runs `work` once from the event loop after a style change of `widget`. A
// sheet applied to a window restyles a widget before its children, so what
// the children's new style decides (fonts, padding) can be measured only
// then; several changes before it runs make one run.
void after_restyle(QWidget* widget, QEvent* event, bool& pending, const std::function<void()>& work);

} // namespace versalume
