/*
 * Tests the Settings store with Qt Test, from the key table's defaults through to saving with
 * sync(). It covers how hand-edited INI text becomes typed values, and how the output/screens JSON
 * and the history list are parsed. Most cases use a fresh QTemporaryDir and write values with one
 * Settings object. They then call sync() and read the same path with a second Settings object, so
 * each check covers both the in-memory value and the text on disk. Each slot named X_data supplies
 * rows that QTest feeds one at a time to the slot named X. The failure cases block writing, expect
 * sync() to return false with the values kept in memory, and expect a later sync() to save them.
 */
#include "settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace versalume;

// Lets these lists be held in a QVariant, which the QList<ScreenConfig> and QList<RefTriple> data
// columns in screens_data and history_data need.
Q_DECLARE_METATYPE(QList<versalume::ScreenConfig>)
Q_DECLARE_METATYPE(QList<versalume::RefTriple>)

namespace {

// Writes a settings file by hand, as an operator with a text editor would.
QString write_ini(const QTemporaryDir& dir, const QByteArray& text)
{
    // The file name matters: unwritable_file renames this exact file into its blocker.
    const QString path = dir.filePath(QStringLiteral("halvern.ini"));
    QFile file(path);
    // An open failure or a short write gives an empty QString instead of a path, which
    // unwritable_file checks with isEmpty().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return QString();
    return path;
}

QByteArray read_file(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty QByteArray, so a later contains() check fails
    // cleanly.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Dereferences both optionals directly, so only words the parsers accept may be passed. The
// defaults give the both/first entry that the fallback cases expect, as in screen(2).
ScreenConfig screen(int index, const char* mode = "both", const char* top = "first")
{
    return ScreenConfig{index, *screen_mode_from_text(QString::fromLatin1(mode)),
                        *top_text_from_text(QString::fromLatin1(top))};
}

} // namespace

namespace QTest {
// Gives QCOMPARE a readable form of each struct for failure messages. QTest frees the qstrdup copy
// after printing it.
template <>
char* toString(const ScreenConfig& c)
{
    return qstrdup(qPrintable(QStringLiteral("(%1, %2, %3)").arg(c.screen).arg(to_text(c.mode), to_text(c.top))));
}
template <>
char* toString(const RefTriple& r)
{
    return qstrdup(qPrintable(
        QStringLiteral("(%1, %2, %3, %4)").arg(r.book).arg(r.chapter).arg(r.verse).arg(r.verse_end)));
}
} // namespace QTest

// Each private slot is one test function, found by moc through Q_OBJECT.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void defaults_data();
    void defaults();
    void every_key_has_its_type();
    void conversions_data();
    void conversions();
    void typed_helpers_and_index_access();
    void screens_data();
    void screens();
    void history_data();
    void history();
    void round_trip();
    void set_screens_writes_exact_json();
    void unwritable_file_data();
    void unwritable_file();
    void malformed_file_is_saved();
    void read_only_folder_keeps_file_values();
    void config_path_beside_executable();
    void typed_accessors_follow_the_table();
    void modes_and_tops_as_text();
};

// Every generated getter reads what get() reads, defaults and stored values
// alike, and every setter writes the file's usual text.
void TestSettings::typed_accessors_follow_the_table()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("halvern.ini"));
    // No file exists yet at this path, so every getter must return its default.
    Settings s(path);
    int keys = 0;
// VERSALUME_SETTINGS expands CHECK_DEFAULT once per entry. Each typed getter must equal both get()
// and setting_default() for that key, and keys counts the entries.
#define CHECK_DEFAULT(name, key, type, default_text)                            \
    QCOMPARE(QVariant::fromValue(s.name()), s.get(QStringLiteral(key)));      \
    QCOMPARE(QVariant::fromValue(s.name()), setting_default(QStringLiteral(key))); \
    ++keys;
    // The count is compared with SETTING_KEY_COUNT afterwards, which proves the macro list and the
    // key table have the same length.
    VERSALUME_SETTINGS(CHECK_DEFAULT)
