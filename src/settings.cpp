/*
 * Keeps the program's settings in an INI file through QSettings, at a given path or else next to
 * the executable. Values are read and written by key and converted on reading, and sync() writes
 * them to disk.
 */
#include "settings.h"

#include <QCoreApplication>
#include <QDir>

namespace versalume {

const SettingDef SETTING_KEYS[] = {
    {"lang/primary", SettingType::Text, "ro_valdena"},
};
// The number of entries comes from the array's size, so adding an entry updates it.
const int SETTING_KEY_COUNT = int(sizeof(SETTING_KEYS) / sizeof(SETTING_KEYS[0]));

std::optional<SettingType> setting_type(const QString&) { return std::nullopt; }
QVariant setting_default(const QString&) { return QVariant(); }

// An empty path selects the file in the executable's directory.
Settings::Settings(const QString& path)
    : store_(path.isEmpty() ? config_path() : path, QSettings::IniFormat)
{
}

QString Settings::config_path()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("halvern.ini"));
}

QString Settings::path() const { return store_.fileName(); }
// A missing key gives an invalid QVariant, so get_bool returns false, get_int and get_double 0,
// and get_string an empty string.
QVariant Settings::get(const QString& key) const { return store_.value(key); }
void Settings::set(const QString& key, const QVariant& value) { store_.setValue(key, value); }
bool Settings::get_bool(const QString& key) const { return get(key).toBool(); }
int Settings::get_int(const QString& key) const { return get(key).toInt(); }
double Settings::get_double(const QString& key) const { return get(key).toDouble(); }
QString Settings::get_string(const QString& key) const { return get(key).toString(); }

// True only when QSettings reports no access or format error after writing.
bool Settings::sync()
{
    store_.sync();
    return store_.status() == QSettings::NoError;
}

QList<ScreenConfig> Settings::screens() const { return {ScreenConfig{}}; }
void Settings::set_screens(const QList<ScreenConfig>&) {}
QList<RefTriple> Settings::history() const { return {}; }
void Settings::set_history(const QList<RefTriple>&) {}

} // namespace versalume
