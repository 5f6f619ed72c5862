#include "control_window.h"

#include "background_cache.h"
#include "fader.h"
#include "glyph_cache.h"
#include "i18n.h"
#include "library.h"
#include "ndi_out.h"
#include "ndi_output.h"
#include "output_window.h"
#include "plan_dialog.h"
#include "plan_runner.h"
#include "projection_session.h"
#ifdef VERSALUME_REMOTE
#include "remote_link.h"
#include "remote_tab.h"
#endif
#include "screen_policy.h"
#include "search_worker.h"
#include "settings_dialog.h"
#include "slide_renderer.h"
#include "theme.h"
#include "widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>

namespace versalume {

namespace {

constexpr int WINDOW_W = 1600;
constexpr int WINDOW_H = 950;
constexpr int POPUP_BOOKS = 12;
constexpr int POPUP_HITS = 25;
constexpr int POPUP_ROWS = 8;
constexpr int HIT_CHARS = 110;
constexpr int HISTORY_CHIPS = 14;
// Names each part of the window for what looks at it from outside (tests,
// accessibility tools): the members themselves stay private.
const char* const PART = "part";

// The first n code points of text, and "…" when anything was cut.
QString cut(const QString& text, int n)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() <= n)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), n)
        + QChar(0x2026);
}

bool has_letter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

QVariant record_data(const PopupRecord& r)
{
    const auto opt = [](std::optional<int> v) { return v ? QVariant(*v) : QVariant(); };
    return QVariantList{r.kind, r.book, opt(r.chapter), opt(r.verse)};
}

std::optional<PopupRecord> record_of(const QListWidgetItem* item)
{
    if (!item)
        return std::nullopt;
    const QVariantList list = item->data(Qt::UserRole).toList();
    if (list.size() != 4)
        return std::nullopt;
    const auto opt = [](const QVariant& v) { return v.isValid() ? std::optional<int>(v.toInt()) : std::nullopt; };
    return PopupRecord{list[0].toString(), list[1].toInt(), opt(list[2]), opt(list[3])};
}

QFrame* panel(int margin, int spacing, QVBoxLayout** layout)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("panel"));
    *layout = new QVBoxLayout(frame);
    (*layout)->setContentsMargins(margin, margin, margin, margin);
    (*layout)->setSpacing(spacing);
    return frame;
}

QLabel* header_label(const QString& title)
{
    auto* label = new QLabel(title);
    label->setObjectName(QStringLiteral("columnHeader"));
    return label;
}

QPushButton* bar_button(const QString& text, const char* name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The ready preview waits for this long without a new ready reference, so
// typing or stepping through verses never pays for it.
const int READY_PREVIEW_IDLE_MS = 180;
// Width of each preview at touch scale 1.
const int PREVIEW_W = 224;

// A preview's picture width at a touch scale: it grows and shrinks with the
// buttons beside it, so fitting the window to its screen shrinks it too.
int preview_width(double scale)
{
    return int(PREVIEW_W * std::clamp(scale, 0.75, 2.0));
}

void repolish(QWidget* w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
}

// The window's least size as its layouts now make it, without resizing it:
// every layout forgets what it had worked out for the previous style.
QSize least_size(QWidget* window)
{
    window->ensurePolished();  // size hints in the sheet's fonts, also before the first show
    for (QLayout* layout : window->findChildren<QLayout*>())
        layout->invalidate();
    if (window->layout())
        window->layout()->invalidate();
    return window->minimumSizeHint();
}

QString theme_key(const Settings& settings)
{
    const QString theme = settings.ui_theme();
    return theme.isEmpty() ? QStringLiteral("dark") : theme;
}

// The screen's free area for the window, its frame taken off.
QSize screen_room(const QWidget* w)
{
    const QScreen* screen = w->screen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return screen->availableGeometry().size() - (w->frameGeometry().size() - w->geometry().size());
}

bool fits_screen(QWidget* w)
{
    const QSize need = least_size(w), room = screen_room(w);
    return need.width() <= room.width() && need.height() <= room.height();
}

// The window never grows past its screen: where the touch sizes of the
// chosen scale cannot fit, the largest scale (in steps of 0.05, down to
// 0.75) at which the window's least size fits the screen's free area is
// used instead; `restyle` applies a scale to the sheet and the touch widgets.
void fit_screen(QWidget* w, double scale, const std::function<void(double)>& restyle)
{
    const QSize room = screen_room(w);
    for (int tries = 0; tries < 10 && scale > 0.75; ++tries) {
        const QSize need = least_size(w);
        if (need.width() <= room.width() && need.height() <= room.height())
            return;
        // Sizes grow about as the scale does; the estimate is checked again.
        const double ratio = qMin(double(room.width()) / need.width(), double(room.height()) / need.height());
        scale = qMax(0.75, qMin(scale - 0.05, std::floor(scale * ratio * 20) / 20));
        restyle(scale);
    }
}

// In the columns layout the chapter and verse grids share one column: each
// gets a share of its height by the rows its numbers take, the chapters of
// the book against its longest chapter, so a long book's chapters page in
// large bands and the split stays the same while the operator moves within
// the book.
void balance_range_column(Library& lib, RangeGrid* chapters, RangeGrid* verses, std::optional<int> book)
{
    auto* column = chapters->parentWidget() ? qobject_cast<QBoxLayout*>(chapters->parentWidget()->layout()) : nullptr;
    if (!column || column->indexOf(verses) < 0)
        return;  // the block layout: the grids take turns
    const int chapter_count = book ? lib.chapter_count(*book) : 0;
    int longest = 0;
    for (int c = 1; c <= chapter_count; ++c)
        longest = std::max(longest, lib.verse_count(*book, c));
    column->setStretchFactor(chapters, chapters->rows_wanted(chapter_count));
    column->setStretchFactor(verses, verses->rows_wanted(longest));
}

} // namespace

// ---------------------------------------------------------------------------
// Construction, layout, keys, language, geometry, close