#undef CHECK_DEFAULT
    QCOMPARE(keys, SETTING_KEY_COUNT);

    // Each setter takes a different type: text, int, double and bool.
    s.set_ui_theme(QStringLiteral("light"));
    s.set_ndi_fps(25);
    s.set_output_margin_pct(2.5);
    s.set_ui_auto_project(true);
    QVERIFY(s.sync());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The raw text is checked because the value's type decides how it is spelt: the double must
    // appear as 2.5 and the bool as true.
    for (const char* line : {"theme=light", "fps=25", "margin_pct=2.5", "auto_project=true"})
        QVERIFY2(text.contains(line), line);
    // A second store on the same path proves the values reached the file and not just memory.
    const Settings reader(path);
    QCOMPARE(reader.ui_theme(), QStringLiteral("light"));
    QCOMPARE(reader.ndi_fps(), 25);
    QCOMPARE(reader.output_margin_pct(), 2.5);
    QVERIFY(reader.ui_auto_project());
    // A hand-edited value that does not read keeps the default, as get() does.
    Settings edited(path);
    // set() stores the text "fast" under an Integer key. ndi_fps() cannot read it as a number and
    // falls back to 30, the same default the defaults table gives.
    edited.set(QStringLiteral("ndi/fps"), QStringLiteral("fast"));
    QCOMPARE(edited.ndi_fps(), 30);
}

void TestSettings::modes_and_tops_as_text()
{
    // Each enum value must map to its lowercase word and back again.
    for (const auto& [mode, text] : {std::pair{ScreenMode::First, "first"}, std::pair{ScreenMode::Second, "second"},
                                     std::pair{ScreenMode::Both, "both"}}) {
        QCOMPARE(to_text(mode), QString::fromLatin1(text));
        QCOMPARE(screen_mode_from_text(QString::fromLatin1(text)), std::optional<ScreenMode>(mode));
    }
    for (const auto& [top, text] : {std::pair{TopText::First, "first"}, std::pair{TopText::Second, "second"}}) {
        QCOMPARE(to_text(top), QString::fromLatin1(text));
        QCOMPARE(top_text_from_text(QString::fromLatin1(text)), std::optional<TopText>(top));
    }
    // Matching is exact: empty text, upper case and a trailing space all give nullopt, and "top"
    // is no valid word.
    for (const char* other : {"", "FIRST", "both ", "top"}) {
        QCOMPARE(screen_mode_from_text(QString::fromLatin1(other)), std::nullopt);
        QCOMPARE(top_text_from_text(QString::fromLatin1(other)), std::nullopt);
    }
}

void TestSettings::defaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("text") << "lang/primary" << QVariant(QStringLiteral("ro_valdena"));
    // An empty default must still be a QString, not an invalid QVariant, because defaults()
    // compares typeIds as well as values.
    QTest::newRow("empty text") << "output/bg_image" << QVariant(QString());
    QTest::newRow("bool true") << "ui/maximised" << QVariant(true);
    QTest::newRow("bool false") << "ndi/enabled" << QVariant(false);
    QTest::newRow("int") << "ndi/fps" << QVariant(30);
    // A default of -1 is also the screen that screens() falls back to when nothing is stored, as
    // unwritable_file expects.
    QTest::newRow("negative int") << "output/screen" << QVariant(-1);
    QTest::newRow("number") << "output/margin_pct" << QVariant(6.0);
    QTest::newRow("scale") << "ui/touch_scale" << QVariant(1.0);
    QTest::newRow("readable text") << "output/min_text_pct" << QVariant(4.0);
    QTest::newRow("cut, no fade") << "output/transition_ms" << QVariant(0);
    QTest::newRow("colour") << "ndi/secondary_color" << QVariant(QStringLiteral("#ffd400"));
    // The screens default is itself JSON text: one entry with screen -1, mode both and top first.
    QTest::newRow("screens")
        << "output/screens" << QVariant(QStringLiteral(R"([{"screen": -1, "mode": "both", "top": "first"}])"));
    // A key outside the table gives an invalid QVariant, not an empty string.
    QTest::newRow("unknown key") << "ui/nonsense" << QVariant();
}

