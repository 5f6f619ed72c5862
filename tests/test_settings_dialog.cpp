// The settings dialog as an operator meets it: it opens on a settings file
// written here, controls are changed by clicks and typing, OK writes every
// value and Cancel writes nothing. Runs offscreen with two virtual screens.

#include "fixture_db.h"
#include "library.h"
#include "ndi_out.h"
#include "ndi_runtime.h"
#ifdef VERSALUME_REMOTE
#include "pin_guard.h"
#include "remote_tab.h"
#endif
#include "settings.h"
#include "settings_dialog.h"
#include "theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QPointer>

#include <memory>

using namespace versalume;

namespace {

// The file's own text, section by section: QSettings caches files per
// process, so reading back through it would prove nothing.
QHash<QString, QString> read_ini(const QString& path)
{
    // Returns an empty hash when the file cannot be opened, so every later lookup gets its
    // default: an empty string, or "<missing>" where the caller passes that default.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QHash<QString, QString> values;
    QString section;
    // The whole file is read at once and split on '\n'. Text mode has already turned any "\r\n"
    // into '\n', and trimming removes stray spaces around each line.
    for (const QString& raw : QString::fromUtf8(file.readAll()).split('\n')) {
        const QString line = raw.trimmed();
        // A header such as "[ndi]" sets the section to "ndi" for the lines after it. A key that
        // comes before any header gets an empty section, giving a name like "/name".
        if (line.startsWith('[') && line.endsWith(']')) {
            section = line.mid(1, line.size() - 2);
            continue;
        }
        // Blank lines and lines without '=' are skipped. The split is at the first '=', so a value
        // may itself contain '='.
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        QString value = line.mid(eq + 1);
        // A quoted value is unwrapped. Escaped quotes are undone before escaped backslashes, so
        // the stored screen list "[{\"screen\": 2 …}]" reads back as plain JSON with bare quotes.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2).replace("\\\"", "\"").replace("\\\\", "\\");
        // The key is "section/name", for example "output/margin_pct". If a key appears twice, the
        // later line wins.
        values.insert(section + '/' + line.left(eq), value);
    }
    return values;
}

// Returns the raw bytes with no line-ending translation, or an empty array on failure, so a
// byte-for-byte comparison with the text written first is exact.
QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On failure QVERIFY records the failure and returns from this helper only. The caller then
// carries on with whatever file is there.
void write_file(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Searches the whole widget subtree for an exact text match and returns the first one found. A
// null result makes click() fail through its QVERIFY.
QPushButton* button_with_text(QWidget* parent, const QString& text)
{
    for (QPushButton* b : parent->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The clear button beside a swatch in its colour row.
QPushButton* clear_button_of(ColorButton* swatch)
{
    // Looks only among the swatch's siblings, skipping the swatch itself, so each colour row finds
    // its own "×" button and not another row's.
    for (QPushButton* b : swatch->parentWidget()->findChildren<QPushButton*>()) {
        if (b != swatch && b->text() == QStringLiteral("×"))
            return b;
    }
    return nullptr;
}

// Declared ahead so that pick() can bring a combo's tab forward before choosing an item.
void reveal(QWidget* control);

// Chooses an item the way a finger does: open the list, pick the entry.
void pick(QComboBox* combo, const QVariant& data)
{
    // An entry is found by its item data, not by its visible text. A missing value fails the test
    // and prints the value that was sought.
    const int index = combo->findData(data);
    QVERIFY2(index >= 0, qPrintable(data.toString()));
    reveal(combo);
    // setCurrentIndex on its own does not emit activated(). Emitting it here reaches any slot that
    // listens only for user choices, as a real pick from the list would.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Brings the control's tab to the front, as the operator would before
// touching it: clicks on a hidden page land nowhere.
void reveal(QWidget* control)
{
    // Walks up from the control to the nearest enclosing tab widget only. It selects the page that
    // contains the control, then stops.
    for (QWidget* w = control; w != nullptr; w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->widget(i)->isAncestorOf(control))
                    tabs->setCurrentIndex(i);
            }
            break;
        }
    }
    // Lets the page switch be processed, so that the control is shown and laid out before any
    // click or key reaches it.
    QApplication::processEvents();
}

void click(QWidget* control)
{
    QVERIFY(control);
    reveal(control);
    // After reveal() the control must really be shown. Otherwise a mouse click would be recorded
    // against a widget the operator could not see.
    QVERIFY(control->isVisible());
    // A check box answers only on its box and label, which need not reach
    // the middle of a wide form field.
    const QPoint at = qobject_cast<QCheckBox*>(control)
        ? QPoint(6, control->height() / 2) : control->rect().center();
    // For a check box, six pixels in from the left edge falls on the box itself. Every other
    // control is clicked at its centre.
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, at);
}

// Ctrl+A then Delete empties the field whatever it held. keyClicks then types each character as a
// separate key event, so validators and edit signals run as they do for a person typing. This
// works on spin boxes too, since their inner line edit receives the keys.
void replace_text(QWidget* field, const QString& text)
{
    reveal(field);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

// Tab moves the focus away, which makes the spin box parse the typed text and commit it, clamped
// to its range, exactly as leaving the field by hand does.
void set_spin(QAbstractSpinBox* spin, const QString& typed)
{
    reveal(spin);
    replace_text(spin, typed);
    QTest::keyClick(spin, Qt::Key_Tab);
}

// What OK writes, in the order it writes it; the screen list stands where
// the dialog stores it ("output/screens").
const QStringList SAVED_KEYS{
    "ui/theme", "lang/ui", "ui/layout", "ui/touch_scale", "ui/auto_project",
    "lang/primary", "lang/secondary", "lang/show_secondary", "output/screens",
    "output/screen", "output/bg_color", "output/bg_image", "output/margin_pct",
    "output/gap_pct", "output/show_reference", "output/reference_pct",
    "output/reference_color", "output/min_text_pct", "output/transition_ms", "primary/font", "primary/color", "primary/bg_color",
    "primary/bold", "primary/max_pct", "primary/weight_pct", "type/same_font",
    "secondary/font", "secondary/color", "secondary/bg_color", "secondary/bold",
    "secondary/max_pct", "ndi/enabled", "ndi/name", "ndi/fps", "ndi/width", "ndi/height",
    "ndi/mode", "ndi/top", "ndi/background", "ndi/bg_color", "ndi/text_mode",
    "ndi/primary_color", "ndi/secondary_color", "ndi/plain_blocks",
#ifdef VERSALUME_REMOTE
    "remote/enabled", "remote/port", "remote/pin",
#endif
};

} // namespace

// Each private slot is a test, run in the order declared. A slot ending in _data supplies rows to
// the test of the same name. The library is built once and shared by every test; the settings
// store and its file are replaced by open_on for each test.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shows_stored_values_with_the_selection_rule();
    void clamps_out_of_range_values_and_saves_them_clamped();
    void operator_edits_reach_the_file_on_ok();
    void ok_without_changes_writes_every_key();
    void cancel_and_escape_write_nothing_data();
    void cancel_and_escape_write_nothing();
    void screen_rows_never_fall_below_one();
    void top_follows_the_mode();
    void ndi_controls_follow_their_modes();
    void disabled_swatch_looks_disabled();
    void typed_fields_wear_the_theme();
    void color_button_text_color_data();
    void color_button_text_color();
    void unwritable_file_keeps_the_values_and_tells_the_operator();
    void ndi_status_line_names_the_backend();

private:
    // Writes the given INI text to a fresh file, builds a Settings store on it and opens a dialog
    // on that store.
    std::unique_ptr<SettingsDialog> open_on(const QByteArray& ini);

