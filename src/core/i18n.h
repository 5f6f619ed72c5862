#pragma once

#include <QHash>
#include <QString>

namespace versalume {

// The control surface's texts: language code ("ro", "en") to key to text.
// Both tables hold the same keys.
using StringTable = QHash<QString, QString>;
extern const QHash<QString, StringTable> STRINGS;

// The text for key in language lang. Any language other than "ro" and "en"
// (empty text included) reads Romanian; a key missing there falls back to
// English, and a key missing in English too comes back unchanged. Never fails.
// Inside a QObject subclass write versalume::tr: QObject::tr hides this name.
QString tr(const QString& lang, const QString& key);

// The strings carry C-style placeholders ("%s", "%d"): fills the first one,
// leaving any "%" inside the value alone.
QString fill(const QString& format, const QString& value);

} // namespace versalume
