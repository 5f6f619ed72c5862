#pragma once

#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace versalume {

// The type of a settings key, given by its default.
enum class SettingType { Text, Boolean, Integer, Number };

// One row of the key table: the key ("section/name"), its type and its
// default written as text (converted to the key's type on use).
struct SettingDef {
    const char* key;
    SettingType type;
    const char* default_text;
};

// The default of "output/screens": one automatic screen showing both lines.
inline constexpr const char* DEFAULT_SCREENS_JSON =
    R"([{"screen": -1, "mode": "both", "top": "first"}])";

// Every key, once: accessor name, key ("section/name"), type, default as
// text. The key table and the typed accessors of Settings are both made
// from it, so a new setting is one line here.
#define VERSALUME_SETTINGS(X) \
    X(lang_primary, "lang/primary", Text, "ro_valdena") \
    X(lang_secondary, "lang/secondary", Text, "en_tremlo") \
    X(lang_show_secondary, "lang/show_secondary", Boolean, "true") \
    X(lang_ui, "lang/ui", Text, "ro") \
    X(output_screens, "output/screens", Text, DEFAULT_SCREENS_JSON) \
    X(output_screen, "output/screen", Integer, "-1") \
    X(output_bg_color, "output/bg_color", Text, "#000000") \
    X(output_bg_image, "output/bg_image", Text, "") \
    X(output_margin_pct, "output/margin_pct", Number, "6.0") \
    X(output_gap_pct, "output/gap_pct", Number, "4.0") \
    X(output_show_reference, "output/show_reference", Boolean, "true") \
    X(output_reference_pct, "output/reference_pct", Number, "4.0") \
    X(output_reference_color, "output/reference_color", Text, "#8aa0b8") \
    X(output_min_text_pct, "output/min_text_pct", Number, "4.0") \
    X(output_transition_ms, "output/transition_ms", Integer, "0") \
    X(primary_font, "primary/font", Text, "Segoe UI") \
    X(primary_color, "primary/color", Text, "#ffffff") \
    X(primary_bg_color, "primary/bg_color", Text, "") \
    X(primary_bold, "primary/bold", Boolean, "false") \
    X(primary_max_pct, "primary/max_pct", Number, "9.0") \
    X(primary_weight_pct, "primary/weight_pct", Number, "60.0") \
    X(type_same_font, "type/same_font", Boolean, "true") \
    X(secondary_font, "secondary/font", Text, "Segoe UI") \
    X(secondary_color, "secondary/color", Text, "#c8d4e0") \
    X(secondary_bg_color, "secondary/bg_color", Text, "") \
    X(secondary_bold, "secondary/bold", Boolean, "false") \
    X(secondary_max_pct, "secondary/max_pct", Number, "7.0") \
    X(ndi_enabled, "ndi/enabled", Boolean, "false") \
    X(ndi_name, "ndi/name", Text, "Versalume") \
    X(ndi_fps, "ndi/fps", Integer, "30") \
    X(ndi_width, "ndi/width", Integer, "1920") \
    X(ndi_height, "ndi/height", Integer, "1080") \
    X(ndi_mode, "ndi/mode", Text, "both") \
    X(ndi_top, "ndi/top", Text, "first") \
    X(ndi_background, "ndi/background", Text, "projector") \
    X(ndi_bg_color, "ndi/bg_color", Text, "#000000") \
    X(ndi_text_mode, "ndi/text_mode", Text, "projector") \
    X(ndi_primary_color, "ndi/primary_color", Text, "#ffffff") \
    X(ndi_secondary_color, "ndi/secondary_color", Text, "#ffd400") \
    X(ndi_plain_blocks, "ndi/plain_blocks", Boolean, "false") \
    X(ui_theme, "ui/theme", Text, "dark") \
    X(ui_layout, "ui/layout", Text, "block") \
    X(ui_book_order, "ui/book_order", Text, "canonical") \
    X(ui_reader_lang, "ui/reader_lang", Text, "") \
    X(ui_auto_project, "ui/auto_project", Boolean, "false") \
    X(ui_touch_scale, "ui/touch_scale", Number, "1.0") \
    X(ui_history_size, "ui/history_size", Integer, "24") \
    X(ui_geometry, "ui/geometry", Text, "") \
    X(ui_maximised, "ui/maximised", Boolean, "true") \
    X(remote_enabled, "remote/enabled", Boolean, "false") \
    X(remote_port, "remote/port", Integer, "4316") \
    X(remote_pin, "remote/pin", Text, "")

// The complete key table, in the order of the settings file's sections.
extern const SettingDef SETTING_KEYS[];
extern const int SETTING_KEY_COUNT;

// The key's type, or nothing for a key outside the table.
std::optional<SettingType> setting_type(const QString& key);
// The key's default converted to its type; an invalid QVariant for a key
// outside the table.
QVariant setting_default(const QString& key);

// Which translations an output shows: stored as "first", "second", "both".
enum class ScreenMode { First, Second, Both };
// Which translation is drawn on top: stored as "first", "second".
enum class TopText { First, Second };

QString to_text(ScreenMode mode);
QString to_text(TopText top);
// The stored text's value; nothing for any other text.
std::optional<ScreenMode> screen_mode_from_text(const QString& text);
std::optional<TopText> top_text_from_text(const QString& text);