void TestSettings::defaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    QTemporaryDir dir;
    // absent.ini is never created, so every get() answers from the defaults.
    const Settings store(dir.filePath(QStringLiteral("absent.ini")));
    const QVariant value = store.get(key);
    // The type is checked first, so a value with the right content but the wrong QVariant type
    // fails.
    QCOMPARE(value.typeId(), expected.typeId());
    QCOMPARE(value, expected);
}

void TestSettings::every_key_has_its_type()
{
    QTemporaryDir dir;
    const Settings store(dir.filePath(QStringLiteral("absent.ini")));
    // Pins the table at 52 keys; adding or removing a key means updating this count.
    QCOMPARE(SETTING_KEY_COUNT, 52);
    for (int i = 0; i < SETTING_KEY_COUNT; ++i) {
        const SettingDef& def = SETTING_KEYS[i];
        const QVariant value = store.get(QString::fromLatin1(def.key));
        // Boolean maps to Bool, Integer to Int and Number to Double, and any other SettingType
        // must read back as a QString.
        const int expected = def.type == SettingType::Boolean ? QMetaType::Bool
            : def.type == SettingType::Integer                ? QMetaType::Int
            : def.type == SettingType::Number                 ? QMetaType::Double
                                                              : QMetaType::QString;
        // def.key is the failure message, so a failing run names the key.
        QVERIFY2(value.typeId() == expected, def.key);
    }
}

// Values as a hand-edited file holds them, read by a store that never wrote.
void TestSettings::conversions_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");

    // A bool value that is "no" or empty reads as false.
    QTest::newRow("bool no") << QByteArray("[ui]\nmaximised=no\n") << "ui/maximised" << QVariant(false);
    QTest::newRow("bool empty") << QByteArray("[ui]\nmaximised=\n") << "ui/maximised" << QVariant(false);
    // The quoted " Yes " still reads as true, so spaces and case are ignored before the word is
    // matched.
    QTest::newRow("bool quoted Yes") << QByteArray("[ui]\nmaximised=\" Yes \"\n") << "ui/maximised"
                                     << QVariant(true);
    QTest::newRow("bool 1") << QByteArray("[ndi]\nenabled=1\n") << "ndi/enabled" << QVariant(true);
    QTest::newRow("bool ON") << QByteArray("[ndi]\nenabled=ON\n") << "ndi/enabled" << QVariant(true);
    // "2" reads as false, not true, so only the words the store recognises count, not any nonzero
    // number.
    QTest::newRow("bool 2") << QByteArray("[ndi]\nenabled=2\n") << "ndi/enabled" << QVariant(false);
    // 30.5 is not an integer, so the default 30 is kept rather than a truncated value.
    QTest::newRow("int 30.5") << QByteArray("[ndi]\nfps=30.5\n") << "ndi/fps" << QVariant(30);
    QTest::newRow("int abc") << QByteArray("[ndi]\nfps=abc\n") << "ndi/fps" << QVariant(30);
    QTest::newRow("int empty") << QByteArray("[ndi]\nfps=\n") << "ndi/fps" << QVariant(30);
    // Spaces inside the quotes are trimmed, giving 25.
    QTest::newRow("int spaced") << QByteArray("[ndi]\nfps=\" 25 \"\n") << "ndi/fps" << QVariant(25);
    QTest::newRow("int negative") << QByteArray("[output]\nscreen=-3\n") << "output/screen" << QVariant(-3);
    // 99999999999 is beyond int range, so ndi/width keeps its default 1920.
    QTest::newRow("int overflow") << QByteArray("[ndi]\nwidth=99999999999\n") << "ndi/width" << QVariant(1920);
    // The unquoted comma makes QSettings read a list, which is no integer, so the default 30
    // stays.
    QTest::newRow("int list") << QByteArray("[ndi]\nfps=30, 5\n") << "ndi/fps" << QVariant(30);
    QTest::newRow("number 7") << QByteArray("[output]\nmargin_pct=7\n") << "output/margin_pct" << QVariant(7.0);
    QTest::newRow("number 2.5") << QByteArray("[output]\ngap_pct=2.5\n") << "output/gap_pct" << QVariant(2.5);
    // Even quoted as a single string, "2,5" is not accepted as a number, so gap_pct keeps its
    // default 4.0.
    QTest::newRow("number comma") << QByteArray("[output]\ngap_pct=\"2,5\"\n") << "output/gap_pct"
                                  << QVariant(4.0);
    QTest::newRow("number abc") << QByteArray("[output]\nmargin_pct=abc\n") << "output/margin_pct"
                                << QVariant(6.0);
    // inf and nan are rejected like any other non-number, leaving touch_scale at 1.0.
    QTest::newRow("number inf") << QByteArray("[ui]\ntouch_scale=inf\n") << "ui/touch_scale" << QVariant(1.0);
    QTest::newRow("number nan") << QByteArray("[ui]\ntouch_scale=nan\n") << "ui/touch_scale" << QVariant(1.0);
    // Text keeps its case, and the expected "Light" shows the unquoted trailing space is not kept.
    QTest::newRow("text unchanged") << QByteArray("[ui]\ntheme=Light \n") << "ui/theme"
                                    << QVariant(QStringLiteral("Light"));
    QTest::newRow("text empty") << QByteArray("[ui]\ntheme=\n") << "ui/theme" << QVariant(QString());
    // theme under [ndi] is a different key, so ui/theme stays at its default "dark".
    QTest::newRow("other section") << QByteArray("[ndi]\ntheme=light\n") << "ui/theme"
                                   << QVariant(QStringLiteral("dark"));
    // A key outside the table is still returned as its stored text.
    QTest::newRow("unknown key kept") << QByteArray("[extra]\nnote=hello\n") << "extra/note"
                                      << QVariant(QStringLiteral("hello"));
    // Unreadable lines must not stop the read; the key keeps its default.
    QTest::newRow("garbage file") << QByteArray("\x01\x02=[[[\n=\n[ndi\nfps\n") << "ndi/fps" << QVariant(30);
}

