#pragma once

// The word search as it was ranked with FTS5's own bm25: a verse opening with
// the typed words first, then one holding them as a phrase, then bm25 (one
// word: bm25 alone), every word of three letters or more a prefix. The
// program's ranking is held to it by the tests and timed against it by the
// benchmarks. FTS5's bm25 counts the rows holding each word on every query.

#include "library.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <sqlite3.h>

namespace versalume::testing {

// The verses found, best first, up to limit, in translation (0: all); reads
// each text as the program does.
inline QList<VerseRef> fts5_ranked(sqlite3* db, const QStringList& words, int translation, int limit)
{
    QStringList terms;
    for (const QString& w : words)
        terms.append(QLatin1Char('"') + w + QLatin1Char('"') + (w.size() > 2 ? QStringLiteral("*") : QString()));
    const QByteArray match = terms.join(QLatin1Char(' ')).toUtf8();
    const QByteArray phrase = terms.join(QStringLiteral(" + ")).toUtf8();
    const QByteArray start = "^" + phrase;
    QByteArray sql = "SELECT m.book_id, m.chapter, m.verse, v.text FROM verses_fts"
                     " JOIN fts_map AS m ON m.rowid = verses_fts.rowid"
                     " JOIN verses AS v ON v.translation_id = m.translation_id"
                     " AND v.book_id = m.book_id AND v.chapter = m.chapter AND v.verse = m.verse"
                     " WHERE verses_fts MATCH ?1 AND (?2 = 0 OR m.translation_id = ?2) ORDER BY ";
    if (words.size() > 1)
        sql += "verses_fts.rowid NOT IN (SELECT rowid FROM verses_fts(?4)),"
               " verses_fts.rowid NOT IN (SELECT rowid FROM verses_fts(?5)), ";
    sql += "bm25(verses_fts), verses_fts.rowid LIMIT ?3";
    sqlite3_stmt* st = nullptr;
    QList<VerseRef> refs;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return refs;
    sqlite3_bind_text(st, 1, match.constData(), int(match.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, translation);
    sqlite3_bind_int(st, 3, limit);
    if (words.size() > 1) {
        sqlite3_bind_text(st, 4, start.constData(), int(start.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, phrase.constData(), int(phrase.size()), SQLITE_TRANSIENT);
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        sqlite3_column_text(st, 3);
        refs.append({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1), sqlite3_column_int(st, 2)});
    }
    sqlite3_finalize(st);
    return refs;
}

} // namespace versalume::testing