    // Holds the fixture database and every settings file the tests write. It is deleted when the
    // test object is destroyed.
    QTemporaryDir dir;
    std::unique_ptr<Library> library;
    std::unique_ptr<Settings> settings;
    QString ini_path;
    // Numbers the settings files, giving names such as halvern-1.ini and then halvern-2.ini, so
    // that no two tests share a path.
    int ini_count = 0;
};

// Runs once before the first test. The library is then reused by every dialog.
void TestSettingsDialog::initTestCase()
{
    QVERIFY(dir.isValid());
    const QString db = dir.filePath("bibles.sqlite");
    QVERIFY(fixture::write_default_fixture_db(db));
    library = std::make_unique<Library>(db);
    // The two screens come from the offscreen configuration that main writes. The screen-row tests
    // rely on that count.
    QCOMPARE(QGuiApplication::screens().size(), 2);
}

// Each test gets a file of its own: QSettings keeps one cache per path.
std::unique_ptr<SettingsDialog> TestSettingsDialog::open_on(const QByteArray& ini)
{
    // The old store is dropped before the new one is made. The returned dialog holds a reference
    // to *settings, so it must not outlive the next call to open_on.
    settings.reset();
    ini_path = dir.filePath(QString("halvern-%1.ini").arg(++ini_count));
    write_file(ini_path, ini);
    settings = std::make_unique<Settings>(ini_path);
    return std::make_unique<SettingsDialog>(*library, *settings, nullptr);
}

