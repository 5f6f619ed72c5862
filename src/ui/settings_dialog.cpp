/*
 * Builds the settings dialog, one tab per area, and writes its widgets back into the settings
 * store on OK. Each tab builder reads its starting values from the Settings object as it creates
 * the widgets. The widgets are dialog fields, and _save reads them all again in one pass and then
 * syncs the store. ColorButton is a swatch holding a colour string, where empty means none when
 * that is allowed, and it restyles itself whenever the colour or its enabled state changes.
 * ScreenRow is one output screen's row in the Screens tab. _sync_fonts, _sync_top and _sync_ndi
 * only enable or disable fields the current choices leave unused, and _fit_to_screen sizes the
 * dialog once every tab exists.
 */
#include "settings_dialog.h"

#include "library.h"
#include "ndi_out.h"
#include "ndi_runtime.h"
#ifdef VERSALUME_REMOTE
#include "remote_tab.h"
#endif
#include "settings.h"
#include "theme.h"

#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFont>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace versalume {

namespace {

// Used both as the window title and as the title of the save-failure warning.
const char* const DIALOG_TITLE = "Setări / Settings";

// Chooses the item whose data equals value; the first item when none does,
// so a hand-edited or stale value never leaves a combo box blank.
void choose(QComboBox* combo, const QVariant& value)
{
    const int index = combo->findData(value);
    combo->setCurrentIndex(index < 0 ? 0 : index);
}

// Every combo box here keeps its key as item data. This returns that key rather than the shown
// text, and the key is what the store receives.
QString data_of(const QComboBox* combo)
{
    return combo->currentData().toString();
}

// A wrapping label for the explanatory text under the form rows.
QLabel* note(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

// The keys are the ones ScreenRow::config parses with screen_mode_from_text and the ones _save
// stores for the NDI mode.
QComboBox* mode_combo()
{
    auto* combo = new QComboBox;
    combo->addItem("Ambele limbe / Both", "both");
    combo->addItem("Doar prima limbă / First only", "first");
    combo->addItem("Doar a doua limbă / Second only", "second");
    return combo;
}

// Which language goes on top. It only matters in "both" mode, which is the only case in which
// _sync_top and _sync_ndi enable it.
QComboBox* top_combo()
{
    auto* combo = new QComboBox;
    combo->addItem("Sus: prima limbă", "first");
    combo->addItem("Sus: a doua limbă", "second");
    return combo;
}

// The name of the property holding a button's intended maximum width; _fit_to_screen reads it
// back.
const char* const WIDTH_CAP = "widthCap";

// A narrow button beside a field. Its cap on the width gives way to its own
// text once the sheet is known (see _fit_to_screen): at large touch scales
// the sheet's padding alone is wider than the cap.
QPushButton* small_button(const QString& text, int max_width, const QString& tip = QString())
{
    auto* button = new QPushButton(text);
    button->setMaximumWidth(max_width);
    button->setProperty(WIDTH_CAP, max_width);
    if (!tip.isEmpty())
        button->setToolTip(tip);
    return button;
}

// The content is resized to fill the area, so a page stretches into the dialog when there is room
// and scrolls when there is not.
QScrollArea* frameless_scroll(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    return scroll;
}

// An unknown family is passed as it stands, so QFontComboBox picks its own closest match.
QFontComboBox* font_combo(const QString& family)
{
    auto* combo = new QFontComboBox;
    combo->setCurrentFont(QFont(family));
    return combo;
}

QSpinBox* int_spin(int value, int lo, int hi)
{
    auto* spin = new QSpinBox;
    spin->setRange(lo, hi);
    spin->setValue(value);   // clamped to the range, like the real spin boxes
    return spin;
}

} // namespace

// ---------------------------------------------------------------- ColorButton

ColorButton::ColorButton(const QString& color, bool allow_none, QWidget* parent)
    : QPushButton(parent), _color(color.trimmed()), _allow_none(allow_none)
{
    // A swatch that may not be empty falls back to white. One that allows none keeps the empty
    // string as "no colour".
    if (_color.isEmpty() && !_allow_none)
        _color = "#ffffff";
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::clicked, this, &ColorButton::_pick);
    _refresh();
}

