#pragma once

// Builds small verse databases for tests, with exactly the schema the library
// reads: "translations", "verses", "verses_fts" (FTS5, unicode61 with
// diacritics removed) and "fts_map" (one row per verses_fts rowid).
//
//   QTemporaryDir dir;
//   const QString db = dir.filePath("bibles.sqlite");
//   write_default_fixture_db(db);                       // the ready-made set
//   write_fixture_db(db, {{1, "ro_x", "ro", "X", ""}},   // or your own rows
//                    {{1, 43, 3, 16, "Fiindcă atât de mult..."}});
//
// write_fixture_db writes the layout of files made before the schema stamp
// (no "verse_counts", no prefix terms, user_version 0); stamp_fixture_db then
// turns such a file into the importer's current layout.
//
// An empty license is stored as NULL. Both functions return false (and leave
// no promise about the file) when SQLite fails; QVERIFY them.
//
// The default fixture (DEFAULT_FIXTURE_* below):
//   translation 1 "ro_test" (ro, "Test RO"), translation 2 "en_test" (en, "Test EN")
//   Genesis 1:1-5 both; Genesis 2:1-3 only in en_test
//   Psalm 23:1-6 both
//   John 3:1-21 both, except 3:17 which ro_test lacks (a gap)
//   Jude 1:1-25 both
//   Revelation 22:1-21 both
//   Real texts for Gen 1:1, Ps 23:1, John 3:16 and Rev 22:21 in both
//   languages; every other verse reads "<lang> <book>:<chapter>:<verse> filler".

#include "db_schema.h"
#include "library.h"

#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <vector>

