#include "library.h"

#include "booktable.h"
#include "db_schema.h"
#include "search_rank.h"

#include <QChar>
#include <QFileInfo>
#include <QPair>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace versalume {

QString Book::name(const QString& lang) const
{
    return lang == QLatin1String("ro") ? name_ro : name_en;
}

QString Book::abbr(const QString& lang) const
{
    return lang == QLatin1String("ro") ? abbr_ro : abbr_en;
}

QString Book::code(const QString& lang) const
{
    return ordinal ? QString::number(ordinal) + abbr(lang) : abbr(lang);
}

bool Book::operator==(const Book& o) const
{
    return id == o.id && osis == o.osis && name_en == o.name_en && name_ro == o.name_ro
        && ordinal == o.ordinal && abbr_en == o.abbr_en && abbr_ro == o.abbr_ro
        && testament == o.testament;
}

bool Translation::operator==(const Translation& o) const
{
    return id == o.id && code == o.code && lang == o.lang && name == o.name && license == o.license;
}

// The command that builds the database, the last line of every message that
// stops start-up for want of a readable one.
const char* const IMPORT_REMEDY = "Run:  tools/import_bibles --defaults";

DatabaseNotFoundError::DatabaseNotFoundError(const QString& path)
    : std::runtime_error("Bible database not found"),
      path_(path),
      message_(QStringLiteral("Bible database not found at %1.\n%2").arg(path, QLatin1String(IMPORT_REMEDY)))
{
}

// The importer leaves a file it cannot read alone, so a damaged one is moved
// away first.
DatabaseError::DatabaseError(const QString& path, const QString& reason)
    : DatabaseError(path, reason,
                    QStringLiteral("Cannot read the Bible database at %1: %2\nMove that file away, then\n%3")
                        .arg(path, reason, QLatin1String(IMPORT_REMEDY)))
{
}

DatabaseError::DatabaseError(const QString& path, const QString& reason, const QString& message)
    : std::runtime_error(reason.toStdString()), path_(path), reason_(reason), message_(message)
{
}

// The importer builds a new database in an empty file.
DatabaseError DatabaseError::empty_file(const QString& path)
{
    return DatabaseError(path, QStringLiteral("the file is empty"),
                         QStringLiteral("The Bible database at %1 is empty (0 bytes): it has to be built "
                                        "again.\n%2").arg(path, QLatin1String(IMPORT_REMEDY)));
}

namespace {

using ChapterKey = std::tuple<int, int, int>;   // translation, book, chapter
using BookChapter = QPair<int, int>;

// Every thread that reads gets a number of its own, never reused (a system
// thread id is, as soon as its thread ends). Only a plain number is kept per
// thread: a thread_local object with a destructor crashes at thread exit with
// MinGW's runtime, so the connections live in each library's own table.
std::atomic<quint64> next_thread_number{1};
thread_local quint64 thread_number = 0;

quint64 current_thread_number()
{
    if (thread_number == 0)
        thread_number = next_thread_number++;
    return thread_number;
}

// A library's connections by thread number. Shared with the handlers that
// close a thread's connection when the thread ends, which may run after the
// library is gone (they then find nothing to do).
struct ConnectionTable
{
    struct Entry
    {
        sqlite3* db = nullptr;
        QMetaObject::Connection on_finished;
    };
    std::mutex mutex;
    std::unordered_map<quint64, Entry> entries;

    void close(quint64 thread)
    {
        sqlite3* db = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const auto found = entries.find(thread);
            if (found == entries.end())
                return;
            db = found->second.db;
            entries.erase(found);
        }
        sqlite3_close_v2(db);
    }

    void close_all()
    {
        std::unordered_map<quint64, Entry> all;
        {
            std::lock_guard<std::mutex> lock(mutex);
            all.swap(entries);
        }
        for (auto& [thread, entry] : all) {
            QObject::disconnect(entry.on_finished);
            sqlite3_close_v2(entry.db);
        }
    }
};

