/*
 * Builds the style sheet with stylesheet(scale, theme) and checks the text it returns: pixel sizes
 * per touch scale, how theme names fall back to dark, the light palette's colours, repeatable
 * output, rule order and count, the palette and theme tables, and whether Qt accepts the sheet
 * without warnings. The lookup helpers expect one rule per line in the form "selector {
 * declarations". Every value test depends on that layout. Warnings are gathered by a message
 * handler that is installed only while a widget is styled.
 */
#include "theme.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using namespace versalume;

namespace {

// The declarations of the first rule with exactly this selector.
QString declarations(const QString& sheet, const QString& selector)
{
    // Each rule must sit on a single line. A rule spread over several lines would never match the
    // head below.
    const QStringList lines = sheet.split(QLatin1Char('\n'));
    // The selector must match exactly up to " { ". So "QPushButton" finds neither
    // "QPushButton:checked" nor "QPushButton#numButton".
    const QString head = selector + QStringLiteral(" { ");
    for (const QString& line : lines) {
        if (line.startsWith(head))
            return line.mid(head.size());
    }
    // An unknown selector gives an empty string, so declared() on it also returns an empty value.
    return QString();
}

// The value of one property in a rule, without its ";".
QString declared(const QString& sheet, const QString& selector, const QString& name)
{
    const QString decls = declarations(sheet, selector);
    // The name has to be a whole property: it must come at the start or after "; ", and be
    // followed by ": ". So "border" does not match "border-radius: 8px;" and "width" does not
    // match "min-width: 150px;". Only the first match is used, and the captured value stops before
    // its ";".
    const QRegularExpression re(QStringLiteral("(?:^|; )") + QRegularExpression::escape(name)
                                + QStringLiteral(": ([^;]*);"));
    // A missing property gives an empty capture. rules_in_order relies on this for the release
    // button's absent "border".
    return re.match(decls).captured(1);
}

// Returns the selector of each non-empty line, in sheet order. A line without " { " comes back
// whole, because section() then returns the entire string.
QStringList selectors(const QString& sheet)
{
    QStringList result;
    for (const QString& line : sheet.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        result.append(line.section(QStringLiteral(" { "), 0, 0));
    return result;
}

QtMessageHandler previous_handler = nullptr;
QStringList captured_warnings;

// Records only the text of warnings. Every message, warnings included, still goes on to the
// handler that was active before, so the normal output stays the same.
void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg)
        captured_warnings.append(message);
    previous_handler(type, context, message);
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void unknown_theme_reads_dark();
    void light_theme_uses_its_palette();
    void same_arguments_same_text();
    void rules_in_order();
    void palettes_complete();
    void themes_list();
    void qt_parses_the_sheet();
};