void ColorButton::set_color(const QString& color)
{
    _color = color;
    _refresh();
}

void ColorButton::clear_color()
{
    _color.clear();
    _refresh();
}

// Black text on colours whose HSL lightness is above 130 of 255, white otherwise. For example,
// #c0c0c0 (lightness 192) gets black and #808080 (lightness 128) gets white.
QString ColorButton::text_color_for(const QString& color)
{
    return QColor(color).lightness() > 130 ? "#000" : "#fff";
}

void ColorButton::_pick()
{
    // With no colour the picker starts from black. A cancelled picker returns an invalid colour,
    // and the swatch stays as it was.
    const QColor initial(_color.isEmpty() ? QStringLiteral("#000000") : _color);
    const QColor picked = QColorDialog::getColor(initial, this);
    if (picked.isValid())
        set_color(picked.name());
}

void ColorButton::_refresh()
{
    // Empty means none: the label says so and the style sheet is cleared, so the default button
    // look shows.
    if (_color.isEmpty()) {
        setText("—  transparent");
        setStyleSheet(QString());
        return;
    }
    setText(_color);
    if (isEnabled()) {
        setStyleSheet(QString("background-color: %1; color: %2; font-weight: 600;")
                          .arg(_color, text_color_for(_color)));
        return;
    }
    // Disabled: the colour faded toward grey, its text faint and the border
    // dashed, so a swatch the chosen mode does not use does not look live.
    const QColor grey(128, 128, 128);
    const QColor colour(_color);
    // A linear blend per channel: t = 0 gives a and t = 1 gives b.
    const auto mix = [](const QColor& a, const QColor& b, double t) {
        return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t), float(a.greenF() * (1 - t) + b.greenF() * t),
                                float(a.blueF() * (1 - t) + b.blueF() * t));
    };
    // Example: pure red (1, 0, 0) moved 0.8 toward grey (about 0.5 each) becomes about (0.6, 0.4,
    // 0.4).
    const QColor faded = mix(colour, grey, 0.8);
    // The text colour is chosen for the faded swatch and then pulled 55% of the way toward it, so
    // it stays readable but dim.
    const QColor text = mix(QColor(text_color_for(faded.name())), faded, 0.55);
    setStyleSheet(QString("background-color: %1; color: %2; font-weight: 600; border: 1px dashed %3;")
                      .arg(faded.name(), text.name(), grey.name()));
}

// The swatch is styled by an explicit sheet, which an enable or disable alone would not change.
// Catching EnabledChange keeps the live or faded look in step, including when _sync_ndi toggles
// it.
void ColorButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        _refresh();
}

// ------------------------------------------------------------------ ScreenRow

ScreenRow::ScreenRow(const ScreenConfig& config, QWidget* parent) : QFrame(parent)
{
    setObjectName("panel");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);

    // Item data is the 0-based screen index, or -1 for automatic. The labels number screens from
    // 1.
    screen = new QComboBox;
    screen->addItem("Automat / Auto", -1);
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        const QRect g = screens[i]->geometry();
        screen->addItem(QString("%1 · %2  %3x%4")
                            .arg(QString::number(i + 1), screens[i]->name(),
                                 QString::number(g.width()), QString::number(g.height())),
                        i);
    }
    mode = mode_combo();
    top = top_combo();
    remove = small_button("×", 36, "Scoate ecranul / remove");

    // A configured index naming a screen that is not connected now matches no item, so choose
    // falls back to Auto at index 0. Unknown mode or order texts fall back to their first items in
    // the same way.
    choose(screen, config.screen);
    choose(mode, to_text(config.mode));
    choose(top, to_text(config.top));
    // The boxes give way and elide their text rather than push the remove
    // button out of the row.
    for (QComboBox* combo : {screen, mode, top}) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(8);
    }

    row->addWidget(new QLabel("Ecran:"));
    row->addWidget(screen, 2);
    row->addWidget(mode, 2);
    row->addWidget(top, 2);
    row->addWidget(remove);

    connect(mode, &QComboBox::currentIndexChanged, this, &ScreenRow::_sync_top);
    // Run once, so the top box starts disabled when the loaded mode is not "both".
    _sync_top();
}