ControlWindow::ControlWindow(Library& lib_, Settings& settings_, QWidget* parent)
    : QMainWindow(parent), lib(lib_), settings(settings_),
      session_(new ProjectionSession(lib_, settings_, this)), glyphs_(std::make_shared<GlyphCache>()),
      backgrounds_(std::make_shared<BackgroundCache>()), frames_(std::make_shared<FrameCache>()),
      blends_(std::make_shared<FadeBlends>()), fits_(std::make_shared<FitCache>())
{
    // A renderer meets a picture it cannot show while it paints; the strip
    // says so once the paint is over.
    backgrounds_->set_notice_handler([this](const BackgroundCache::Notice& notice) {
        const QString note = _background_note(notice.path, notice.problem == BackgroundCache::Problem::TooLarge);
        QMetaObject::invokeMethod(this, [this, note] { _update_strip(note); }, Qt::QueuedConnection);
    });
    // Words are looked up in every translation, so those of any imported
    // language find their verse; the translation given is the preferred one.
    words_ = new SearchWorker(
        [&lib = lib](const QString& query, std::optional<int> preferred, int limit) {
            QList<SearchHit> hits;
            for (VerseHit& hit : lib.search_verses(query, limit, preferred))
                hits.append({hit.ref, std::move(hit.text)});
            return hits;
        },
        this);
    connect(words_, &SearchWorker::found, this,
            [this](const QString&, const QList<SearchHit>& hits) { _fill_text_results(hits); });
    lang_ui = settings.lang_ui();
    if (lang_ui.isEmpty())
        lang_ui = QStringLiteral("ro");
    ndi_ = new NdiSender(settings, this);
    ndi_sink_ = std::make_unique<NdiOutput>(*ndi_, glyphs_);
    ndi_sink_->set_backgrounds(backgrounds_);
    ndi_sink_->share(frames_, fits_);
    connect(session_, &ProjectionSession::ready_changed, this, &ControlWindow::_on_ready_changed);
    connect(session_, &ProjectionSession::projected, this, &ControlWindow::_on_projected);
    connect(session_, &ProjectionSession::live_changed, this, &ControlWindow::_on_live_changed);
    connect(session_, &ProjectionSession::history_changed, this, &ControlWindow::_refresh_history);
    connect(session_, &ProjectionSession::note_changed, this, [this](const QString& note) { _update_strip(note); });
    connect(session_, &ProjectionSession::page_changed, this, [this] { _update_strip(); });
    preview_renderer_ = std::make_unique<SlideRenderer>(glyphs_);
    // A ready slide drawn for the preview is the frame PROJECT then shows.
    preview_renderer_->set_backgrounds(backgrounds_);
    preview_renderer_->set_frames(frames_);
    ready_preview_timer_ = new QTimer(this);
    ready_preview_timer_->setSingleShot(true);
    ready_preview_timer_->setInterval(READY_PREVIEW_IDLE_MS);
    connect(ready_preview_timer_, &QTimer::timeout, this, &ControlWindow::_render_ready_preview);
    connect(session_, &ProjectionSession::ready_changed, this, &ControlWindow::_schedule_ready_preview);
    connect(session_, &ProjectionSession::translations_changed, this, &ControlWindow::_schedule_ready_preview);
    plan_ = new PlanRunner(*session_, session_);
    connect(plan_, &PlanRunner::message, this, [this](const QString& text) { _update_strip(text); });
    _rebuild_outputs();
    setWindowTitle(QStringLiteral("Versalume"));
    _apply_theme();
    _build_ui();
    _follow_first_output();
    _install_shortcuts();
    _refresh_books();
    if (!plan_->load_error().isEmpty())
        _update_strip(plan_->load_error());
    search->setFocus();
}

void ControlWindow::start()
{
    _restore_geometry();
    // On its screen, with the grids full: the window's least size is known,
    // and a scale too large for this screen is lowered.
    if (!fits_screen(this))
        _apply_theme();
    show();
    if (started_)
        return;
    started_ = true;
#ifdef VERSALUME_REMOTE
    remote_ = new RemoteLink(*session_, this);
    // A port another program holds: the operator hears of it, the program
    // runs on, and the remote starts by itself once the port is free.
    connect(remote_, &RemoteLink::problem_changed, this, [this](const QString& problem) {
        if (!problem.isEmpty())
            _update_strip(problem);
    });
    remote_->apply_settings();
#endif
    // Runs once the window is shown and has a native window, so the
    // automatic outputs_ can avoid the control window's own screen.
    QTimer::singleShot(0, this, &ControlWindow::_start_output);
    // A projector switched off or plugged in while the program runs.
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        _watch_screen(screen);
        _screens_changed(screen, false);
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { _screens_changed(nullptr, true); });
    for (QScreen* screen : QGuiApplication::screens())
        _watch_screen(screen);
}

ControlWindow::~ControlWindow()
{
    // The session must not reach the outputs_ while they go.
    session_->set_sinks({});
    // The output windows are top-level windows without a parent.
    qDeleteAll(outputs_);
    outputs_.clear();
}

QString ControlWindow::_background_note(const QString& path, bool too_large) const
{
    const QString name = QFileInfo(path).fileName();
    if (lang_ui == QLatin1String("en")) {
        return too_large ? QStringLiteral("The background picture %1 is too large to show").arg(name)
                         : QStringLiteral("The background picture %1 cannot be read").arg(name);
    }
    return too_large ? QStringLiteral("Imaginea de fundal %1 este prea mare pentru afișare").arg(name)
                     : QStringLiteral("Imaginea de fundal %1 nu poate fi citită").arg(name);
}

QString ControlWindow::_t(const QString& key) const
{
    return versalume::tr(lang_ui, key);
}

void ControlWindow::_apply_theme()
{
    const QString theme = theme_key(settings);
    // The sheet at a touch scale, and the same scale for the touch widgets'
    // own sizes, which follow at once as the sheet's do.
    const auto restyle = [this, theme](double scale) {
        setStyleSheet(stylesheet(scale, theme));
        if (!book_grid)
            return;  // before the layout is built
        book_grid->set_scale(scale);
        chapter_grid->set_scale(scale);
        verse_grid->set_scale(scale);
        reader->set_scale(scale);
        for (FramePreview* preview : {ready_preview, live_preview})
            preview->set_picture_width(preview_width(scale));
        _keep_first_chip_whole();
        // The strip keeps the height of its larger on-air look, so going
        // live neither reflows the panels nor pushes the window past the
        // screen it was fitted to.
        const QVariant on = live_label->property("on");
        live_label->setMinimumHeight(0);
        live_label->setProperty("on", QStringLiteral("true"));
        repolish(live_label);
        const int on_air = live_label->sizeHint().height();
        live_label->setProperty("on", on);
        repolish(live_label);
        live_label->setMinimumHeight(on_air);
    };
    const double scale = qBound(0.75, settings.ui_touch_scale(), 2.0);
    const QSize before = size();
    restyle(scale);
    if (!book_grid)
        return;
    fit_screen(this, scale, restyle);
    // A scale tried on the way may have grown the window past its screen
    // before fitting took it down: the window keeps the size it had wherever
    // the scale it ends with allows.
    if (isVisible() && !isMaximized() && !isFullScreen())
        resize(before.expandedTo(least_size(this)));
}

