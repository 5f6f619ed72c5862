// What the importer writes for the program: the schema stamp, the stored
// verse counts and the prefix index, on a new file and on a file written
// before them; and the ranking an operator sees on the bundled KJV.

#include "db_schema.h"
#include "fixture_db.h"
#include "library.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace versalume;
using versalume::fixture::refs_of;

namespace {

// Outcome of one importer run; code stays -1 unless the process finished in time and exited
// normally, so a crash or a hang never reads as success.
struct Run
{
    int code = -1;
    QString err;
};

Run import_bibles(const QStringList& args)
{
    Run run;
    QProcess process;
    // IMPORT_BIBLES_PATH is a string given at build time; the importer runs as a separate process
    // with the same arguments an operator would type.
    process.start(QStringLiteral(IMPORT_BIBLES_PATH), args);
    // Waits at most 300000 ms, five minutes; on timeout the Run keeps code -1 and an empty err.
    if (!process.waitForFinished(300000))
        return run;
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The first column of every row, as text.
QStringList column(const QString& db_path, const char* sql)
{
    QStringList rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    // Read-only, so a check cannot change the file it inspects. When open or prepare fails, the
    // result is the single row "error: " plus SQLite's message, so a comparison fails and the
    // message shows in the diff.
    if (sqlite3_open_v2(db_path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    } else {
        rows << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    }
    // Both calls run on every path: finalize and close accept null, and a failed open can still
    // leave a handle that has to be closed.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// The stamp, the prefix index and counts equal to what the verses say.
void check_current_layout(const QString& db)
{
    // The stamp must equal the importer's current SCHEMA_VERSION exactly.
    QCOMPARE(column(db, "PRAGMA user_version"), QStringList{QString::number(schema::SCHEMA_VERSION)});
    const QStringList fts = column(db, "SELECT sql FROM sqlite_schema WHERE name = 'verses_fts'");
    // The stored CREATE statement of verses_fts must name prefix='3 4', the FTS5 option that keeps
    // prefix indexes for 3- and 4-character prefixes; the message shows what was found.
    QVERIFY2(fts.size() == 1 && fts.first().contains("prefix='3 4'"), qPrintable(fts.join(';')));
    // EXCEPT leaves the stored rows that differ from the highest verse of their chapter, so 0
    // means every stored count matches. It compares with MAX(verse), not a count of rows, so a
    // chapter with a gap still counts up to its last verse.
    QCOMPARE(column(db, "SELECT count(*) FROM (SELECT translation_id, book_id, chapter, verses FROM verse_counts"
                        " EXCEPT SELECT translation_id, book_id, chapter, MAX(verse) FROM verses"
                        " GROUP BY translation_id, book_id, chapter)"),
             QStringList{"0"});
    // The EXCEPT above cannot see a chapter that has no verse_counts row; equal row counts close
    // that gap, so the two checks together mean exactly one matching row per chapter that has
    // verses.
    QCOMPARE(column(db, "SELECT (SELECT count(*) FROM verse_counts) = (SELECT count(*) FROM"
                        " (SELECT DISTINCT translation_id, book_id, chapter FROM verses))"),
             QStringList{"1"});
}


} // namespace

class TestImportSchema : public QObject
{
    Q_OBJECT

private slots:
    // A file written before the stamp gets it, its index is built again with
    // prefix terms, and what it held before still searches.
    void older_file_upgraded()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("bibles.sqlite");
        QVERIFY(fixture::write_default_fixture_db(db));
        // The fixture starts unstamped (user_version 0), which is the older layout this test
        // upgrades.
        QCOMPARE(column(db, "PRAGMA user_version"), QStringList{"0"});
        QFile tsv(dir.filePath("extra.tsv"));
        QVERIFY(tsv.open(QIODevice::WriteOnly));
        // A header, then two rows for book 43, chapter 13. Importing them into the existing file
        // is what brings the stamp, the counts and the rebuilt index.
        tsv.write("book_id\tchapter\tverse\ttext\n43\t13\t34\tA new commandment I give unto you, That ye love "
                  "one another\n43\t13\t35\tBy this shall all men know\n");
        tsv.close();
        const Run run = import_bibles({"--db", db, "--code", "en_extra", "--lang", "en", "--name", "Extra",
                                       tsv.fileName()});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        check_current_layout(db);

        const Library lib(db);
        // The fixture's two translations plus en_extra.
        QCOMPARE(lib.translations().size(), 3);
        QCOMPARE(lib.verse_count_in(fixture::DEFAULT_FIXTURE_RO, 43, 3), 21);
        // verse_count looks across translations, so it reports the new rows' highest verse, 35.
        QCOMPARE(lib.verse_count(43, 13), 35);
        // Romanian text that was in the file before the upgrade still matches a query typed
        // without diacritics after the index is rebuilt.
        QCOMPARE(refs_of(lib.search_text("fiindca dumnezeu")), QList<VerseRef>({{43, 3, 16}}));
        QCOMPARE(refs_of(lib.search_text("love one another", lib.translation_by_code("en_extra")->id)),
                 QList<VerseRef>({{43, 13, 34}}));
    }

    // A new file has the layout at once, and the counts follow a removal.
    void counts_follow_changes()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("bibles.sqlite");
        QFile tsv(dir.filePath("one.tsv"));
        QVERIFY(tsv.open(QIODevice::WriteOnly));
        tsv.write("book_id\tchapter\tverse\ttext\n1\t1\t1\tIn the beginning\n1\t1\t2\tAnd the earth\n");
        tsv.close();
        QCOMPARE(import_bibles({"--db", db, "--code", "en_one", "--lang", "en", "--name", "One", tsv.fileName()}).code,
                 0);
        // A file the importer creates from nothing must already have the current layout after its
        // first run.
        check_current_layout(db);
        // Reopening WriteOnly truncates, so the same TSV now holds three verses for a second
        // translation.
        QVERIFY(tsv.open(QIODevice::WriteOnly));
        tsv.write("book_id\tchapter\tverse\ttext\n1\t1\t1\tLa inceput\n1\t1\t2\tPamantul\n1\t1\t3\tSi\n");
        tsv.close();
        QCOMPARE(import_bibles({"--db", db, "--code", "ro_two", "--lang", "ro", "--name", "Two", tsv.fileName()}).code,
                 0);
        check_current_layout(db);
        // Across translations the highest verse of 1:1 is now ro_two's 3.
        QCOMPARE(Library(db).verse_count(1, 1), 3);
        QCOMPARE(import_bibles({"--db", db, "--remove", "ro_two"}).code, 0);
        check_current_layout(db);
        // After the removal the count drops back to en_one's 2, so stored counts are updated on
        // removal as well as on import.
        QCOMPARE(Library(db).verse_count(1, 1), 2);
    }

    // The bundled default texts, ranked the way an operator types.
    void defaults_rank_phrases_first()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("bibles.sqlite");
        const Run run = import_bibles({"--db", db, "--defaults"});
        // Skips only when the importer reports a missing module or library; any other failure
        // reaches the QVERIFY2 below and fails.
        if (run.code != 0 && (run.err.contains("no SWORD module") || run.err.contains("libsword")))
            QSKIP("the SWORD modules engKJV2006eb and engWEB2015eb are not installed");
        QVERIFY2(run.code == 0, qPrintable(run.err));
        check_current_layout(db);

        const Library lib(db);
        const int kjv = lib.translation_by_code("en_kjv")->id;
        const QList<VerseRef> beginning = refs_of(lib.search_text("in the beginning", kjv, 25));
        QVERIFY(!beginning.isEmpty());
        QCOMPARE(beginning.first(), (VerseRef{1, 1, 1}));
        const QList<VerseRef> love = refs_of(lib.search_text("love one another", kjv, 25));
        // The verse only has to be among the first three hits; on failure the message gives how
        // many hits came back.
        QVERIFY2(love.mid(0, 3).contains(VerseRef{43, 13, 34}), qPrintable(QString::number(love.size())));
        QCOMPARE(refs_of(lib.search_text("the lord is my shepherd", kjv, 25)).value(0), (VerseRef{19, 23, 1}));
        QCOMPARE(refs_of(lib.search_text("for god so loved", kjv, 25)).value(0), (VerseRef{43, 3, 16}));
        // These counts come from the installed module, not from a fixture.
        QCOMPARE(lib.chapter_count(19), 150);
        QCOMPARE(lib.verse_count(19, 119), 176);
    }
};

QTEST_GUILESS_MAIN(TestImportSchema)
#include "test_import_schema.moc"