ScreenConfig ScreenRow::config() const
{
    ScreenConfig c;
    c.screen = screen->currentData().toInt();
    // Unknown keys fall back to both languages with the first one on top.
    c.mode = screen_mode_from_text(data_of(mode)).value_or(ScreenMode::Both);
    c.top = top_text_from_text(data_of(top)).value_or(TopText::First);   // read while disabled too: it keeps its choice
    return c;
}

void ScreenRow::_sync_top()
{
    top->setEnabled(data_of(mode) == "both");
}

// ------------------------------------------------------------- SettingsDialog

SettingsDialog::SettingsDialog(Library& library, Settings& settings, QWidget* parent)
    : QDialog(parent), lib(library), s(settings)
{
    setWindowTitle(DIALOG_TITLE);
    setMinimumSize(680, 560);

    // The pointer is kept for _fit_to_screen, which walks every page.
    auto* tabs = _tabs = new QTabWidget;
    tabs->addTab(_tab_look(), "Aspect / Theme");
    tabs->addTab(_tab_languages(), "Limbi / Languages");
    tabs->addTab(_tab_screens(), "Ecrane / Screens");
    tabs->addTab(_tab_type(), "Text / Typography");
    tabs->addTab(_tab_ndi(), "NDI");
#ifdef VERSALUME_REMOTE
    // This tab exists only in builds with the remote, and _save reads remote_tab under the same
    // condition.
    remote_tab = new RemoteTab({s.remote_enabled(), s.remote_port(), s.remote_pin()});
    tabs->addTab(remote_tab, "Telecomandă / Remote");
#endif

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // OK goes through _save, which writes the store and then accepts. Cancel only rejects, so the
    // store is left untouched.
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::_save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    // This runs last, once every tab exists, because the size is worked out from all the pages.
    _fit_to_screen();
}

// Opens at the size that shows every tab's title and every page whole, the
// scrolling pages with all their rows, bounded by the screen: at the bare
// minimum size the tab titles scrolled behind arrows and a screen row's
// remove button was out of sight.
void SettingsDialog::_fit_to_screen()
{
    // Polishing applies the style sheet first, so the size hints read below include its padding.
    ensurePolished();
    for (QPushButton* button : findChildren<QPushButton*>()) {
        const QVariant cap = button->property(WIDTH_CAP);
        if (cap.isValid())
            button->setMaximumWidth(qMax(cap.toInt(), button->sizeHint().width()));
    }
    QSize pages;
    QSize contents;
    for (int i = 0; i < _tabs->count(); ++i) {
        QWidget* page = _tabs->widget(i);
        // pages tracks the largest hint the tab widget itself asks for; contents tracks what each
        // page needs to be shown whole.
        pages = pages.expandedTo(page->sizeHint());
        QSize need = page->sizeHint();
        // A scrolling page asks only for its viewport, so its inner widget's hint is used instead,
        // plus room for a vertical scroll bar.
        if (auto* area = qobject_cast<QScrollArea*>(page); area && area->widget())
            need = area->widget()->sizeHint() + QSize(area->verticalScrollBar()->sizeHint().width() + 4, 4);
        // A list scrolling inside a page (the screen rows) shows its rows whole.
        for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
            // Skips the page itself and any area without content or without a page layout. The
            // page's margins are added because the inner list sits inside them.
            if (area == page || !area->widget() || !page->layout())
                continue;
            const QMargins margins = page->layout()->contentsMargins();
            need.setWidth(qMax(need.width(), area->widget()->sizeHint().width() + margins.left() + margins.right() + 4));
        }
        contents = contents.expandedTo(need);
    }
    // chrome is everything around the pages (tab bar, buttons and margins), taken as the dialog's
    // hint minus the largest page hint.
    const QSize chrome = sizeHint() - pages;
    QSize want = sizeHint().expandedTo(contents + chrome);
    // Wide enough for every tab title, so none of them hide behind scroll arrows.
    want.setWidth(qMax(want.width(), _tabs->tabBar()->sizeHint().width() + chrome.width() + 8));
    // Only when the dialog already has a screen is the size bounded by that screen's available
    // area.
    if (QScreen* shown_on = screen()) {
        // Room for the window frame, which the size does not include.
        const QSize room = shown_on->availableGeometry().size() - QSize(24, 48);
        want = want.boundedTo(room);
    }
    // The minimum size wins over the screen bound. On a screen smaller than 680×560 plus the frame
    // room, the dialog still opens at its minimum.
    resize(want.expandedTo(minimumSize()));
}