void ControlWindow::_build_ui()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* root = new QVBoxLayout(central);
    root->setContentsMargins(10, 10, 10, 8);
    root->setSpacing(8);

    // Top row: search box, book order, settings.
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    search = new QLineEdit;
    search->setProperty(PART, "search");
    search->setObjectName(QStringLiteral("searchBox"));
    search->setPlaceholderText(_t(QStringLiteral("search_hint")));
    search->setClearButtonEnabled(true);
    connect(search, &QLineEdit::textEdited, this, &ControlWindow::_on_search_edited);
    connect(search, &QLineEdit::returnPressed, this, &ControlWindow::_on_search_return);
    search->installEventFilter(this);
    top->addWidget(search, 1);
    order_toggle = new SegmentedControl({{QStringLiteral("canonical"), _t(QStringLiteral("order_canonical"))},
                                         {QStringLiteral("alpha"), _t(QStringLiteral("order_alpha"))}},
                                        settings.ui_book_order());
    order_toggle->setProperty(PART, "order_toggle");
    connect(order_toggle, &SegmentedControl::changed, this, &ControlWindow::_on_order_changed);
    top->addWidget(order_toggle);
    settings_btn = bar_button(QStringLiteral("⚙"), "segButton");
    settings_btn->setProperty(PART, "settings_btn");
    settings_btn->setToolTip(_t(QStringLiteral("settings")) + QStringLiteral("  (F1)"));
    connect(settings_btn, &QPushButton::clicked, this, &ControlWindow::open_settings);
    top->addWidget(settings_btn);
    root->addLayout(top);

    // Selection row: the touch widgets, in one block or in three columns.
    const double scale = settings.ui_touch_scale();
    book_grid = new BookGrid(scale);
    book_grid->setProperty(PART, "book_grid");
    connect(book_grid, &BookGrid::selected, this, &ControlWindow::_on_book_picked);
    chapter_grid = new RangeGrid(scale);
    chapter_grid->setProperty(PART, "chapter_grid");
    connect(chapter_grid, &RangeGrid::selected, this, &ControlWindow::_on_chapter_picked);
    verse_grid = new RangeGrid(scale);
    verse_grid->setProperty(PART, "verse_grid");
    connect(verse_grid, &RangeGrid::selected, this, &ControlWindow::_on_verse_picked);
    connect(verse_grid, &RangeGrid::activated, this, &ControlWindow::_on_verse_activated);
    connect(verse_grid, &RangeGrid::extended, this, &ControlWindow::_on_verse_extended);
    reader = new VerseReader(scale);
    reader->setProperty(PART, "reader");
    connect(reader, &VerseReader::selected, this, &ControlWindow::_on_verse_picked);
    connect(reader, &VerseReader::activated, this, &ControlWindow::_on_verse_activated);
    connect(reader, &VerseReader::stepped, this, &ControlWindow::step);
    connect(reader, &VerseReader::extended, this, &ControlWindow::_on_verse_extended);
    translations = new TranslationBar;
    translations->setProperty(PART, "translations");
    connect(translations, &TranslationBar::changed, this, &ControlWindow::_on_translations_changed);
    reader->set_header_widget(translations);

    // The plan shares the reader's column, beneath it: a column of its own
    // leaves the grids too little room on a small screen.
    plan_panel = new PlanPanel(&plan_->plan());
    plan_panel->setProperty(PART, "plan_panel");
    plan_panel->set_buttons_in_one_row(true);
    auto* reader_and_plan = new QWidget;
    auto* stack = new QVBoxLayout(reader_and_plan);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(_bare_column(reader), 1);
    stack->addWidget(plan_panel, 1);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    if (settings.ui_layout() == QLatin1String("block")) {
        block = new SelectorBlock({{QStringLiteral("book"), _t(QStringLiteral("book"))},
                                   {QStringLiteral("chapter"), _t(QStringLiteral("chapter"))},
                                   {QStringLiteral("verse"), _t(QStringLiteral("verse"))}},
                                  {book_grid, chapter_grid, verse_grid});
        block->setProperty(PART, "block");
        row->addWidget(_bare_column(block), 5);
        row->addWidget(reader_and_plan, 6);
    } else {
        QLabel* headers[3] = {};
        row->addWidget(_column(_t(QStringLiteral("book")), book_grid, &headers[0]), 10);
        row->addWidget(_stacked_column({{_t(QStringLiteral("chapter")), chapter_grid, 2, &headers[1]},
                                        {_t(QStringLiteral("verse")), verse_grid, 3, &headers[2]}}),
                       6);
        row->addWidget(reader_and_plan, 9);
        column_headers = {headers[0], headers[1], headers[2]};
        for (QLabel* header : std::as_const(column_headers))
            header->setProperty(PART, "column_header");
    }
    root->addLayout(row, 1);
    connect(plan_panel, &PlanPanel::picked, this, &ControlWindow::_on_plan_picked);
    connect(plan_panel, &PlanPanel::activated, this, [this](int row) {
        plan_->project(row);
        _focus_search();
    });
    connect(plan_panel, &PlanPanel::add_requested, this, [this] {
        plan_->add_ready();
        _focus_search();
    });
    connect(plan_panel, &PlanPanel::next_requested, this, [this] {
        plan_->project_next();
        _focus_search();
    });
    connect(plan_panel, &PlanPanel::edit_requested, this, &ControlWindow::_edit_plan);
    _apply_plan_language();

    // Status strip: what is ready, a note, what is on screen.
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(4, 0, 4, 0);
    strip->setSpacing(16);
    ready_label = new QLabel(QStringLiteral("—"));
    ready_label->setProperty(PART, "ready_label");
    ready_label->setObjectName(QStringLiteral("readyLabel"));
    // A long note (a file's path in it) is shortened in its middle rather
    // than widening the window past its screen.
    note_label = new ElidedLabel;
    note_label->setProperty(PART, "note_label");
    note_label->setObjectName(QStringLiteral("statusLabel"));
    // A long note is cut short rather than squeezing the ready and live
    // references out of the strip.
    note_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    live_label = new QLabel;
    live_label->setProperty(PART, "live_label");
    live_label->setObjectName(QStringLiteral("liveLabel"));
    live_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    strip->addWidget(ready_label, 0);
    strip->addWidget(note_label, 1);
    strip->addWidget(live_label, 0);
    // The strip spans the whole window: a passage's label and its page
    // need the room, and the previews below take some of the width.
    root->addLayout(strip);
    auto* controls = new QVBoxLayout;
    controls->setSpacing(8);

    // Button bar.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    prev_btn = bar_button(_t(QStringLiteral("prev")), "navButton");
    prev_btn->setProperty(PART, "prev_btn");
    connect(prev_btn, &QPushButton::clicked, this, [this] { step(-1); });
    project_btn = bar_button(_t(QStringLiteral("project")), "projectButton");
    project_btn->setProperty(PART, "project_btn");
    connect(project_btn, &QPushButton::clicked, this, &ControlWindow::project);
    next_btn = bar_button(_t(QStringLiteral("next")), "navButton");
    next_btn->setProperty(PART, "next_btn");
    connect(next_btn, &QPushButton::clicked, this, [this] { step(1); });
    release_btn = bar_button(_t(QStringLiteral("release")), "releaseButton");
    release_btn->setProperty(PART, "release_btn");
    release_btn->setToolTip(_t(QStringLiteral("release_tip")));
    connect(release_btn, &QPushButton::clicked, this, &ControlWindow::release);
    buttons->addWidget(prev_btn);
    buttons->addWidget(project_btn, 1);
    buttons->addWidget(next_btn);
    buttons->addWidget(release_btn);
    controls->addLayout(buttons);

    // Foot: history chips and the output status.
    auto* foot = new QHBoxLayout;
    foot->setSpacing(12);
    history_strip = new HistoryStrip;
    history_strip->setProperty(PART, "history_strip");
    connect(history_strip, &HistoryStrip::picked, this, &ControlWindow::_on_history_picked);
    status = new QLabel;
    status->setProperty(PART, "status");
    status->setObjectName(QStringLiteral("statusLabel"));
    status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The line wraps in its share of the foot and so never widens the
    // window: it grows with every output screen it names, after the window
    // was fitted to its screen. The chips, which the operator taps, have the
    // larger share.
    status->setWordWrap(true);
    status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    foot->addWidget(history_strip, 3);
    foot->addWidget(status, 2);
    controls->addLayout(foot);

    // The previews sit beside the buttons and the history: the ready
    // slide, then what the first screen shows.
    auto* lower = new QHBoxLayout;
    lower->setSpacing(10);
    lower->addLayout(controls, 1);
    ready_preview = new FramePreview;
    ready_preview->setProperty(PART, "ready_preview");
    ready_preview->setObjectName(QStringLiteral("readyPreview"));
    live_preview = new FramePreview;
    live_preview->setProperty(PART, "live_preview");
    live_preview->setObjectName(QStringLiteral("livePreview"));
    for (FramePreview* preview : {ready_preview, live_preview}) {
        preview->set_picture_width(preview_width(scale));
        lower->addWidget(preview, 0, Qt::AlignBottom);
    }
    root->addLayout(lower);

    // The popup floats over the central widget, in no layout.
    popup = new QListWidget(central);
    popup->setProperty(PART, "popup");
    popup->setObjectName(QStringLiteral("popupList"));
    popup->setFocusPolicy(Qt::NoFocus);
    popup->hide();
    connect(popup, &QListWidget::itemActivated, this, &ControlWindow::_on_popup_chosen);
    connect(popup, &QListWidget::itemClicked, this, &ControlWindow::_on_popup_chosen);

    _refresh_translations();
    _refresh_history();
    _update_stage_labels();
    _update_strip();
    _keep_keyboard_in_search();
    resize(WINDOW_W, WINDOW_H);
}