// Adds one row per scale and checked property: 7 scales times 14 properties gives 98 rows. Each
// row names the selector and property and gives the exact declared text.
void TestTheme::sizes_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // Each field holds a hand-worked pixel value for one scale. The add() labels below give the
    // derivation. At scale 1.56: base is int(58 * 1.56) = 90, search_min is 90 - 2 * 15 = 60,
    // project_h is int(90 * 1.2) = 108, and project_font is int(31 * 1.25) = 38.
    struct Row {
        double scale;
        int base, pad, radius, font, big;
        int header, half, search_min, num_pad, project_h, project_font, pick, scroll;
        const char* grid_padding;
    };
    // Expected values worked out by hand from the truncation rules; 0.5 and 3
    // are clamped to 0.75 and 2.0.
    const Row rows[] = {
        {0.5, 43, 7, 6, 11, 15, 9, 3, 29, 2, 51, 18, 112, 10, "1px 2px 0px 2px"},
        {0.75, 43, 7, 6, 11, 15, 9, 3, 29, 2, 51, 18, 112, 10, "1px 2px 0px 2px"},
        {0.82, 47, 8, 6, 12, 16, 9, 4, 31, 3, 56, 20, 122, 11, "1px 3px 0px 3px"},
        {1.0, 58, 10, 8, 15, 20, 12, 5, 38, 4, 69, 25, 150, 14, "2px 4px 1px 4px"},
        {1.56, 90, 15, 12, 23, 31, 18, 7, 60, 6, 108, 38, 234, 21, "3px 6px 1px 6px"},
        {2.0, 116, 20, 16, 30, 40, 24, 10, 76, 8, 139, 50, 300, 28, "4px 8px 2px 8px"},
        {3.0, 116, 20, 16, 30, 40, 24, 10, 76, 8, 139, 50, 300, 28, "4px 8px 2px 8px"},
    };
    for (const Row& r : rows) {
        const auto add = [&r](const char* what, const char* selector, const char* name, const QString& value) {
            // The row name joins the scale, formatted with %g, to the derivation label, giving
            // names like "1.56 base*1.2".
            QTest::addRow("%g %s", r.scale, what) << r.scale << QString::fromLatin1(selector)
                                                  << QString::fromLatin1(name) << value;
        };
        const auto px = [](int n) { return QStringLiteral("%1px").arg(n); };
        add("base", "QPushButton", "min-height", px(r.base));
        add("pad", "QPushButton", "padding", px(r.pad));
        add("radius", "QPushButton", "border-radius", px(r.radius));
        add("font", "QWidget", "font-size", px(r.font));
        add("big", "QLineEdit#searchBox", "font-size", px(r.big));
        add("base-2pad", "QLineEdit#searchBox", "min-height", px(r.search_min));
        // The column header's padding has two values, half then pad. At scale 1 it reads "5px
        // 10px".
        add("font*0.82, pad/2", "QLabel#columnHeader", "padding", px(r.half) + ' ' + px(r.pad));
        add("header font", "QLabel#columnHeader", "font-size", px(r.header));
        add("pad*0.4", "QPushButton#numButton", "padding", px(r.num_pad));
        add("base*1.2", "QPushButton#projectButton", "min-height", px(r.project_h));
        add("big*1.25", "QPushButton#projectButton", "font-size", px(r.project_font));
        add("150*s", "QComboBox#translationPick", "min-width", px(r.pick));
        add("14*s", "QScrollBar:vertical", "width", px(r.scroll));
        add("grid header", "QLabel#gridHeader", "padding", QString::fromLatin1(r.grid_padding));
    }
}

void TestTheme::sizes()
{
    QFETCH(double, scale);
    QFETCH(QString, selector);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // Only the dark sheet is measured here.
    QCOMPARE(declared(stylesheet(scale, QStringLiteral("dark")), selector, name), expected);
}

void TestTheme::unknown_theme_reads_dark()
{
    const QString dark = stylesheet(1.0, QStringLiteral("dark"));
    // Theme names must match exactly. A wrong case, a trailing space, an empty name or an unknown
    // name each give the dark sheet, byte for byte.
    for (const char* theme : {"", "Dark", "LIGHT", "blue", "dark "})
        QCOMPARE(stylesheet(1.0, QString::fromLatin1(theme)), dark);
    // The default arguments give the same text as (1.0, "dark").
    QCOMPARE(stylesheet(), dark);
    QCOMPARE(declared(dark, QStringLiteral("QWidget"), QStringLiteral("background")), QStringLiteral("#12161c"));
}

void TestTheme::light_theme_uses_its_palette()
{
    const QString light = stylesheet(1.0, QStringLiteral("light"));
    QVERIFY(light != stylesheet(1.0, QStringLiteral("dark")));
    QCOMPARE(declared(light, QStringLiteral("QWidget"), QStringLiteral("background")), QStringLiteral("#eef1f5"));
    QCOMPARE(declared(light, QStringLiteral("QPushButton#projectButton"), QStringLiteral("background")),
             QStringLiteral("#1a7f43"));
    // Every colour slot is filled: no declaration is left without a value.
    QVERIFY(!light.contains(QRegularExpression(QStringLiteral(":\\s*;"))));
}

void TestTheme::same_arguments_same_text()
{
    for (double scale : {0.5, 1.0, 1.37, 2.5}) {
        // Two calls with the same arguments must produce identical text.
        QCOMPARE(stylesheet(scale, QStringLiteral("light")), stylesheet(scale, QStringLiteral("light")));
        QCOMPARE(stylesheet(scale, QStringLiteral("dark")), stylesheet(scale, QStringLiteral("dark")));
    }
    // A NaN scale produces the same text as scale 1.0.
    QCOMPARE(stylesheet(std::nan(""), QStringLiteral("dark")), stylesheet(1.0, QStringLiteral("dark")));
}

