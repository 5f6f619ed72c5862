#include "database.h"

#include "files.h"
#include "db_schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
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

// A prepared statement that finalizes itself. The first failing return code
// (of preparing, binding or stepping) is kept, and a statement that has
// failed never runs, so a bad bind can never write a NULL or a stale value.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql) : rc_(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr)) {}
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr && rc_ == SQLITE_OK; }
    Statement& bind(int i, qint64 value)
    {
        keep(sqlite3_bind_int64(stmt_, i, value));
        return *this;
    }
    Statement& bind(int i, const QString& value)
    {
        const QByteArray utf8 = value.toUtf8();
        keep(utf8.size() > std::numeric_limits<int>::max()
                 ? SQLITE_TOOBIG
                 : sqlite3_bind_text(stmt_, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind_null(int i)
    {
        keep(sqlite3_bind_null(stmt_, i));
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step()
    {
        if (!ok())
            return stmt_ ? rc_ : SQLITE_MISUSE;
        return sqlite3_step(stmt_);
    }
    // Runs a statement that returns no rows and makes it ready for the next.
    bool run()
    {
        if (!ok())
            return false;
        const int rc = sqlite3_step(stmt_);
        const int reset = sqlite3_reset(stmt_);
        return rc == SQLITE_DONE && reset == SQLITE_OK;
    }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                                 sqlite3_column_bytes(stmt_, column));
    }

private:
    void keep(int rc)
    {
        if (rc_ == SQLITE_OK)
            rc_ = rc;
    }

    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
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
        if (sqlite3_close(db) != SQLITE_OK)
            throw ImportError(QStringLiteral("%1: cannot close: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db))));
        return list;
    } catch (...) {
        sqlite3_close(db);   // already failing: the first error is the one to report
        throw;
    }
}

// A database given as a link is replaced where the link points, so the link stays.
WorkingCopy::WorkingCopy(const QString& target) : target_(resolve_links(target))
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

QString WorkingCopy::copy_prefix() const
{
    const QFileInfo info(target_);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.');
}

// Working copies of this database left by imports that were killed. Only one
// import at a time holds the lock, so while it is held every copy is stale.
void WorkingCopy::remove_stale_copies() const
{
    const QFileInfo prefix(copy_prefix());
    const QRegularExpression copy(QStringLiteral("^%1[A-Za-z0-9]{6}(-journal|-wal|-shm)?$")
                                      .arg(QRegularExpression::escape(prefix.fileName())));
    const QDir folder = prefix.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (copy.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
}

void WorkingCopy::open()
{
    const QFileInfo info(target_);
    if (!QDir().mkpath(info.absolutePath()))
        throw ImportError(QStringLiteral("%1: cannot create the folder").arg(info.absolutePath()));
    // Held from reading the old file to the rename, so two imports into one
    // database cannot both start from the same old file and lose one's work.
    lock_ = std::make_unique<FileLock>(copy_prefix() + QStringLiteral("lock"));
    lock_->lock(QStringLiteral("Waiting for another import into %1 to finish ...\n")
                    .arg(QDir::toNativeSeparators(target_)));
    remove_stale_copies();

    QTemporaryFile temp(copy_prefix() + QStringLiteral("XXXXXX"));
    temp.setAutoRemove(false);
    {
        const auto no_interrupt = hold_interrupts();   // no moment when the file is there but not watched
        if (!temp.open())
            throw ImportError(QStringLiteral("%1: cannot create a file beside it: %2")
                                  .arg(target_, temp.errorString()));
        temp_ = temp.fileName();
        cleanup_.watch(temp_);
    }
    // An empty file (a disk that was full, a copy that failed) holds nothing to
    // keep: the import builds a new database in it.
    const bool existing = info.exists() && info.size() > 0;
    if (existing)
        copy_file(target_, temp);
    temp.close();

    if (sqlite3_open_v2(sqlite_file_name(temp_).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail("cannot open");
    // The copy is thrown away on any failure, so it needs no journal.
    exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA temp_store = MEMORY");
    if (existing) {
        Statement tables(db_, "SELECT count(*) FROM sqlite_schema WHERE name = 'translations'");
        if (!tables.ok() || tables.step() != SQLITE_ROW || tables.integer(0) != 1)
            throw ImportError(QStringLiteral("%1: not a Bible database; give another --db").arg(target_));
        read_translations(db_, target_);   // the columns this tool writes must be there
    }
    int stamp = 0;
    {
        Statement version(db_, "PRAGMA user_version");
        if (version.ok() && version.step() == SQLITE_ROW)
            stamp = int(version.integer(0));
    }
    if (stamp > schema::SCHEMA_VERSION)
        throw ImportError(QStringLiteral("%1: written by a newer importer (schema %2; this one writes %3)")
                              .arg(target_).arg(stamp).arg(schema::SCHEMA_VERSION));
    exec(schema::CREATE_TABLES);
    // A file from before the prefix terms gets its index built again with
    // them; its verses and ids stay as they are.
    if (info.exists() && stamp < 1)
        rebuild_index();
    exec(schema::CREATE_INDEX);
}

void WorkingCopy::discard()
{
    sqlite3_close(db_);   // the copy is being thrown away: nothing in it to save
    db_ = nullptr;
    if (!temp_.isEmpty())
        QFile::remove(temp_);
    temp_.clear();
    cleanup_.release();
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

void WorkingCopy::rebuild_index()
{
    exec("DROP TABLE IF EXISTS verses_fts");
    exec(schema::CREATE_INDEX);
    Statement rows(db_, "SELECT m.rowid, v.text FROM fts_map m JOIN verses v "
                        "ON v.translation_id = m.translation_id AND v.book_id = m.book_id "
                        "AND v.chapter = m.chapter AND v.verse = m.verse");
    Statement index(db_, "INSERT INTO verses_fts(rowid, text) VALUES(?, ?)");
    if (!rows.ok() || !index.ok())
        fail("database error");
    int rc;
    while ((rc = rows.step()) == SQLITE_ROW)
        if (!index.bind(1, rows.integer(0)).bind(2, index_text(rows.text(1))).run())
            fail("database error");
    if (rc != SQLITE_DONE)
        fail("database error");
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
    exec(schema::REFRESH_COUNTS);
    exec(QByteArray("PRAGMA user_version = " + QByteArray::number(schema::SCHEMA_VERSION)).constData());
    exec("INSERT INTO verses_fts(verses_fts) VALUES('optimize'); VACUUM");
    if (sqlite3_close(db_) != SQLITE_OK)
        fail("cannot close");
    db_ = nullptr;
    if (!sync_file(temp_))
        throw ImportError(QStringLiteral("%1: cannot write to disk").arg(temp_));

    // The new file gets the old one's permissions, or those of a new file.
    const bool kept = QFileInfo::exists(target_)
                          ? copy_permissions(target_, temp_)
                          : QFile::setPermissions(temp_, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                             | QFile::ReadOther);
    if (!kept)
        throw ImportError(QStringLiteral("%1: cannot set the permissions of the new file").arg(temp_));
    const auto no_interrupt = hold_interrupts();
    if (!replace_file(temp_, target_))
        throw ImportError(QStringLiteral("%1: cannot replace it (is it open in the program on Windows?)")
                              .arg(target_));
    temp_.clear();
    cleanup_.release();
}

} // namespace versalume::importer
