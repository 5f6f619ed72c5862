#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace versalume {

const SettingDef SETTING_KEYS[] = {
#define VERSALUME_SETTING_DEF(name, key, type, default_text) {key, SettingType::type, default_text},
    VERSALUME_SETTINGS(VERSALUME_SETTING_DEF)
#undef VERSALUME_SETTING_DEF
};
const int SETTING_KEY_COUNT = int(sizeof(SETTING_KEYS) / sizeof(SETTING_KEYS[0]));

QString to_text(ScreenMode mode)
{
    switch (mode) {
    case ScreenMode::First:
        return QStringLiteral("first");
    case ScreenMode::Second:
        return QStringLiteral("second");
    case ScreenMode::Both:
        break;
    }
    return QStringLiteral("both");
}

QString to_text(TopText top)
{
    return top == TopText::Second ? QStringLiteral("second") : QStringLiteral("first");
}

std::optional<ScreenMode> screen_mode_from_text(const QString& text)
{
    for (ScreenMode mode : {ScreenMode::First, ScreenMode::Second, ScreenMode::Both}) {
        if (text == to_text(mode))
            return mode;
    }
    return std::nullopt;
}

std::optional<TopText> top_text_from_text(const QString& text)
{
    for (TopText top : {TopText::First, TopText::Second}) {
        if (text == to_text(top))
            return top;
    }
    return std::nullopt;
}

namespace {

const QString HISTORY_KEY = QStringLiteral("history/list");

const SettingDef* find_def(const QString& key)
{
    for (const SettingDef& def : SETTING_KEYS) {
        if (key == QLatin1String(def.key))
            return &def;
    }
    return nullptr;
}

// A stored value as the text Qt's INI reader would give. A list comes from
// an unquoted comma in a hand-edited file; joined, it reads as it was typed.
QString as_text(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

bool text_to_bool(const QString& text)
{
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes")
        || t == QLatin1String("on");
}

std::optional<int> text_to_int(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// "inf" and "nan" are refused: no reader can draw with them.
std::optional<double> text_to_double(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

QVariant convert_default(const SettingDef& def)
{
    const QString text = QString::fromUtf8(def.default_text);
    switch (def.type) {
    case SettingType::Boolean:
        return text_to_bool(text);
    case SettingType::Integer:
        return text_to_int(text).value_or(0);
    case SettingType::Number:
        return text_to_double(text).value_or(0.0);
    case SettingType::Text:
        break;
    }
    return text;
}

// A JSON text literal, quotes and escapes included.
QString json_string(const QString& text)
{
    const QByteArray doc = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(doc.mid(1, doc.size() - 2));
}

// The "screen" field of one stored entry: -1 when missing, nothing when it
// holds no usable number (null, a list, words, a number beyond int).
std::optional<int> screen_index(const QJsonObject& entry)
{
    const auto it = entry.constFind(QLatin1String("screen"));
    if (it == entry.constEnd())
        return -1;
    const QJsonValue v = it.value();
    if (v.isDouble()) {
        const double d = std::trunc(v.toDouble());
        if (d < double(std::numeric_limits<int>::min()) || d > double(std::numeric_limits<int>::max()))
            return std::nullopt;
        return int(d);
    }
    if (v.isString())
        return text_to_int(v.toString());
    return std::nullopt;
}

std::optional<ScreenConfig> screen_config(const QJsonValue& element)
{
    if (!element.isObject())
        return std::nullopt;
    const QJsonObject entry = element.toObject();
    const std::optional<int> screen = screen_index(entry);
    if (!screen)
        return std::nullopt;
    ScreenConfig config;
    config.screen = *screen;
    config.mode = screen_mode_from_text(entry.value(QLatin1String("mode")).toString()).value_or(ScreenMode::Both);
    config.top = top_text_from_text(entry.value(QLatin1String("top")).toString()).value_or(TopText::First);
    return config;
}

// "book,chapter,verse", or "book,chapter,verse,verse_end" for a passage.
std::optional<RefTriple> ref_triple(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3 && parts.size() != 4)
        return std::nullopt;
    int numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        const std::optional<int> n = text_to_int(parts.at(i));
        if (!n)
            return std::nullopt;
        numbers[i] = *n;
    }
    RefTriple ref{numbers[0], numbers[1], numbers[2]};
    // An end that does not pass the first verse is a single verse.
    if (numbers[3] > numbers[2])
        ref.verse_end = numbers[3];
    return ref;
}

} // namespace

std::optional<SettingType> setting_type(const QString& key)
{
    const SettingDef* def = find_def(key);
    return def ? std::optional<SettingType>(def->type) : std::nullopt;
}

QVariant setting_default(const QString& key)
{
    const SettingDef* def = find_def(key);
    return def ? convert_default(*def) : QVariant();
}

Settings::Settings(const QString& path)
    : store_(std::make_unique<QSettings>(path.isEmpty() ? config_path() : path, QSettings::IniFormat))
{
}

QString Settings::config_path()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("halvern.ini"));
}

QString Settings::path() const
{
    return store_->fileName();
}