void TestSettings::conversions()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    QTemporaryDir dir;
    // The store only reads the hand-written file here; it never writes.
    const Settings store(write_ini(dir, ini));
    const QVariant value = store.get(key);
    QCOMPARE(value.typeId(), expected.typeId());
    QCOMPARE(value, expected);
}

void TestSettings::typed_helpers_and_index_access()
{
    QTemporaryDir dir;
    Settings store(write_ini(dir, "[ui]\ngeometry=10,20,300,400\nmaximised=yes\n[ndi]\nfps=12\n"));
    // An unquoted comma turns a text into a list; the text reads back whole.
    QCOMPARE(store.get_string(QStringLiteral("ui/geometry")), QStringLiteral("10, 20, 300, 400"));
    // "yes" reads as true through get_bool.
    QCOMPARE(store.get_bool(QStringLiteral("ui/maximised")), true);
    QCOMPARE(store.get_int(QStringLiteral("ndi/fps")), 12);
    // get_double converts the integer value 12 to 12.0.
    QCOMPARE(store.get_double(QStringLiteral("ndi/fps")), 12.0);
    // primary/max_pct is not in the file, so get_double returns its default 9.0.
    QCOMPARE(store.get_double(QStringLiteral("primary/max_pct")), 9.0);
    // get_int on a text key whose value is no number gives 0, not the key's default.
    QCOMPARE(store.get_int(QStringLiteral("ui/theme")), 0);

    // Indexed assignment writes through to the store, as set() does.
    store[QStringLiteral("ui/theme")] = QStringLiteral("light");
    store[QStringLiteral("ndi/fps")] = 50;
    QCOMPARE(QVariant(store[QStringLiteral("ui/theme")]).toString(), QStringLiteral("light"));
    // Reading through a const reference must give the same value as the non-const path.
    const Settings& reader = store;
    QCOMPARE(reader[QStringLiteral("ndi/fps")], QVariant(50));
    // Assigning one indexed entry to another copies the value 50 from fps into width.
    store[QStringLiteral("ndi/width")] = store[QStringLiteral("ndi/fps")];
    QCOMPARE(store.get_int(QStringLiteral("ndi/width")), 50);
    // set() stores the text "on", and get() still converts it to true for a Boolean key.
    store.set(QStringLiteral("ndi/enabled"), QStringLiteral("on"));
    QCOMPARE(store.get(QStringLiteral("ndi/enabled")), QVariant(true));
}