// Stored values that the dialog cannot offer fall back to an entry it can show. Stored values that
// it can offer are selected as they are.
void TestSettingsDialog::shows_stored_values_with_the_selection_rule()
{
    auto d = open_on("[ui]\ntheme=purple\nlayout=columns\n"
                     "[lang]\nui=de\nprimary=xx_missing\nsecondary=ro_test\n"
                     "[output]\nscreens=\"[{\\\"screen\\\": 2, \\\"mode\\\": \\\"second\\\", "
                     "\\\"top\\\": \\\"second\\\"}]\"\n");
    // Titles and labels are bilingual, with the Romanian text first and the English after the
    // slash.
    QCOMPARE(d->windowTitle(), QString("Setări / Settings"));
    QCOMPARE(d->minimumSize(), QSize(680, 560));
    auto* tabs = d->findChild<QTabWidget*>();
    QVERIFY(tabs);
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    QStringList expected_titles{"Aspect / Theme", "Limbi / Languages", "Ecrane / Screens",
                                "Text / Typography", "NDI"};
#ifdef VERSALUME_REMOTE
    expected_titles << "Telecomandă / Remote";
#endif
    QCOMPARE(titles, expected_titles);

    // "purple" is not a theme the dialog offers, and "de" is not a UI language it offers. The
    // combos land on the entries checked here rather than staying empty.
    QCOMPARE(d->theme_cb->currentText(), QString("Întunecat"));
    QCOMPARE(d->ui_lang->currentText(), QString("English"));
    QCOMPARE(d->layout_cb->currentData().toString(), QString("columns"));
    // "xx_missing" is not in the fixture library, so the primary combo shows the fixture's
    // Romanian test translation. ro_test is present, so the secondary combo shows it as stored.
    QCOMPARE(d->primary_cb->currentText(), QString("Test RO  (RO)"));
    QCOMPARE(d->secondary_cb->currentData().toString(), QString("ro_test"));

    // The stored screen list is decoded into one row per entry; here that is a single row.
    QCOMPARE(d->_screen_rows.size(), 1);
    ScreenRow* row = d->_screen_rows.first();
    QCOMPARE(row->objectName(), QString("panel"));
    // Three entries: "Auto", then one entry for each of the two screens that main configures, each
    // labelled with its number, name and size.
    QCOMPARE(row->screen->count(), 3);
    QCOMPARE(row->screen->itemText(0), QString("Automat / Auto"));
    QCOMPARE(row->screen->itemText(1), QString("1 · CONTROL  1920x1080"));
    QCOMPARE(row->screen->itemText(2), QString("2 · PROJ-A  1280x720"));
    // Index 2 is a third screen, which this machine lacks.
    QCOMPARE(row->screen->currentText(), QString("Automat / Auto"));
    QCOMPARE(row->mode->currentText(), QString("Doar a doua limbă / Second only"));
    // The order control is disabled because the mode shows only one language, but it still shows
    // its stored value, "second".
    QVERIFY(!row->top->isEnabled());
    QCOMPARE(row->top->currentData().toString(), QString("second"));
    QCOMPARE(row->remove->toolTip(), QString("Scoate ecranul / remove"));

    // primary/bg_color is absent from this file, so its swatch shows the transparent label.
    QCOMPARE(d->k1->text(), QString("—  transparent"));
    QCOMPARE(d->ndi_bg_mode->currentText(), QString("Ca pe proiector / Same as projector"));
    // The second font box is enabled exactly when same_font is off, whatever the default turns out
    // to be.
    QVERIFY(d->f2->isEnabled() == !settings->get_bool("type/same_font"));
}

void TestSettingsDialog::clamps_out_of_range_values_and_saves_them_clamped()
{
    auto d = open_on("[ui]\ntouch_scale=0.75\n[output]\nmargin_pct=30\nreference_pct=0\n"
                     "min_text_pct=40\ntransition_ms=-5\n"
                     "[ndi]\nfps=0\nwidth=99999\nheight=10\n");
    QCOMPARE(d->touch_scale->text(), QString("0.80×"));
    QCOMPARE(d->margin->text(), QString("25.0 %"));
    QCOMPARE(d->ndi_fps->value(), 1);
    // A programmatic click on OK needs no visible dialog. It accepts the dialog and saves at once.
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(d->result(), int(QDialog::Accepted));

    // The values written are numbers, not the text shown on screen: "0.8" rather than "0.80×", and
    // "25" rather than "25.0 %".
    const auto ini = read_ini(ini_path);
    QCOMPARE(ini.value("ui/touch_scale"), QString("0.8"));
    QCOMPARE(ini.value("output/margin_pct"), QString("25"));
    QCOMPARE(ini.value("output/reference_pct"), QString("1"));
    QCOMPARE(ini.value("output/min_text_pct"), QString("10"));
    QCOMPARE(ini.value("output/transition_ms"), QString("0"));
    QCOMPARE(ini.value("ndi/fps"), QString("1"));
    QCOMPARE(ini.value("ndi/width"), QString("3840"));
    QCOMPARE(ini.value("ndi/height"), QString("240"));
    // The typed store agrees with the file, so the clamped value is in use for the rest of the
    // run.
    QCOMPARE(settings->get("output/margin_pct").toDouble(), 25.0);
}