QWidget* SettingsDialog::_tab_look()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);

    theme_cb = new QComboBox;
    // In each THEMES pair, first is the key stored as item data and second is the shown name.
    for (const auto& theme : THEMES)
        theme_cb->addItem(theme.second, theme.first);
    choose(theme_cb, s.ui_theme());

    ui_lang = new QComboBox;
    ui_lang->addItem("Română", "ro");
    ui_lang->addItem("English", "en");
    // Anything but "ro" means English, as the interface strings read it.
    ui_lang->setCurrentIndex(s.lang_ui() == "ro" ? 0 : 1);

    layout_cb = new QComboBox;
    layout_cb->addItem("Un singur bloc  ·  carte / capitol / verset pe rând", "block");
    layout_cb->addItem("Trei coloane  ·  toate deodată", "columns");
    choose(layout_cb, s.ui_layout());

    // Its 0.05 step makes _spin show two decimals.
    touch_scale = _spin(s.ui_touch_scale(), 0.8, 2.0, "×", 0.05);
    auto_project = new QCheckBox("Proiectează automat la atingerea versetului");
    auto_project->setChecked(s.ui_auto_project());

    form->addRow("Temă:", theme_cb);
    form->addRow("Limba interfeței:", ui_lang);
    form->addRow("Aranjare:", layout_cb);
    form->addRow(QString(), note("Tema se aplică imediat; aranjarea are efect la următoarea pornire."));
    form->addRow("Mărime butoane (touch):", touch_scale);
    form->addRow(QString(), auto_project);
    return page;
}

QWidget* SettingsDialog::_tab_languages()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);

    // The lists come from the library's translations. A stored code that is not among them falls
    // back to the first translation.
    primary_cb = _translation_combo(s.lang_primary());
    secondary_cb = _translation_combo(s.lang_secondary());
    show_secondary = new QCheckBox("Afișează a doua limbă / Show second language");
    show_secondary->setChecked(s.lang_show_secondary());

    form->addRow("Prima limbă / First:", primary_cb);
    form->addRow("A doua limbă / Second:", secondary_cb);
    form->addRow(QString(), show_secondary);
    form->addRow(note("Ordinea pe ecran se alege pentru fiecare ecran în fila „Ecrane”. "
                      "Perechea se poate schimba și din fereastra principală, lângă text."));
    return page;
}

QWidget* SettingsDialog::_tab_screens()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(8);

    layout->addWidget(note("Fiecare ecran poate arăta altceva: proiectorul ambele limbi, "
                           "un ecran din hol doar engleza."));

    auto* list = new QWidget;
    _screen_list = new QVBoxLayout(list);
    _screen_list->setContentsMargins(0, 0, 0, 0);
    _screen_list->setSpacing(6);
    // The trailing stretch keeps the rows at the top. _add_screen_row relies on it staying the
    // last item.
    _screen_list->addStretch();
    layout->addWidget(frameless_scroll(list), 1);

    // One row per stored screen. With none stored there are no rows, and _save then stores an
    // empty list and screen -1.
    for (const ScreenConfig& config : s.screens())
        _add_screen_row(config);

    auto* add = new QPushButton("+  Adaugă ecran / Add screen");
    // A new row starts from a default-constructed ScreenConfig.
    connect(add, &QPushButton::clicked, this, [this] { _add_screen_row(ScreenConfig{}); });
    layout->addWidget(add);

    layout->addWidget(note("Nimic nu apare pe ecrane până când un verset este proiectat; "
                           "Esc le eliberează. NDI se configurează separat, în fila NDI."));
    return page;
}