// SQLite reads "?" and "#" in a URI file name as the start of the query and
// the fragment, and "%" as an escape: all three are escaped. On Windows the
// path takes forward slashes and a drive letter goes after an empty authority.
QString uri_for(const QString& path)
{
    QString p = path;
#ifdef Q_OS_WIN
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    p.replace(QLatin1Char('%'), QLatin1String("%25"));
    p.replace(QLatin1Char('?'), QLatin1String("%3f"));
    p.replace(QLatin1Char('#'), QLatin1String("%23"));
    QString prefix = QStringLiteral("file:");
    if (p.startsWith(QLatin1Char('/')))
        prefix = QStringLiteral("file://");   // empty authority: "//server" stays a path
    else if (p.size() > 1 && p.at(1) == QLatin1Char(':') && p.at(0).isLetter())
        prefix = QStringLiteral("file:///");
    return prefix + p + QStringLiteral("?mode=ro&immutable=1");
}

QString column_text(sqlite3_stmt* st, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(st, column)) : QString();
}

// A prepared statement that finalizes itself on every path out.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql, const QString& path) : db_(db), path_(path)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, int value)
    {
        if (sqlite3_bind_int(st_, index, value) != SQLITE_OK)
            fail();
    }
    void bind(int index, const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        if (sqlite3_bind_text(st_, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT) != SQLITE_OK)
            fail();
    }
    // True while rows come; false at the end; throws on an error.
    bool step()
    {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    int integer(int column) const { return sqlite3_column_int(st_, column); }
    QString text(int column) const { return column_text(st_, column); }

private:
    [[noreturn]] void fail() const
    {
        throw DatabaseError(path_, QString::fromUtf8(sqlite3_errmsg(db_)));
    }

    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    QString path_;
};

// The alphabetical key of a display name: diacritics dropped, lower case,
// and a leading ordinal moved behind the name so "1 Ioan" sorts among the I's.
std::pair<QString, int> alpha_key(const QString& name)
{
    const QString decomposed = name.normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.combiningClass() == 0)
            bare.append(c);
    }
    bare = bare.toLower();
    if (!bare.isEmpty() && bare.at(0).isDigit())
        return {bare.mid(1).trimmed(), bare.at(0).digitValue()};
    return {bare, 0};
}

} // namespace

struct Library::Private
{
    std::shared_ptr<ConnectionTable> connections = std::make_shared<ConnectionTable>();
    QHash<int, QHash<BookChapter, int>> verse_counts_in;   // translation -> (book, chapter) -> max verse
    QHash<int, int> chapter_counts;                          // book -> max chapter
    QHash<BookChapter, int> verse_counts;                    // (book, chapter) -> max verse in any translation

    // The lock of the chapter cache.
    mutable std::mutex mutex;
    mutable std::map<ChapterKey, Chapter> cache;
    mutable std::deque<ChapterKey> cache_order;              // oldest first
    // How many rows of the index hold each word (as an FTS5 phrase): the
    // file is opened read-only, so a count never changes.
    mutable std::map<QString, qint64> word_rows;

    ~Private() { connections->close_all(); }
};