// The keys book_order, history_size and history/list are not offered by the dialog. They are there
// to show that saving leaves them alone.
void TestSettingsDialog::operator_edits_reach_the_file_on_ok()
{
    auto d = open_on("[ui]\nbook_order=alpha\nhistory_size=7\n"
                     "[primary]\nbg_color=#203040\n[history]\nlist=\"43,3,16\"\n");
    // Clicks and key events need a shown, exposed window. Until then the widgets have no real
    // geometry to receive them.
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));

    pick(d->theme_cb, "light");
    pick(d->ui_lang, "en");
    pick(d->layout_cb, "columns");
    // Typed and then committed by Tab; the file later holds "1.25".
    set_spin(d->touch_scale, "1.25");
    // Each click toggles a check box. The expected table below gives the states that result:
    // auto_project ends up true, and show_secondary ends up false.
    click(d->auto_project);
    pick(d->primary_cb, "en_test");
    pick(d->secondary_cb, "ro_test");
    click(d->show_secondary);

    // Screens: the stored automatic row goes to the second screen; a second
    // row is added and left on automatic.
    pick(d->_screen_rows[0]->screen, 1);
    // The first row now uses screen index 1 with the first language only, so its order control is
    // disabled while keeping "first".
    pick(d->_screen_rows[0]->mode, "first");
    pick(d->_screen_rows[0]->top, "first");
    // The new row starts on automatic with both languages. Only its order is changed, which gives
    // the second stored entry {"screen": -1, "mode": "both", "top": "second"}.
    click(button_with_text(d.get(), "+  Adaugă ecran / Add screen"));
    QCOMPARE(d->_screen_rows.size(), 2);
    pick(d->_screen_rows[1]->top, "second");

    // set_color sets the value directly, so no colour chooser window opens and blocks the test.
    d->bg_color->set_color("#102030");
    // The padding around the path is typed on purpose; the file holds the trimmed path.
    replace_text(d->bg_image, "   /pictures/cross.png  ");
    set_spin(d->margin, "8.5");
    set_spin(d->gap, "3");
    click(d->show_ref);
    set_spin(d->ref_size, "5");
    d->ref_color->set_color("#ffd400");
    set_spin(d->min_text, "5.5");
    set_spin(d->transition, "400");
    d->f1->setCurrentFont(QFont("DejaVu Serif"));
    d->c1->set_color("#fefefe");
    // Clearing empties primary/bg_color, even though the file opened with #203040.
    click(clear_button_of(d->k1));
    click(d->b1);
    set_spin(d->m1, "11");
    set_spin(d->w1, "55");
    // Ticked: the second box is disabled but its own family is still saved.
    d->same_font->setChecked(false);
    d->f2->setCurrentFont(QFont("DejaVu Sans Mono"));
    click(d->same_font);
    QVERIFY(d->same_font->isChecked());
    QVERIFY(!d->f2->isEnabled());
    d->c2->set_color("#c0c0c0");
    d->k2->set_color("#440000");
    click(d->b2);
    set_spin(d->m2, "6");

    click(d->ndi_enabled);
    // The surrounding spaces are trimmed on save, leaving "Church Stream".
    replace_text(d->ndi_name, "  Church Stream  ");
    set_spin(d->ndi_fps, "25");
    set_spin(d->ndi_w, "1280");
    set_spin(d->ndi_h, "720");
    pick(d->ndi_top, "second");
    pick(d->ndi_mode, "first");   // disables "Ordine:", which keeps "second"
    QVERIFY(!d->ndi_top->isEnabled());
    // A custom colour is set and the mode is then left at transparent. The file keeps both
    // ndi/background=transparent and ndi/bg_color=#00ff00.
    pick(d->ndi_bg_mode, "custom");
    d->ndi_bg->set_color("#00ff00");
    pick(d->ndi_bg_mode, "transparent");
    pick(d->ndi_text_mode, "custom");
    d->ndi_c1->set_color("#111111");
    d->ndi_c2->set_color("#222222");
    click(d->ndi_plain);

#ifdef VERSALUME_REMOTE
    // The remote: turned on (a PIN is made), another port, the PIN changed.
    click(d->remote_tab->enabled);
    // Turning the remote on must produce a PIN that PinGuard accepts before any PIN is typed.
    QVERIFY(PinGuard::is_valid_pin(d->remote_tab->pin->text()));
    set_spin(d->remote_tab->port, "5000");
    replace_text(d->remote_tab->pin, "135790");
