/*
 * Builds the program's single Qt style sheet text from a named colour palette and a touch scale.
 * stylesheet() resolves the theme key to one of the PALETTES entries, using the dark one for any
 * key it lacks. It turns the scale into a set of whole-pixel sizes and passes both to a fixed
 * series of helpers, each of which appends selector blocks to one shared Sheet. Every colour in
 * the output is looked up by name in the chosen palette and every length comes from the Sizes
 * struct, so the two themes differ only in colours and the scale changes only lengths. THEMES
 * pairs each theme key with its display label.
 */
#include "theme.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace versalume {

// Every colour of the control surface, named once per theme.
const QHash<QString, Palette> PALETTES = {
    {QStringLiteral("dark"), Palette{
        {QStringLiteral("BG"), QStringLiteral("#12161c")},
        {QStringLiteral("PANEL"), QStringLiteral("#1a2029")},
        {QStringLiteral("PANEL_HI"), QStringLiteral("#222a35")},
        {QStringLiteral("LINE"), QStringLiteral("#2c3644")},
        {QStringLiteral("TEXT"), QStringLiteral("#e6ecf3")},
        {QStringLiteral("TEXT_DIM"), QStringLiteral("#b9c6d4")},
        {QStringLiteral("MUTED"), QStringLiteral("#8a99ab")},
        {QStringLiteral("HOVER"), QStringLiteral("#2b3543")},
        {QStringLiteral("ACCENT"), QStringLiteral("#3d8bfd")},
        {QStringLiteral("ACCENT_HI"), QStringLiteral("#5b9dff")},
        {QStringLiteral("ON_ACCENT"), QStringLiteral("#ffffff")},
        {QStringLiteral("ON_AIR"), QStringLiteral("#d32f2f")},
        {QStringLiteral("ON_AIR_TEXT"), QStringLiteral("#ffffff")},
        {QStringLiteral("GO"), QStringLiteral("#1f9d55")},
        {QStringLiteral("GO_HI"), QStringLiteral("#25b463")},
        {QStringLiteral("GO_PRESSED"), QStringLiteral("#17804a")},
        {QStringLiteral("GO_OFF_BG"), QStringLiteral("#1c2a22")},
        {QStringLiteral("GO_OFF_FG"), QStringLiteral("#4c5a52")},
        {QStringLiteral("GO_OFF_LINE"), QStringLiteral("#23332a")},
        {QStringLiteral("WARN"), QStringLiteral("#b3541e")},
        {QStringLiteral("TAB_BG"), QStringLiteral("#1b222c")},
        {QStringLiteral("TAB_HOVER"), QStringLiteral("#232c38")},
        {QStringLiteral("TAB_OFF_BG"), QStringLiteral("#161b22")},
        {QStringLiteral("TAB_OFF_FG"), QStringLiteral("#4a5461")},
        {QStringLiteral("TAB_OFF_LINE"), QStringLiteral("#232a33")},
        {QStringLiteral("BAND_BG"), QStringLiteral("#1d2430")},
        {QStringLiteral("BAND_ON"), QStringLiteral("#2f4664")},
        {QStringLiteral("ARROW_BG"), QStringLiteral("#1d2430")},
        {QStringLiteral("ARROW_HOVER"), QStringLiteral("#27303d")},
        {QStringLiteral("ARROW_FG"), QStringLiteral("#8fa3ba")},
        {QStringLiteral("ROW_HOVER"), QStringLiteral("#1e2530")},
        {QStringLiteral("ROW_ON"), QStringLiteral("#1b2c45")},
        {QStringLiteral("NUM_FG"), QStringLiteral("#6b7c91")},
        {QStringLiteral("CODE_ORD"), QStringLiteral("#7f8fa4")},
        {QStringLiteral("CODE_ORD_ON"), QStringLiteral("#d7e6ff")},
        {QStringLiteral("REL_BG"), QStringLiteral("#2a1f16")},
        {QStringLiteral("REL_LINE"), QStringLiteral("#4a3524")},
        {QStringLiteral("REL_FG"), QStringLiteral("#f0c08a")},
        {QStringLiteral("REL_OFF_BG"), QStringLiteral("#1c1a18")},
        {QStringLiteral("REL_OFF_FG"), QStringLiteral("#4d453c")},
        {QStringLiteral("REL_OFF_LINE"), QStringLiteral("#2a2622")},
        {QStringLiteral("OFF_FG"), QStringLiteral("#55606e")},
        {QStringLiteral("OFF_BG"), QStringLiteral("#171d25")},
        {QStringLiteral("SCROLL"), QStringLiteral("#39465a")},
        {QStringLiteral("SCROLL_HI"), QStringLiteral("#4a5a72")},
    }},
    {QStringLiteral("light"), Palette{
        {QStringLiteral("BG"), QStringLiteral("#eef1f5")},
        {QStringLiteral("PANEL"), QStringLiteral("#ffffff")},
        {QStringLiteral("PANEL_HI"), QStringLiteral("#f4f6f9")},
        {QStringLiteral("LINE"), QStringLiteral("#d3d9e2")},
        {QStringLiteral("TEXT"), QStringLiteral("#1c2430")},
        {QStringLiteral("TEXT_DIM"), QStringLiteral("#414d5e")},
        {QStringLiteral("MUTED"), QStringLiteral("#5b6879")},
        {QStringLiteral("HOVER"), QStringLiteral("#e6ebf2")},
        {QStringLiteral("ACCENT"), QStringLiteral("#1f6feb")},
        {QStringLiteral("ACCENT_HI"), QStringLiteral("#3b82f6")},
        {QStringLiteral("ON_ACCENT"), QStringLiteral("#ffffff")},
        {QStringLiteral("ON_AIR"), QStringLiteral("#c62828")},
        {QStringLiteral("ON_AIR_TEXT"), QStringLiteral("#ffffff")},
        {QStringLiteral("GO"), QStringLiteral("#1a7f43")},
        {QStringLiteral("GO_HI"), QStringLiteral("#22964f")},
        {QStringLiteral("GO_PRESSED"), QStringLiteral("#146635")},
        {QStringLiteral("GO_OFF_BG"), QStringLiteral("#e2ebe5")},
        {QStringLiteral("GO_OFF_FG"), QStringLiteral("#93a89b")},
        {QStringLiteral("GO_OFF_LINE"), QStringLiteral("#cddbd2")},
        {QStringLiteral("WARN"), QStringLiteral("#b3541e")},
        {QStringLiteral("TAB_BG"), QStringLiteral("#e9edf3")},
        {QStringLiteral("TAB_HOVER"), QStringLiteral("#dde4ee")},
        {QStringLiteral("TAB_OFF_BG"), QStringLiteral("#f2f4f7")},
        {QStringLiteral("TAB_OFF_FG"), QStringLiteral("#a8b2c0")},
        {QStringLiteral("TAB_OFF_LINE"), QStringLiteral("#e2e6ec")},
        {QStringLiteral("BAND_BG"), QStringLiteral("#e9edf3")},
        {QStringLiteral("BAND_ON"), QStringLiteral("#c9dcf8")},
        {QStringLiteral("ARROW_BG"), QStringLiteral("#eef1f5")},
        {QStringLiteral("ARROW_HOVER"), QStringLiteral("#dfe6f0")},
        {QStringLiteral("ARROW_FG"), QStringLiteral("#46566c")},
        {QStringLiteral("ROW_HOVER"), QStringLiteral("#f0f4fa")},
        {QStringLiteral("ROW_ON"), QStringLiteral("#dbe9fd")},
        {QStringLiteral("NUM_FG"), QStringLiteral("#7a879a")},
        {QStringLiteral("CODE_ORD"), QStringLiteral("#7a879a")},
        {QStringLiteral("CODE_ORD_ON"), QStringLiteral("#e8f1ff")},
        {QStringLiteral("REL_BG"), QStringLiteral("#fdf2e6")},
        {QStringLiteral("REL_LINE"), QStringLiteral("#e8cfae")},
        {QStringLiteral("REL_FG"), QStringLiteral("#8a5620")},
        {QStringLiteral("REL_OFF_BG"), QStringLiteral("#f4f5f6")},
        {QStringLiteral("REL_OFF_FG"), QStringLiteral("#b0b6bd")},
        {QStringLiteral("REL_OFF_LINE"), QStringLiteral("#e6e8ea")},
        {QStringLiteral("OFF_FG"), QStringLiteral("#a8b2c0")},
        {QStringLiteral("OFF_BG"), QStringLiteral("#f2f4f7")},
        {QStringLiteral("SCROLL"), QStringLiteral("#c2cbd8")},
        {QStringLiteral("SCROLL_HI"), QStringLiteral("#a9b5c6")},
    }},
};