void TestSettings::screens_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("fallback_screen");
    QTest::addColumn<QList<ScreenConfig>>("expected");

    // Every unusable input gives one both/first entry on the output/screen value, here 2.
    const QList<ScreenConfig> fallback{screen(2)};
    QTest::newRow("empty list") << "[]" << 2 << fallback;
    QTest::newRow("object") << "{}" << 2 << fallback;
    QTest::newRow("not json") << "[{screen: 1" << 2 << fallback;
    QTest::newRow("empty text") << "" << 2 << fallback;
    QTest::newRow("number") << "42" << 2 << fallback;
    QTest::newRow("true") << "true" << 2 << fallback;
    QTest::newRow("null") << "null" << 2 << fallback;
    QTest::newRow("only non-objects") << "[1, \"x\", null, []]" << 2 << fallback;
    // With output/screen at -1 the fallback entry uses -1.
    QTest::newRow("fallback automatic") << "[]" << -1 << QList<ScreenConfig>{screen(-1)};
    // Words must match exactly: "FIRST" and "Second" are ignored and fall back to both and first,
    // while screen 1 is kept.
    QTest::newRow("case matters") << R"([{"screen": 1, "mode": "FIRST", "top": "Second"}])" << 2
                                  << QList<ScreenConfig>{screen(1)};
    // An object with no fields still counts, and gives screen -1, both and first.
    QTest::newRow("empty entry") << "[{}]" << 2 << QList<ScreenConfig>{screen(-1)};
    QTest::newRow("non-objects skipped")
        << R"([1, "x", {"screen": 0, "mode": "second", "top": "second"}, [2]])" << 2
        << QList<ScreenConfig>{screen(0, "second", "second")};
    QTest::newRow("order kept")
        << R"([{"screen": 1, "mode": "first", "top": "first"}, {"screen": 0, "mode": "both", "top": "second"}])"
        << 2 << QList<ScreenConfig>{screen(1, "first"), screen(0, "both", "second")};
    // Fractions truncate toward zero: 1.9 gives 1 and -1.5 gives -1.
    QTest::newRow("truncated toward zero") << R"([{"screen": 1.9}, {"screen": -1.5}])" << 2
                                           << QList<ScreenConfig>{screen(1), screen(-1)};
    // The string " 2 " is read as screen 2. The number mode and null top fall back to both and
    // first. fallback_screen is 0 here, so the 2 must come from the entry.
    QTest::newRow("number as text") << R"([{"screen": " 2 ", "mode": 7, "top": null}])" << 0
                                    << QList<ScreenConfig>{screen(2)};
    // An entry is dropped when its screen is null, a list, a non-numeric string or a bool, which
    // leaves only screen 3.
    QTest::newRow("unusable screen skipped")
        << R"([{"screen": null}, {"screen": [1]}, {"screen": "two"}, {"screen": true}, {"screen": 3}])" << 2
        << QList<ScreenConfig>{screen(3)};
    // 1e300 is beyond int range, so its entry is dropped and, with none left, the fallback list is
    // returned.
    QTest::newRow("huge screen skipped") << R"([{"screen": 1e300}])" << 2 << fallback;
    QTest::newRow("nothing usable") << R"([{"screen": null}])" << 2 << fallback;
}