#endif

    // This is a real mouse click on OK, unlike the programmatic click() used in the other tests.
    QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    QCOMPARE(d->result(), int(QDialog::Accepted));
    // save_failed() reports whether writing the file failed. Here the file is writable.
    QVERIFY(!d->save_failed());

    // The values are text, as read_ini returns them: booleans as "true"/"false", numbers without
    // trailing zeros, a cleared colour as an empty string.
    const QHash<QString, QString> expected{
        {"ui/theme", "light"},
        {"lang/ui", "en"},
        {"ui/layout", "columns"},
        {"ui/touch_scale", "1.25"},
        {"ui/auto_project", "true"},
        {"lang/primary", "en_test"},
        {"lang/secondary", "ro_test"},
        {"lang/show_secondary", "false"},
        {"output/screens", R"([{"screen": 1, "mode": "first", "top": "first"}, )"
                           R"({"screen": -1, "mode": "both", "top": "second"}])"},
        {"output/screen", "1"},
        {"output/bg_color", "#102030"},
        {"output/bg_image", "/pictures/cross.png"},
        {"output/margin_pct", "8.5"},
        {"output/gap_pct", "3"},
        {"output/show_reference", "false"},
        {"output/reference_pct", "5"},
        {"output/reference_color", "#ffd400"},
        {"output/min_text_pct", "5.5"},
        {"output/transition_ms", "400"},
        {"primary/font", "DejaVu Serif"},
        {"primary/color", "#fefefe"},
        {"primary/bg_color", ""},
        {"primary/bold", "true"},
        {"primary/max_pct", "11"},
        {"primary/weight_pct", "55"},
        {"type/same_font", "true"},
        {"secondary/font", "DejaVu Sans Mono"},
        {"secondary/color", "#c0c0c0"},
        {"secondary/bg_color", "#440000"},
        {"secondary/bold", "true"},
        {"secondary/max_pct", "6"},
        {"ndi/enabled", "true"},
        {"ndi/name", "Church Stream"},
        {"ndi/fps", "25"},
        {"ndi/width", "1280"},
        {"ndi/height", "720"},
        {"ndi/mode", "first"},
        {"ndi/top", "second"},
        {"ndi/background", "transparent"},
        {"ndi/bg_color", "#00ff00"},
        {"ndi/text_mode", "custom"},
        {"ndi/primary_color", "#111111"},
        {"ndi/secondary_color", "#222222"},
        {"ndi/plain_blocks", "true"},
#ifdef VERSALUME_REMOTE
        {"remote/enabled", "true"},
        {"remote/port", "5000"},
        {"remote/pin", "135790"},
#endif
    };
    // Equal sizes, plus every saved key appearing in the table, mean the table and SAVED_KEYS name
    // the same keys. So no key is written without a checked value.
    QCOMPARE(QStringList(expected.keys()).size(), SAVED_KEYS.size());
    for (const QString& key : SAVED_KEYS)
        QVERIFY2(expected.contains(key), qPrintable(key));
    const auto ini = read_ini(ini_path);
    // Both sides carry the key, so a failure message names the key involved. The "<missing>"
    // default sets an absent key apart from one stored as empty.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(ini.value(it.key(), "<missing>") + " <- " + it.key(), it.value() + " <- " + it.key());
    // Keys the dialog does not offer keep their values.
    QCOMPARE(ini.value("ui/book_order"), QString("alpha"));
    QCOMPARE(ini.value("ui/history_size"), QString("7"));
    QCOMPARE(ini.value("history/list"), QString("43,3,16"));

    // And the typed store sees the same values at once.
    QCOMPARE(settings->get("ui/touch_scale"), QVariant(1.25));
    QCOMPARE(settings->get("ndi/enabled"), QVariant(true));
    QCOMPARE(settings->get("ndi/fps"), QVariant(25));
    // The screen list parses back into two configurations, and the first one keeps screen 1.
    QCOMPARE(settings->screens().size(), 2);
    QCOMPARE(settings->screens().at(0).screen, 1);
}

void TestSettingsDialog::ok_without_changes_writes_every_key()
{
    // A blank name, an empty colour and a blank colour test how OK treats values that hold nothing
    // usable.
    auto d = open_on("[ndi]\nname=\"   \"\n[output]\nbg_color=\nreference_color=\"  \"\n");
    // An empty stored background is shown as white.
    QCOMPARE(d->bg_color->color(), QString("#ffffff"));
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();

    const auto ini = read_ini(ini_path);
#ifdef VERSALUME_REMOTE
    // 44 keys without the remote, plus its three keys when it is built in. A key added to the
    // dialog must also be added to SAVED_KEYS.
    QCOMPARE(SAVED_KEYS.size(), 47);
#else
    QCOMPARE(SAVED_KEYS.size(), 44);   // the remote's three keys are not offered
#endif
    for (const QString& key : SAVED_KEYS)
        QVERIFY2(ini.contains(key), qPrintable(key));
    // The blank name is replaced by the default name rather than written back as spaces.
    QCOMPARE(ini.value("ndi/name"), QString("Versalume"));
    QCOMPARE(ini.value("output/bg_color"), QString("#ffffff"));
    // With no stored list, the single default row is written out as DEFAULT_SCREENS_JSON.
    QCOMPARE(ini.value("output/screens"), QString(DEFAULT_SCREENS_JSON));
    QCOMPARE(ini.value("output/screen"), QString("-1"));
    QCOMPARE(ini.value("primary/bg_color"), QString(""));
    QCOMPARE(ini.value("ui/theme"), QString("dark"));
    QCOMPARE(ini.value("lang/primary"), QString("ro_test"));   // the default code is not in this library
    // Keys outside the dialog are never created by OK.
    QVERIFY(!ini.contains("ui/geometry"));
    QVERIFY(!ini.contains("ui/book_order"));
}

// Three ways of dismissing the dialog; each must leave the file and the store unchanged.
void TestSettingsDialog::cancel_and_escape_write_nothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close") << "close";
}

// Changes are made on several tabs before the dialog is dismissed, so that no tab's edits can
// reach the file.
void TestSettingsDialog::cancel_and_escape_write_nothing()
{
    QFETCH(QString, how);
    // The exact bytes are kept for comparison later. Even rewriting the same values in a different
    // layout would fail that check.
    const QByteArray before = "[ui]\ntheme=light\n[ndi]\nname=Foyer\n";
    auto d = open_on(before);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    pick(d->theme_cb, "dark");
    replace_text(d->ndi_name, "Other");
    click(clear_button_of(d->k2));
    click(button_with_text(d.get(), "+  Adaugă ecran / Add screen"));

    if (how == "cancel")
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    else if (how == "escape")
        QTest::keyClick(d->ndi_name, Qt::Key_Escape);
    else
        d->close();
    // Each of the three ways ends with the dialog rejected and hidden.
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QVERIFY(!d->isVisible());
    // sync() would flush any pending write, so the file still matching `before` afterwards shows
    // that nothing was queued in the store either.
    settings->sync();
    QCOMPARE(file_bytes(ini_path), before);
    QCOMPARE(settings->get_string("ui/theme"), QString("light"));
    QCOMPARE(settings->get_string("ndi/name"), QString("Foyer"));
    // The added row was never saved; the store still lists the one default row.
    QCOMPARE(settings->screens().size(), 1);
}

