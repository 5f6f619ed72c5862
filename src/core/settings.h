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

// The complete key table, in the order of the settings file's sections.
extern const SettingDef SETTING_KEYS[];
extern const int SETTING_KEY_COUNT;

// The default of "output/screens": one automatic screen showing both lines.
inline constexpr const char* DEFAULT_SCREENS_JSON =
    R"([{"screen": -1, "mode": "both", "top": "first"}])";

// The key's type, or nothing for a key outside the table.
std::optional<SettingType> setting_type(const QString& key);
// The key's default converted to its type; an invalid QVariant for a key
// outside the table.
QVariant setting_default(const QString& key);

// One configured output screen.
struct ScreenConfig {
    int screen = -1;          // index in QGuiApplication::screens(), -1 = automatic
    QString mode = "both";    // "first", "second" or "both"
    QString top = "first";    // translation drawn on top: "first" or "second"

    bool operator==(const ScreenConfig& o) const
    {
        return screen == o.screen && mode == o.mode && top == o.top;
    }
    bool operator!=(const ScreenConfig& o) const { return !(*this == o); }
};

// A reference as (book id, chapter, verse): history entries, the live reference.
struct RefTriple {
    int book = 0;
    int chapter = 0;
    int verse = 0;

    bool operator==(const RefTriple& o) const
    {
        return book == o.book && chapter == o.chapter && verse == o.verse;
    }
    bool operator!=(const RefTriple& o) const { return !(*this == o); }
};

// The program's one configuration store: a typed view of "halvern.ini".
// Values are read and converted at every call, so what the settings dialog
// saves is seen at its next use. Shared by reference, never copied.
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
    // Stores the triples as "book,chapter,verse" texts under "history/list".
    void set_history(const QList<RefTriple>& list);

private:
    // Whether a fresh read of the file gives every value this store holds.
    bool file_holds_values() const;

    std::unique_ptr<QSettings> store_;
};

} // namespace versalume