void TestSettings::screens()
{
    QFETCH(QString, json);
    QFETCH(int, fallback_screen);
    QFETCH(QList<ScreenConfig>, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("halvern.ini"));
    {
        // The inner scope ends the writer before the reader opens the file.
        Settings writer(path);
        // The JSON goes in as a plain string through set(), as a hand edit would leave it.
        writer.set(QStringLiteral("output/screens"), json);
        writer.set(QStringLiteral("output/screen"), fallback_screen);
        QVERIFY(writer.sync());
    }
    const Settings reader(path);
    QCOMPARE(reader.screens(), expected);
}

void TestSettings::history_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QList<RefTriple>>("expected");

    QTest::newRow("absent") << QByteArray("[ui]\ntheme=dark\n") << QList<RefTriple>{};
    // @Invalid() is how QSettings spells an invalid QVariant in INI text; it gives an empty
    // history.
    QTest::newRow("empty list") << QByteArray("[history]\nlist=@Invalid()\n") << QList<RefTriple>{};
    QTest::newRow("empty text") << QByteArray("[history]\nlist=\n") << QList<RefTriple>{};
    // Quoting keeps "43,3,16" as one string holding three comma-separated integers.
    QTest::newRow("one entry") << QByteArray("[history]\nlist=\"43,3,16\"\n") << QList<RefTriple>{{43, 3, 16}};
    // These entries are dropped: two fields, five fields, non-numbers, an empty field, and four
    // fields with a non-number. Only 43,3,16 survives.
    QTest::newRow("bad entries skipped")
        << QByteArray("[history]\nlist=\"43,3\", \"1,2,3,4,5\", \"a,b,c\", \"43,3,16\", \"1,,2\", \"46,13,4,x\"\n")
        << QList<RefTriple>{{43, 3, 16}};
    // A fourth number fills verse_end, and spaces around each field are trimmed.
    QTest::newRow("passages beside verses")
        << QByteArray("[history]\nlist=\"46,13,4,7\", \"43,3,16\", \" 19 , 23 , 1 , 6 \"\n")
        << QList<RefTriple>{{46, 13, 4, 7}, {43, 3, 16}, {19, 23, 1, 6}};
    // An end that does not pass the first verse names that verse alone.
    QTest::newRow("end not past the verse")
        << QByteArray("[history]\nlist=\"19,23,4,4\", \"40,5,9,3\"\n")
        << QList<RefTriple>{{19, 23, 4}, {40, 5, 9}};
    // history() keeps the entries in the file's order.
    QTest::newRow("spaces and order")
        << QByteArray("[history]\nlist=\" 1 , 2 , 3 \", \"66,22,21\"\n")
        << QList<RefTriple>{{1, 2, 3}, {66, 22, 21}};
}

void TestSettings::history()
{
    QFETCH(QByteArray, ini);
    QFETCH(QList<RefTriple>, expected);
    QTemporaryDir dir;
    const Settings store(write_ini(dir, ini));
    QCOMPARE(store.history(), expected);
}

