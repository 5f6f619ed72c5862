/*
 * Holds Book and Translation value types with language-picking accessors and fieldwise equality,
 * two error types that carry the database path and a readable message, and a Library whose queries
 * give fixed answers. Each lookup finds nothing, each count is zero, names are placeholder marks,
 * clamp gives chapter and verse 1, and parse only records the raw text.
 */
#include "library.h"

namespace versalume {

struct Library::Private
{
};

// Any language other than "ro", empty included, gets the English name; abbr picks the same way.
QString Book::name(const QString& lang) const { return lang == QLatin1String("ro") ? name_ro : name_en; }
QString Book::abbr(const QString& lang) const { return lang == QLatin1String("ro") ? abbr_ro : abbr_en; }
// A nonzero ordinal is prefixed as digits: ordinal 1 with abbreviation "Cor" gives "1Cor", while
// ordinal 0 gives the abbreviation alone.
QString Book::code(const QString& lang) const { return ordinal ? QString::number(ordinal) + abbr(lang) : abbr(lang); }
bool Book::operator==(const Book& o) const
{
    // All eight fields must match, so two books that differ only in a name are not equal.
    return id == o.id && osis == o.osis && name_en == o.name_en && name_ro == o.name_ro
        && ordinal == o.ordinal && abbr_en == o.abbr_en && abbr_ro == o.abbr_ro
        && testament == o.testament;
}
bool Translation::operator==(const Translation& o) const
{
    return id == o.id && code == o.code && lang == o.lang && name == o.name && license == o.license;
}

// what() holds only the short fixed text; the path and the import command are in the separate
// message.
DatabaseNotFoundError::DatabaseNotFoundError(const QString& path)
    : std::runtime_error("Bible database not found"), path_(path),
      message_(QStringLiteral("Bible database not found at %1.\nRun:  tools/import_bibles --defaults").arg(path))
{
}

// Here what() carries just the reason, and the message puts the path in front of it.
DatabaseError::DatabaseError(const QString& path, const QString& reason)
    : std::runtime_error(reason.toStdString()), path_(path), reason_(reason),
      message_(QStringLiteral("Cannot read the Bible database at %1: %2").arg(path, reason))
{
}

Library::Library(const QString& db_path) : d_(new Private), db_path_(db_path) {}
Library::~Library() = default;
std::optional<Book> Library::book_by_id(int) const { return std::nullopt; }
std::optional<Translation> Library::translation_by_code(const QString&) const { return std::nullopt; }
std::optional<Translation> Library::translation_by_lang(const QString&) const { return std::nullopt; }
int Library::chapter_count(int) const { return 0; }
int Library::verse_count(int, int) const { return 0; }
int Library::verse_count_in(int, int, int) const { return 0; }
bool Library::exists(int, int, int) const { return false; }
std::pair<int, int> Library::clamp(int, std::optional<int>, std::optional<int>) const { return {1, 1}; }
// Its arguments are ignored: the books come back as books_ holds them.
QList<Book> Library::books_sorted(const QString&, const QString&, const QString&) const { return books_; }
QString Library::book_name(int, const QString&) const { return QStringLiteral("?"); }
QString Library::book_abbr(int, const QString&) const { return QStringLiteral("???"); }
QString Library::reference_label(int, int, int, const QString&, std::optional<int>) const { return {}; }
ParseResult Library::parse(const QString& text) const { ParseResult r; r.raw = text; return r; }
Chapter Library::get_chapter(int, int, int) const { return {}; }
std::optional<QString> Library::get_verse(int, int, int, int) const { return std::nullopt; }
QString Library::get_passage(int, int, int, int, std::optional<int>) const { return {}; }
void Library::prefetch(int, int) const {}
std::optional<VerseRef> Library::next_verse(int, int, int) const { return std::nullopt; }
std::optional<VerseRef> Library::prev_verse(int, int, int) const { return std::nullopt; }
QList<SearchHit> Library::search_text(const QString&, std::optional<int>, int) const { return {}; }
QString Library::stats() const { return {}; }
int Library::cached_chapters() const { return 0; }

} // namespace versalume