namespace versalume::fixture {

struct FixtureTranslation
{
    int id;
    QString code;
    QString lang;
    QString name;
    QString license;
};

struct FixtureVerse
{
    int translation_id;
    int book_id;
    int chapter;
    int verse;
    QString text;
};

inline bool fixture_exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

inline bool fixture_bind_text(sqlite3_stmt* st, int index, const QString& text)
{
    if (text.isEmpty())
        return sqlite3_bind_null(st, index) == SQLITE_OK;
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(st, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

// Runs one prepared statement per row; bind fills the parameters.
template <typename Row, typename Bind>
bool fixture_insert(sqlite3* db, const char* sql, const std::vector<Row>& rows, Bind bind)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    for (const Row& row : rows) {
        ok = bind(st, row) && sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
        if (!ok)
            break;
    }
    sqlite3_finalize(st);
    return ok;
}

// Writes a fresh database at path (an existing file is replaced).
inline bool write_fixture_db(const QString& path,
                             const std::vector<FixtureTranslation>& translations,
                             const std::vector<FixtureVerse>& verses)
{
    QFile::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    bool ok = fixture_exec(db, "BEGIN")
        && fixture_exec(db, "CREATE TABLE translations (id INTEGER PRIMARY KEY, code TEXT NOT NULL,"
                            " lang TEXT NOT NULL, name TEXT NOT NULL, license TEXT)")
        && fixture_exec(db, "CREATE TABLE verses (translation_id INTEGER, book_id INTEGER,"
                            " chapter INTEGER, verse INTEGER, text TEXT,"
                            " PRIMARY KEY (translation_id, book_id, chapter, verse))")
        && fixture_exec(db, "CREATE VIRTUAL TABLE verses_fts USING fts5(text,"
                            " tokenize='unicode61 remove_diacritics 2')")
        && fixture_exec(db, "CREATE TABLE fts_map (rowid INTEGER PRIMARY KEY, translation_id INTEGER,"
                            " book_id INTEGER, chapter INTEGER, verse INTEGER)");
    ok = ok && fixture_insert(db, "INSERT INTO translations VALUES (?1, ?2, ?3, ?4, ?5)", translations,
                              [](sqlite3_stmt* st, const FixtureTranslation& t) {
                                  return sqlite3_bind_int(st, 1, t.id) == SQLITE_OK
                                      && fixture_bind_text(st, 2, t.code) && fixture_bind_text(st, 3, t.lang)
                                      && fixture_bind_text(st, 4, t.name)
                                      && fixture_bind_text(st, 5, t.license);
                              });
    const auto bind_ref = [](sqlite3_stmt* st, const FixtureVerse& v) {
        return sqlite3_bind_int(st, 1, v.translation_id) == SQLITE_OK
            && sqlite3_bind_int(st, 2, v.book_id) == SQLITE_OK
            && sqlite3_bind_int(st, 3, v.chapter) == SQLITE_OK
            && sqlite3_bind_int(st, 4, v.verse) == SQLITE_OK && fixture_bind_text(st, 5, v.text);
    };
    ok = ok && fixture_insert(db, "INSERT INTO verses VALUES (?1, ?2, ?3, ?4, ?5)", verses, bind_ref);
    ok = ok && fixture_exec(db, "INSERT INTO fts_map (translation_id, book_id, chapter, verse)"
                                " SELECT translation_id, book_id, chapter, verse FROM verses"
                                " ORDER BY translation_id, book_id, chapter, verse")
        && fixture_exec(db, "INSERT INTO verses_fts (rowid, text) SELECT m.rowid, v.text"
                            " FROM fts_map m JOIN verses v USING (translation_id, book_id, chapter, verse)")
        && fixture_exec(db, "COMMIT");
    return sqlite3_close(db) == SQLITE_OK && ok;
}

// Rewrites a file from write_fixture_db in the current layout: the index
// built again with prefix terms, the verse counts stored, the stamp set.
inline bool stamp_fixture_db(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const QByteArray stamp = "PRAGMA user_version = " + QByteArray::number(schema::SCHEMA_VERSION);
    const bool ok = fixture_exec(db, "BEGIN") && fixture_exec(db, "DROP TABLE verses_fts")
        && fixture_exec(db, schema::CREATE_TABLES) && fixture_exec(db, schema::CREATE_INDEX)
        && fixture_exec(db, "INSERT INTO verses_fts (rowid, text) SELECT m.rowid, v.text"
                            " FROM fts_map m JOIN verses v USING (translation_id, book_id, chapter, verse)")
        && fixture_exec(db, schema::REFRESH_COUNTS) && fixture_exec(db, stamp.constData())
        && fixture_exec(db, "COMMIT");
    return sqlite3_close(db) == SQLITE_OK && ok;
}

// The references of search hits, in order.
inline QList<VerseRef> refs_of(const QList<SearchHit>& hits)
{
    QList<VerseRef> out;
    for (const SearchHit& hit : hits)
        out.append(hit.first);
    return out;
}

constexpr int DEFAULT_FIXTURE_RO = 1;
constexpr int DEFAULT_FIXTURE_EN = 2;

inline std::vector<FixtureTranslation> default_fixture_translations()
{
    return {{DEFAULT_FIXTURE_RO, "ro_test", "ro", "Test RO", ""},
            {DEFAULT_FIXTURE_EN, "en_test", "en", "Test EN", "Public domain"}};
}

inline QString default_fixture_text(int tid, int book, int chapter, int verse)
{
    const bool ro = tid == DEFAULT_FIXTURE_RO;
    struct Known { int book, chapter, verse; const char* ro; const char* en; };
    static const Known known[] = {
        {1, 1, 1, "La început Dumnezeu a făcut cerurile și pământul.",
         "In the beginning God created the heaven and the earth."},
        {19, 23, 1, "Domnul este Păstorul meu: nu voi duce lipsă de nimic.",
         "The LORD is my shepherd; I shall not want."},
        {43, 3, 16, "Fiindcă atât de mult a iubit Dumnezeu lumea, că a dat pe singurul Lui Fiu, "
                    "pentru ca oricine crede în El să nu piară, ci să aibă viața veșnică.",
         "For God so loved the world, that he gave his only begotten Son, that whosoever "
         "believeth in him should not perish, but have everlasting life."},
        {66, 22, 21, "Harul Domnului Isus Hristos să fie cu toți sfinții! Amin.",
         "The grace of our Lord Jesus Christ be with you all. Amen."},
    };
    for (const Known& k : known) {
        if (k.book == book && k.chapter == chapter && k.verse == verse)
            return QString::fromUtf8(ro ? k.ro : k.en);
    }
    return QStringLiteral("%1 %2:%3:%4 filler").arg(ro ? "ro" : "en").arg(book).arg(chapter).arg(verse);
}

inline std::vector<FixtureVerse> default_fixture_verses()
{
    struct Span { int book, chapter, last; bool ro, en; };
    static const Span spans[] = {
        {1, 1, 5, true, true},   {1, 2, 3, false, true}, {19, 23, 6, true, true},
        {43, 3, 21, true, true}, {65, 1, 25, true, true}, {66, 22, 21, true, true},
    };
    std::vector<FixtureVerse> out;
    for (int tid : {DEFAULT_FIXTURE_RO, DEFAULT_FIXTURE_EN}) {
        for (const Span& s : spans) {
            if ((tid == DEFAULT_FIXTURE_RO && !s.ro) || (tid == DEFAULT_FIXTURE_EN && !s.en))
                continue;
            for (int v = 1; v <= s.last; ++v) {
                if (tid == DEFAULT_FIXTURE_RO && s.book == 43 && s.chapter == 3 && v == 17)
                    continue;
                out.push_back({tid, s.book, s.chapter, v, default_fixture_text(tid, s.book, s.chapter, v)});
            }
        }
    }
    return out;
}

inline bool write_default_fixture_db(const QString& path)
{
    return write_fixture_db(path, default_fixture_translations(), default_fixture_verses());
}

// The default fixture and `extra` verses besides.
inline bool write_default_fixture_db(const QString& path, const std::vector<FixtureVerse>& extra)
{
    std::vector<FixtureVerse> verses = default_fixture_verses();
    verses.insert(verses.end(), extra.begin(), extra.end());
    return write_fixture_db(path, default_fixture_translations(), verses);
}

// Both fixture translations' filler text of one verse.
inline std::vector<FixtureVerse> fixture_verse_in_both(int book, int chapter, int verse)
{
    return {{DEFAULT_FIXTURE_RO, book, chapter, verse, default_fixture_text(DEFAULT_FIXTURE_RO, book, chapter, verse)},
            {DEFAULT_FIXTURE_EN, book, chapter, verse, default_fixture_text(DEFAULT_FIXTURE_EN, book, chapter, verse)}};
}

// The gaps fixture: the default one, where John 3:17 is missing from ro_test,
// with verses the projected pair lacks as real texts do, and a third
// translation, never projected, that holds them:
//   translation 3 "kjv_test" (en, "Test KJV"): Luke 17:1-37, Acts 7:1-7,
//     8:1-40 and 9:1-5, every verse;
//   Luke 17:1-37 in ro_test and en_test, except 17:36 which en_test lacks;
//   Acts 7:1-5, 8:1-40 without 8:37, 9:2-5 in ro_test and en_test: 7:6-7,
//     8:37 and 9:1 are in neither;
//   Exodus in no translation at all.
constexpr int GAPS_FIXTURE_KJV = 3;

inline bool write_gaps_fixture_db(const QString& path)
{
    std::vector<FixtureTranslation> translations = default_fixture_translations();
    translations.push_back({GAPS_FIXTURE_KJV, "kjv_test", "en", "Test KJV", ""});
    std::vector<FixtureVerse> verses = default_fixture_verses();
    struct Span { int book, chapter, first, last, skip; };
    static const Span pair[] = {{42, 17, 1, 37, 0}, {44, 7, 1, 5, 0}, {44, 8, 1, 40, 37}, {44, 9, 2, 5, 0}};
    static const Span third[] = {{42, 17, 1, 37, 0}, {44, 7, 1, 7, 0}, {44, 8, 1, 40, 0}, {44, 9, 1, 5, 0}};
    for (const Span& s : pair) {
        for (int v = s.first; v <= s.last; ++v) {
            if (v == s.skip)
                continue;
            for (const FixtureVerse& verse : fixture_verse_in_both(s.book, s.chapter, v)) {
                if (!(verse.translation_id == DEFAULT_FIXTURE_EN && s.book == 42 && v == 36))
                    verses.push_back(verse);
            }
        }
    }
    for (const Span& s : third) {
        for (int v = s.first; v <= s.last; ++v)
            verses.push_back({GAPS_FIXTURE_KJV, s.book, s.chapter, v,
                              QStringLiteral("kjv %1:%2:%3 filler").arg(s.book).arg(s.chapter).arg(v)});
    }
    return write_fixture_db(path, translations, verses);
}

} // namespace versalume::fixture