Library::Library(const QString& db_path) : d_(new Private), db_path_(db_path)
{
    if (!QFileInfo(db_path).isFile())
        throw DatabaseNotFoundError(db_path);
    // SQLite takes an empty file for an empty database and would only say a
    // table is missing.
    if (QFileInfo(db_path).size() == 0)
        throw DatabaseError::empty_file(db_path);

    sqlite3* db = connection();

    for (const BookRow& row : BOOKS) {
        books_.append({row.id, QString::fromUtf8(row.osis), row.english_name(), row.romanian_name(),
                       row.ordinal, row.english_stem(), row.romanian_stem(),
                       QString::fromUtf8(row.testament)});
    }

    Statement tr(db, "SELECT id, code, lang, name, license FROM translations ORDER BY id", db_path_);
    while (tr.step()) {
        const Translation t{tr.integer(0), tr.text(1), tr.text(2), tr.text(3), tr.text(4)};
        translations_.append(t);
        by_code_.insert(t.code, t);
        if (!by_lang_.contains(t.lang))
            by_lang_.insert(t.lang, t);
    }

    // A stamped file keeps its counts; an older one has them computed from
    // every verse, as before.
    Statement version(db, "PRAGMA user_version", db_path_);
    const int stamp = version.step() ? version.integer(0) : 0;
    if (stamp > schema::SCHEMA_VERSION) {
        throw DatabaseError(db_path_, QStringLiteral("written by a newer importer (schema %1; this "
                                                     "program reads up to %2)")
                                          .arg(stamp)
                                          .arg(schema::SCHEMA_VERSION));
    }
    Statement counts(db, stamp >= 1 ? schema::READ_COUNTS : schema::READ_COUNTS_UNSTAMPED,
                     db_path_);
    while (counts.step()) {
        const int book = counts.integer(1);
        const int chapter = counts.integer(2);
        const int verses = counts.integer(3);
        d_->verse_counts_in[counts.integer(0)].insert({book, chapter}, verses);
        int& chapters = d_->chapter_counts[book];
        chapters = std::max(chapters, chapter);
        int& across = d_->verse_counts[{book, chapter}];
        across = std::max(across, verses);
    }

    // The word search needs these too: a file without them is not a verse
    // database, and saying so now beats a search that silently finds nothing.
    Statement fts(db, "SELECT rowid FROM verses_fts LIMIT 0", db_path_);
    Statement map(db, "SELECT rowid, translation_id, book_id, chapter, verse FROM fts_map LIMIT 0",
                  db_path_);

    parser_ = std::make_unique<ReferenceParser>(book_table_parser());
}

Library::~Library() = default;

sqlite3* Library::connection() const
{
    const quint64 thread = current_thread_number();
    ConnectionTable& table = *d_->connections;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        const auto found = table.entries.find(thread);
        if (found != table.entries.end())
            return found->second.db;
    }
    sqlite3* db = open_connection();
    // Closed as soon as the thread ends: threads that come and go (workers,
    // a pool's) would otherwise leave one open file each for the whole run.
    // Qt also reports the end of threads it did not start. The handler runs
    // in the ending thread or Qt's watcher, never on the library itself.
    // The handler lets go of itself: left connected, Qt keeps the object of a
    // thread it did not start alive for good once that thread has ended.
    const std::weak_ptr<ConnectionTable> weak = d_->connections;
    auto on_finished = std::make_shared<QMetaObject::Connection>();
    *on_finished = QObject::connect(QThread::currentThread(), &QThread::finished, [weak, thread, on_finished] {
        if (const std::shared_ptr<ConnectionTable> alive = weak.lock())
            alive->close(thread);
        QObject::disconnect(*on_finished);
    });
    std::lock_guard<std::mutex> lock(table.mutex);
    table.entries.emplace(thread, ConnectionTable::Entry{db, *on_finished});
    return db;
}

sqlite3* Library::open_connection() const
{
    sqlite3* db = nullptr;
    const QByteArray uri = uri_for(db_path_).toUtf8();
    int rc = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA mmap_size = 268435456", nullptr, nullptr, nullptr);
    // Without it the word search finds nothing; everything else still works.
    if (rc == SQLITE_OK)
        register_search_rank(db);
    if (rc != SQLITE_OK) {
        const QString reason = db ? QString::fromUtf8(sqlite3_errmsg(db))
                                  : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw DatabaseError(db_path_, reason);
    }
    return db;
}

int Library::open_connections() const
{
    std::lock_guard<std::mutex> lock(d_->connections->mutex);
    return static_cast<int>(d_->connections->entries.size());
}

std::optional<Book> Library::book_by_id(int book_id) const
{
    if (book_id < 1 || book_id > books_.size())
        return std::nullopt;
    return books_.at(book_id - 1);
}

std::optional<Translation> Library::translation_by_code(const QString& code) const
{
    const auto it = by_code_.constFind(code);
    return it == by_code_.constEnd() ? std::nullopt : std::optional<Translation>(*it);
}

std::optional<Translation> Library::translation_by_lang(const QString& lang) const
{
    const auto it = by_lang_.constFind(lang);
    return it == by_lang_.constEnd() ? std::nullopt : std::optional<Translation>(*it);
}