QVariant Settings::get(const QString& key) const
{
    const SettingDef* def = find_def(key);
    const QVariant value = store_->value(key);
    if (!value.isValid())
        return def ? convert_default(*def) : QVariant();
    if (!def)
        return value;
    switch (def->type) {
    case SettingType::Boolean:
        // Any text but the four true words is false, empty text included.
        if (value.typeId() == QMetaType::Bool)
            return value;
        return text_to_bool(as_text(value));
    case SettingType::Integer:
        if (const std::optional<int> n = text_to_int(as_text(value)))
            return *n;
        return convert_default(*def);
    case SettingType::Number:
        if (const std::optional<double> d = text_to_double(as_text(value)))
            return *d;
        return convert_default(*def);
    case SettingType::Text:
        break;
    }
    return value;
}

void Settings::set(const QString& key, const QVariant& value)
{
    store_->setValue(key, value);
}

bool Settings::get_bool(const QString& key) const
{
    const QVariant value = get(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return text_to_bool(as_text(value));
}

int Settings::get_int(const QString& key) const
{
    const QVariant value = get(key);
    if (value.typeId() == QMetaType::Int)
        return value.toInt();
    return text_to_int(as_text(value)).value_or(0);
}

double Settings::get_double(const QString& key) const
{
    const QVariant value = get(key);
    if (value.typeId() == QMetaType::Double)
        return value.toDouble();
    return text_to_double(as_text(value)).value_or(0.0);
}

QString Settings::get_string(const QString& key) const
{
    return as_text(get(key));
}

bool Settings::sync()
{
    store_->sync();
    if (store_->status() == QSettings::NoError)
        return true;
    // The status cannot tell on its own: a hand-edited file that did not
    // parse sets FormatError even when the write went through, and hides a
    // later AccessError. What counts is whether the file now holds our values.
    const bool saved = file_holds_values();
    // QSettings keeps its first error for good and does not retry what it
    // failed to write. A fresh object holding every value lets the next sync
    // try the file again (the folder made writable, the disk freed) and
    // report that attempt truthfully.
    auto fresh = std::make_unique<QSettings>(store_->fileName(), QSettings::IniFormat);
    const QStringList keys = store_->allKeys();
    for (const QString& key : keys)
        fresh->setValue(key, store_->value(key));
    store_ = std::move(fresh);
    return saved;
}

bool Settings::file_holds_values() const
{
    // Read through a copy: QSettings objects on the same path in one process
    // share their data, so another one would only echo this store's values.
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("check.ini"));
    if (!scratch.isValid() || (QFile::exists(store_->fileName()) && !QFile::copy(store_->fileName(), copy)))
        return false;
    const QSettings file(copy, QSettings::IniFormat);
    const QStringList keys = store_->allKeys();
    for (const QString& key : keys) {
        const QVariant held = store_->value(key);
        const QVariant stored = file.value(key);
        if (held.isValid() != stored.isValid() || as_text(held) != as_text(stored))
            return false;
    }
    return true;
}

QList<ScreenConfig> Settings::screens() const
{
    QList<ScreenConfig> result;
    const QJsonDocument doc = QJsonDocument::fromJson(get_string(QStringLiteral("output/screens")).toUtf8());
    if (doc.isArray()) {
        const QJsonArray list = doc.array();
        for (const QJsonValue& element : list) {
            if (const std::optional<ScreenConfig> config = screen_config(element))
                result.append(*config);
        }
    }
    if (result.isEmpty()) {
        ScreenConfig fallback;
        fallback.screen = get_int(QStringLiteral("output/screen"));
        result.append(fallback);
    }
    return result;
}

void Settings::set_screens(const QList<ScreenConfig>& list)
{
    QStringList entries;
    for (const ScreenConfig& config : list) {
        entries.append(QStringLiteral("{\"screen\": %1, \"mode\": %2, \"top\": %3}")
                           .arg(QString::number(config.screen), json_string(to_text(config.mode)),
                                json_string(to_text(config.top))));
    }
    set(QStringLiteral("output/screens"),
        QStringLiteral("[%1]").arg(entries.join(QStringLiteral(", "))));
}

QList<RefTriple> Settings::history() const
{
    const QVariant value = store_->value(HISTORY_KEY);
    // Qt's INI reader gives a one-element list back as plain text.
    const QStringList items = value.typeId() == QMetaType::QString ? QStringList{value.toString()}
                                                                    : value.toStringList();
    QList<RefTriple> result;
    for (const QString& item : items) {
        if (const std::optional<RefTriple> ref = ref_triple(item))
            result.append(*ref);
    }
    return result;
}

void Settings::set_history(const QList<RefTriple>& list)
{
    QStringList items;
    for (const RefTriple& ref : list) {
        QString item = QStringLiteral("%1,%2,%3").arg(ref.book).arg(ref.chapter).arg(ref.verse);
        if (ref.is_range())
            item += QStringLiteral(",%1").arg(ref.verse_end);
        items.append(item);
    }
    store_->setValue(HISTORY_KEY, items);
}

} // namespace versalume