QWidget* SettingsDialog::_tab_type()
{
    auto* content = new QWidget;
    auto* form = new QFormLayout(content);

    // The screen itself.
    auto* screen_box = new QGroupBox("Ecranul de proiecție");
    auto* screen_form = new QFormLayout(screen_box);
    // Screen and text colours do not allow none, so an empty stored value shows and saves as
    // white.
    bg_color = new ColorButton(s.output_bg_color());
    bg_image = new QLineEdit(s.output_bg_image());
    bg_image->setObjectName("textField");
    auto* image_row = new QWidget;
    auto* image_layout = new QHBoxLayout(image_row);
    image_layout->setContentsMargins(0, 0, 0, 0);
    image_layout->addWidget(bg_image, 1);
    // The browse button only fills the path field. A typed path is kept as typed, and _save trims
    // it.
    auto* browse = small_button("…", 48);
    connect(browse, &QPushButton::clicked, this, &SettingsDialog::_pick_image);
    image_layout->addWidget(browse);
    margin = _spin(s.output_margin_pct(), 0, 25, " %");
    gap = _spin(s.output_gap_pct(), 0, 25, " %");
    show_ref = new QCheckBox("Afișează referința pe ecran");
    show_ref->setChecked(s.output_show_reference());
    ref_size = _spin(s.output_reference_pct(), 1, 12, " %");
    ref_color = new ColorButton(s.output_reference_color());
    min_text = _spin(s.output_min_text_pct(), 1, 10, " % din înălțime");
    min_text->setToolTip("Un pasaj care nu încape la această mărime se împarte în pagini de versete întregi.");
    transition = int_spin(s.output_transition_ms(), 0, 1000);
    transition->setSingleStep(50);
    transition->setSuffix(" ms");
    // Shown in place of the minimum, 0 ms, which means a cut with no fade.
    transition->setSpecialValueText("Fără (tăietură)");
    screen_form->addRow("Fundal:", bg_color);
    screen_form->addRow("Imagine fundal:", image_row);
    screen_form->addRow("Margine:", margin);
    screen_form->addRow("Spațiu între limbi:", gap);
    screen_form->addRow(QString(), show_ref);
    screen_form->addRow("Mărime referință:", ref_size);
    screen_form->addRow("Culoare referință:", ref_color);
    screen_form->addRow("Text minim lizibil:", min_text);
    screen_form->addRow("Tranziție:", transition);

    // First language block.
    auto* first_box = new QGroupBox("Prima limbă");
    auto* first_form = new QFormLayout(first_box);
    f1 = font_combo(s.primary_font());
    c1 = new ColorButton(s.primary_color());
    // Block backgrounds allow none, which _color_row's × button sets. Empty means the screen's own
    // background shows through.
    k1 = new ColorButton(s.primary_bg_color(), true);
    b1 = new QCheckBox("Bold");
    b1->setChecked(s.primary_bold());
    m1 = _spin(s.primary_max_pct(), 2, 20, " % din înălțime");
    // Only the first language gets a share. For example, 60 % here leaves the second language 40
    // %.
    w1 = _spin(s.primary_weight_pct(), 20, 80, " % spațiu");
    first_form->addRow("Font:", f1);
    first_form->addRow("Culoare text:", c1);
    first_form->addRow("Fundal bloc:", _color_row(k1));
    first_form->addRow(QString(), b1);
    first_form->addRow("Mărime max:", m1);
    first_form->addRow("Spațiu alocat:", w1);

    // Second language block; its share is what the first one leaves.
    auto* second_box = new QGroupBox("A doua limbă");
    auto* second_form = new QFormLayout(second_box);
    same_font = new QCheckBox("Același font ca prima limbă / Same font as the first");
    same_font->setChecked(s.type_same_font());
    f2 = font_combo(s.secondary_font());
    c2 = new ColorButton(s.secondary_color());
    k2 = new ColorButton(s.secondary_bg_color(), true);
    b2 = new QCheckBox("Bold");
    b2->setChecked(s.secondary_bold());
    m2 = _spin(s.secondary_max_pct(), 2, 20, " % din înălțime");
    second_form->addRow(QString(), same_font);
    second_form->addRow("Font:", f2);
    second_form->addRow("Culoare text:", c2);
    second_form->addRow("Fundal bloc:", _color_row(k2));
    second_form->addRow(QString(), b2);
    second_form->addRow("Mărime max:", m2);
    // f2 keeps its choice and is saved even while disabled; the box only controls whether it can
    // be edited.
    connect(same_font, &QCheckBox::toggled, this, &SettingsDialog::_sync_fonts);
    _sync_fonts();

    form->addRow(screen_box);
    form->addRow(first_box);
    form->addRow(second_box);
    form->addRow(note("Exemplu: fundal negru, prima limbă albă, a doua galbenă. Fundalul "
                      "blocului se întinde pe toată lățimea; lasă-l gol pentru fundalul "
                      "ecranului."));
    // Returns the scroll area rather than the form, so _fit_to_screen measures this page through
    // its inner widget.
    return frameless_scroll(content);
}

