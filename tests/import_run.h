/*
 * Runs the import tool as a child process and reads back the SQLite database it writes.
 * import_bibles starts the executable whose path IMPORT_BIBLES_PATH supplies at build time, waits
 * for it, and returns the exit code and both output streams; without that macro every run reports
 * code -1 and empty text. write puts input files into a temporary folder. query, verse_text,
 * search and check_index open the result read-only and turn each row into its columns joined by
 * "|", so tests compare plain strings.
 */
#pragma once

// The importer run as a process, and what the tests read back from the
// database it writes.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

// Result of one run; code stays -1 when the process timed out, crashed or was never started.
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// Starts the importer without waiting for it.
void start_import(QProcess& process, const QStringList& args)
{
#ifdef IMPORT_BIBLES_PATH
    process.start(QStringLiteral(IMPORT_BIBLES_PATH), args);
#else
    Q_UNUSED(process);
    Q_UNUSED(args);
#endif
}

Run import_bibles(const QStringList& args,
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    Run run;
#ifdef IMPORT_BIBLES_PATH
    QProcess process;
    process.setProcessEnvironment(environment);
    start_import(process, args);
    // Waits up to five minutes; on a timeout the run comes back with code -1 and no output read.
    if (!process.waitForFinished(300000))
        return run;
    // A crash counts as -1, so it can never match an expected exit code.
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Read as on Linux: Windows' text-mode output ends lines with "\r\n".
    run.out = QString::fromUtf8(process.readAllStandardOutput()).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    run.err = QString::fromUtf8(process.readAllStandardError()).replace(QLatin1String("\r\n"), QLatin1String("\n"));
#else
    Q_UNUSED(args);
    Q_UNUSED(environment);
#endif
    return run;
}

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    // Creates the parent folders a name with slashes needs before the file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write aborts the whole test binary, because later checks would otherwise read a
    // partial fixture.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray bytes(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Rows of a query, each as its columns joined by "|".
QStringList query(const QString& db_path, const QString& sql)
{
    QStringList rows;
    sqlite3* db = nullptr;
    // Opened read-only, so a query never changes the database under test; a failed open can still
    // leave a handle, which is closed here.
    if (sqlite3_open_v2(db_path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        // A single "cannot open" row makes a comparison fail visibly instead of comparing two
        // empty lists.
        return {QStringLiteral("cannot open")};
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        // A prepare error becomes one row carrying SQLite's message, so it shows up in the failed
        // comparison.
        rows << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            rows << columns.join(QLatin1Char('|'));
        }
    }
    // Finalizing a null statement does nothing, so this line serves both branches.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

QString verse_text(const QString& db, const QString& code, int book, int chapter, int verse)
{
    const QStringList rows = query(db, QStringLiteral("SELECT v.text FROM verses v JOIN translations t "
                                                      "ON t.id = v.translation_id WHERE t.code = '%1' AND "
                                                      "v.book_id = %2 AND v.chapter = %3 AND v.verse = %4")
                                           .arg(code).arg(book).arg(chapter).arg(verse));
    // An empty string when no verse matches.
    return rows.value(0);
}

// "book:chapter:verse" of every verse the full-text index finds, through
// fts_map as the program reads it.
QStringList search(const QString& db, const QString& match)
{
    // Each row starts with the translation id, giving translation:book:chapter:verse. Rows are
    // ordered by the fts_map rowid, so repeated runs list the rows in the same order.
    return query(db, QStringLiteral("SELECT m.translation_id || ':' || m.book_id || ':' || m.chapter || ':' || m.verse "
                                    "FROM verses_fts f JOIN fts_map m ON m.rowid = f.rowid "
                                    "WHERE verses_fts MATCH '%1' ORDER BY m.rowid").arg(match));
}

// Every index row points at a verse, and every verse has one.
void check_index(const QString& db)
{
    // The join count equals the verse count only when map rows and verses pair up. The second
    // comparison adds a check that catches map rows pointing at no verse, which the join would
    // simply drop.
    QCOMPARE(query(db, QStringLiteral("SELECT count(*) FROM verses")),
             query(db, QStringLiteral("SELECT count(*) FROM fts_map m JOIN verses v ON v.translation_id = "
                                      "m.translation_id AND v.book_id = m.book_id AND v.chapter = m.chapter "
                                      "AND v.verse = m.verse")));
    QCOMPARE(query(db, QStringLiteral("SELECT count(*) FROM verses")),
             query(db, QStringLiteral("SELECT count(*) FROM fts_map")));
}

} // namespace