void ControlWindow::_keep_keyboard_in_search()
{
    // The keys (Down, Enter, Escape) act only from the search box: no other
    // part of the window may take the keyboard, and a focus that lands
    // anywhere else in the window goes back to the box.
    for (QWidget* child : centralWidget()->findChildren<QWidget*>()) {
        if (child != search && !child->isWindow())
            child->setFocusPolicy(Qt::NoFocus);
    }
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now != search && now->window() == this)
            search->setFocus();
    });
}

QFrame* ControlWindow::_column(const QString& title, QWidget* body, QLabel** header)
{
    QVBoxLayout* layout = nullptr;
    QFrame* frame = panel(6, 2, &layout);
    QLabel* label = header_label(title);
    layout->addWidget(label);
    layout->addWidget(body, 1);
    if (header)
        *header = label;
    return frame;
}

QFrame* ControlWindow::_stacked_column(const QList<Section>& sections)
{
    QVBoxLayout* layout = nullptr;
    QFrame* frame = panel(6, 4, &layout);
    for (int i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        if (i > 0)
            layout->addSpacing(4);
        QLabel* label = header_label(s.title);
        layout->addWidget(label);
        layout->addWidget(s.widget, s.weight);
        if (s.header)
            *s.header = label;
    }
    return frame;
}

QFrame* ControlWindow::_bare_column(QWidget* body)
{
    QVBoxLayout* layout = nullptr;
    QFrame* frame = panel(4, 0, &layout);
    layout->addWidget(body, 1);
    return frame;
}

void ControlWindow::_install_shortcuts()
{
    // Application-wide, so they also work while an output window is active.
    const auto add = [this](const char* sequence, auto slot) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(sequence)), this);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    add("Ctrl+B", [this] { release(); });
    add("F1", [this] { open_settings(); });
    add("F5", [this] { _start_output(); });
    add("PgDown", [this] { step_chapter(1); });
    add("PgUp", [this] { step_chapter(-1); });
    add("Ctrl+Down", [this] { plan_->project_next(); });
    add("Ctrl+L", [this] {
        search->setFocus();
        search->selectAll();
    });
}

bool ControlWindow::eventFilter(QObject* obj, QEvent* event)
{
    if (obj != search || event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(obj, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool rows = !popup->isHidden() && popup->count() > 0;
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const int delta = key == Qt::Key_Down ? 1 : -1;
        if (rows)
            popup->setCurrentRow(std::clamp(popup->currentRow() + delta, 0, popup->count() - 1));
        else
            step(delta);
        return true;
    }
    case Qt::Key_Escape:
        // A fade out still running is ended by the next Escape.
        if (_on_air() || _fading())
            release();
        else if (!popup->isHidden())
            _hide_popup();
        else
            search->clear();
        return true;
    default:
        return QMainWindow::eventFilter(obj, event);
    }
}

void ControlWindow::_apply_ui_language()
{
    lang_ui = settings.lang_ui();
    if (lang_ui.isEmpty())
        lang_ui = QStringLiteral("ro");
    search->setPlaceholderText(_t(QStringLiteral("search_hint")));
    live_preview->set_caption(_t(QStringLiteral("live")));
    live_preview->set_placeholder(_t(QStringLiteral("nothing")));
    ready_preview->set_caption(_t(QStringLiteral("ready")));
    settings_btn->setToolTip(_t(QStringLiteral("settings")) + QStringLiteral("  (F1)"));
    order_toggle->set_options({{QStringLiteral("canonical"), _t(QStringLiteral("order_canonical"))},
                               {QStringLiteral("alpha"), _t(QStringLiteral("order_alpha"))}},
                              order_toggle->current());
    const QStringList stages = {QStringLiteral("book"), QStringLiteral("chapter"), QStringLiteral("verse")};
    if (block) {
        StageList titles;
        for (const QString& key : stages)
            titles.append({key, _t(key)});
        block->tabs->set_titles(titles);
    }
    for (int i = 0; i < column_headers.size() && i < stages.size(); ++i)
        column_headers[i]->setText(_t(stages[i]));
    prev_btn->setText(_t(QStringLiteral("prev")));
    project_btn->setText(_t(QStringLiteral("project")));
    next_btn->setText(_t(QStringLiteral("next")));
    release_btn->setText(_t(QStringLiteral("release")));
    release_btn->setToolTip(_t(QStringLiteral("release_tip")));
    _apply_plan_language();
    _refresh_books();
    // Book names follow the language everywhere at once: the box, the
    // reader's title and the history chips.
    _sync_search_box();
    _load_reader();
    _refresh_history();
    _update_stage_labels();
    _update_strip();
}

void ControlWindow::_restore_geometry()
{
    const QStringList parts = settings.ui_geometry().split(QLatin1Char(','));
    int v[4] = {};
    bool ok = parts.size() == 4;
    for (int i = 0; ok && i < 4; ++i)
        v[i] = parts[i].trimmed().toInt(&ok);
    const QRect saved(v[0], v[1], v[2], v[3]);
    // A window saved on a monitor that is gone would open out of reach.
    const auto screens = QGuiApplication::screens();
    const bool reachable = screens.isEmpty()
        || std::any_of(screens.begin(), screens.end(),
                       [&](QScreen* s) { return s->availableGeometry().intersects(saved); });
    if (!ok || !reachable) {
        showMaximized();
        return;
    }
    setGeometry(saved);
    if (settings.ui_maximised())
        showMaximized();
}

void ControlWindow::closeEvent(QCloseEvent* event)
{
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    settings.set_ui_geometry(QString::asprintf("%d,%d,%d,%d", g.x(), g.y(), g.width(), g.height()));
    settings.set_ui_maximised(isMaximized());
    settings.sync();
    ndi_->stop();
    for (OutputWindow* w : std::as_const(outputs_)) {
        w->release();
        w->close();
    }
    event->accept();
}

void ControlWindow::_focus_search()
{
    search->setFocus();
}

// ---------------------------------------------------------------------------
// Selection and stages

QString ControlWindow::_book_lang() const
{
    return lang_ui == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("ro");
}

void ControlWindow::select(std::optional<int> book, std::optional<int> chapter,
                           std::optional<int> verse, bool from_search, bool advance)
{
    from_search_ = from_search;
    advance_ = advance;
    // Without a chapter the verse grid keeps its page.
    keep_verse_page_ = !chapter;
    session_->select(book, chapter, verse);
    from_search_ = false;
    advance_ = true;
    keep_verse_page_ = false;
}