void TestTheme::rules_in_order()
{
    QStringList order = selectors(stylesheet());
    // All 99 lines of the default sheet are rules, since selectors() takes one per non-empty line.
    QCOMPARE(order.size(), 99);   // the plan's six rules and the spin boxes' six among them
    QCOMPARE(order.first(), QStringLiteral("QWidget"));
    QCOMPARE(order.last(), QStringLiteral("QTableWidget::item:selected"));
    // Later rules of equal specificity win: the named buttons come after the
    // generic push-button states they override.
    QVERIFY(order.indexOf(QStringLiteral("QPushButton:checked"))
            < order.indexOf(QStringLiteral("QPushButton#codeButton:checked")));
    QVERIFY(order.indexOf(QStringLiteral("QPushButton:disabled"))
            < order.indexOf(QStringLiteral("QPushButton#projectButton:disabled")));
    QVERIFY(order.indexOf(QStringLiteral("QFrame#verseRow:hover"))
            < order.indexOf(QStringLiteral("QFrame#verseRow[active=\"true\"]")));
    // A passage's further verses are lit over the plain number and row.
    QVERIFY(order.indexOf(QStringLiteral("QPushButton#numButton"))
            < order.indexOf(QStringLiteral("QPushButton#numButton[range=\"true\"]")));
    QVERIFY(order.indexOf(QStringLiteral("QFrame#verseRow:hover"))
            < order.indexOf(QStringLiteral("QFrame#verseRow[range=\"true\"]")));
    // removeDuplicates() returns how many entries it removed. Zero means each selector appears
    // once, so the first rule that declarations() finds is also the only one.
    QCOMPARE(order.removeDuplicates(), 0);
    // The release button changes only the border colour of the generic border.
    QCOMPARE(declared(stylesheet(), QStringLiteral("QPushButton#releaseButton"), QStringLiteral("border")),
             QString());
}

void TestTheme::palettes_complete()
{
    // There are exactly two palettes, each with 45 keys. Both share one key set, and every value
    // is a six-digit lowercase hex colour.
    QCOMPARE(PALETTES.size(), 2);
    const Palette dark = PALETTES.value(QStringLiteral("dark"));
    const Palette light = PALETTES.value(QStringLiteral("light"));
    QCOMPARE(dark.size(), 45);
    // Comparing the keys as sets reports a key missing from either palette, whatever the order.
    QCOMPARE(QSet<QString>(dark.keyBegin(), dark.keyEnd()), QSet<QString>(light.keyBegin(), light.keyEnd()));
    const QRegularExpression colour(QStringLiteral("^#[0-9a-f]{6}$"));
    for (const Palette& palette : {dark, light}) {
        for (auto it = palette.cbegin(); it != palette.cend(); ++it)
            QVERIFY2(colour.match(it.value()).hasMatch(), qPrintable(it.key()));
    }
    QCOMPARE(dark.value(QStringLiteral("ACCENT")), QStringLiteral("#3d8bfd"));
    QCOMPARE(light.value(QStringLiteral("SCROLL_HI")), QStringLiteral("#a9b5c6"));
}

void TestTheme::themes_list()
{
    QCOMPARE(THEMES.size(), 2);
    // The list order is dark first, then light, each paired with its display name.
    QCOMPARE(THEMES[0], qMakePair(QStringLiteral("dark"), QStringLiteral(u"\u00centunecat")));
    QCOMPARE(THEMES[1], qMakePair(QStringLiteral("light"), QStringLiteral("Luminos")));
}

void TestTheme::qt_parses_the_sheet()
{
    // Each theme gets a fresh window and a cleared warning list, so warnings from dark cannot leak
    // into the light run.
    for (const char* theme : {"dark", "light"}) {
        captured_warnings.clear();
        // The handler is installed only around styling and polishing, so only warnings raised
        // while Qt reads the sheet are counted.
        previous_handler = qInstallMessageHandler(capture);
        QWidget window;
        window.setStyleSheet(stylesheet(1.3, QString::fromLatin1(theme)));
        auto* button = new QPushButton(QStringLiteral("PROJECT"), &window);
        button->setObjectName(QStringLiteral("projectButton"));
        // ensurePolished() applies the sheet now instead of at show time, so any parse warning
        // arrives while capture is still installed.
        window.ensurePolished();
        button->ensurePolished();
        // The earlier handler is restored before the checks, so a failing check does not leave
        // capture installed.
        qInstallMessageHandler(previous_handler);
        QVERIFY2(captured_warnings.isEmpty(), qPrintable(captured_warnings.join(QLatin1Char('\n'))));
        // The button takes its size from the projectButton rule through the object name set above.
        // At scale 1.3 that gives int(int(20 * 1.3) * 1.25) = 32 px.
        QCOMPARE(button->font().pixelSize(), 32); // big 26 x 1.25, truncated
    }
}

QTEST_MAIN(TestTheme)
#include "test_theme.moc"