QWidget* SettingsDialog::_tab_ndi()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);

    ndi_enabled = new QCheckBox("Trimite ieșirea ca sursă NDI");
    ndi_enabled->setChecked(s.ndi_enabled());
    ndi_name = new QLineEdit(s.ndi_name());
    ndi_name->setObjectName("textField");
    ndi_fps = int_spin(s.ndi_fps(), 1, 60);
    // The stream's frame size is independent of every screen. int_spin clamps stored values to the
    // range 320×240 to 3840×2160.
    ndi_w = int_spin(s.ndi_width(), 320, 3840);
    ndi_h = int_spin(s.ndi_height(), 240, 2160);

    auto* look = new QGroupBox("Ce trimite și cum arată fluxul NDI");
    auto* look_form = new QFormLayout(look);
    ndi_mode = mode_combo();
    // The stream has its own mode and order, separate from every screen row.
    choose(ndi_mode, s.ndi_mode());
    ndi_top = top_combo();
    choose(ndi_top, s.ndi_top());
    ndi_bg_mode = new QComboBox;
    ndi_bg_mode->addItem("Ca pe proiector / Same as projector", "projector");
    ndi_bg_mode->addItem("Transparent (alpha)", "transparent");
    ndi_bg_mode->addItem("Altă culoare / Custom colour", "custom");
    choose(ndi_bg_mode, s.ndi_background());
    ndi_bg = new ColorButton(s.ndi_bg_color());
    ndi_text_mode = new QComboBox;
    ndi_text_mode->addItem("Ca pe proiector / Same as projector", "projector");
    ndi_text_mode->addItem("Culori proprii / Own colours", "custom");
    choose(ndi_text_mode, s.ndi_text_mode());
    ndi_c1 = new ColorButton(s.ndi_primary_color());
    ndi_c2 = new ColorButton(s.ndi_secondary_color());
    ndi_plain = new QCheckBox("Fără dungile colorate din spatele limbilor");
    ndi_plain->setChecked(s.ndi_plain_blocks());

    look_form->addRow("Limbi:", ndi_mode);
    look_form->addRow("Ordine:", ndi_top);
    look_form->addRow("Fundal:", ndi_bg_mode);
    look_form->addRow("Culoare fundal:", ndi_bg);
    look_form->addRow("Text:", ndi_text_mode);
    look_form->addRow("Prima limbă:", ndi_c1);
    look_form->addRow("A doua limbă:", ndi_c2);
    look_form->addRow(QString(), ndi_plain);
    look_form->addRow(note("Transparent trimite un canal alpha: în vMix / OBS / Resolume "
                           "versetul stă direct peste imaginea video, fără chroma key. "
                           "Proiectorul rămâne neschimbat — doar fluxul NDI este transparent."));

    // Each of these three choices enables or disables the fields that depend on it. _sync_ndi runs
    // once so the fields match the loaded values.
    for (QComboBox* combo : {ndi_mode, ndi_bg_mode, ndi_text_mode})
        connect(combo, &QComboBox::currentIndexChanged, this, &SettingsDialog::_sync_ndi);
    _sync_ndi();

    // The same interface name the sender's running status shows in brackets.
    // A runtime file that is there but unusable is named with the loader's
    // reason: "none" would send the operator to install what is installed.
    const QString unusable = ndi::Runtime::load_error();
    // There are three cases. A usable sender shows its interface name. With no runtime at all, the
    // install hint is shown. A runtime that failed to load shows the loader's reason followed by
    // the hint.
    const QString backend = NdiSender::available() ? NdiSender::interface_name()
        : unusable.isEmpty() ? QString("niciunul — ") + NdiSender::install_hint()
                             : QString("inutilizabil: %1 — %2").arg(unusable, NdiSender::install_hint());
    ndi_status = note("Backend: " + backend);

    form->addRow(QString(), ndi_enabled);
    form->addRow("Nume sursă:", ndi_name);
    form->addRow("FPS:", ndi_fps);
    form->addRow("Lățime:", ndi_w);
    form->addRow("Înălțime:", ndi_h);
    form->addRow(note("NDI este o ieșire de sine stătătoare: nu copiază niciun ecran de "
                      "proiecție și are propriile limbi, culori și rezoluție."));
    form->addRow(look);
    form->addRow(ndi_status);
    // Scrolls like the text tab, so touch-sized rows never squeeze together
    // in a small dialog.
    return frameless_scroll(page);
}