void ControlWindow::_on_ready_changed()
{
    const ProjectionSession& s = *session_;
    const std::optional<int> book = s.book(), chapter = s.chapter(), verse = s.verse();
    const bool new_book = fresh_book_ || book != shown_book_;
    // The grids' pages start from what they showed, unless it was another book.
    const std::optional<int> grid_chapter = new_book ? std::nullopt : shown_chapter_;
    const std::optional<int> grid_verse = new_book || !keep_verse_page_ ? std::nullopt : shown_verse_;
    fresh_book_ = false;
    const int chapters = book ? lib.chapter_count(*book) : 0;
    book_grid->set_current(book);
    balance_range_column(lib, chapter_grid, verse_grid, book);
    chapter_grid->set_count(chapters, grid_chapter);
    if (chapter) {
        verse_grid->set_count(lib.verse_count(*book, *chapter), grid_verse);
        reader->set_chapter(QStringLiteral("%1 %2").arg(lib.book_name(*book, _book_lang())).arg(*chapter),
                            s.chapter_text(), verse);
    } else {
        verse_grid->set_count(0);
        reader->set_chapter(QString(), {}, std::nullopt);
    }
    chapter_grid->set_current(chapter);
    verse_grid->set_current(verse, s.verse_end());
    if (s.verse_end())
        reader->set_current(verse, false, s.verse_end());
    shown_book_ = book;
    shown_chapter_ = chapter;
    shown_verse_ = verse;
    _update_stage_labels();
    if (advance_)
        _advance_stage();
    if (!from_search_) {
        // A choice made anywhere but the search box ends what the popup
        // offered for the typed text, and the box shows it all selected so
        // the next typed reference replaces it instead of trailing it.
        _hide_popup();
        _sync_search_box();
        search->selectAll();
    }
    _update_strip(s.note());
}

void ControlWindow::_load_reader()
{
    const ProjectionSession& s = *session_;
    if (!s.book() || !s.chapter())
        return;
    reader->set_chapter(QStringLiteral("%1 %2").arg(lib.book_name(*s.book(), _book_lang())).arg(*s.chapter()),
                        s.chapter_text(), s.verse());
}

void ControlWindow::_on_book_picked(int book_id)
{
    select(book_id);
    _focus_search();
}

void ControlWindow::_on_chapter_picked(int chapter)
{
    select(session_->book(), chapter);
    _focus_search();
}

void ControlWindow::_on_verse_picked(int verse)
{
    session_->touch_verse(verse);
    _focus_search();
}

void ControlWindow::_on_verse_activated(int verse)
{
    if (session_->book() && session_->chapter()) {
        select(session_->book(), session_->chapter(), verse);
        project();
    }
    _focus_search();
}

void ControlWindow::_on_history_picked(int book, int chapter, int verse, int verse_end)
{
    // A reference this database cannot show projects nothing else instead.
    if (_select_reference(RefTriple{book, chapter, verse, verse_end}, false))
        project();
    _focus_search();
}

void ControlWindow::_on_verse_extended(int verse)
{
    if (session_->verse()) {
        advance_ = false;
        session_->extend_to(verse);
        advance_ = true;
    } else {
        select(session_->book(), session_->chapter(), verse);
    }
    _focus_search();
}

bool ControlWindow::_select_reference(const RefTriple& reference, bool from_search)
{
    from_search_ = from_search;
    const bool selected = session_->select(reference);
    from_search_ = false;
    return selected;
}

void ControlWindow::_advance_stage()
{
    if (!block)
        return;
    block->show_stage(!session_->book() ? QStringLiteral("book")
                      : !session_->chapter() ? QStringLiteral("chapter")
                                             : QStringLiteral("verse"));
}

void ControlWindow::_update_stage_labels()
{
    if (!block)
        return;
    const auto number = [](std::optional<int> n) { return n ? QString::number(*n) : QString(); };
    const std::optional<int> sel_book = session_->book(), sel_chapter = session_->chapter(),
                             sel_verse = session_->verse();
    StageTabs* tabs = block->tabs;
    tabs->set_value(QStringLiteral("book"), sel_book ? lib.book_name(*sel_book, _book_lang()) : QString());
    tabs->set_value(QStringLiteral("chapter"), number(sel_chapter));
    tabs->set_value(QStringLiteral("verse"), number(sel_verse));
    tabs->set_reachable(QStringLiteral("chapter"), sel_book.has_value());
    tabs->set_reachable(QStringLiteral("verse"), sel_chapter.has_value());
}

void ControlWindow::_refresh_books()
{
    const QString order = order_toggle->current();
    const QString lang = _book_lang();
    book_grid->set_header_texts(_t(QStringLiteral("ot_full")), _t(QStringLiteral("nt_full")));
    book_grid->populate(lib.books_sorted(order, lang), lang, order);
    book_grid->set_current(session_->book());
}

void ControlWindow::_on_order_changed(const QString& key)
{
    settings.set_ui_book_order(key);
    _refresh_books();
    _focus_search();
}

void ControlWindow::_refresh_translations()
{
    const bool second = settings.lang_show_secondary();
    translations->set_translations(lib.translations(), settings.lang_primary(),
                                   second ? settings.lang_secondary() : QString(),
                                   _t(QStringLiteral("no_second")));
}

void ControlWindow::_on_translations_changed(const QString& top, const QString& bottom)
{
    if (top.isEmpty())
        return;
    // The note arrives from the session after the reader and the strip.
    const QSignalBlocker quiet(session_);
    session_->set_translations(top, bottom);
    _refresh_books();
    _refresh_history();
    _load_reader();
    _update_stage_labels();
    _update_strip(session_->note());
    _focus_search();
}

// ---------------------------------------------------------------------------
// Search box and popup

void ControlWindow::_sync_search_box()
{
    const std::optional<int> sel_book = session_->book(), sel_chapter = session_->chapter(),
                             sel_verse = session_->verse();
    if (!sel_book)
        return;
    QString text = lib.book_name(*sel_book, _book_lang());
    if (sel_chapter) {
        text += QLatin1Char(' ') + QString::number(*sel_chapter);
        if (sel_verse)
            text += QLatin1Char(':') + QString::number(*sel_verse);
        if (sel_verse && session_->verse_end())
            text += QLatin1Char('-') + QString::number(*session_->verse_end());
    }
    // The same text again keeps the box as it is, its selection included: a
    // double tap's trailing tap must not undo the select-all of projecting.
    if (search->text() == text)
        return;
    _suppress_search = true;
    search->setText(text);
    _suppress_search = false;
}

void ControlWindow::_on_search_edited(const QString& text)
{
    if (_suppress_search)
        return;
    const QString query = text.trimmed();
    if (query.isEmpty()) {
        _hide_popup();
        return;
    }
    const ParseResult parsed = session_->parse(query);
    if (parsed.candidates.size() == 1) {
        _hide_popup();
        if (parsed.chapter && parsed.verse && parsed.verse_end)
            _select_reference(RefTriple{parsed.candidates.first(), *parsed.chapter, *parsed.verse, *parsed.verse_end},
                              true);
        else
            select(parsed.candidates.first(), parsed.chapter, parsed.verse, true);
    } else if (parsed.candidates.size() > 1) {
        words_->cancel();   // a word search still on its way must not replace the books
        _show_book_candidates(parsed.candidates, parsed.chapter, parsed.verse);
    } else if (query.toUcs4().size() >= 3 && has_letter(query)) {
        _show_text_results(query);
    } else {
        _hide_popup();
    }
}

void ControlWindow::_on_search_return()
{
    // Enter right after typing words: their results are needed now, so the
    // search still on its way is run here instead.
    if (words_->busy()) {
        words_->cancel();
        const auto primary = lib.translation_by_code(settings.lang_primary());
        _fill_text_results(lib.search_text(search->text().trimmed(), primary ? primary->id : 1, POPUP_HITS));
    }
    if (!popup->isHidden() && popup->count() > 0) {
        QListWidgetItem* item = popup->currentItem();
        _on_popup_chosen(item ? item : popup->item(0));
        return;
    }
    const ParseResult parsed = session_->parse(search->text());
    if (!parsed.candidates.isEmpty()) {
        const int chapter = parsed.chapter ? *parsed.chapter : session_->chapter().value_or(1);
        // A typed range projects the whole passage. A typed reference that
        // was refused leaves the last ready verse off the screens too.
        if (!_select_reference(RefTriple{parsed.candidates.first(), chapter, parsed.verse.value_or(1),
                                         parsed.verse ? parsed.verse_end.value_or(0) : 0},
                               true))
            return;
    }
    if (session_->chapter() && !session_->verse())
        select(session_->book(), session_->chapter(), 1, true);
    project();
}

