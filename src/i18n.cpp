/*
 * Hands every key back unchanged, whatever language is asked for.
 */
#include "i18n.h"

namespace versalume {

const QHash<QString, StringTable> STRINGS = {};

QString tr(const QString& lang, const QString& key)
{
    Q_UNUSED(lang);
    return key;
}

} // namespace versalume