void TestSettings::round_trip()
{
    const QList<ScreenConfig> screens{screen(0, "first", "second"), screen(-1)};
    // The histories cover an empty list, one verse, several verses, a passage with verse_end, and
    // a passage beside the same verse without one.
    const QList<QList<RefTriple>> histories{
        {}, {{43, 3, 16}}, {{19, 23, 1}, {1, 1, 1}, {66, 22, 21}}, {{46, 13, 4, 7}}, {{19, 119, 1, 40}, {19, 119, 1}}};
    for (const QList<RefTriple>& history : histories) {
        // Each history gets its own folder, so no file carries over between rounds.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("halvern.ini"));
        {
            Settings writer(path);
            writer.set(QStringLiteral("ui/maximised"), false);
            writer.set(QStringLiteral("ndi/fps"), 25);
            writer.set(QStringLiteral("output/margin_pct"), 7.25);
            writer.set(QStringLiteral("ui/touch_scale"), 3.0);
            // A comma and a non-Latin-1 letter must survive the save as one string, not become a
            // list.
            writer.set(QStringLiteral("primary/font"), QStringLiteral(u"Noto Sans, \u0219erif"));
            // Geometry set as text keeps its commas unspaced. Compare
            // typed_helpers_and_index_access, where an unquoted hand-written value becomes a
            // spaced list.
            writer.set(QStringLiteral("ui/geometry"), QStringLiteral("10,20,1600,950"));
            writer.set(QStringLiteral("primary/bg_color"), QString());
            writer.set_screens(screens);
            writer.set_history(history);
            QVERIFY(writer.sync());
        }
        const Settings reader(path);
        QCOMPARE(reader.get(QStringLiteral("ui/maximised")), QVariant(false));
        QCOMPARE(reader.get(QStringLiteral("ndi/fps")), QVariant(25));
        QCOMPARE(reader.get(QStringLiteral("output/margin_pct")), QVariant(7.25));
        QCOMPARE(reader.get(QStringLiteral("ui/touch_scale")), QVariant(3.0));
        QCOMPARE(reader.get(QStringLiteral("primary/font")), QVariant(QStringLiteral(u"Noto Sans, \u0219erif")));
        QCOMPARE(reader.get(QStringLiteral("ui/geometry")), QVariant(QStringLiteral("10,20,1600,950")));
        QCOMPARE(reader.get(QStringLiteral("primary/bg_color")), QVariant(QString()));
        // lang/ui was never written, so this checks that defaults still apply to a saved file.
        QCOMPARE(reader.get(QStringLiteral("lang/ui")), QVariant(QStringLiteral("ro")));
        QCOMPARE(reader.screens(), screens);
        QCOMPARE(reader.history(), history);
    }
}

void TestSettings::set_screens_writes_exact_json()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("halvern.ini"));
    {
        Settings writer(path);
        // The second entry relies on the helper's default top, first.
        writer.set_screens({screen(1, "second", "second"), screen(-1, "first")});
        QVERIFY(writer.sync());
    }
    const Settings reader(path);
    // Entries are stored in the file's own words, in order.
    QCOMPARE(reader.get_string(QStringLiteral("output/screens")),
             QStringLiteral("[{\"screen\": 1, \"mode\": \"second\", \"top\": \"second\"}, "
                            "{\"screen\": -1, \"mode\": \"first\", \"top\": \"first\"}]"));
    QCOMPARE(reader.screens(), (QList<ScreenConfig>{screen(1, "second", "second"), screen(-1, "first")}));

    // empty.ini is never synced. set_screens({}) stores "[]" in memory, and screens() falls back
    // to one entry on the default screen -1.
    Settings empty(dir.filePath(QStringLiteral("empty.ini")));
    empty.set_screens({});
    QCOMPARE(empty.get_string(QStringLiteral("output/screens")), QStringLiteral("[]"));
    QCOMPARE(empty.screens(), QList<ScreenConfig>{screen(-1)});
}

void TestSettings::unwritable_file_data()
{
    QTest::addColumn<QString>("relative");
    // A folder that can never be created: its parent is a plain file.
    QTest::newRow("parent is a file") << "blocker/halvern.ini";
}

void TestSettings::unwritable_file()
{
    QFETCH(QString, relative);
    QTemporaryDir dir;
    // write_ini makes halvern.ini, which is renamed to blocker. blocker is then a plain file, so
    // the folder for blocker/halvern.ini cannot be created.
    QVERIFY(!write_ini(dir, "x").isEmpty());
    QVERIFY(QFile::rename(dir.filePath(QStringLiteral("halvern.ini")), dir.filePath(QStringLiteral("blocker"))));
    const QString path = dir.filePath(relative);

    Settings store(path);
    // Reading still works with no file and gives the defaults.
    QCOMPARE(store.get(QStringLiteral("ui/theme")), QVariant(QStringLiteral("dark")));
    QCOMPARE(store.screens(), QList<ScreenConfig>{screen(-1)});
    store.set(QStringLiteral("ui/theme"), QStringLiteral("light"));
    store.set_history({{43, 3, 16}});
    QVERIFY(!store.sync());
    // A failed sync leaves the store's path unchanged.
    QCOMPARE(store.path(), path);
    // The program keeps running on what it holds in memory.
    QCOMPARE(store.get(QStringLiteral("ui/theme")), QVariant(QStringLiteral("light")));
    QCOMPARE(store.history(), (QList<RefTriple>{{43, 3, 16}}));
    // The failed sync leaves nothing on disk.
    QVERIFY(!QFile::exists(path));

    // Once the obstacle is gone, the next sync saves everything held.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("blocker"))));
    // Nothing created the blocker folder beforehand, so sync() has to create it before saving.
    QVERIFY(store.sync());
    QVERIFY(read_file(path).contains("theme=light"));
    const Settings reader(path);
    QCOMPARE(reader.get(QStringLiteral("ui/theme")), QVariant(QStringLiteral("light")));
    QCOMPARE(reader.history(), (QList<RefTriple>{{43, 3, 16}}));
}