void ControlWindow::_show_book_candidates(const QList<int>& candidates, std::optional<int> chapter,
                                          std::optional<int> verse)
{
    popup->clear();
    const QString lang = _book_lang();
    const QString unit = lang == QLatin1String("ro") ? QStringLiteral("cap.") : QStringLiteral("ch.");
    for (int i = 0; i < candidates.size() && i < POPUP_BOOKS; ++i) {
        const int id = candidates[i];
        auto* item = new QListWidgetItem(QStringLiteral("%1   ·   %2 %3")
                                             .arg(lib.book_name(id, lang))
                                             .arg(lib.chapter_count(id))
                                             .arg(unit),
                                         popup);
        item->setData(Qt::UserRole, record_data({QStringLiteral("book"), id, chapter, verse}));
    }
    popup->setCurrentRow(0);
    _place_popup();
}

void ControlWindow::_show_text_results(const QString& query)
{
    // The popup keeps what it shows until the results come; the keystroke
    // only hands the words over. The primary's id names the translation
    // whose wording a verse found in several is shown in.
    const auto primary = lib.translation_by_code(settings.lang_primary());
    words_->search(query, primary ? std::optional<int>(primary->id) : std::nullopt, POPUP_HITS);
}

void ControlWindow::_fill_text_results(const QList<SearchHit>& hits)
{
    popup->clear();
    if (hits.isEmpty()) {
        auto* item = new QListWidgetItem(_t(QStringLiteral("no_results")), popup);
        item->setFlags(Qt::NoItemFlags);
    } else {
        const QString lang = _book_lang();
        for (const SearchHit& hit : hits) {
            const VerseRef& r = hit.first;
            auto* item = new QListWidgetItem(
                QStringLiteral("%1  —  %2")
                    .arg(lib.reference_label(r.book_id, r.chapter, r.verse, lang), cut(hit.second, HIT_CHARS)),
                popup);
            item->setData(Qt::UserRole, record_data({QStringLiteral("verse"), r.book_id, r.chapter, r.verse}));
        }
        popup->setCurrentRow(0);
    }
    _place_popup();
}

void ControlWindow::_place_popup()
{
    const QPoint anchor = search->mapTo(centralWidget(), QPoint(0, search->height() - 1));
    const int row_h = popup->sizeHintForRow(0);
    const int rows = std::min(POPUP_ROWS, std::max(1, popup->count()));
    const int height = std::min(360, std::max(60, row_h * rows + 16));
    popup->setGeometry(anchor.x(), anchor.y() + 4, search->width(), height);
    popup->show();
    popup->raise();
}

void ControlWindow::_hide_popup()
{
    words_->cancel();
    popup->hide();
}

void ControlWindow::_on_popup_chosen(QListWidgetItem* item)
{
    const auto record = record_of(item);
    if (!record)
        return;
    _hide_popup();
    select(record->book, record->chapter, record->verse);
    search->setFocus();
    search->selectAll();
}

// ---------------------------------------------------------------------------
// Projection, status strip and history

void ControlWindow::project()
{
    session_->project();
}

void ControlWindow::_on_projected(bool was_on_air)
{
    if (!was_on_air) {
        activateWindow();
        raise();
    }
    verse_grid->set_current(session_->verse(), session_->verse_end());
    reader->set_current(session_->verse(), true, session_->verse_end());
    // A translation that lacks the verse is named there.
    _update_strip(session_->note());
    // The box holds what is now on screen, all selected: the next typed
    // reference replaces it, whatever started the projection.
    _hide_popup();
    _sync_search_box();
    search->selectAll();
}

void ControlWindow::release()
{
    if (!_on_air() && !_fading())
        return;
    session_->release();
}

void ControlWindow::_on_live_changed()
{
    if (session_->live())
        return;   // a projection: _on_projected redraws
    _update_strip();
    activateWindow();
    _focus_search();
}

void ControlWindow::step(int delta)
{
    // A step starts the chapter and verse grids afresh, as a new book does.
    fresh_book_ = true;
    session_->step(delta);
    fresh_book_ = false;
}

void ControlWindow::step_chapter(int delta)
{
    session_->step_chapter(delta);
}

// ---------------------------------------------------------------------------
// The service plan

void ControlWindow::_on_plan_picked(int row)
{
    // An unread line cannot be made ready: say what is wrong with it.
    const ServicePlan& plan = plan_->plan();
    if (row >= 0 && row < plan.count() && !plan.items().at(row).readable()) {
        const PlanItem& item = plan.items().at(row);
        _update_strip(fill(_t(QStringLiteral("plan_unread_note")),
                           describe_plan_errors({{row + 1, item.text, item.problem}}, lang_ui)));
    } else {
        plan_->make_ready(row);
    }
    _focus_search();
}

void ControlWindow::_edit_plan()
{
    PlanTextDialog dialog(plan_->plan(), lang_ui, this);
    if (dialog.exec() == QDialog::Accepted && !dialog.errors().isEmpty())
        _update_strip(fill(_t(QStringLiteral("plan_unread_note")), describe_plan_errors(dialog.errors(), lang_ui)));
    _focus_search();
}

void ControlWindow::_apply_plan_language()
{
    plan_->plan().set_lang(lang_ui);
    plan_panel->set_texts({_t(QStringLiteral("plan")), _t(QStringLiteral("plan_add")),
                           _t(QStringLiteral("plan_remove")), _t(QStringLiteral("plan_edit")),
                           _t(QStringLiteral("plan_next")), _t(QStringLiteral("plan_unread"))});
    plan_panel->add_button()->setToolTip(_t(QStringLiteral("plan_add_tip")));
    plan_panel->remove_button()->setToolTip(_t(QStringLiteral("plan_remove_tip")));
    plan_panel->edit_button()->setToolTip(_t(QStringLiteral("plan_edit_tip")));
    plan_panel->next_button()->setToolTip(_t(QStringLiteral("plan_next_tip")));
}

void ControlWindow::_update_strip(const QString& note)
{
    const QString lang = _book_lang();
    const std::optional<int> sel_book = session_->book(), sel_chapter = session_->chapter(),
                             sel_verse = session_->verse();
    const std::optional<RefTriple> live = session_->live();
    const bool ready = sel_book && sel_chapter;
    QString ready_text = QStringLiteral("—");
    if (ready) {
        ready_text = _t(QStringLiteral("ready")) + QStringLiteral(":  ")
            + (sel_verse ? lib.reference_label(*sel_book, *sel_chapter, *sel_verse, lang, session_->verse_end())
                         : QStringLiteral("%1 %2").arg(lib.book_name(*sel_book, lang)).arg(*sel_chapter));
    }
    ready_label->setText(ready_text);
    project_btn->setEnabled(ready);
    // Whether pressing PROJECT changes what is on screen.
    const bool shown = _on_air() && live && sel_verse
        && *live == RefTriple{*sel_book, *sel_chapter, *sel_verse};
    const QString changes = shown ? QStringLiteral("false") : QStringLiteral("true");
    if (project_btn->property("changes").toString() != changes) {
        project_btn->setProperty("changes", changes);
        repolish(project_btn);
    }
    note_label->setText(note);
    note_label->setToolTip(note);
    const bool on = _on_air() && live.has_value();
    release_btn->setEnabled(_on_air());
    QString live_text = on ? lib.reference_label(live->book, live->chapter, live->verse, lang, live->last())
                           : _t(QStringLiteral("nothing"));
    // A passage in pages says which page is up.
    if (on && session_->page_count() > 1)
        live_text += QStringLiteral("   ·   ")
            + fill(_t(QStringLiteral("page")),
                   QStringLiteral("%1/%2").arg(session_->page() + 1).arg(session_->page_count()));
    live_label->setText(_t(QStringLiteral("live")) + QStringLiteral(":  ") + live_text);
    _set_live_style(on);
}

