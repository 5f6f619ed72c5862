// An installed SWORD module, read entry by entry. Its OSIS markup is stripped
// here rather than by the library's own plain-text filter, which is several
// times slower and glues words where notes were.

#include "booktable.h"
#include "markup.h"
#include "readers.h"

#ifdef VERSALUME_HAVE_SWORD
#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>

#include <cstring>
#include <memory>
#endif

namespace versalume::importer {

#ifdef VERSALUME_HAVE_SWORD

namespace {

// Returns the module's configuration value for key, decoded as UTF-8 and trimmed; read_metadata
// and read_sword use it for names, licence, source type and encoding.
QString config_entry(const sword::SWModule& module, const char* key)
{
    return QString::fromUtf8(module.getConfigEntry(key)).trimmed();
}

// The source code joins the language code and the lowercased abbreviation, so a language code "en"
// and abbreviation "KJV" give "en_kjv"; a module with no Abbreviation entry uses its name instead,
// and the licence falls back from DistributionLicense to ShortCopyright.
void read_metadata(const sword::SWModule& module, SourceMeta& meta)
{
    meta.lang = language_code(QString::fromUtf8(module.getLanguage()));
    meta.name = QString::fromUtf8(module.getDescription()).trimmed();
    QString abbreviation = config_entry(module, "Abbreviation");
    if (abbreviation.isEmpty())
        abbreviation = QString::fromUtf8(module.getName());
    meta.code = meta.lang + QLatin1Char('_') + abbreviation.toLower();
    meta.license = config_entry(module, "DistributionLicense");
    if (meta.license.isEmpty())
        meta.license = config_entry(module, "ShortCopyright");
}

} // namespace

// Lets callers learn before calling read_sword whether this build can read modules; the build
// without libsword returns false.
bool sword_supported()
{
    return true;
}

void read_sword(const QString& name, BibleBuilder& out)
{
    sword::SWMgr manager;
    sword::SWModule* module = manager.getModule(name.toUtf8().constData());
    if (!module)
        throw ImportError(QStringLiteral("%1: no SWORD module of that name is installed").arg(name));
    if (std::strcmp(module->getType(), "Biblical Texts") != 0)
        throw ImportError(QStringLiteral("%1: not a Bible text module (it holds %2)")
                              .arg(name, QString::fromUtf8(module->getType())));
    read_metadata(*module, out.meta);
    // SourceType OSIS sends raw entries through strip_osis_fragment instead of the library's
    // stripText; any Encoding other than UTF-8 is decoded as Latin-1.
    const bool osis = config_entry(*module, "SourceType").compare(QLatin1String("OSIS"), Qt::CaseInsensitive) == 0;
    const bool utf8 = config_entry(*module, "Encoding").compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;

    // A second key, moved to the bottom, yields the last verse's index as the progress
    // denominator; max with 1 keeps the division below from dividing by zero.
    std::unique_ptr<sword::VerseKey> last(dynamic_cast<sword::VerseKey*>(module->createKey()));
    if (!last)
        throw ImportError(QStringLiteral("%1: not a module keyed by verse").arg(name));
    last->setPosition(sword::BOTTOM);
    const long total = std::max(1L, last->getIndex());

    // Steps entry by entry from the top until popError reports the key has run past the end.
    for ((*module) = sword::TOP; !module->popError(); (*module)++) {
        const auto* key = dynamic_cast<const sword::VerseKey*>(module->getKey());
        if (!key || key->getChapter() < 1 || key->getVerse() < 1)
            continue;   // book and chapter introductions
        const QString book_name = QString::fromUtf8(key->getOSISBookName());
        const QString ref = QString::fromUtf8(key->getOSISRef());
        const QString where = QStringLiteral("%1 %2").arg(name, ref);
        // book_id_by_osis gives 0 for a name the book table lacks; such entries are reported
        // through unknown_book and left out.
        const int book = book_id_by_osis(book_name);
        if (book == 0) {
            out.unknown_book(book_name, where);
            continue;
        }
        // A key can land on another verse than it names; take only what agrees.
        if (ref != QStringLiteral("%1.%2.%3").arg(book_name).arg(key->getChapter()).arg(key->getVerse())) {
            out.warn(QStringLiteral("%1: entry skipped, its reference does not match its position").arg(where));
            continue;
        }
        const char* raw = module->getRawEntry();
        QString text;
        if (osis) {
            text = strip_osis_fragment(utf8 ? QString::fromUtf8(raw) : QString::fromLatin1(raw));
        } else {
            // Non-OSIS entries use the library's own stripping, then clean_text collapses white
            // space and drops pilcrows.
            const char* plain = module->stripText();
            text = clean_text(utf8 ? QString::fromUtf8(plain) : QString::fromLatin1(plain));
        }
        out.add(book, key->getChapter(), key->getVerse(), text, where);
        // Percent through the module by verse index, e.g. index 15000 of 30000 gives 50.
        out.progress(int(key->getIndex() * 100 / total), book);
    }
}

#else

bool sword_supported()
{
    return false;
}

// Every call fails with an ImportError naming the module.
void read_sword(const QString& name, BibleBuilder&)
{
    throw ImportError(QStringLiteral("%1: this build of the importer cannot read SWORD modules "
                                     "(it was built without libsword)").arg(name));
}

#endif

} // namespace versalume::importer