// A hand-edited file Qt cannot fully parse is still saved, and sync says so.
void TestSettings::malformed_file_is_saved()
{
    QTemporaryDir dir;
    // Neither "theme" without "=" nor the unclosed "[ui" header is a valid INI line.
    const QString path = write_ini(dir, "theme\n[ui\nmaximised=no\n");
    Settings store(path);
    store.set(QStringLiteral("ndi/fps"), 25);
    QVERIFY(store.sync());
    // A second set and sync check that saving keeps working after the first save, and that fps=24
    // replaces 25.
    store.set(QStringLiteral("ndi/fps"), 24);
    QVERIFY(store.sync());
    QVERIFY(read_file(path).contains("fps=24"));
    const Settings reader(path);
    QCOMPARE(reader.get(QStringLiteral("ndi/fps")), QVariant(24));
    // The default for ui/maximised is true, so reading false shows the maximised=no line was kept
    // despite the broken header.
    QCOMPARE(reader.get(QStringLiteral("ui/maximised")), QVariant(false));
}

void TestSettings::read_only_folder_keeps_file_values()
{
    QTemporaryDir dir;
    const QString path = write_ini(dir, "[ui]\ntheme=light\n");
    // Saved so the guard can restore it; QTemporaryDir could not clean up a read-only folder.
    QFile::Permissions writable = QFile::permissions(dir.path());
    // The owner may list and enter the folder but not create files in it.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    // The guard runs on every exit, including QSKIP and a failed QVERIFY, because both return from
    // the function.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(dir.path(), writable);
    });
    // If a probe file can still be created, permissions are not enforced for this user, and a
    // failed save cannot be observed.
    QFile probe(dir.filePath(QStringLiteral("probe")));
    if (probe.open(QIODevice::WriteOnly))
        QSKIP("this user may write into read-only folders (root)");

    Settings store(path);
    QCOMPARE(store.get(QStringLiteral("ui/theme")), QVariant(QStringLiteral("light")));
    QCOMPARE(store.get(QStringLiteral("ndi/fps")), QVariant(30));
    store.set(QStringLiteral("ndi/fps"), 50);
    QVERIFY(!store.sync());
    QCOMPARE(store.get(QStringLiteral("ndi/fps")), QVariant(50));
    // The file's bytes must be untouched after the failed sync.
    QCOMPARE(read_file(path), QByteArray("[ui]\ntheme=light\n"));

    QVERIFY(QFile::setPermissions(dir.path(), writable));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    // Once writing is allowed again, the fps 50 held in memory is saved.
    QVERIFY(store.sync());
    QVERIFY(read_file(path).contains("fps=50"));
}

void TestSettings::config_path_beside_executable()
{
    // The expected path is halvern.ini in the executable's own folder.
    QCOMPARE(Settings::config_path(), QCoreApplication::applicationDirPath() + QStringLiteral("/halvern.ini"));
    // The default constructor must use config_path().
    const Settings store;
    QCOMPARE(store.path(), Settings::config_path());
}

// QTEST_MAIN creates the application object that applicationDirPath() needs, then runs every slot.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