QComboBox* SettingsDialog::_translation_combo(const QString& current)
{
    auto* combo = new QComboBox;
    // Each translation shows its name with its language in upper case. The item data is its code,
    // which is what gets stored.
    for (const Translation& t : lib.translations())
        combo->addItem(QString("%1  (%2)").arg(t.name, t.lang.toUpper()), t.code);
    choose(combo, current);
    return combo;
}

// Every double spin box in the dialog is made here, so range, step and decimals are always set
// before the value.
QDoubleSpinBox* SettingsDialog::_spin(double value, double lo, double hi,
                                      const QString& suffix, double step)
{
    auto* spin = new QDoubleSpinBox;
    spin->setRange(lo, hi);
    spin->setSingleStep(step);
    // Steps under 0.1 get two decimals, others one: the touch scale's 0.05 step shows 1.25, and a
    // step of 1 shows 12.0.
    spin->setDecimals(step < 0.1 ? 2 : 1);
    spin->setSuffix(suffix);
    // Last, so a stored value outside the range shows (and saves) clamped.
    spin->setValue(value);
    return spin;
}

QWidget* SettingsDialog::_color_row(ColorButton* button)
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(button, 1);
    auto* clear = small_button("×", 36, "Fără fundal / no background");
    // The × empties the swatch through clear_color, so an empty string is what gets stored.
    connect(clear, &QPushButton::clicked, button, &ColorButton::clear_color);
    row->addWidget(clear);
    return holder;
}

void SettingsDialog::_add_screen_row(const ScreenConfig& config)
{
    auto* row = new ScreenRow(config);
    // The lambda captures the row, so each remove button removes only its own row.
    connect(row->remove, &QPushButton::clicked, this, [this, row] { _remove_screen_row(row); });
    // Before the closing stretch, so the rows stay at the top.
    _screen_list->insertWidget(_screen_list->count() - 1, row);
    _screen_rows.append(row);
}

void SettingsDialog::_remove_screen_row(ScreenRow* row)
{
    // A configuration always keeps at least one screen.
    if (_screen_rows.size() <= 1 || !_screen_rows.removeOne(row))
        return;
    // The row is detached from the layout and its parent first, so it disappears at once.
    // deleteLater frees it only after the click, which came from the row's own button, has
    // finished.
    _screen_list->removeWidget(row);
    row->setParent(nullptr);
    row->deleteLater();
}

void SettingsDialog::_pick_image()
{
    const QString path = QFileDialog::getOpenFileName(
        this, "Imagine de fundal", QString(), "Imagini (*.png *.jpg *.jpeg *.bmp *.webp)");
    if (!path.isEmpty())
        bg_image->setText(path);
}

void SettingsDialog::_sync_fonts()
{
    f2->setEnabled(!same_font->isChecked());
}

