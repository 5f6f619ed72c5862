#pragma once

// The verse database the program reads: translations, verses, the full-text
// index "verses_fts" and "fts_map", whose rowids match the index's rowids.
// Every change is made on a copy beside the database and renamed into place
// only once it is complete, so the previous file stays exactly as it was
// until then, and a program that has it open never sees a half-written one.
// One import at a time works on a database: the others wait for its lock.

#include "bible.h"
#include "files.h"
#include "interrupts.h"

#include <QString>

#include <memory>
#include <vector>

struct sqlite3;

namespace versalume::importer {

struct TranslationInfo
{
    int id = 0;
    QString code;
    QString lang;
    QString name;
    QString license;
    qint64 verses = 0;
};

// The translations of an existing database, read without changing it.
std::vector<TranslationInfo> list_translations(const QString& path);

class WorkingCopy
{
public:
    // A temporary copy of target (an empty database when target does not
    // exist yet or is empty), in the same folder so that the final rename is
    // atomic. Waits while another import holds the database's lock, then
    // removes the copies killed imports left.
    explicit WorkingCopy(const QString& target);
    ~WorkingCopy();
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;

    // Adds a translation, or replaces the one with the same code in place,
    // keeping its id; other translations keep theirs. Returns the id.
    int put(const SourceMeta& meta, std::vector<VerseRow> verses);
    // Removes a translation; false when no translation has that code.
    bool remove(const QString& code);
    std::vector<TranslationInfo> translations() const;

    // Compacts the copy, writes it to disk and renames it over the target.
    // Until this returns, the target is untouched; without it, the copy is
    // deleted when the working copy goes away.
    void commit();

private:
    void exec(const char* sql) const;
    [[noreturn]] void fail(const char* what) const;
    void open();
    void discard();
    void delete_verses(int translation_id);
    QString copy_prefix() const;
    void remove_stale_copies() const;
    // Indexes every verse again, into an index of the current layout.
    void rebuild_index();

    QString target_;
    QString temp_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<FileLock> lock_;
    RemoveOnInterrupt cleanup_;
};

} // namespace versalume::importer