void ControlWindow::_set_live_style(bool on)
{
    live_label->setProperty("on", on ? QStringLiteral("true") : QStringLiteral("false"));
    repolish(live_label);
    live_label->adjustSize();
}

void ControlWindow::_refresh_history()
{
    QList<HistoryItem> items;
    const QString lang = _book_lang();
    const QList<RefTriple>& history = session_->history();
    for (int i = 0; i < history.size() && i < HISTORY_CHIPS; ++i) {
        const RefTriple& r = history[i];
        items.append({r.book, r.chapter, r.verse, lib.reference_label(r.book, r.chapter, r.verse, lang, r.last()),
                      r.is_range() ? r.verse_end : 0});
    }
    history_strip->set_items(items);
    _keep_first_chip_whole();
}

void ControlWindow::_keep_first_chip_whole()
{
    // The strip always shows its most recent chip: it is never narrower than
    // that chip, so a window short of width cannot cut it.
    const QList<QPushButton*>& chips = history_strip->chips();
    history_strip->setMinimumWidth(chips.isEmpty() ? 0 : chips.first()->sizeHint().width());
}

// ---------------------------------------------------------------------------
// Output targets

OutputWindow* ControlWindow::output() const
{
    return outputs_.value(0);
}

bool ControlWindow::is_live() const
{
    return std::any_of(outputs_.begin(), outputs_.end(), [](OutputWindow* w) { return w->is_live(); });
}

void ControlWindow::_rebuild_outputs()
{
    QList<ScreenConfig> configs = settings.screens();
    if (configs.isEmpty())
        configs.append(ScreenConfig{});
    const bool was_on = _on_air();
    QHash<int, QString> lost;   // configured index -> the screen its window lost
    for (OutputWindow* w : std::as_const(outputs_)) {
        if (const auto name = w->awaiting())
            lost.insert(w->config().screen, *name);
    }
    // An output whose monitor stays is kept and repainted in place, so that
    // accepting the settings never flashes a projector; only outputs added,
    // removed or moved to another monitor are built anew. A window waiting
    // for its lost monitor stays with the entry that sent it there.
    const QList<QScreen*> targets = _screens_for(configs);
    QList<OutputWindow*> spare = outputs_;
    QList<OutputWindow*> next, fresh;
    const auto take = [&spare](const std::function<bool(const OutputWindow*)>& fits) -> OutputWindow* {
        const auto it = std::find_if(spare.begin(), spare.end(), fits);
        if (it == spare.end())
            return nullptr;
        OutputWindow* w = *it;
        spare.erase(it);
        return w;
    };
    for (int i = 0; i < configs.size(); ++i) {
        const ScreenConfig& config = configs[i];
        OutputWindow* w = take([&](const OutputWindow* o) { return o->awaiting() && o->config().screen == config.screen; });
        if (!w && targets[i]) {
            w = take([&](const OutputWindow* o) {
                // A live window's monitor is the one it shows on.
                const QScreen* monitor = o->is_live() && o->windowHandle() ? o->windowHandle()->screen()
                                                                           : o->target_screen();
                return !o->awaiting() && monitor == targets[i];
            });
        }
        if (w) {
            w->set_config(config);
        } else {
            w = _new_output(config);
            fresh.append(w);
        }
        next.append(w);
    }
    session_->set_sinks({});
    for (OutputWindow* w : std::as_const(spare)) {
        w->release();
        w->close();
        w->deleteLater();
    }
    outputs_ = next;
    _configure_ndi();
    _resolve_screens();
    // Built anew while a screen is missing: a window for the entry that
    // lost it waits for that screen too, rather than falling back onto
    // whatever screen is left.
    QList<QScreen*> taken;
    for (OutputWindow* w : std::as_const(outputs_)) {
        if (w->is_live())
            taken.append(w->target_screen());
    }
    for (OutputWindow* w : std::as_const(fresh)) {
        if (!lost.contains(w->config().screen))
            continue;
        w->await_screen(lost.value(w->config().screen));
        if (QScreen* screen = _home_screen(w, taken)) {
            w->stop_awaiting();
            taken.append(screen);
        }
    }
    _attach_sinks();
    _follow_first_output();
    if (was_on && session_->live())
        session_->refresh_live();
}

OutputWindow* ControlWindow::_new_output(const ScreenConfig& config)
{
    auto* w = new OutputWindow(nullptr, glyphs_);
    w->set_backgrounds(backgrounds_);
    w->share(frames_, blends_, fits_);
    w->set_config(config);
    // Going on air with nothing on screen chooses the screens afresh.
    connect(w, &OutputWindow::going_live, this, [this] {
        if (!is_live())
            _resolve_screens();
    });
    return w;
}

QList<QScreen*> ControlWindow::_screens_for(const QList<ScreenConfig>& configs) const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const int own = int(screens.indexOf(_own_screen()));
    QList<int> taken;
    QList<QScreen*> out;
    for (const ScreenConfig& config : configs) {
        QList<int> avoid = taken;
        if (own >= 0)
            avoid.append(own);
        const std::optional<int> picked = pick_screen(config.screen, int(screens.size()), avoid);
        out.append(picked ? screens.at(*picked) : nullptr);
        if (picked)
            taken.append(*picked);
    }
    return out;
}

void ControlWindow::_follow_first_output()
{
    OutputWindow* first = output();
    if (!live_preview || !first)
        return;
    connect(first, &OutputWindow::frame_shown, live_preview, &FramePreview::set_frame, Qt::UniqueConnection);
    live_preview->set_frame(first->is_live() ? first->shown_frame() : QImage());
    live_preview->set_placeholder(_t(QStringLiteral("nothing")));
    live_preview->set_caption(_t(QStringLiteral("live")));
    ready_preview->set_caption(_t(QStringLiteral("ready")));
    _schedule_ready_preview();
}

void ControlWindow::_schedule_ready_preview()
{
    if (ready_preview_timer_)
        ready_preview_timer_->start();
}

void ControlWindow::_render_ready_preview()
{
    OutputWindow* first = output();
    if (!ready_preview || !first)
        return;
    const std::optional<RefTriple> ready = session_->ready();
    ready_preview->set_placeholder(QStringLiteral("—"));
    if (!ready) {
        ready_preview->set_frame(QImage());
        return;
    }
    // As the first screen would show it: its configuration, its size.
    const QSize size = first->target_screen() ? first->target_screen()->geometry().size() : QSize(1920, 1080);
    try {
        Slide slide;
        if (ready->is_range()) {
            const QList<int> verses = session_->passage_verses(*ready);
            const QList<PageSpan> pages = session_->pages_for(*first, *ready, verses);
            slide = session_->passage_slide(first->config(), OutputKind::Screen, *ready, verses,
                                            pages.value(0, PageSpan{0, int(verses.size()) - 1}));
        } else {
            slide = session_->slide_for(first->config(), OutputKind::Screen, ready->book, ready->chapter,
                                        ready->verse);
        }
        // A verse no shown translation holds will not go up: no bare
        // background that looks as if it would.
        ready_preview->set_frame(slide.lines.isEmpty() ? QImage() : preview_renderer_->render(slide, size));
    } catch (const DatabaseError&) {
        ready_preview->set_frame(QImage());
    }
}

