#include "database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>
#include <tuple>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cstdio>
#include <unistd.h>
#endif

namespace versalume::importer {

namespace {

// The verses' primary key serves the program's grouped count query and its
// chapter reads; the index is contentless, since the program only needs its
// rowids, MATCH and bm25, and the text is in "verses" anyway.
constexpr const char* SCHEMA = R"(
CREATE TABLE IF NOT EXISTS translations(
    id INTEGER PRIMARY KEY,
    code TEXT NOT NULL UNIQUE,
    lang TEXT NOT NULL,
    name TEXT NOT NULL,
    license TEXT);
CREATE TABLE IF NOT EXISTS verses(
    translation_id INTEGER NOT NULL,
    book_id INTEGER NOT NULL,
    chapter INTEGER NOT NULL,
    verse INTEGER NOT NULL,
    text TEXT NOT NULL,
    PRIMARY KEY (translation_id, book_id, chapter, verse)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS fts_map(
    id INTEGER PRIMARY KEY,
    translation_id INTEGER NOT NULL,
    book_id INTEGER NOT NULL,
    chapter INTEGER NOT NULL,
    verse INTEGER NOT NULL);
CREATE VIRTUAL TABLE IF NOT EXISTS verses_fts USING fts5(
    text, content='', tokenize='unicode61 remove_diacritics 2');
)";

// A prepared statement that finalizes itself.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Statement& bind(int i, qint64 value)
    {
        sqlite3_bind_int64(stmt_, i, value);
        return *this;
    }
    Statement& bind(int i, const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(stmt_, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind_null(int i)
    {
        sqlite3_bind_null(stmt_, i);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(stmt_); }
    // Runs a statement that returns no rows and makes it ready for the next.
    bool run()
    {
        const int rc = sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        return rc == SQLITE_DONE;
    }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                                 sqlite3_column_bytes(stmt_, column));
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::vector<TranslationInfo> read_translations(sqlite3* db, const QString& path)
{
    Statement query(db, "SELECT t.id, t.code, t.lang, t.name, t.license, "
                        "(SELECT count(*) FROM verses v WHERE v.translation_id = t.id) "
                        "FROM translations t ORDER BY t.id");
    if (!query.ok())
        throw ImportError(QStringLiteral("%1: not a Bible database (%2)")
                              .arg(path, QString::fromUtf8(sqlite3_errmsg(db))));
    std::vector<TranslationInfo> list;
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
        list.push_back({int(query.integer(0)), query.text(1), query.text(2), query.text(3), query.text(4),
                        query.integer(5)});
    if (rc != SQLITE_DONE)
        throw ImportError(QStringLiteral("%1: database error: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db))));
    return list;
}

void copy_file(const QString& from, QFile& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("%1: cannot read: %2").arg(from, source.errorString()));
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            throw ImportError(QStringLiteral("%1: cannot read: %2").arg(from, source.errorString()));
        if (to.write(chunk) != chunk.size())
            throw ImportError(QStringLiteral("%1: cannot write: %2").arg(to.fileName(), to.errorString()));
    }
}

// Flushes the file's data to the disk, so that the rename never puts a file
// in place whose content is still only in memory.
bool sync_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

bool replace_file(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

// The file name as SQLite takes it: UTF-8 on Windows, whatever the code
// page, and the file system's own encoding elsewhere.
QByteArray sqlite_file_name(const QString& path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

} // namespace

std::vector<TranslationInfo> list_translations(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw ImportError(QStringLiteral("%1: no database there").arg(path));
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(sqlite_file_name(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        throw ImportError(QStringLiteral("%1: cannot open: %2").arg(path, message));
    }
    try {
        auto list = read_translations(db, path);
        sqlite3_close(db);
        return list;
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
}

WorkingCopy::WorkingCopy(const QString& target) : target_(QFileInfo(target).absoluteFilePath())
{
    try {
        open();
    } catch (...) {
        discard();
        throw;
    }
}

WorkingCopy::~WorkingCopy()
{
    discard();
}

void WorkingCopy::open()
{
    const QFileInfo info(target_);
    if (!QDir().mkpath(info.absolutePath()))
        throw ImportError(QStringLiteral("%1: cannot create the folder").arg(info.absolutePath()));
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(false);
    if (!temp.open())
        throw ImportError(QStringLiteral("%1: cannot create a file beside it: %2").arg(target_, temp.errorString()));
    temp_ = temp.fileName();
    if (info.exists())
        copy_file(target_, temp);
    temp.close();

    if (sqlite3_open_v2(sqlite_file_name(temp_).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail("cannot open");
    // The copy is thrown away on any failure, so it needs no journal.
    exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA temp_store = MEMORY");
    if (info.exists()) {
        Statement tables(db_, "SELECT count(*) FROM sqlite_schema WHERE name = 'translations'");
        if (!tables.ok() || tables.step() != SQLITE_ROW || tables.integer(0) != 1)
            throw ImportError(QStringLiteral("%1: not a Bible database; give another --db").arg(target_));
        read_translations(db_, target_);   // the columns this tool writes must be there
    }
    exec(SCHEMA);
}

void WorkingCopy::discard()
{
    sqlite3_close(db_);
    db_ = nullptr;
    if (!temp_.isEmpty())
        QFile::remove(temp_);
    temp_.clear();
}

void WorkingCopy::exec(const char* sql) const
{
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("database error");
}

void WorkingCopy::fail(const char* what) const
{
    throw ImportError(QStringLiteral("%1: %2: %3")
                          .arg(target_, QString::fromLatin1(what),
                               QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "out of memory")));
}

// Romanian has two spellings of the same vowel inside a word: "pămîntul"
// (before 1993) and "pământul" (today). The tokenizer folds â to a and î to i,
// so each spelling would only find itself. The index therefore also carries the
// other spelling of every word that has â or î inside it, and an operator finds
// the verse whichever spelling the translation or the operator uses. Only the
// index sees the extra words; the verse text stays as the source has it.
static QString index_text(const QString& text)
{
    QString extra;
    int start = 0;
    const int n = int(text.size());
    for (int i = 0; i <= n; ++i) {
        if (i < n && text.at(i).isLetter())
            continue;
        // A word is text[start, i). Only letters strictly inside it change:
        // a leading î (în, înainte) has no â form.
        QString word = text.mid(start, i - start);
        bool changed = false;
        for (int k = 1; k + 1 < word.size(); ++k) {
            const QChar c = word.at(k);
            const QChar other = c == QChar(0x00EE) ? QChar(0x00E2)
                              : c == QChar(0x00E2) ? QChar(0x00EE)
                              : c == QChar(0x00CE) ? QChar(0x00C2)
                              : c == QChar(0x00C2) ? QChar(0x00CE) : QChar();
            if (!other.isNull()) {
                word[k] = other;
                changed = true;
            }
        }
        if (changed)
            extra += QLatin1Char(' ') + word;
        start = i + 1;
    }
    return extra.isEmpty() ? text : text + extra;
}

std::vector<TranslationInfo> WorkingCopy::translations() const
{
    return read_translations(db_, target_);
}

void WorkingCopy::delete_verses(int translation_id)
{
    // A contentless index forgets a row only when given the text it indexed.
    Statement rows(db_, "SELECT m.id, v.text FROM fts_map m JOIN verses v "
                        "ON v.translation_id = m.translation_id AND v.book_id = m.book_id "
                        "AND v.chapter = m.chapter AND v.verse = m.verse WHERE m.translation_id = ?");
    Statement forget(db_, "INSERT INTO verses_fts(verses_fts, rowid, text) VALUES('delete', ?, ?)");
    if (!rows.ok() || !forget.ok())
        fail("database error");
    rows.bind(1, translation_id);
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW)
        if (!forget.bind(1, rows.integer(0)).bind(2, index_text(rows.text(1))).run())
            fail("database error");
    if (rc != SQLITE_DONE)
        fail("database error");

    Statement maps(db_, "DELETE FROM fts_map WHERE translation_id = ?");
    Statement verses(db_, "DELETE FROM verses WHERE translation_id = ?");
    if (!maps.ok() || !verses.ok() || !maps.bind(1, translation_id).run() || !verses.bind(1, translation_id).run())
        fail("database error");
}

int WorkingCopy::put(const SourceMeta& meta, std::vector<VerseRow> verses)
{
    std::sort(verses.begin(), verses.end(), [](const VerseRow& a, const VerseRow& b) {
        return std::tie(a.book, a.chapter, a.verse) < std::tie(b.book, b.chapter, b.verse);
    });
    exec("BEGIN");
    int id = 0;
    for (const TranslationInfo& t : translations())
        if (t.code == meta.code)
            id = t.id;
    if (id > 0) {
        delete_verses(id);
        Statement update(db_, "UPDATE translations SET lang = ?, name = ?, license = ? WHERE id = ?");
        if (!update.ok())
            fail("database error");
        update.bind(1, meta.lang).bind(2, meta.name).bind(4, id);
        meta.license.isEmpty() ? update.bind_null(3) : update.bind(3, meta.license);
        if (!update.run())
            fail("database error");
    } else {
        Statement insert(db_, "INSERT INTO translations(code, lang, name, license) VALUES(?, ?, ?, ?)");
        if (!insert.ok())
            fail("database error");
        insert.bind(1, meta.code).bind(2, meta.lang).bind(3, meta.name);
        meta.license.isEmpty() ? insert.bind_null(4) : insert.bind(4, meta.license);
        if (!insert.run())
            fail("database error");
        id = int(sqlite3_last_insert_rowid(db_));
    }

    Statement verse(db_, "INSERT INTO verses(translation_id, book_id, chapter, verse, text) VALUES(?, ?, ?, ?, ?)");
    Statement map(db_, "INSERT INTO fts_map(translation_id, book_id, chapter, verse) VALUES(?, ?, ?, ?)");
    Statement index(db_, "INSERT INTO verses_fts(rowid, text) VALUES(?, ?)");
    if (!verse.ok() || !map.ok() || !index.ok())
        fail("database error");
    for (const VerseRow& row : verses) {
        if (!verse.bind(1, id).bind(2, row.book).bind(3, row.chapter).bind(4, row.verse).bind(5, row.text).run()
            || !map.bind(1, id).bind(2, row.book).bind(3, row.chapter).bind(4, row.verse).run()
            || !index.bind(1, sqlite3_last_insert_rowid(db_)).bind(2, index_text(row.text)).run())
            fail("database error");
    }
    exec("COMMIT");
    return id;
}

bool WorkingCopy::remove(const QString& code)
{
    for (const TranslationInfo& t : translations()) {
        if (t.code != code)
            continue;
        exec("BEGIN");
        delete_verses(t.id);
        Statement drop(db_, "DELETE FROM translations WHERE id = ?");
        if (!drop.ok() || !drop.bind(1, t.id).run())
            fail("database error");
        exec("COMMIT");
        return true;
    }
    return false;
}

void WorkingCopy::commit()
{
    // Every verse must have its row in the index before the file goes live.
    {
        Statement check(db_, "SELECT (SELECT count(*) FROM verses), (SELECT count(*) FROM fts_map)");
        if (!check.ok() || check.step() != SQLITE_ROW)
            fail("database error");
        if (check.integer(0) != check.integer(1))
            throw ImportError(QStringLiteral("%1: the index does not match the verses (%2 verses, %3 index rows)")
                                  .arg(target_).arg(check.integer(0)).arg(check.integer(1)));
    }
    exec("INSERT INTO verses_fts(verses_fts) VALUES('optimize'); VACUUM");
    if (sqlite3_close(db_) != SQLITE_OK)
        fail("cannot close");
    db_ = nullptr;
    if (!sync_file(temp_))
        throw ImportError(QStringLiteral("%1: cannot write to disk").arg(temp_));

    // The new file gets the old one's permissions, or those of a new file.
    const QFileInfo old(target_);
    QFile::setPermissions(temp_, old.exists() ? old.permissions()
                                              : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                    | QFile::ReadOther);
    if (!replace_file(temp_, target_))
        throw ImportError(QStringLiteral("%1: cannot replace it (is it open in the program on Windows?)")
                              .arg(target_));
    temp_.clear();
}

} // namespace versalume::importer