// One configured output screen.
struct ScreenConfig {
    int screen = -1;                  // index in QGuiApplication::screens(), -1 = automatic
    ScreenMode mode = ScreenMode::Both;
    TopText top = TopText::First;

    bool operator==(const ScreenConfig& o) const
    {
        return screen == o.screen && mode == o.mode && top == o.top;
    }
    bool operator!=(const ScreenConfig& o) const { return !(*this == o); }
};

// A reference as (book id, chapter, verse), or a passage up to verse_end:
// history entries, the live reference.
struct RefTriple {
    int book = 0;
    int chapter = 0;
    int verse = 0;
    int verse_end = 0;        // last verse of a passage; 0 (or not past verse) = one verse

    // A passage of more than one verse.
    bool is_range() const { return verse_end > verse; }
    // The last verse: verse_end for a passage, else verse.
    int last() const { return is_range() ? verse_end : verse; }

    bool operator==(const RefTriple& o) const
    {
        return book == o.book && chapter == o.chapter && verse == o.verse
            && (is_range() ? o.is_range() && verse_end == o.verse_end : !o.is_range());
    }
    bool operator!=(const RefTriple& o) const { return !(*this == o); }
};

// The program's one configuration store: a typed view of "halvern.ini".
// Values are read and converted at every call, so what the settings dialog
// saves is seen at its next use. Shared by reference, never copied.
template <SettingType T> struct SettingTraits;
template <> struct SettingTraits<SettingType::Text> { using type = QString; };
template <> struct SettingTraits<SettingType::Boolean> { using type = bool; };
template <> struct SettingTraits<SettingType::Integer> { using type = int; };
template <> struct SettingTraits<SettingType::Number> { using type = double; };
template <SettingType T> using SettingValue = typename SettingTraits<T>::type;

class Settings {
public:
    // Assignable view of one key, returned by the non-const operator[]:
    //   settings["ui/theme"] = "light";   QVariant v = settings["ndi/fps"];
    class Entry {
    public:
        Entry(Settings& store, QString key) : store_(store), key_(std::move(key)) {}
        operator QVariant() const { return store_.get(key_); }
        Entry& operator=(const QVariant& value)
        {
            store_.set(key_, value);
            return *this;
        }
        Entry(const Entry&) = default;
        // settings["a"] = settings["b"] copies the value, not the view.
        Entry& operator=(const Entry& other) { return *this = other.value(); }
        QVariant value() const { return store_.get(key_); }

    private:
        Settings& store_;
        QString key_;
    };

    // Opens the store on path, or on config_path() when path is empty. The
    // file need not exist; it is created when values are first written.
    explicit Settings(const QString& path = QString());
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // "halvern.ini" in the executable's folder.
    static QString config_path();

    // The file this store reads and writes.
    QString path() const;

    // The key's value converted to the key's type (bool, int, double; text
    // keys and unknown keys unchanged), or its default when absent or
    // unreadable. Invalid QVariant for an unknown key that is not stored.
    QVariant get(const QString& key) const;
    // Stores a boolean, integer, number, text or list of texts; visible to
    // get() at once.
    void set(const QString& key, const QVariant& value);

    QVariant operator[](const QString& key) const { return get(key); }
    Entry operator[](const QString& key) { return Entry(*this, key); }

    // Typed reads. A text key stored as a list (an unquoted comma in a
    // hand-edited file) reads back joined with ", ".
    bool get_bool(const QString& key) const;
    int get_int(const QString& key) const;
    double get_double(const QString& key) const;
    QString get_string(const QString& key) const;

    // One typed getter and setter per key of the table, named after it:
    //   settings.ui_theme(), settings.set_ndi_fps(25).
#define VERSALUME_SETTING_ACCESSORS(name, key, type, default_text)                                      \
    SettingValue<SettingType::type> name() const { return read<SettingType::type>(QStringLiteral(key)); } \
    void set_##name(const SettingValue<SettingType::type>& value) { set(QStringLiteral(key), value); }
    VERSALUME_SETTINGS(VERSALUME_SETTING_ACCESSORS)
#undef VERSALUME_SETTING_ACCESSORS

    // Writes pending changes to the file. Returns false when the file could
    // not be written (read-only folder, full disk); path() names the file.
    // Values stay readable from memory and defaults either way, and the next
    // sync tries the file again with every value held.
    bool sync();

    // The configured output screens, never empty.
    QList<ScreenConfig> screens() const;
    // Stores the list unchanged as JSON text in "output/screens".
    void set_screens(const QList<ScreenConfig>& list);

    // The stored history, in stored order (most recent first).
    QList<RefTriple> history() const;
    // Stores the entries as "book,chapter,verse" texts under "history/list",
    // a passage as "book,chapter,verse,verse_end".
    void set_history(const QList<RefTriple>& list);

private:
    template <SettingType T> SettingValue<T> read(const QString& key) const
    {
        if constexpr (T == SettingType::Boolean)
            return get_bool(key);
        else if constexpr (T == SettingType::Integer)
            return get_int(key);
        else if constexpr (T == SettingType::Number)
            return get_double(key);
        else
            return get_string(key);
    }

    // Whether a fresh read of the file gives every value this store holds.
    bool file_holds_values() const;

    std::unique_ptr<QSettings> store_;
};

} // namespace versalume