void ControlWindow::_configure_ndi()
{
    ndi_sink_->set_config(stream_config(settings));
    const auto [width, height] = stream_size(settings);
    ndi_sink_->set_size(QSize(width, height));
    ndi_sink_->set_frame_rate(settings.ndi_fps());
}

void ControlWindow::_attach_sinks()
{
    QList<OutputSink*> sinks;
    for (OutputWindow* w : std::as_const(outputs_))
        sinks.append(w);
    if (settings.ndi_enabled())
        sinks.append(ndi_sink_.get());
    session_->set_sinks(sinks);
}

void ControlWindow::_resolve_screens()
{
    QList<ScreenConfig> configs;
    for (const OutputWindow* w : std::as_const(outputs_))
        configs.append(w->config());
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QList<QScreen*> targets = _screens_for(configs);
    for (int i = 0; i < outputs_.size(); ++i)
        outputs_[i]->resolve_screen(targets[i] ? int(screens.indexOf(targets[i])) : -1);
}

void ControlWindow::_start_output()
{
    _attach_sinks();
    _resolve_screens();
    QString ndi_text;
    if (settings.ndi_enabled()) {
        ndi_text = fill(_t(QStringLiteral("ndi_on")), ndi_->restart());
    } else {
        ndi_->stop();
        ndi_text = _t(QStringLiteral("ndi_off"));
    }
    activateWindow();
    raise();
    _focus_search();
    _write_output_status(ndi_text);
}

void ControlWindow::_write_output_status(const QString& ndi_text)
{
    QStringList targets;
    for (OutputWindow* w : std::as_const(outputs_))
        targets.append(w->awaiting() ? QStringLiteral("—") : w->describe_target());
    QString target = targets.join(QStringLiteral("  +  "));
    if (QGuiApplication::screens().size() < 2)
        target += QStringLiteral("  ·  ") + _t(QStringLiteral("one_screen"));
    _set_status(QStringLiteral("%1   ·   %2   ·   %3")
                    .arg(fill(_t(QStringLiteral("output_on")), target), ndi_text, lib.stats()));
}

void ControlWindow::_set_status(const QString& text)
{
    status->setText(text);
}

// ---------------------------------------------------------------------------
// Screens that come and go
//
// A projector switched off or unplugged takes its output window off the air
// at once; the window waits, hidden, until its own screen is back and then
// takes it with the live verse. It never falls back onto another screen by
// itself, least of all the operator's: the operator may have moved on to a
// video on the remaining screens.

bool ControlWindow::_fading() const
{
    return ndi_sink_->fading()
        || std::any_of(outputs_.begin(), outputs_.end(), [](const OutputWindow* w) { return w->fading(); });
}

bool ControlWindow::_on_air() const
{
    return session_->on_air();
}

void ControlWindow::_watch_screen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, [this] { _screens_changed(nullptr, false); });
}

QScreen* ControlWindow::_own_screen() const
{
    const QWindow* handle = windowHandle();
    return handle ? handle->screen() : nullptr;
}

QScreen* ControlWindow::_home_screen(OutputWindow* w, const QList<QScreen*>& taken,
                                      QScreen* added) const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    const auto index_of = [&](QScreen* screen) {
        const int i = screen ? int(screens.indexOf(screen)) : -1;
        return i >= 0 ? std::optional<int>(i) : std::nullopt;
    };
    QStringList names;
    for (QScreen* screen : screens)
        names.append(screen->name());
    QList<int> taken_indexes;
    for (QScreen* screen : taken) {
        if (const auto i = index_of(screen))
            taken_indexes.append(*i);
    }
    const std::optional<int> home = home_screen(names, index_of(_own_screen()), w->awaiting().value_or(QString()),
                                                w->config().screen, taken_indexes, index_of(added));
    return home ? screens.value(*home) : nullptr;
}

bool ControlWindow::_reclaim_awaiting(QList<QScreen*>& taken, QScreen* added)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    bool claimed = false;
    for (OutputWindow* w : std::as_const(outputs_)) {
        if (!w->awaiting())
            continue;
        QScreen* home = _home_screen(w, taken, added);
        if (!home)
            continue;
        // The window kept the live slide while it waited.
        w->resolve_screen(int(screens.indexOf(home)));
        w->stop_awaiting();
        w->claim();
        taken.append(home);
        claimed = true;
    }
    return claimed;
}

void ControlWindow::_screens_changed(QScreen* added, bool removed)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    bool changed = false;
    // Hidden while the screen is being removed, before Qt moves the windows
    // it held onto the primary screen: a hidden window stays hidden there.
    for (OutputWindow* w : std::as_const(outputs_)) {
        QScreen* target = w->target_screen();
        if (w->is_live() && !screens.contains(target)) {
            w->await_screen(target ? target->name() : QString());
            changed = true;
        }
    }
    // Live windows keep their screens, fitted again when a screen changed size.
    QList<QScreen*> taken;
    for (OutputWindow* w : std::as_const(outputs_)) {
        if (!w->is_live())
            continue;
        QScreen* screen = w->target_screen();
        taken.append(screen);
        if (w->geometry() != screen->geometry())
            w->claim();
    }
    // Only a screen that appears brings a waiting window back.
    if (added && !removed && session_->live())
        changed = _reclaim_awaiting(taken, added) || changed;
    // The idle windows are resolved again around the live ones.
    for (OutputWindow* w : std::as_const(outputs_)) {
        if (w->is_live() || w->awaiting())
            continue;
        if (QScreen* screen = w->resolve_screen(w->config().screen, this, taken))
            taken.append(screen);
    }
    _write_output_status(settings.ndi_enabled()
                             ? fill(_t(QStringLiteral("ndi_on")), ndi_->status())
                             : _t(QStringLiteral("ndi_off")));
    if (changed)
        _update_strip();
}

// ---------------------------------------------------------------------------
// Settings refresh

void ControlWindow::open_settings()
{
    SettingsDialog dialog(lib, settings, this);
#ifdef VERSALUME_REMOTE
    if (remote_)
        dialog.remote_tab->show_problem(remote_->problem());
#endif
    if (dialog.exec() == QDialog::Accepted)
        apply_settings();
    // The keyboard goes back to this window, not to whichever window the
    // closing dialog leaves active.
    activateWindow();
    _focus_search();
}

void ControlWindow::apply_settings()
{
    _apply_theme();
    _apply_ui_language();
    _refresh_translations();
    _rebuild_outputs();
    // Painted afresh: a background image may have changed on disk, and a
    // restarted sender holds no frame.
    for (OutputWindow* w : std::as_const(outputs_)) {
        w->invalidate();
        w->update();
    }
    ndi_sink_->invalidate();
    // The sender must be running before the live slide is pushed again: a
    // frame handed to a stopped sender is dropped.
    _start_output();
#ifdef VERSALUME_REMOTE
    if (remote_)
        remote_->apply_settings();
#endif
    QString note;
    if (session_->live() && _on_air() && !session_->refresh_live())
        note = session_->note();
#ifdef VERSALUME_REMOTE
    if (note.isEmpty() && remote_)
        note = remote_->problem();
#endif
    _update_strip(note);
}

} // namespace versalume