void TestSettingsDialog::screen_rows_never_fall_below_one()
{
    // An empty file yields the single default row.
    auto d = open_on("");
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    QCOMPARE(d->_screen_rows.size(), 1);
    ScreenRow* only = d->_screen_rows.first();
    // Removing the only row is refused and the row stays.
    click(only->remove);
    QCOMPARE(d->_screen_rows.size(), 1);

    auto* add = button_with_text(d.get(), "+  Adaugă ecran / Add screen");
    click(add);
    click(add);
    QCOMPARE(d->_screen_rows.size(), 3);
    // New rows are appended, so index 1 is the first row added. It starts on automatic (-1), with
    // both languages and the first language on top.
    ScreenRow* added = d->_screen_rows[1];
    QCOMPARE(added->screen->currentData().toInt(), -1);
    QCOMPARE(added->mode->currentData().toString(), QString("both"));
    QCOMPARE(added->top->currentData().toString(), QString("first"));

    // Either row can go while another stays; the widget is gone once the
    // event loop has run.
    QPointer<ScreenRow> watch(only);
    click(only->remove);
    QCOMPARE(d->_screen_rows.size(), 2);
    QTRY_VERIFY(watch.isNull());
    // This removes the second added row, which leaves the first added row as the only one.
    click(d->_screen_rows.last()->remove);
    QCOMPARE(d->_screen_rows.size(), 1);
    QCOMPARE(d->_screen_rows.first(), added);
    click(added->remove);
    QCOMPARE(d->_screen_rows.size(), 1);
}

// A ScreenRow can be built and read back without any dialog around it.
void TestSettingsDialog::top_follows_the_mode()
{
    ScreenConfig config;
    config.screen = 0;
    config.mode = ScreenMode::Both;
    config.top = TopText::Second;
    ScreenRow row(config);
    QVERIFY(row.top->isEnabled());
    pick(row.mode, "first");
    QVERIFY(!row.top->isEnabled());
    pick(row.mode, "second");
    QVERIFY(!row.top->isEnabled());
    // The order control is disabled in single-language modes, yet config() still reads its value:
    // Second stays Second.
    const ScreenConfig read = row.config();
    QCOMPARE(read.screen, 0);
    QCOMPARE(read.mode, ScreenMode::Second);
    QCOMPARE(read.top, TopText::Second);
    pick(row.mode, "both");
    QVERIFY(row.top->isEnabled());
}

// The stored modes decide the starting states before anything is touched: mode "second" disables
// the order, a custom background enables its swatch, and projector text colours disable both
// colour swatches.
void TestSettingsDialog::ndi_controls_follow_their_modes()
{
    auto d = open_on("[ndi]\nmode=second\nbackground=custom\ntext_mode=projector\n");
    QVERIFY(!d->ndi_top->isEnabled());
    QVERIFY(d->ndi_bg->isEnabled());
    QVERIFY(!d->ndi_c1->isEnabled());
    QVERIFY(!d->ndi_c2->isEnabled());

    pick(d->ndi_bg_mode, "transparent");
    QVERIFY(!d->ndi_bg->isEnabled());
    pick(d->ndi_bg_mode, "projector");
    QVERIFY(!d->ndi_bg->isEnabled());
    pick(d->ndi_mode, "both");
    QVERIFY(d->ndi_top->isEnabled());
    pick(d->ndi_text_mode, "custom");
    QVERIFY(d->ndi_c1->isEnabled() && d->ndi_c2->isEnabled());

    // The master switch changes nobody else's state.
    const QList<QWidget*> others{d->ndi_name, d->ndi_fps, d->ndi_w,  d->ndi_h,  d->ndi_mode,
                                 d->ndi_top,  d->ndi_bg,  d->ndi_c1, d->ndi_c2, d->ndi_plain};
    QList<bool> states;
    for (QWidget* w : others)
        states << w->isEnabled();
    // Three toggles leave the switch opposite to where it started. Every other control must still
    // match the state recorded before.
    d->ndi_enabled->toggle();
    d->ndi_enabled->toggle();
    d->ndi_enabled->toggle();
    for (int i = 0; i < others.size(); ++i)
        QCOMPARE(others[i]->isEnabled(), states[i]);
}