int Library::chapter_count(int book_id) const
{
    return d_->chapter_counts.value(book_id, 0);
}

int Library::verse_count(int book_id, int chapter) const
{
    return d_->verse_counts.value({book_id, chapter}, 0);
}

int Library::verse_count_in(int translation_id, int book_id, int chapter) const
{
    return d_->verse_counts_in.value(translation_id).value({book_id, chapter}, 0);
}

bool Library::exists(int book_id, int chapter, int verse) const
{
    return verse >= 1 && verse <= verse_count(book_id, chapter);
}

std::pair<int, int> Library::clamp(int book_id, std::optional<int> chapter,
                                   std::optional<int> verse) const
{
    const int chapters = std::max(chapter_count(book_id), 1);
    const int c = std::clamp(chapter.value_or(0) ? *chapter : 1, 1, chapters);
    const int verses = std::max(verse_count(book_id, c), 1);
    const int v = std::clamp(verse.value_or(0) ? *verse : 1, 1, verses);
    return {c, v};
}

QList<Book> Library::books_sorted(const QString& order, const QString& lang,
                                  const QString& testament) const
{
    QList<Book> out;
    const bool filter = testament == QLatin1String("OT") || testament == QLatin1String("NT");
    for (const Book& b : books_) {
        if (!filter || b.testament == testament)
            out.append(b);
    }
    if (order != QLatin1String("alpha"))
        return out;

    std::vector<std::pair<std::pair<QString, int>, Book>> keyed;
    keyed.reserve(out.size());
    for (const Book& b : out)
        keyed.emplace_back(alpha_key(b.name(lang)), b);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    out.clear();
    for (const auto& entry : keyed)
        out.append(entry.second);
    return out;
}

QString Library::book_name(int book_id, const QString& lang) const
{
    const auto book = book_by_id(book_id);
    return book ? book->name(lang) : QStringLiteral("?");
}

QString Library::book_abbr(int book_id, const QString& lang) const
{
    const auto book = book_by_id(book_id);
    return book ? book->code(lang) : QStringLiteral("???");
}

QString Library::reference_label(int book_id, int chapter, int verse, const QString& lang,
                                 std::optional<int> verse_end) const
{
    QString label = QStringLiteral("%1 %2:%3").arg(book_name(book_id, lang)).arg(chapter).arg(verse);
    if (verse_end && *verse_end > verse)
        label += QStringLiteral("-%1").arg(*verse_end);
    return label;
}

ParseResult Library::parse(const QString& text) const
{
    return parser_->parse(text);
}

Chapter Library::get_chapter(int translation_id, int book_id, int chapter) const
{
    const ChapterKey key{translation_id, book_id, chapter};
    {
        std::lock_guard<std::mutex> lock(d_->mutex);
        const auto hit = d_->cache.find(key);
        if (hit != d_->cache.end())
            return hit->second;
    }

    // Read outside the lock: two threads missing the same chapter both read
    // it and the later insertion keeps equal contents.
    Chapter verses;
    Statement st(connection(), "SELECT verse, text FROM verses WHERE translation_id = ?1"
                               " AND book_id = ?2 AND chapter = ?3 ORDER BY verse", db_path_);
    st.bind(1, translation_id);
    st.bind(2, book_id);
    st.bind(3, chapter);
    while (st.step())
        verses.insert(st.integer(0), st.text(1));

    std::lock_guard<std::mutex> lock(d_->mutex);
    const auto [it, inserted] = d_->cache.insert_or_assign(key, verses);
    Q_UNUSED(it);
    if (inserted)
        d_->cache_order.push_back(key);
    // Oldest insertion goes first, however recently it was looked up.
    while (d_->cache_order.size() > CACHE_CAPACITY) {
        d_->cache.erase(d_->cache_order.front());
        d_->cache_order.pop_front();
    }
    return verses;
}