// Theme keys paired with the label to show for each. The keys must match those of PALETTES,
// because stylesheet() looks up the palette by the same string and quietly uses the dark palette
// for any key it does not find.
const QList<QPair<QString, QString>> THEMES = {
    {QStringLiteral("dark"), QStringLiteral(u"Întunecat")},
    {QStringLiteral("light"), QStringLiteral(u"Luminos")},
};

namespace {

// All sizes derive from one touch target; truncation toward zero keeps every
// size a whole pixel, and derived sizes start from the truncated base sizes.
struct Sizes {
    // The clamped scale, kept for lengths that are not derived from a base size, such as the
    // translation picker's minimum width. NaN is tested first because std::clamp returns a NaN
    // unchanged: both of its comparisons are false. An infinite scale needs no test, since it
    // clamps to 0.75 or 2.0.
    double s;
    // Whole-pixel base sizes. At scale 1.3: base int(75.4)=75, pad 13, radius int(10.4)=10, font
    // int(19.5)=19, big 26. A scale of 0.5 clamps to 0.75, giving base int(43.5)=43 and pad
    // int(7.5)=7.
    int base, pad, radius, font, big;

    // A scale that is not a number at all reads as the default 1.0.
    explicit Sizes(double scale)
        : s(std::isnan(scale) ? 1.0 : std::clamp(scale, 0.75, 2.0)),
          base(int(58 * s)),
          pad(int(10 * s)),
          radius(int(8 * s)),
          font(int(15 * s)),
          big(int(20 * s))
    {
    }
};

// Formats a whole pixel count as a style sheet length, so 13 becomes "13px". Zero and negative
// counts are written as they are.
QString px(int n)
{
    return QString::number(n) + QStringLiteral("px");
}

// A truncated product of a whole size and a factor, as "Npx".
QString px(int size, double factor)
{
    // Multiplies the already truncated size and then truncates again. At scale 1.1, font is
    // int(16.5)=16, so px(font, 1.12) is int(17.92)=17, whereas 15*1.1*1.12=18.48 would have given
    // 18.
    return px(int(size * factor));
}

// Accumulates the style sheet text rule by rule, resolving colour names against one palette. Rules
// come out in the order they were added. When two rules have equal selector specificity, Qt
// applies the later one, so the order of the add_* calls in stylesheet() matters for such pairs.
class Sheet {
public:
    // Holds the palette by reference, so a Sheet must not outlive it; stylesheet() only passes
    // entries of the global PALETTES. A colour name missing from the palette makes c() return an
    // empty string, which leaves that declaration with no value.
    explicit Sheet(const Palette& palette) : palette_(palette) {}