// A swatch the chosen mode does not use is faded toward grey, so it cannot
// be taken for the colour in use; enabled again, it shows the colour itself.
void TestSettingsDialog::disabled_swatch_looks_disabled()
{
    // Projector background mode leaves the custom swatch disabled, while it still holds a colour.
    auto d = open_on("[ndi]\nbackground=projector\n");
    d->ndi_bg->set_color("#00c040");
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    QVERIFY(!d->ndi_bg->isEnabled());
    // Samples one pixel near the left edge at mid-height from the rendered swatch.
    const QColor off = d->ndi_bg->grab().toImage().pixelColor(d->ndi_bg->width() / 10, d->ndi_bg->height() / 2);
    pick(d->ndi_bg_mode, "custom");
    QVERIFY(d->ndi_bg->isEnabled());
    const QColor on = d->ndi_bg->grab().toImage().pixelColor(d->ndi_bg->width() / 10, d->ndi_bg->height() / 2);
    // When enabled, the hue is within 10 degrees of the colour that was set, and the saturation is
    // above 150 on Qt's 0–255 scale.
    QVERIFY2(qAbs(on.hsvHue() - QColor("#00c040").hsvHue()) < 10 && on.hsvSaturation() > 150, qPrintable(on.name()));
    // When disabled, the saturation is less than half of the enabled value, which is the fading
    // toward grey.
    QVERIFY2(off.hsvSaturation() < on.hsvSaturation() / 2, qPrintable(off.name()));
    QCOMPARE(d->ndi_bg->color(), QString("#00c040"));   // the value itself is untouched
}

// In the dark theme every field the operator types in wears the panel's
// colour and height, the remote tab's PIN too: none is a bare dark strip.
// The spin boxes show both their arrows.
void TestSettingsDialog::typed_fields_wear_the_theme()
{
    // Only the fresh store is wanted here, so the dialog returned by open_on is dropped at once.
    open_on("");
    // The dialog is made a child of a widget carrying the dark stylesheet, so it picks up the
    // theme from its parent.
    QWidget owner;
    owner.setStyleSheet(stylesheet(1.0, QStringLiteral("dark")));
    SettingsDialog d(*library, *settings, &owner);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Reads the colour three quarters of the way across a field, at mid-height, as a hex name.
    const auto ground = [](QWidget* field) {
        return field->grab().toImage().pixelColor(field->width() * 3 / 4, field->height() / 2).name();
    };
    const QString panel = ground(d.margin);
    QVERIFY2(panel != QColor("#12161c").name(), "premise: a styled box differs from the window's ground");
    QList<QLineEdit*> fields{d.bg_image, d.ndi_name};
#ifdef VERSALUME_REMOTE
    fields << d.remote_tab->pin;
#endif
    for (QLineEdit* field : fields) {
        QCOMPARE(ground(field), panel);
        // Heights may fall up to 2 pixels short of the spin box's height.
        QVERIFY2(field->height() >= d.margin->height() - 2, qPrintable(QString::number(field->height())));
    }
    const QImage box = d.margin->grab().toImage();
    // Scans the rightmost 28 columns of a band for any pixel with lightness above 110. The 2-pixel
    // margins keep the box's border out of the scan.
    const auto arrow_in = [&box](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = box.width() - 30; x < box.width() - 2; ++x)
                if (box.pixelColor(x, y).lightness() > 110)
                    return true;
        return false;
    };
    // The top half of the box holds the up arrow and the bottom half the down arrow; each must
    // contain a light pixel.
    QVERIFY2(arrow_in(2, box.height() / 2), "no up arrow");
    QVERIFY2(arrow_in(box.height() / 2, box.height() - 2), "no down arrow");
}

void TestSettingsDialog::color_button_text_color_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("allow_none");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("ink");

    // HSL lightness, not perceived brightness: the grey-blue reads light,
    // the bright yellow (lightness 128) dark.
    QTest::newRow("grey-blue") << "#8aa0b8" << false << "#8aa0b8" << "#000";
    QTest::newRow("yellow") << "#ffd400" << false << "#ffd400" << "#fff";
    QTest::newRow("black") << "#000000" << false << "#000000" << "#fff";
    QTest::newRow("white") << "#ffffff" << false << "#ffffff" << "#000";
    // Surrounding spaces are removed before the colour is shown and used.
    QTest::newRow("trimmed") << "  #112233 " << false << "#112233" << "#fff";
    // When transparency is not allowed, an empty value falls back to white, written with black
    // ink.
    QTest::newRow("empty") << "" << false << "#ffffff" << "#000";
    // When transparency is allowed, an empty or blank value means no colour. An empty ink marks
    // these rows.
    QTest::newRow("empty, none allowed") << "" << true << QString("—  transparent") << "";
    QTest::newRow("blank, none allowed") << "   " << true << QString("—  transparent") << "";
}

void TestSettingsDialog::color_button_text_color()
{
    QFETCH(QString, stored);
    QFETCH(bool, allow_none);
    QFETCH(QString, shown);
    QFETCH(QString, ink);

    ColorButton swatch(stored, allow_none);
    QCOMPARE(swatch.text(), shown);
    // The swatch never takes keyboard focus.
    QCOMPARE(swatch.focusPolicy(), Qt::NoFocus);
    // With no colour there is no stylesheet at all, so the swatch keeps the theme's default look.
    if (ink.isEmpty()) {
        QCOMPARE(swatch.color(), QString());
        QCOMPARE(swatch.styleSheet(), QString());
    } else {
        // Otherwise the stylesheet paints the colour as the background, with the chosen ink and a
        // weight of 600.
        QCOMPARE(swatch.color(), shown);
        QVERIFY2(swatch.styleSheet().contains("color: " + ink + ";"), qPrintable(swatch.styleSheet()));
        QVERIFY(swatch.styleSheet().contains("background-color: " + shown));
        QVERIFY(swatch.styleSheet().contains("font-weight: 600"));
    }
    // Clearing always shows the transparent label, even on a swatch built with transparency not
    // allowed.
    swatch.clear_color();
    QCOMPARE(swatch.text(), QString("—  transparent"));
}