std::optional<QString> Library::get_verse(int translation_id, int book_id, int chapter,
                                          int verse) const
{
    const Chapter verses = get_chapter(translation_id, book_id, chapter);
    const auto it = verses.constFind(verse);
    return it == verses.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QString Library::get_passage(int translation_id, int book_id, int chapter, int verse,
                             std::optional<int> verse_end) const
{
    if (!verse_end || *verse_end <= verse)
        return get_verse(translation_id, book_id, chapter, verse).value_or(QString());
    // Walk the verses present rather than the numbers typed: a range may end
    // far beyond the chapter.
    const Chapter verses = get_chapter(translation_id, book_id, chapter);
    QStringList parts;
    for (auto it = verses.lowerBound(verse); it != verses.constEnd() && it.key() <= *verse_end; ++it)
        parts.append(it.value());
    return parts.join(QLatin1Char(' '));
}

void Library::prefetch(int book_id, int chapter) const
{
    for (const Translation& t : translations_) {
        try {
            get_chapter(t.id, book_id, chapter);
        } catch (const DatabaseError&) {
            // One unreadable translation must not keep the others out of the cache.
        }
    }
}

std::optional<VerseRef> Library::next_verse(int book_id, int chapter, int verse) const
{
    if (verse < verse_count(book_id, chapter))
        return VerseRef{book_id, chapter, verse + 1};
    if (chapter < chapter_count(book_id))
        return VerseRef{book_id, chapter + 1, 1};
    if (book_id < BOOK_COUNT)
        return VerseRef{book_id + 1, 1, 1};
    return std::nullopt;
}

std::optional<VerseRef> Library::prev_verse(int book_id, int chapter, int verse) const
{
    if (verse > 1)
        return VerseRef{book_id, chapter, verse - 1};
    if (chapter > 1)
        return VerseRef{book_id, chapter - 1, verse_count(book_id, chapter - 1)};
    if (book_id > 1) {
        const int last = chapter_count(book_id - 1);
        return VerseRef{book_id - 1, last, verse_count(book_id - 1, last)};
    }
    return std::nullopt;
}

// The words of a query: every character that is not a letter or number
// splits words.
static QStringList query_words(const QString& query)
{
    QString spaced;
    spaced.reserve(query.size());
    for (qsizetype i = 0; i < query.size(); ++i) {
        const QChar c = query.at(i);
        if (c.isHighSurrogate() && i + 1 < query.size() && query.at(i + 1).isLowSurrogate()) {
            const bool keep = QChar::isLetterOrNumber(QChar::surrogateToUcs4(c, query.at(i + 1)));
            spaced.append(keep ? c : QChar(' ')).append(keep ? query.at(i + 1) : QChar(' '));
            ++i;
        } else {
            spaced.append(c.isLetterOrNumber() ? c : QChar(' '));
        }
    }
    return spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Words of three or more characters match as prefixes.
static bool is_prefix_word(const QString& word)
{
    return word.toUcs4().size() > 2;
}

// One word as an FTS5 phrase: quoted, so that no word acts as an operator
// ("not", "near"); the words hold only letters and numbers, so no quote can
// appear inside. Three or more characters match as a prefix.
static QString fts_word(const QString& word)
{
    return QLatin1Char('"') + word + QLatin1Char('"') + (is_prefix_word(word) ? QStringLiteral("*") : QString());
}

// The words as an FTS5 expression: every word must occur, in any order.
static QString fts_query(const QStringList& words)
{
    QStringList terms;
    for (const QString& word : words)
        terms.append(fts_word(word));
    return terms.join(QLatin1Char(' '));
}

QString Library::word_rows(const QStringList& words) const
{
    QStringList counts;
    for (const QString& word : words) {
        const QString phrase = fts_word(word);
        {
            std::lock_guard<std::mutex> lock(d_->mutex);
            const auto known = d_->word_rows.find(phrase);
            if (known != d_->word_rows.end()) {
                counts.append(QString::number(known->second));
                continue;
            }
        }
        Statement st(connection(), "SELECT count(*) FROM verses_fts(?1)", db_path_);
        st.bind(1, phrase);
        const qint64 rows = st.step() ? st.integer(0) : 0;
        {
            std::lock_guard<std::mutex> lock(d_->mutex);
            d_->word_rows.emplace(phrase, rows);
        }
        counts.append(QString::number(rows));
    }
    return counts.join(QLatin1Char(' '));
}

QList<VerseHit> Library::search_rows(const QStringList& words, int translation_id, int limit) const
{
    // Ranked by search_rank: a verse that begins with the typed words first,
    // then one holding them as a phrase anywhere, then one holding them in
    // any order; bm25 within each. So "in the beginning" is Genesis 1:1
    // before John 1:2, which only has the phrase inside. One index holds
    // every translation, so bm25 weighs a word against all of them alike and
    // the ranks of different translations compare. Only the rows kept are
    // joined to their texts.
    const QString counts = word_rows(words);
    Statement st(connection(),
                 "SELECT m.book_id, m.chapter, m.verse, m.translation_id, v.text FROM"
                 " (SELECT rowid AS id, search_rank(verses_fts, ?4) AS rank FROM verses_fts"
                 "  WHERE verses_fts MATCH ?1 AND (?2 = 0 OR (SELECT f.translation_id FROM fts_map AS f"
                 "                                           WHERE f.rowid = verses_fts.rowid) = ?2)"
                 "  ORDER BY rank, rowid LIMIT ?3) AS top"
                 " JOIN fts_map AS m ON m.rowid = top.id"
                 " JOIN verses AS v ON v.translation_id = m.translation_id"
                 " AND v.book_id = m.book_id AND v.chapter = m.chapter AND v.verse = m.verse"
                 " ORDER BY top.rank, top.id",
                 db_path_);
    st.bind(1, fts_query(words));
    st.bind(2, translation_id);
    st.bind(3, limit);
    st.bind(4, counts);
    QList<VerseHit> rows;
    while (st.step())
        rows.append({VerseRef{st.integer(0), st.integer(1), st.integer(2)}, st.integer(3), st.text(4)});
    return rows;
}

QList<SearchHit> Library::search_text(const QString& query, std::optional<int> translation_id,
                                      int limit) const
{
    const QStringList words = query_words(query);
    if (words.isEmpty() || limit <= 0)
        return {};
    QList<SearchHit> hits;
    try {
        for (VerseHit& row : search_rows(words, translation_id.value_or(0), limit))
            hits.append({row.ref, std::move(row.text)});
    } catch (const DatabaseError&) {
        return {};   // a query FTS5 cannot parse simply finds nothing
    }
    return hits;
}

QList<VerseHit> Library::search_verses(const QString& query, int limit,
                                       std::optional<int> preferred) const
{
    const QStringList words = query_words(query);
    if (words.isEmpty() || limit <= 0)
        return {};
    // A verse can match once per translation: asking for that many rows per
    // wanted reference still yields `limit` distinct ones when they exist.
    const int per_reference = std::max<int>(1, static_cast<int>(translations_.size()));
    const int rows_wanted = limit > INT_MAX / per_reference ? INT_MAX : limit * per_reference;
    QList<VerseHit> rows;
    try {
        rows = search_rows(words, 0, rows_wanted);
    } catch (const DatabaseError&) {
        return {};
    }
    QList<VerseHit> hits;
    std::map<std::tuple<int, int, int>, qsizetype> seen;
    for (VerseHit& row : rows) {
        const auto key = row.ref.as_tuple();
        const auto it = seen.find(key);
        if (it == seen.end()) {
            if (hits.size() < limit) {
                seen.emplace(key, hits.size());
                hits.append(std::move(row));
            }
        } else if (preferred && row.translation_id == *preferred
                   && hits[it->second].translation_id != *preferred) {
            hits[it->second].translation_id = row.translation_id;
            hits[it->second].text = std::move(row.text);
        }
    }
    return hits;
}

QString Library::stats() const
{
    return QStringLiteral("%1 books, %2 translations, %3 chapters indexed")
        .arg(books_.size())
        .arg(translations_.size())
        .arg(d_->verse_counts.size());
}

int Library::cached_chapters() const
{
    std::lock_guard<std::mutex> lock(d_->mutex);
    return static_cast<int>(d_->cache.size());
}

} // namespace versalume