    // The colour string of a palette name.
    QString c(const char* name) const { return palette_.value(QLatin1String(name)); }

    // Appends one "selector { declarations }" block and a newline. Neither the selector nor the
    // declarations are checked here, so a mistake surfaces only when Qt applies the sheet.
    void rule(const QString& selector, const QString& declarations)
    {
        text_ += selector + QStringLiteral(" { ") + declarations + QStringLiteral(" }\n");
    }

    // Returns everything added so far; calling it before every helper has run gives a partial
    // sheet.
    QString text() const { return text_; }

private:
    const Palette& palette_;
    // Grows with every rule() call and is never cleared.
    QString text_;
};

// Rules for plain widgets and for the labels, panels and search box of the main surface. The bare
// QWidget rule sets background, text colour, font family and size for every widget. The more
// specific selectors that follow override parts of it.
void add_base_rules(Sheet& sh, const Sizes& z)
{
    sh.rule("QWidget", QStringLiteral("background: %1; color: %2; font-family: \"Segoe UI\", \"Inter\", "
                                      "\"Noto Sans\", sans-serif; font-size: %3;")
                           .arg(sh.c("BG"), sh.c("TEXT"), px(z.font)));
    sh.rule("QLabel", QStringLiteral("background: transparent;"));
    // The vertical padding is half a pad, using integer division (10/2=5 at scale 1); the
    // horizontal padding is a full pad.
    sh.rule("QLabel#columnHeader",
            QStringLiteral("color: %1; font-size: %2; font-weight: 600; letter-spacing: 1.5px; padding: %3 %4;")
                .arg(sh.c("MUTED"), px(z.font, 0.82), px(z.pad / 2), px(z.pad)));
    sh.rule("QLabel#statusLabel",
            QStringLiteral("color: %1; font-size: %2;").arg(sh.c("MUTED"), px(z.font, 0.85)));
    // The plain live label. The on="true" variant below takes over when that dynamic property is
    // set. Qt evaluates property selectors when a widget is polished, so a change to the property
    // shows only after the widget is re-polished.
    sh.rule("QLabel#liveLabel", QStringLiteral("color: %1; font-size: %2; font-weight: 700;")
                                    .arg(sh.c("MUTED"), px(z.font, 0.9)));
    // On air is unmistakable: white on red, larger than anything else in the
    // strip, in both themes.
    sh.rule("QLabel#liveLabel[on=\"true\"]",
            QStringLiteral("color: %1; background: %2; font-size: %3; font-weight: 800; padding: %4 %5; "
                           "border-radius: %6;")
                .arg(sh.c("ON_AIR_TEXT"), sh.c("ON_AIR"), px(z.big, 1.1), px(z.pad / 2), px(z.pad, 1.4),
                     px(z.radius)));
    sh.rule("QLabel#readyLabel", QStringLiteral("color: %1; font-size: %2; font-weight: 700;")
                                     .arg(sh.c("ACCENT_HI"), px(z.font, 1.05)));
    sh.rule("QFrame#panel", QStringLiteral("background: %1; border: 1px solid %2; border-radius: %3;")
                                .arg(sh.c("PANEL"), sh.c("LINE"), px(z.radius)));
    // The min-height is base minus twice the pad: 58-20=38px at scale 1. With the 10px padding
    // above and below, this fills the 58px touch target inside the 2px border.
    sh.rule("QLineEdit#searchBox",
            QStringLiteral("background: %1; border: 2px solid %2; border-radius: %3; padding: %4 %5; "
                           "font-size: %6; min-height: %7; selection-background-color: %8;")
                .arg(sh.c("PANEL"), sh.c("LINE"), px(z.radius), px(z.pad), px(z.pad, 1.4), px(z.big),
                     px(z.base - 2 * z.pad), sh.c("ACCENT")));
    // Only the border colour changes on focus. The width stays 2px, so gaining focus never shifts
    // the layout.
    sh.rule("QLineEdit#searchBox:focus", QStringLiteral("border-color: %1;").arg(sh.c("ACCENT")));
}

// Push button rules. Every QPushButton first gets a general look with a min-height of the full
// touch target, and named variants follow. numButton and codeButton reset min-width and min-height
// to 0px, so those compact buttons can shrink below the touch target that the generic rule would
// otherwise enforce.
void add_button_rules(Sheet& sh, const Sizes& z)
{
    sh.rule("QPushButton", QStringLiteral("background: %1; border: 1px solid %2; border-radius: %3; "
                                          "padding: %4; min-height: %5; text-align: center;")
                               .arg(sh.c("PANEL_HI"), sh.c("LINE"), px(z.radius), px(z.pad), px(z.base)));
    sh.rule("QPushButton:hover", QStringLiteral("background: %1;").arg(sh.c("HOVER")));
    // Pressed and checked share the accent background; checked also switches the text to
    // ON_ACCENT.
    sh.rule("QPushButton:pressed",
            QStringLiteral("background: %1; border-color: %2;").arg(sh.c("ACCENT"), sh.c("ACCENT_HI")));
    sh.rule("QPushButton:checked", QStringLiteral("background: %1; border-color: %2; color: %3;")
                                       .arg(sh.c("ACCENT"), sh.c("ACCENT_HI"), sh.c("ON_ACCENT")));
    sh.rule("QPushButton:disabled",
            QStringLiteral("color: %1; background: %2;").arg(sh.c("OFF_FG"), sh.c("OFF_BG")));
    sh.rule("QPushButton#numButton", QStringLiteral("font-size: %1; font-weight: 700; min-width: 0px; "
                                                    "min-height: 0px; padding: %2;")
                                         .arg(px(z.big, 0.95), px(z.pad, 0.4)));
    // The further numbers of a passage: lit, but less than the checked first.
    sh.rule("QPushButton#numButton[range=\"true\"]",
            QStringLiteral("background: %1; border-color: %2;").arg(sh.c("BAND_ON"), sh.c("ACCENT")));
    sh.rule("QPushButton#codeButton",
            QStringLiteral("min-width: 0px; min-height: 0px; padding: 0px; background: %1;")
                .arg(sh.c("PANEL_HI")));
    sh.rule("QPushButton#codeButton:checked",
            QStringLiteral("background: %1; border-color: %2;").arg(sh.c("ACCENT"), sh.c("ACCENT_HI")));
    // Min and max height are both %3, which pins the ordinal line to one height: int(15*0.95)=14px
    // at scale 1, with a font of int(15*0.78)=11px.
    sh.rule("QLabel#codeOrdinal", QStringLiteral("color: %1; font-size: %2; font-weight: 700; "
                                                 "min-height: %3; max-height: %3;")
                                      .arg(sh.c("CODE_ORD"), px(z.font, 0.78), px(z.font, 0.95)));
    sh.rule("QLabel#codeStem",
            QStringLiteral("color: %1; font-size: %2; font-weight: 700; letter-spacing: 0.5px;")
                .arg(sh.c("TEXT"), px(z.font, 1.12)));
    // The active variants only recolour the text. Sizes stay those of the base codeOrdinal and
    // codeStem rules, so toggling active never resizes the button's content.
    sh.rule("QLabel#codeOrdinal[active=\"true\"]", QStringLiteral("color: %1;").arg(sh.c("CODE_ORD_ON")));
    sh.rule("QLabel#codeStem[active=\"true\"]", QStringLiteral("color: %1;").arg(sh.c("ON_ACCENT")));
}

// Rules for the band buttons and label, the stage tabs and the grid headers; every length is a
// fraction of base, pad, font or radius.
void add_band_and_tab_rules(Sheet& sh, const Sizes& z)
{
    // Band buttons are shorter than the touch target: int(58*0.68)=39px at scale 1.
    sh.rule("QPushButton#bandButton", QStringLiteral("min-height: %1; font-size: %2; font-weight: 700; "
                                                     "padding: 0 %3; background: %4; color: %5;")
                                          .arg(px(z.base, 0.68), px(z.font, 0.88), px(z.pad),
                                               sh.c("BAND_BG"), sh.c("MUTED")));
    sh.rule("QPushButton#bandButton:checked",
            QStringLiteral("background: %1; color: %2;").arg(sh.c("BAND_ON"), sh.c("TEXT")));
    sh.rule("QLabel#bandLabel", QStringLiteral("color: %1; font-size: %2; font-weight: 700; background: %3; "
                                               "border: 1px solid %4; border-radius: %5; padding: %6;")
                                    .arg(sh.c("TEXT"), px(z.font, 0.9), sh.c("BAND_BG"), sh.c("LINE"),
                                         px(z.radius, 0.7), px(z.pad, 0.5)));
    sh.rule("QPushButton#stageTab",
            QStringLiteral("background: %1; border: 1px solid %2; color: %3; font-size: %4; font-weight: 700; "
                           "letter-spacing: 1px; min-height: %5; padding: 0 %6;")
                .arg(sh.c("TAB_BG"), sh.c("LINE"), sh.c("MUTED"), px(z.font, 0.95), px(z.base, 0.78),
                     px(z.pad, 1.2)));
    sh.rule("QPushButton#stageTab:hover",
            QStringLiteral("background: %1; color: %2;").arg(sh.c("TAB_HOVER"), sh.c("TEXT")));
    sh.rule("QPushButton#stageTab:checked", QStringLiteral("background: %1; border-color: %2; color: %3;")
                                                .arg(sh.c("ACCENT"), sh.c("ACCENT_HI"), sh.c("ON_ACCENT")));
    // A disabled stage tab gets its own three TAB_OFF colours instead of the generic disabled push
    // button look.
    sh.rule("QPushButton#stageTab:disabled", QStringLiteral("background: %1; color: %2; border-color: %3;")
                                                 .arg(sh.c("TAB_OFF_BG"), sh.c("TAB_OFF_FG"),
                                                      sh.c("TAB_OFF_LINE")));
    // The padding runs top, right, bottom, left, with %4 used twice so that left and right match.
    // At scale 1 this gives int(10*0.2)=2, 4 and 1 pixels.
    sh.rule("QLabel#gridHeader", QStringLiteral("color: %1; font-size: %2; font-weight: 700; "
                                                "letter-spacing: 2px; padding: %3 %4 %5 %4;")
                                     .arg(sh.c("MUTED"), px(z.font, 0.72), px(z.pad, 0.2), px(z.pad, 0.4),
                                          px(z.pad, 0.1)));
}

// Rules for the project and release actions and for the navigation, chip and segment buttons. The
// project button is the tallest here: int(58*1.2)=69px at scale 1.
void add_action_rules(Sheet& sh, const Sizes& z)
{
    sh.rule("QPushButton#projectButton",
            QStringLiteral("background: %1; border: 1px solid %2; color: %3; font-size: %4; font-weight: 800; "
                           "letter-spacing: 1px; min-height: %5;")
                .arg(sh.c("GO"), sh.c("GO_HI"), sh.c("ON_ACCENT"), px(z.big, 1.25), px(z.base, 1.2)));
    // Hover and pressed step through the palette's GO shades; the border keeps GO_HI from the rule
    // above.
    sh.rule("QPushButton#projectButton:hover", QStringLiteral("background: %1;").arg(sh.c("GO_HI")));
    sh.rule("QPushButton#projectButton:pressed", QStringLiteral("background: %1;").arg(sh.c("GO_PRESSED")));
    // The ready verse is what is on screen already: pressing changes nothing.
    sh.rule("QPushButton#projectButton[changes=\"false\"]",
            QStringLiteral("background: %1; color: %2; border-color: %3;")
                .arg(sh.c("GO_OFF_BG"), sh.c("GO_HI"), sh.c("GO")));
    // The disabled project button uses the three GO_OFF entries for background, text and border.
    sh.rule("QPushButton#projectButton:disabled",
            QStringLiteral("background: %1; color: %2; border-color: %3;")
                .arg(sh.c("GO_OFF_BG"), sh.c("GO_OFF_FG"), sh.c("GO_OFF_LINE")));
    // Only the border colour: width and style stay those of every push button.
    sh.rule("QPushButton#releaseButton",
            QStringLiteral("background: %1; border-color: %2; color: %3; font-weight: 700; min-height: %4;")
                .arg(sh.c("REL_BG"), sh.c("REL_LINE"), sh.c("REL_FG"), px(z.base, 1.2)));
    sh.rule("QPushButton#releaseButton:hover", QStringLiteral("background: %1;").arg(sh.c("REL_LINE")));
    // Pressing release turns it to WARN with ON_ACCENT text. Both palettes give WARN the same
    // value, so this looks the same in either theme.
    sh.rule("QPushButton#releaseButton:pressed",
            QStringLiteral("background: %1; color: %2;").arg(sh.c("WARN"), sh.c("ON_ACCENT")));
    sh.rule("QPushButton#releaseButton:disabled",
            QStringLiteral("background: %1; color: %2; border-color: %3;")
                .arg(sh.c("REL_OFF_BG"), sh.c("REL_OFF_FG"), sh.c("REL_OFF_LINE")));
    // The navigation button is int(58*1.6)=92px wide and int(58*1.2)=69px tall at scale 1.
    sh.rule("QPushButton#navButton", QStringLiteral("font-size: %1; min-width: %2; min-height: %3;")
                                         .arg(px(z.big), px(z.base, 1.6), px(z.base, 1.2)));
    sh.rule("QPushButton#chipButton", QStringLiteral("min-height: %1; padding: %2 %3; font-size: %4;")
                                          .arg(px(z.base, 0.62), px(z.pad, 0.6), px(z.pad), px(z.font, 0.9)));
    sh.rule("QPushButton#segButton", QStringLiteral("min-height: %1; padding: 0 %2; font-weight: 700;")
                                         .arg(px(z.base, 0.75), px(z.pad, 1.6)));
}

// Rules for the translation pickers and for the swap button shown with them.
void add_picker_rules(Sheet& sh, const Sizes& z)
{
    // The picker's min-width and its drop-down width scale from s directly, not from a base size.
    // At scale 1.3 they are int(150*1.3)=195px and int(22*1.3)=28px.
    sh.rule("QComboBox#translationPick",
            QStringLiteral("background: %1; border: 1px solid %2; border-radius: %3; padding: 0 %4; "
                           "min-height: %5; font-weight: 600; min-width: %6; color: %7;")
                .arg(sh.c("PANEL"), sh.c("LINE"), px(z.radius, 0.7), px(z.pad), px(z.base, 0.7),
                     px(int(150 * z.s)), sh.c("TEXT")));
    sh.rule("QComboBox#translationPick::drop-down",
            QStringLiteral("border: none; width: %1;").arg(px(int(22 * z.s))));
    // %3 is used twice, so both the list border and the selection background take ACCENT.
    sh.rule("QComboBox#translationPick QAbstractItemView",
            QStringLiteral("background: %1; color: %2; border: 1px solid %3; selection-background-color: %3; "
                           "selection-color: %4; padding: %5;")
                .arg(sh.c("PANEL"), sh.c("TEXT"), sh.c("ACCENT"), sh.c("ON_ACCENT"), px(z.pad, 0.4)));
    sh.rule("QPushButton#swapButton",
            QStringLiteral("min-height: %1; min-width: %2; font-size: %3; font-weight: 700; padding: 0;")
                .arg(px(z.base, 0.7), px(z.base, 0.62), px(z.big, 0.95)));
}

// Scroll areas are made transparent down to their inner widgets, so the panel behind shows
// through. Vertical bars get a themed handle, and their step buttons are collapsed to zero height.
// Horizontal bars are given zero height.
void add_scroll_and_popup_rules(Sheet& sh, const Sizes& z)
{
    sh.rule("QScrollArea", QStringLiteral("background: transparent; border: none;"));
    // Matches the widgets two levels below a scroll area, such as the content widget set inside
    // its viewport.
    sh.rule("QScrollArea > QWidget > QWidget", QStringLiteral("background: transparent;"));
    sh.rule("QScrollBar:vertical",
            QStringLiteral("background: transparent; width: %1; margin: 0;").arg(px(int(14 * z.s))));
    sh.rule("QScrollBar::handle:vertical", QStringLiteral("background: %1; border-radius: %2; min-height: %3;")
                                               .arg(sh.c("SCROLL"), px(int(7 * z.s)), px(int(50 * z.s))));
    sh.rule("QScrollBar::handle:vertical:hover", QStringLiteral("background: %1;").arg(sh.c("SCROLL_HI")));
    sh.rule("QScrollBar::add-line, QScrollBar::sub-line", QStringLiteral("height: 0;"));
    sh.rule("QScrollBar:horizontal", QStringLiteral("height: 0;"));
    // The accent-coloured border sets the popup list apart from the panels it opens over.
    sh.rule("QListWidget#popupList",
            QStringLiteral("background: %1; border: 1px solid %2; border-radius: %3; padding: %4; font-size: %5;")
                .arg(sh.c("PANEL"), sh.c("ACCENT"), px(z.radius), px(z.pad / 2), px(z.font)));
    sh.rule("QListWidget#popupList::item",
            QStringLiteral("padding: %1; border-radius: %2;").arg(px(z.pad), px(z.radius, 0.7)));
    sh.rule("QListWidget#popupList::item:selected",
            QStringLiteral("background: %1; color: %2;").arg(sh.c("ACCENT"), sh.c("ON_ACCENT")));
}

// Rules for the reading pane: its title, its transparent scroll host, the verse rows with their
// number and text, and the arrow buttons.
void add_reader_rules(Sheet& sh, const Sizes& z)
{
    sh.rule("QLabel#readerTitle",
            QStringLiteral("color: %1; font-size: %2; font-weight: 700; letter-spacing: 1.5px;")
                .arg(sh.c("MUTED"), px(z.font, 0.82)));
    sh.rule("QScrollArea#readerScroll, QWidget#readerHost", QStringLiteral("background: transparent;"));
    // The row's border is 2px in both states so that selecting never reflows it.
    sh.rule("QFrame#verseRow",
            QStringLiteral("background: transparent; border: 2px solid transparent; border-radius: %1;")
                .arg(px(z.radius, 0.8)));
    // Hover only recolours the background; the active and range rules below also set the border
    // colour.
    sh.rule("QFrame#verseRow:hover", QStringLiteral("background: %1;").arg(sh.c("ROW_HOVER")));
    sh.rule("QFrame#verseRow[active=\"true\"]",
            QStringLiteral("background: %1; border: 2px solid %2;").arg(sh.c("ROW_ON"), sh.c("ACCENT")));
    // A verse in range shares the active row's background but has a BAND_ON border instead of
    // ACCENT, so the active verse stays distinct within a range.
    sh.rule("QFrame#verseRow[range=\"true\"]",
            QStringLiteral("background: %1; border: 2px solid %2;").arg(sh.c("ROW_ON"), sh.c("BAND_ON")));
    sh.rule("QLabel#verseNumber", QStringLiteral("color: %1; font-size: %2; font-weight: 700;")
                                      .arg(sh.c("NUM_FG"), px(z.font, 1.02)));
    // Verse text is dimmed by default. Active and range rows both raise it to TEXT, while only the
    // active verse number turns ACCENT_HI.
    sh.rule("QLabel#verseText",
            QStringLiteral("color: %1; font-size: %2;").arg(sh.c("TEXT_DIM"), px(z.font, 1.02)));
    sh.rule("QLabel#verseNumber[active=\"true\"]", QStringLiteral("color: %1;").arg(sh.c("ACCENT_HI")));
    sh.rule("QLabel#verseText[active=\"true\"]", QStringLiteral("color: %1;").arg(sh.c("TEXT")));
    sh.rule("QLabel#verseText[range=\"true\"]", QStringLiteral("color: %1;").arg(sh.c("TEXT")));
    // The arrow button sets min-height to 0px, so its layout decides its height. Its glyph uses
    // the largest font in this group: int(20*1.5)=30px at scale 1.
    sh.rule("QPushButton#arrowButton",
            QStringLiteral("background: %1; border: 1px solid %2; color: %3; font-size: %4; font-weight: 700; "
                           "min-height: 0px;")
                .arg(sh.c("ARROW_BG"), sh.c("LINE"), sh.c("ARROW_FG"), px(z.big, 1.5)));
    sh.rule("QPushButton#arrowButton:hover",
            QStringLiteral("background: %1; color: %2;").arg(sh.c("ARROW_HOVER"), sh.c("TEXT")));
    sh.rule("QPushButton#arrowButton:pressed",
            QStringLiteral("background: %1; color: %2;").arg(sh.c("ACCENT"), sh.c("ON_ACCENT")));
}

// Rules for dialogs and form controls: tooltips, check boxes, spin and combo boxes, group boxes,
// tabs, headers and tables. This helper runs last in stylesheet(), so its rules win over earlier
// ones of equal specificity. The translation picker's id selector still outranks the plain
// QComboBox rules added here.
void add_dialog_rules(Sheet& sh, const Sizes& z)
{
    // Tooltip padding is a fixed 6px and does not follow the scale.
    sh.rule("QToolTip", QStringLiteral("background: %1; color: %2; border: 1px solid %3; padding: 6px;")
                            .arg(sh.c("PANEL"), sh.c("TEXT"), sh.c("LINE")));
    sh.rule("QCheckBox", QStringLiteral("spacing: %1;").arg(px(z.pad)));
    // The indicator's side is int(24*s): 24px at scale 1 and 48px at scale 2. Its 4px corner
    // radius is fixed.
    sh.rule("QCheckBox::indicator",
            QStringLiteral("width: %1; height: %1; border-radius: 4px; border: 2px solid %2; background: %3;")
                .arg(px(int(24 * z.s)), sh.c("LINE"), sh.c("PANEL")));
    sh.rule("QCheckBox::indicator:checked",
            QStringLiteral("background: %1; border-color: %2;").arg(sh.c("ACCENT"), sh.c("ACCENT_HI")));
    // The dialog's free-text fields ("textField", and the remote tab's PIN)
    // look like its spin boxes; unstyled, they were a bare dark strip in the
    // dark theme. (Only the tab's own line edits: a spin box holds one too.)
    sh.rule("QSpinBox, QDoubleSpinBox, QComboBox, QLineEdit#textField, versalume--RemoteTab > QLineEdit",
            QStringLiteral("background: %1; border: 1px solid %2; border-radius: %3; padding: %4; "
                           "min-height: %5; color: %6;")
                .arg(sh.c("PANEL"), sh.c("LINE"), px(z.radius, 0.7), px(z.pad, 0.7), px(z.base, 0.6),
                     sh.c("TEXT")));
    // A styled spin box loses its arrows: its two buttons are drawn here,
    // wide enough to hit, with arrows from the program's own pictures.
    sh.rule("QAbstractSpinBox::up-button, QAbstractSpinBox::down-button",
            QStringLiteral("width: %1; background: %2; border-left: 1px solid %3;")
                .arg(px(int(30 * z.s)), sh.c("PANEL_HI"), sh.c("LINE")));
    // Puts the up and down buttons in the top right and bottom right of the border box. Each one
    // rounds only its outer corner, matching the box's radius of int(8*0.7)=5px at scale 1.
    sh.rule("QAbstractSpinBox::up-button",
            QStringLiteral("subcontrol-origin: border; subcontrol-position: top right; border-top-right-radius: %1;")
                .arg(px(z.radius, 0.7)));
    sh.rule("QAbstractSpinBox::down-button",
            QStringLiteral("subcontrol-origin: border; subcontrol-position: bottom right; "
                           "border-bottom-right-radius: %1;")
                .arg(px(z.radius, 0.7)));
    sh.rule("QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover",
            QStringLiteral("background: %1;").arg(sh.c("HOVER")));
    // Both arrow pictures are sized int(12*s) by int(7*s): 12x7px at scale 1 and 15x9px at scale
    // 1.3.
    sh.rule("QAbstractSpinBox::up-arrow", QStringLiteral("image: url(:/ui/arrow-up.png); width: %1; height: %2;")
                                              .arg(px(int(12 * z.s)), px(int(7 * z.s))));
    sh.rule("QAbstractSpinBox::down-arrow", QStringLiteral("image: url(:/ui/arrow-down.png); width: %1; height: %2;")
                                                .arg(px(int(12 * z.s)), px(int(7 * z.s))));
    // Drop-down lists open as a plain list below the box: the style's own
    // menu-like popup framed the list in light strips whatever the theme.
    sh.rule("QComboBox", QStringLiteral("combobox-popup: 0;"));
    // The same colours as the translation picker's list, without that list's padding.
    sh.rule("QComboBox QAbstractItemView",
            QStringLiteral("background: %1; color: %2; border: 1px solid %3; selection-background-color: %3; "
                           "selection-color: %4;")
                .arg(sh.c("PANEL"), sh.c("TEXT"), sh.c("ACCENT"), sh.c("ON_ACCENT")));
    // margin-top makes room above the frame for the title, which the next rule places in that
    // margin: int(10*1.6)=16px at scale 1.
    sh.rule("QGroupBox",
            QStringLiteral("border: 1px solid %1; border-radius: %2; margin-top: %3; padding-top: %4;")
                .arg(sh.c("LINE"), px(z.radius), px(z.pad, 1.6), px(z.pad, 1.4)));
    sh.rule("QGroupBox::title",
            QStringLiteral("subcontrol-origin: margin; left: %1; color: %2;").arg(px(z.pad), sh.c("MUTED")));
    // top: -1px pulls the pane up one pixel under the tab bar, so a tab's open bottom edge sits on
    // the pane's top border.
    sh.rule("QTabWidget::pane", QStringLiteral("border: 1px solid %1; border-radius: %2; top: -1px;")
                                    .arg(sh.c("LINE"), px(z.radius)));
    sh.rule("QTabBar::tab",
            QStringLiteral("background: %1; color: %2; border: 1px solid %3; border-bottom: none; "
                           "border-top-left-radius: %4; border-top-right-radius: %4; padding: %5 %6; "
                           "margin-right: 2px; font-weight: 700;")
                .arg(sh.c("TAB_BG"), sh.c("MUTED"), sh.c("LINE"), px(z.radius, 0.8), px(z.pad),
                     px(z.pad, 1.8)));
    // A selected tab takes the PANEL background and full TEXT colour; the other tabs stay MUTED on
    // TAB_BG.
    sh.rule("QTabBar::tab:selected",
            QStringLiteral("background: %1; color: %2;").arg(sh.c("PANEL"), sh.c("TEXT")));
    sh.rule("QTabBar::tab:hover:!selected", QStringLiteral("background: %1;").arg(sh.c("TAB_HOVER")));
    sh.rule("QHeaderView::section",
            QStringLiteral("background: %1; color: %2; border: 1px solid %3; padding: %4; font-weight: 700;")
                .arg(sh.c("PANEL_HI"), sh.c("MUTED"), sh.c("LINE"), px(z.pad, 0.6)));
    // %2 is used twice, so LINE colours both the grid lines and the table border.
    sh.rule("QTableWidget", QStringLiteral("background: %1; gridline-color: %2; color: %3; "
                                           "border: 1px solid %2; border-radius: %4;")
                                .arg(sh.c("PANEL"), sh.c("LINE"), sh.c("TEXT"), px(z.radius, 0.7)));
    sh.rule("QTableWidget::item:selected",
            QStringLiteral("background: %1; color: %2;").arg(sh.c("ACCENT"), sh.c("ON_ACCENT")));
}

// The service plan: items as large as the touch buttons, read from the
// left; an unread line in the warning colour; the drop line of a drag.
void add_plan_rules(Sheet& sh, const Sizes& z)
{
    // Plan items read from the left and sit a little below the touch target: int(58*0.9)=52px at
    // scale 1.
    sh.rule("QPushButton#planItem", QStringLiteral("text-align: left; padding: %1 %2; font-size: %3; "
                                                   "font-weight: 600; min-height: %4;")
                                        .arg(px(z.pad, 0.6), px(z.pad, 1.2), px(z.big, 0.95), px(z.base, 0.9)));
    // An unread item takes WARN for both text and border (%1 is used twice) and drops to normal
    // weight.
    sh.rule("QPushButton#planItem[unread=\"true\"]",
            QStringLiteral("color: %1; border-color: %1; font-weight: 400;").arg(sh.c("WARN")));
    sh.rule("QLabel#planGrip", QStringLiteral("color: %1; font-size: %2; min-width: %3; padding: 0 %4;")
                                   .arg(sh.c("MUTED"), px(z.big, 1.3), px(z.base, 0.6), px(z.pad, 0.3)));
    // The drop line has only a colour and a fixed 2px radius; its size comes from the widget that
    // shows it.
    sh.rule("QFrame#planDrop", QStringLiteral("background: %1; border-radius: 2px;").arg(sh.c("ACCENT_HI")));
    sh.rule("QPushButton#planButton", QStringLiteral("min-height: %1; padding: 0 %2; font-weight: 700;")
                                          .arg(px(z.base, 0.75), px(z.pad, 0.8)));
    // The next-item button uses the same BAND_ON background with an ACCENT border as an in-range
    // number button.
    sh.rule("QPushButton#planNextButton",
            QStringLiteral("min-height: %1; font-size: %2; font-weight: 700; background: %3; border-color: %4;")
                .arg(px(z.base, 0.9), px(z.big, 0.9), sh.c("BAND_ON"), sh.c("ACCENT")));
}

} // namespace

// Returns the complete sheet for a scale and a theme key. An unknown or empty key gives the dark
// palette. Sizes clamps the scale to 0.75..2.0 and reads a NaN scale as 1.0.
QString stylesheet(double scale, const QString& theme)
{
    const auto found = PALETTES.constFind(theme);
    const Palette& palette =
        found != PALETTES.constEnd() ? found.value() : PALETTES.constFind(QStringLiteral("dark")).value();
    // Sizes is computed once and shared by every helper, so every rule in one sheet uses the same
    // truncated values.
    const Sizes z(scale);
    Sheet sh(palette);
    // The helpers append to one text in this fixed order. add_dialog_rules runs last, after the
    // plan rules, so its rules win over earlier ones of equal specificity.
    add_base_rules(sh, z);
    add_button_rules(sh, z);
    add_band_and_tab_rules(sh, z);
    add_action_rules(sh, z);
    add_picker_rules(sh, z);
    add_scroll_and_popup_rules(sh, z);
    add_reader_rules(sh, z);
    add_plan_rules(sh, z);
    add_dialog_rules(sh, z);
    // The text is returned by value; the Sheet and its palette reference end here.
    return sh.text();
}

} // namespace versalume
