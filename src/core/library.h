#pragma once

// The verse library: every reference (books, chapter and verse counts, the
// parser's aliases) held in memory, over a read-only SQLite store of verse
// text read a chapter at a time and cached.

#include "refparse.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>

struct sqlite3;

namespace versalume {

struct Book
{
    int id = 0;
    QString osis;
    QString name_en;
    QString name_ro;
    int ordinal = 0;
    QString abbr_en;     // touch-grid stem without the ordinal
    QString abbr_ro;
    QString testament;   // "OT" or "NT"

    // Romanian for "ro", English for anything else.
    QString name(const QString& lang = QStringLiteral("ro")) const;
    QString abbr(const QString& lang = QStringLiteral("ro")) const;
    // The stem with its ordinal on one line: "1IOAN", "GENE".
    QString code(const QString& lang = QStringLiteral("ro")) const;

    bool operator==(const Book& o) const;
    bool operator!=(const Book& o) const { return !(*this == o); }
};

struct Translation
{
    int id = 0;
    QString code;      // what the settings store, e.g. "ro_valdena"
    QString lang;      // "ro", "en", ...
    QString name;
    QString license;   // empty when the database has none

    bool operator==(const Translation& o) const;
    bool operator!=(const Translation& o) const { return !(*this == o); }
};

struct VerseRef
{
    int book_id = 0;
    int chapter = 0;
    int verse = 0;

    std::tuple<int, int, int> as_tuple() const { return {book_id, chapter, verse}; }
    bool operator==(const VerseRef& o) const { return as_tuple() == o.as_tuple(); }
    bool operator!=(const VerseRef& o) const { return !(*this == o); }
};

// Verse number to verse text.
using Chapter = QMap<int, QString>;
using SearchHit = std::pair<VerseRef, QString>;

// A verse the word search found, with the translation whose text matched and
// that text.
struct VerseHit
{
    VerseRef ref;
    int translation_id = 0;
    QString text;

    bool operator==(const VerseHit& o) const
    {
        return ref == o.ref && translation_id == o.translation_id && text == o.text;
    }
};

// No file at the database path. message() has two lines: the not-found
// sentence with the path, and the importer command to run.
class DatabaseNotFoundError : public std::runtime_error
{
public:
    explicit DatabaseNotFoundError(const QString& path);
    QString path() const { return path_; }
    QString message() const { return message_; }

private:
    QString path_;
    QString message_;
};

// The database file exists but SQLite cannot open or read it (not a
// database, missing tables, I/O error). reason() is SQLite's own text.
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(const QString& path, const QString& reason);
    // A zero-byte file, what a full disk or an interrupted copy leaves.
    static DatabaseError empty_file(const QString& path);
    QString path() const { return path_; }
    QString reason() const { return reason_; }
    // "Cannot read the Bible database at <path>: <reason>", then how to
    // rebuild it, ending with the same "Run:" line as the not-found message.
    QString message() const { return message_; }

private:
    DatabaseError(const QString& path, const QString& reason, const QString& message);

    QString path_;
    QString reason_;
    QString message_;
};

class Library
{
public:
    // Throws DatabaseNotFoundError when no file exists at db_path and
    // DatabaseError when the file cannot be read as a verse database.
    explicit Library(const QString& db_path);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    QString db_path() const { return db_path_; }
    const QList<Book>& books() const { return books_; }
    std::optional<Book> book_by_id(int book_id) const;
    const QList<Translation>& translations() const { return translations_; }
    // Later rows win when two share a code.
    std::optional<Translation> translation_by_code(const QString& code) const;
    // The first (lowest id) translation of a language.
    std::optional<Translation> translation_by_lang(const QString& lang) const;
    const ReferenceParser& parser() const { return *parser_; }

    int chapter_count(int book_id) const;
    int verse_count(int book_id, int chapter) const;
    int verse_count_in(int translation_id, int book_id, int chapter) const;
    bool exists(int book_id, int chapter, int verse) const;
    // A projectable (chapter, verse): absent or 0 means 1, then limited to
    // the book's chapters and that chapter's verses.
    std::pair<int, int> clamp(int book_id, std::optional<int> chapter = std::nullopt,
                              std::optional<int> verse = std::nullopt) const;
    // order "alpha" sorts by name(lang) ("1 Ioan" among the I's); anything
    // else is canonical. testament "OT"/"NT" filters; anything else keeps all.
    QList<Book> books_sorted(const QString& order = QStringLiteral("canonical"),
                             const QString& lang = QStringLiteral("ro"),
                             const QString& testament = QString()) const;
    QString book_name(int book_id, const QString& lang = QStringLiteral("ro")) const;
    QString book_abbr(int book_id, const QString& lang = QStringLiteral("ro")) const;
    // "Ioan 3:16", "Ioan 3:16-18".
    QString reference_label(int book_id, int chapter, int verse,
                            const QString& lang = QStringLiteral("ro"),
                            std::optional<int> verse_end = std::nullopt) const;
    ParseResult parse(const QString& text) const;

    // Throws DatabaseError when the read fails. The map is shared with the
    // cache: treat it as read-only.
    Chapter get_chapter(int translation_id, int book_id, int chapter) const;
    std::optional<QString> get_verse(int translation_id, int book_id, int chapter,
                                     int verse) const;
    QString get_passage(int translation_id, int book_id, int chapter, int verse,
                        std::optional<int> verse_end = std::nullopt) const;
    // Reads the chapter of every translation into the cache; errors skip.
    void prefetch(int book_id, int chapter) const;
    std::optional<VerseRef> next_verse(int book_id, int chapter, int verse) const;
    std::optional<VerseRef> prev_verse(int book_id, int chapter, int verse) const;
    // Word search, best first; a translation id of 0 or absent searches all.
    // Any failure finds nothing.
    QList<SearchHit> search_text(const QString& query,
                                 std::optional<int> translation_id = std::nullopt,
                                 int limit = 40) const;
    // Word search in every translation, ranked across all of them: each
    // reference once, at its best rank, with the text it matched in. When it
    // matched in `preferred` too, that translation's text is shown, so the
    // operator reads the wording the screens will carry. Any failure finds
    // nothing.
    QList<VerseHit> search_verses(const QString& query, int limit = 40,
                                  std::optional<int> preferred = std::nullopt) const;
    // "66 books, 2 translations, 1189 chapters indexed"
    QString stats() const;

    static constexpr int CACHE_CAPACITY = 512;
    // Number of chapters in the cache now (for tests and the self-test).
    int cached_chapters() const;
    // Number of SQLite connections open now: one per thread that has read
    // and not yet ended (for tests).
    int open_connections() const;

private:
    // The calling thread's connection, opened on its first use and closed
    // when the thread ends (or with the library).
    sqlite3* connection() const;
    sqlite3* open_connection() const;
    // The ranked rows of a word search, one per (translation, verse); throws
    // DatabaseError when SQLite fails or rejects the query.
    QList<VerseHit> search_rows(const QStringList& words, int translation_id, int limit) const;
    // How many rows of the index hold each word, for search_rank: counted
    // once per word, then remembered.
    QString word_rows(const QStringList& words) const;

    struct Private;
    std::unique_ptr<Private> d_;

    QString db_path_;
    QList<Book> books_;
    QList<Translation> translations_;
    QHash<QString, Translation> by_code_;
    QHash<QString, Translation> by_lang_;
    std::unique_ptr<ReferenceParser> parser_;
};

} // namespace versalume