void SettingsDialog::_sync_ndi()
{
    // Order matters only for both languages, the background colour only for a custom background,
    // and the two text colours only for own colours.
    ndi_top->setEnabled(data_of(ndi_mode) == "both");
    ndi_bg->setEnabled(data_of(ndi_bg_mode) == "custom");
    const bool own_colours = data_of(ndi_text_mode) == "custom";
    ndi_c1->setEnabled(own_colours);
    ndi_c2->setEnabled(own_colours);
}

void SettingsDialog::_save()
{
    // Every widget is read back, including disabled ones, so a field greyed out by the current
    // mode keeps its value for when the mode changes back.
    s.set_ui_theme(data_of(theme_cb));
    s.set_lang_ui(data_of(ui_lang));
#ifdef VERSALUME_REMOTE
    const RemoteTab::Values remote = remote_tab->values();
    s.set_remote_enabled(remote.enabled);
    s.set_remote_port(remote.port);
    s.set_remote_pin(remote.pin);
#endif
    s.set_ui_layout(data_of(layout_cb));
    s.set_ui_touch_scale(touch_scale->value());
    s.set_ui_auto_project(auto_project->isChecked());
    s.set_lang_primary(data_of(primary_cb));
    s.set_lang_secondary(data_of(secondary_cb));
    s.set_lang_show_secondary(show_secondary->isChecked());

    // Rows are read in the order they were added, which is also their order in the list on screen.
    QList<ScreenConfig> screens;
    for (const ScreenRow* row : _screen_rows)
        screens.append(row->config());
    s.set_screens(screens);
    // The first row's screen is also stored on its own as the output screen, or -1 when there are
    // no rows.
    s.set_output_screen(screens.isEmpty() ? -1 : screens.first().screen);

    s.set_output_bg_color(bg_color->color());
    s.set_output_bg_image(bg_image->text().trimmed());
    s.set_output_margin_pct(margin->value());
    s.set_output_gap_pct(gap->value());
    s.set_output_show_reference(show_ref->isChecked());
    s.set_output_reference_pct(ref_size->value());
    s.set_output_reference_color(ref_color->color());
    s.set_output_min_text_pct(min_text->value());
    s.set_output_transition_ms(transition->value());
    s.set_primary_font(f1->currentFont().family());
    s.set_primary_color(c1->color());
    s.set_primary_bg_color(k1->color());
    s.set_primary_bold(b1->isChecked());
    s.set_primary_max_pct(m1->value());
    s.set_primary_weight_pct(w1->value());
    s.set_type_same_font(same_font->isChecked());
    s.set_secondary_font(f2->currentFont().family());
    s.set_secondary_color(c2->color());
    s.set_secondary_bg_color(k2->color());
    s.set_secondary_bold(b2->isChecked());
    s.set_secondary_max_pct(m2->value());

    // A blank name falls back to the fixed source name, so an empty name is never stored.
    const QString name = ndi_name->text().trimmed();
    s.set_ndi_enabled(ndi_enabled->isChecked());
    s.set_ndi_name(name.isEmpty() ? QStringLiteral("Versalume") : name);
    s.set_ndi_fps(ndi_fps->value());
    s.set_ndi_width(ndi_w->value());
    s.set_ndi_height(ndi_h->value());
    s.set_ndi_mode(data_of(ndi_mode));
    s.set_ndi_top(data_of(ndi_top));
    s.set_ndi_background(data_of(ndi_bg_mode));
    s.set_ndi_bg_color(ndi_bg->color());
    s.set_ndi_text_mode(data_of(ndi_text_mode));
    s.set_ndi_primary_color(ndi_c1->color());
    s.set_ndi_secondary_color(ndi_c2->color());
    s.set_ndi_plain_blocks(ndi_plain->isChecked());

    // The values stay in the store for this run either way; a read-only
    // program folder only costs them at the next start, and the operator
    // should know that before the service, not after it.
    _save_failed = !s.sync();
    // The warning names the store's file in native separators. The dialog accepts either way, and
    // _save_failed keeps the result.
    if (_save_failed)
        QMessageBox::warning(this, DIALOG_TITLE,
                             QString("Setările nu au putut fi salvate în %1 / "
                                     "The settings could not be saved to %1")
                                 .arg(QDir::toNativeSeparators(s.path())));
    accept();
}

} // namespace versalume