void TestSettingsDialog::unwritable_file_keeps_the_values_and_tells_the_operator()
{
    // A settings path below a plain file cannot be created, even by root.
    write_file(dir.filePath("not-a-folder"), "x");
    // The store points at a path whose parent folder can never exist. The dialog is never shown.
    settings.reset();
    const QString path = dir.filePath("not-a-folder/halvern.ini");
    settings = std::make_unique<Settings>(path);
    SettingsDialog d(*library, *settings, nullptr);
    pick(d.theme_cb, "light");
    replace_text(d.ndi_name, "Foyer");

    QString told;
    // The OK click blocks inside the message box's own event loop. A zero timer fires within that
    // loop, records the text and accepts the box so the click can return. If no box appears,
    // `told` stays empty and the path check below fails.
    QTimer::singleShot(0, [&told] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) {
            told = box->text();
            box->accept();
        }
    });
    // Save failure still ends in Accepted; only save_failed() and the message report it.
    d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(d.save_failed());
    // The message names the path with native separators, on a single line.
    QVERIFY2(told.contains(QDir::toNativeSeparators(path)), qPrintable(told));
    QVERIFY(!told.contains('\n'));
    // The values hold for this run.
    QCOMPARE(settings->get_string("ui/theme"), QString("light"));
    QCOMPARE(settings->get_string("ndi/name"), QString("Foyer"));
}

void TestSettingsDialog::ndi_status_line_names_the_backend()
{
    auto d = open_on("");
    // Found, missing, or there and unusable (the last run points at a
    // library with the runtime's name and none of its functions).
    const QString unusable = ndi::Runtime::load_error();
    // Three cases: if a sender backend is available, its interface name; if nothing was found,
    // "none" plus the install hint; otherwise the load error plus the install hint.
    const QString expected = NdiSender::available() ? "Backend: " + NdiSender::interface_name()
        : unusable.isEmpty() ? QString("Backend: niciunul — ") + NdiSender::install_hint()
                             : QString("Backend: inutilizabil: %1 — %2").arg(unusable, NdiSender::install_hint());
    // When the test run points this variable at a folder ending in "not_ndi", the status must name
    // the function that the library lacks.
    if (qEnvironmentVariable("NDI_RUNTIME_DIR_V6").endsWith("not_ndi"))
        QVERIFY2(d->ndi_status->text().contains("NDIlib_initialize"), qPrintable(d->ndi_status->text()));
    QCOMPARE(d->ndi_status->text(), expected);
    // Whatever the case, something follows the "Backend: " prefix.
    QVERIFY(d->ndi_status->text().size() > QString("Backend: ").size());
    if (!NdiSender::available())
        return;
    // The name the operator reads here is the one the running stream's
    // status shows in brackets.
    settings->set("ndi/enabled", true);
    NdiSender sender(*settings);
    // restart() returns the status text for the stream. The stream is stopped at once, since only
    // that text is needed.
    const QString status = sender.restart();
    sender.stop();
    QVERIFY2(status.contains("(" + NdiSender::interface_name() + ")"), qPrintable(status));
}

// Two virtual screens, so the screen rows have a real second screen to offer.
int main(int argc, char** argv)
{
    // The folder and its screen configuration must outlast QApplication's construction, which
    // reads the file.
    QTemporaryDir screens_dir;
    const QString config = screens_dir.filePath("screens.json");
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return 3;
        // The offscreen platform's configuration: two screens side by side, CONTROL at 1920x1080
        // from the origin and PROJ-A at 1280x720 starting at x 1920, both at 96 DPI with a device
        // pixel ratio of 1.
        file.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false, "screens": [)"
                   R"({"name":"CONTROL","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},)"
                   R"({"name":"PROJ-A","x":1920,"y":0,"width":1280,"height":720,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    }
    // Named relative to its folder: a Windows path's drive letter would end
    // the platform's option at its colon.
    const QString previous = QDir::currentPath();
    // The working folder is set to the config's folder, so the platform option can name the file
    // without a path.
    QDir::setCurrent(screens_dir.path());
    // The platform is chosen while QApplication is being constructed, so the variable must be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=screens.json");
    QApplication app(argc, argv);
    // Once the platform has read its file, the previous working folder is restored, so relative
    // paths behave as usual in the tests.
    QDir::setCurrent(previous);
    TestSettingsDialog test;
    // Runs every test slot, passing on command-line options such as the choice of a single test.
    return QTest::qExec(&test, argc, argv);
}

#include "test_settings_dialog.moc"
