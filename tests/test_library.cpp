// The verse library over fixture databases built in a temporary folder.

#include "fixture_db.h"
#include "fts5_ranked.h"
#include "library.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <climits>
#include <memory>
#include <thread>

using namespace versalume;
using namespace versalume::fixture;

namespace {

// Short names for the fixture's two translation ids.
constexpr int RO = DEFAULT_FIXTURE_RO;
constexpr int EN = DEFAULT_FIXTURE_EN;


} // namespace

// Most slots share lib_ over the untouched default fixture; a test that needs a changed, broken or
// extra file writes it into dir_ under its own name and opens a separate Library on it.
class TestLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void index_and_translations();
    void duplicate_codes_and_null_license();
    void clamp_data();
    void clamp();
    void books_sorted();
    void names_and_labels();
    void stepping_through_the_bible();
    void chapters_verses_and_passages();
    void cache_evicts_by_insertion_order();
    void search_text();
    void both_layouts_data();
    void both_layouts();
    void stored_counts_and_newer_files();
    void phrase_ranks_first();
    void ranks_as_fts5_bm25();
    void search_in_every_translation();
    void two_threads();
    void missing_and_broken_databases();
    void awkward_folder_names();

private:
    // Lives for the whole test case, so every file written into it stays until the last slot ends.
    QTemporaryDir dir_;
    QString db_;
    std::unique_ptr<Library> lib_;
};

void TestLibrary::initTestCase()
{
    QVERIFY(dir_.isValid());
    db_ = dir_.filePath("bibles.sqlite");
    QVERIFY(write_default_fixture_db(db_));
    // Opened once here and never changed by any slot, so every slot sees the same default fixture.
    lib_ = std::make_unique<Library>(db_);
}

void TestLibrary::index_and_translations()
{
    const Library& lib = *lib_;
    QCOMPARE(lib.db_path(), db_);
    QCOMPARE(lib.books().size(), 66);
    QCOMPARE(lib.book_by_id(43)->abbr_ro, QString("IOAN"));
    // Ids outside 1..66 give null, not a placeholder book.
    QVERIFY(!lib.book_by_id(0) && !lib.book_by_id(67));
    QCOMPARE(lib.translations().size(), 2);
    QCOMPARE(lib.translations().at(0).code, QString("ro_test"));
    // A NULL license column reads as an empty QString.
    QCOMPARE(lib.translations().at(0).license, QString());   // NULL in the file
    QCOMPARE(lib.translations().at(1).license, QString("Public domain"));
    QCOMPARE(lib.translation_by_code("en_test")->id, EN);
    QCOMPARE(lib.translation_by_lang("ro")->code, QString("ro_test"));
    QVERIFY(!lib.translation_by_code("de_x") && !lib.translation_by_lang("de"));

    QCOMPARE(lib.chapter_count(1), 2);        // Genesis 2 only in en_test
    QCOMPARE(lib.chapter_count(66), 22);      // highest present, not a row count
    // A book without any verses has 0 chapters, the same as an id outside the table.
    QCOMPARE(lib.chapter_count(2), 0);
    QCOMPARE(lib.chapter_count(99), 0);
    QCOMPARE(lib.verse_count(43, 3), 21);
    QCOMPARE(lib.verse_count(1, 2), 3);
    // verse_count_in looks at one translation only: RO lacks 1:2 and gives 0, while verse_count
    // above gives 3 from any translation.
    QCOMPARE(lib.verse_count_in(RO, 1, 2), 0);
    QCOMPARE(lib.verse_count_in(EN, 1, 2), 3);
    QCOMPARE(lib.verse_count_in(RO, 43, 3), 21);
    // Verse 0 and the verse after the last both count as absent.
    QVERIFY(lib.exists(43, 3, 21) && !lib.exists(43, 3, 22) && !lib.exists(43, 3, 0));
    QCOMPARE(lib.stats(), QString("66 books, 2 translations, 6 chapters indexed"));
    QCOMPARE(lib.parse("ioan 3 16").book_id(), std::optional<int>(43));
}

void TestLibrary::duplicate_codes_and_null_license()
{
    const QString path = dir_.filePath("dupes.sqlite");
    // Three translations given out of id order, two sharing code "x" and two sharing lang "ro".
    QVERIFY(write_fixture_db(path, {{3, "x", "ro", "Third", ""}, {1, "x", "en", "First", ""},
                                    {2, "y", "ro", "Second", "CC"}},
                             {{1, 1, 1, 1, "a"}}));
    const Library lib(path);
    QCOMPARE(lib.translations().at(0).id, 1);                 // ascending id
    // Pins which duplicate wins: code "x" resolves to Third (id 3, not id 1) and lang "ro" to
    // Second (id 2, not id 3).
    QCOMPARE(lib.translation_by_code("x")->name, QString("Third"));
    QCOMPARE(lib.translation_by_lang("ro")->name, QString("Second"));
}

void TestLibrary::clamp_data()
{
    QTest::addColumn<int>("book");
    QTest::addColumn<int>("chapter");   // -1: absent
    QTest::addColumn<int>("verse");
    QTest::addColumn<int>("want_chapter");
    QTest::addColumn<int>("want_verse");
    QTest::newRow("absent") << 43 << -1 << -1 << 1 << 1;
    QTest::newRow("zeros") << 43 << 0 << 0 << 1 << 1;
    // Book 1 has 2 chapters and chapter 2 has 3 verses, so 999:999 clamps to 2:3.
    QTest::newRow("beyond") << 1 << 999 << 999 << 2 << 3;
    // INT_MAX does not overflow; it clamps to book 43's last chapter, 3, and its last verse, 21.
    QTest::newRow("huge") << 43 << INT_MAX << INT_MAX << 3 << 21;
    QTest::newRow("negative") << 19 << -5 << -5 << 1 << 1;
    QTest::newRow("inside") << 19 << 23 << 4 << 23 << 4;
    // Chapter 3 lies within book 66's 22 chapters and is kept, but it holds no verses, so the
    // verse falls to 1.
    QTest::newRow("chapter gap") << 66 << 3 << 4 << 3 << 1;
    // A book without verses and an id outside the table both give 1:1.
    QTest::newRow("no verses") << 2 << 7 << 9 << 1 << 1;
    QTest::newRow("outside table") << 80 << 7 << 9 << 1 << 1;
}

void TestLibrary::clamp()
{
    QFETCH(int, book);
    QFETCH(int, chapter);
    QFETCH(int, verse);
    QFETCH(int, want_chapter);
    QFETCH(int, want_verse);
    // -1 in the data table stands for nullopt, so one column serves both given and absent values.
    const auto opt = [](int v) { return v == -1 ? std::nullopt : std::optional<int>(v); };
    QCOMPARE(lib_->clamp(book, opt(chapter), opt(verse)), std::make_pair(want_chapter, want_verse));
}

void TestLibrary::books_sorted()
{
    const auto ids = [](const QList<Book>& books) {
        QList<int> out;
        for (const Book& b : books)
            out.append(b.id);
        return out;
    };
    const QList<int> canonical = ids(lib_->books_sorted());
    QCOMPARE(canonical.size(), 66);
    // The canonical order with no other arguments is ascending id.
    QVERIFY(std::is_sorted(canonical.begin(), canonical.end()));
    QCOMPARE(lib_->books_sorted("canonical", "ro", "NT").size(), 27);
    QCOMPARE(lib_->books_sorted("canonical", "ro", "OT").front().id, 1);
    // An unknown testament filter such as "XX" leaves all 66 books.
    QCOMPARE(lib_->books_sorted("canonical", "ro", "XX").size(), 66);

    // "1 Ioan" sorts among the I's right after "Ioan"; diacritics do not
    // scatter the list ("Împărați" reads as "imparati", "Țefania" as "tefania").
    const QList<int> ro = ids(lib_->books_sorted("alpha", "ro"));
    QCOMPARE(ro.size(), 66);
    QCOMPARE(ro.front(), 30);   // Amos
    // A window of 14 ids starting at book 59 pins the whole run of the I's in Romanian order.
    QCOMPARE(ro.mid(ro.indexOf(59), 14), QList<int>({59, 24, 11, 12, 43, 62, 63, 64, 29, 32, 6, 18, 23, 65}));
    QCOMPARE(ro.at(ro.indexOf(36) + 1), 52);   // Țefania, 1 Tesaloniceni
    const QList<int> en = ids(lib_->books_sorted("alpha", "en"));
    // English has its own order; a window of 12 ids from book 59 pins it.
    QCOMPARE(en.mid(en.indexOf(59), 12), QList<int>({59, 24, 18, 29, 43, 62, 63, 64, 32, 6, 65, 7}));
    const QList<int> nt = ids(lib_->books_sorted("alpha", "en", "NT"));
    QCOMPARE(nt.size(), 27);
    QCOMPARE(nt.front(), 44);   // Acts
}

void TestLibrary::names_and_labels()
{
    QCOMPARE(lib_->reference_label(43, 3, 16), QString("Ioan 3:16"));
    QCOMPARE(lib_->reference_label(43, 3, 16, "en"), QString("John 3:16"));
    // An unknown language falls back to the English names.
    QCOMPARE(lib_->reference_label(43, 3, 16, "de"), QString("John 3:16"));
    // An end verse past the start gives a range; an end equal to or before the start gives the
    // single verse.
    QCOMPARE(lib_->reference_label(43, 3, 16, "ro", 18), QString("Ioan 3:16-18"));
    QCOMPARE(lib_->reference_label(43, 3, 16, "ro", 16), QString("Ioan 3:16"));
    QCOMPARE(lib_->reference_label(43, 3, 16, "ro", 15), QString("Ioan 3:16"));
    QCOMPARE(lib_->book_name(0), QString("?"));
    QCOMPARE(lib_->book_abbr(67), QString("???"));
    // Abbreviations are uppercase, keep diacritics and join a leading digit without a space.
    QCOMPARE(lib_->book_abbr(11, "ro"), QString::fromUtf8("1ÎMPĂ"));
    QCOMPARE(lib_->book_abbr(1, "en"), QString("GENE"));
    QCOMPARE(lib_->book_abbr(62, "ro"), QString("1IOAN"));
    QCOMPARE(lib_->book_abbr(62, "en"), QString("1JOHN"));
    // Book::abbr and Library::book_abbr differ for the same book and language: "JOHN" here against
    // "1JOHN" above.
    QCOMPARE(lib_->book_by_id(62)->abbr("en"), QString("JOHN"));
}

void TestLibrary::stepping_through_the_bible()
{
    using R = std::optional<VerseRef>;
    QCOMPARE(lib_->next_verse(43, 3, 16), R(VerseRef{43, 3, 17}));
    // Verse 5 is the last of 1:1, so the next verse crosses into chapter 2.
    QCOMPARE(lib_->next_verse(1, 1, 5), R(VerseRef{1, 2, 1}));
    // The next verse crosses into the next book.
    QCOMPARE(lib_->next_verse(65, 1, 25), R(VerseRef{66, 1, 1}));
    QCOMPARE(lib_->next_verse(3, 1, 1), R(VerseRef{4, 1, 1}));   // books without verses too
    // The last verse of the last book and the first verse of the first book have no neighbour:
    // nullopt.
    QCOMPARE(lib_->next_verse(66, 22, 21), R());
    QCOMPARE(lib_->prev_verse(1, 1, 1), R());
    QCOMPARE(lib_->prev_verse(2, 1, 1), R(VerseRef{1, 2, 3}));
    QCOMPARE(lib_->prev_verse(1, 2, 1), R(VerseRef{1, 1, 5}));
    // Stepping back into a book without verses gives 0:0 in that book rather than skipping past
    // it.
    QCOMPARE(lib_->prev_verse(3, 1, 1), R(VerseRef{2, 0, 0}));   // previous book has no verses
    QCOMPARE(lib_->prev_verse(43, 3, 17)->as_tuple(), std::make_tuple(43, 3, 16));
}

void TestLibrary::chapters_verses_and_passages()
{
    const Chapter ro = lib_->get_chapter(RO, 43, 3);
    // Keyed by verse number: 21 verses less the missing 17 leaves 20.
    QCOMPARE(ro.size(), 20);
    QVERIFY(!ro.contains(17));
    QVERIFY(ro.value(16).startsWith(QString::fromUtf8("Fiindcă atât")));
    QVERIFY(lib_->get_chapter(RO, 1, 2).isEmpty());    // missing in this translation
    QVERIFY(lib_->get_chapter(77, 43, 3).isEmpty());   // unknown translation
    QVERIFY(lib_->get_chapter(RO, 0, 1).isEmpty());
    QCOMPARE(lib_->get_verse(EN, 19, 23, 1), std::optional<QString>("The LORD is my shepherd; I shall not want."));
    QCOMPARE(lib_->get_verse(RO, 43, 3, 17), std::optional<QString>());

    const QString v15 = lib_->get_verse(RO, 43, 3, 15).value();
    const QString v16 = lib_->get_verse(RO, 43, 3, 16).value();
    const QString v18 = lib_->get_verse(RO, 43, 3, 18).value();
    // With no end, an end of 0, an end equal to the start or an end before it, the passage is the
    // one verse.
    QCOMPARE(lib_->get_passage(RO, 43, 3, 16), v16);
    QCOMPARE(lib_->get_passage(RO, 43, 3, 16, 0), v16);
    QCOMPARE(lib_->get_passage(RO, 43, 3, 16, 16), v16);
    QCOMPARE(lib_->get_passage(RO, 43, 3, 16, 2), v16);
    // Missing verses inside the range are skipped, and the others are joined by single spaces.
    QCOMPARE(lib_->get_passage(RO, 43, 3, 15, 18), v15 + " " + v16 + " " + v18);   // 17 missing
    // An end of INT_MAX stops at the chapter's last verse without overflowing.
    QCOMPARE(lib_->get_passage(RO, 43, 3, 21, INT_MAX), lib_->get_verse(RO, 43, 3, 21).value());
    // A start verse that does not exist gives an empty string, even when an end is given.
    QCOMPARE(lib_->get_passage(RO, 43, 3, 17), QString());
    QCOMPARE(lib_->get_passage(RO, 43, 3, 30, 40), QString());

    // Fetches 1:2 in every translation; even RO's empty result is cached, so at least two entries
    // exist.
    lib_->prefetch(1, 2);
    QVERIFY(lib_->cached_chapters() >= 2);
}

void TestLibrary::cache_evicts_by_insertion_order()
{
    // A private library whose file disappears: a chapter in the cache is
    // still served, one that was evicted needs a new thread's connection,
    // which can no longer be opened.
    const QString path = dir_.filePath("evict.sqlite");
    QVERIFY(write_default_fixture_db(path));
    const Library lib(path);
    // Inserted first, so it is the first to be evicted.
    lib.get_chapter(RO, 43, 3);                    // the oldest entry
    lib.get_chapter(EN, 19, 23);
    // 2 + 510 gives 512 distinct chapters, the number the cache then holds.
    for (int i = 0; i < 510; ++i)
        lib.get_chapter(RO, 2, 100 + i);           // empty chapters are cached too
    QCOMPARE(lib.cached_chapters(), 512);
    // Looking up a cached chapter does not move it, so eviction follows insertion order, not
    // recent use.
    lib.get_chapter(RO, 43, 3);                    // a lookup does not refresh it
    // The 513th insertion evicts 43:3, the oldest entry, and the count stays at 512.
    lib.get_chapter(RO, 2, 99);                    // the 513th insertion
    QCOMPARE(lib.cached_chapters(), 512);
#ifdef Q_OS_WIN
    QSKIP("Windows does not delete a file that an open connection holds: the counts above are checked");
#endif
    // The file is deleted, so only connections that are already open can still read it.
    QVERIFY(QFile::remove(path));

    bool evicted_fails = false;
    bool kept_served = false;
    // A new thread has no connection yet: reading the evicted 43:3 needs one and throws
    // DatabaseError, while 19:23, still cached, comes back with its 6 verses without touching the
    // file.
    std::thread reader([&] {
        try {
            lib.get_chapter(RO, 43, 3);
        } catch (const DatabaseError&) {
            evicted_fails = true;
        }
        try {
            kept_served = lib.get_chapter(EN, 19, 23).size() == 6;
        } catch (const DatabaseError&) {
        }
        // Must not throw even though every read fails; an exception escaping a std::thread calls
        // std::terminate and would end the test run.
        lib.prefetch(43, 3);   // errors are swallowed per translation
    });
    reader.join();
    QVERIFY(evicted_fails);
    QVERIFY(kept_served);
}

void TestLibrary::search_text()
{
    const QList<SearchHit> hits = lib_->search_text("fiindca dumnezeu");
    // A query without diacritics matches text that has them, "fiindca" for "Fiindcă".
    QCOMPARE(refs_of(hits), QList<VerseRef>({VerseRef{43, 3, 16}}));
    QVERIFY(hits.front().second.startsWith(QString::fromUtf8("Fiindcă")));
    QCOMPARE(refs_of(lib_->search_text(QString::fromUtf8("Dumnezeu"), RO)).size(), 2);
    QCOMPARE(refs_of(lib_->search_text("Dumnezeu", EN)).size(), 0);
    // A partial word, "beginn", matches as a prefix.
    QCOMPARE(refs_of(lib_->search_text("beginn", EN)), QList<VerseRef>({VerseRef{1, 1, 1}}));
    // Translation 0 still returns hits, here capped by the limit of 5; a limit of 0 returns none.
    QCOMPARE(lib_->search_text("fill", 0, 5).size(), 5);
    QCOMPARE(lib_->search_text("fill", std::nullopt, 0).size(), 0);
    // Quotes and brackets are dropped, not spliced into the query.
    QCOMPARE(refs_of(lib_->search_text("\"loved) the' world")), QList<VerseRef>({VerseRef{43, 3, 16}}));

    QCOMPARE(lib_->search_text("!!!").size(), 0);
    QCOMPARE(lib_->search_text("").size(), 0);
    // FTS5 keywords on their own are searched as plain words, and no verse holds them.
    QCOMPARE(lib_->search_text("OR").size(), 0);          // a word no verse holds, not an operator
    QCOMPARE(lib_->search_text("AND NOT").size(), 0);
    QCOMPARE(lib_->search_text("zzzzqq").size(), 0);
}

// A file from before the stamp and one the importer writes today answer
// alike: same counts, same hits, same ranking.
void TestLibrary::both_layouts_data()
{
    QTest::addColumn<bool>("stamped");
    QTest::newRow("unstamped file") << false;
    QTest::newRow("current file") << true;
}
void TestLibrary::both_layouts()
{
    QFETCH(bool, stamped);
    // Each row writes its own file, so the stamped row never reuses the unstamped one.
    const QString path = dir_.filePath(stamped ? "current.sqlite" : "unstamped.sqlite");
    QVERIFY(write_default_fixture_db(path));
    if (stamped)
        QVERIFY(stamp_fixture_db(path));
    const Library lib(path);
    // Every answer is compared with lib_, which is the unstamped default, so both layouts must
    // agree on each one.
    QCOMPARE(lib.stats(), lib_->stats());
    // Book 2 has no chapters: the inner loop never runs, but its chapter count is still compared.
    for (int book : {1, 19, 43, 65, 66, 2}) {
        QCOMPARE(lib.chapter_count(book), lib_->chapter_count(book));
        for (int chapter = 1; chapter <= lib.chapter_count(book); ++chapter) {
            QCOMPARE(lib.verse_count(book, chapter), lib_->verse_count(book, chapter));
            QCOMPARE(lib.verse_count_in(RO, book, chapter), lib_->verse_count_in(RO, book, chapter));
        }
    }
    QCOMPARE(lib.verse_count_in(RO, 43, 3), 21);
    QCOMPARE(lib.verse_count_in(RO, 1, 2), 0);
    QCOMPARE(lib.verse_count(1, 2), 3);
    for (const char* query : {"fiindca dumnezeu", "beginn", "the lord is my", "fill", "la inceput"}) {
        QCOMPARE(refs_of(lib.search_text(query, std::nullopt, 8)),
                 refs_of(lib_->search_text(query, std::nullopt, 8)));
    }
    QCOMPARE(refs_of(lib.search_text("the lord is my", EN)), QList<VerseRef>({VerseRef{19, 23, 1}}));
}

// A stamped file's stored counts are what the library uses (it never counts
// the verses itself); a file from a newer importer is refused with a reason.
void TestLibrary::stored_counts_and_newer_files()
{
    const QString path = dir_.filePath("stamped.sqlite");
    QVERIFY(write_default_fixture_db(path));
    QVERIFY(stamp_fixture_db(path));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // Sets every stored count of book 19 to 7, which disagrees with the verses, so reading 7 back
    // proves the counts come from verse_counts.
    QCOMPARE(sqlite3_exec(db, "UPDATE verse_counts SET verses = 7 WHERE book_id = 19", nullptr, nullptr,
                          nullptr), SQLITE_OK);
    sqlite3_close(db);
    {
        const Library lib(path);
        QCOMPARE(lib.verse_count(19, 23), 7);
        QCOMPARE(lib.verse_count_in(EN, 19, 23), 7);
    }

    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // One past the version this build knows stands for a file from a newer importer.
    const QByteArray newer = "PRAGMA user_version = " + QByteArray::number(schema::SCHEMA_VERSION + 1);
    QCOMPARE(sqlite3_exec(db, newer.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    try {
        Library lib(path);
        QFAIL("a file from a newer importer must not open");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.reason().contains("newer importer"), qPrintable(e.reason()));
    }
}

// Typed words at the start of a verse, then as a phrase anywhere, then in
// any order, whatever bm25 alone would prefer (the last verse is the
// shortest and would come first).
void TestLibrary::phrase_ranks_first()
{
    const QString path = dir_.filePath("phrases.sqlite");
    // The rows are built so the orders differ: 1:1:1 begins with the words, 43:1:2 holds them as a
    // phrase in the middle, 1:1:2 holds them out of order and is the shortest.
    QVERIFY(write_fixture_db(path, {{1, "en_p", "en", "P", ""}},
                             {{1, 43, 1, 2, "The same was in the beginning with God."},
                              {1, 1, 1, 1, "In the beginning God created the heaven and the earth."},
                              {1, 1, 1, 2, "the beginning in"},
                              {1, 62, 3, 11, "that we should love one another."},
                              {1, 62, 3, 12, "another one love"},
                              {1, 62, 2, 15, "Love not the world"}}));
    // The same file runs first unstamped, then stamped in place, and must give the same results
    // both times.
    for (bool stamped : {false, true}) {
        if (stamped)
            QVERIFY(stamp_fixture_db(path));
        const Library lib(path);
        QCOMPARE(refs_of(lib.search_text("in the beginning")),
                 QList<VerseRef>({{1, 1, 1}, {43, 1, 2}, {1, 1, 2}}));
        // The last typed word is taken as a prefix, so "begin" ranks exactly like "beginning".
        QCOMPARE(refs_of(lib.search_text("in the begin")),
                 QList<VerseRef>({{1, 1, 1}, {43, 1, 2}, {1, 1, 2}}));
        QCOMPARE(refs_of(lib.search_text("love one another")), QList<VerseRef>({{62, 3, 11}, {62, 3, 12}}));
        // Words FTS5 would read as operators are words like any other.
        QCOMPARE(refs_of(lib.search_text("love NOT")), QList<VerseRef>({{62, 2, 15}}));
        QCOMPARE(lib.search_text("love OR").size(), 0);
        // "NEAR" on its own is a word no verse holds, so there are no hits.
        QCOMPARE(refs_of(lib.search_text("NEAR")), QList<VerseRef>());
    }
}

// The ranking counts the rows holding each word once and then remembers
// them; it orders exactly as FTS5's own bm25 did behind the phrase ranks.
void TestLibrary::ranks_as_fts5_bm25()
{
    const QString path = dir_.filePath("bm25.sqlite");
    QVERIFY(write_default_fixture_db(path));
    QVERIFY(stamp_fixture_db(path));
    const Library lib(path);
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Single words and pairs, common and rare, in both languages.
    for (const char* query : {"the", "fill", "god", "dumnezeu", "in the", "the lord", "of the", "lumina"}) {
        const QStringList words = QString::fromLatin1(query).split(' ');
        // 0 runs the query over all translations; EN and RO each run it over one.
        for (int translation : {0, EN, RO}) {
            // testing::fts5_ranked gives the order FTS5 itself produces on this second, read-only
            // connection, capped at 40.
            const QList<VerseRef> expected = testing::fts5_ranked(db, words, translation, 40);
            const auto show = [](const QList<VerseRef>& refs) {
                QStringList out;
                for (const VerseRef& r : refs)
                    out.append(QStringLiteral("%1:%2:%3").arg(r.book_id).arg(r.chapter).arg(r.verse));
                return out.join(' ');
            };
            // On a mismatch the message lists both orders as book:chapter:verse.
            QVERIFY2(refs_of(lib.search_text(query, translation, 40)) == expected,
                     qPrintable(QStringLiteral("%1 in %2: %3 / fts5 %4")
                                    .arg(QLatin1String(query))
                                    .arg(translation)
                                    .arg(show(refs_of(lib.search_text(query, translation, 40))), show(expected))));
            // Asked again, from the counts it keeps: the same.
            QCOMPARE(refs_of(lib.search_text(query, translation, 40)), expected);
        }
    }
    sqlite3_close(db);
}

// Words of any imported language find verses; each reference is listed once,
// at its best rank across the translations, with the text it matched in (the
// preferred translation's when that matched too).
void TestLibrary::search_in_every_translation()
{
    // English words with a Romanian primary: the verse, in English.
    QList<VerseHit> hits = lib_->search_verses("shepherd", 40, RO);
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits.front().ref, (VerseRef{19, 23, 1}));
    QCOMPARE(hits.front().translation_id, EN);
    QVERIFY(hits.front().text.startsWith("The LORD is my shepherd"));
    // Romanian words, typed without diacritics, with an English primary.
    hits = lib_->search_verses("pastorul meu", 40, EN);
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits.front().translation_id, RO);

    const QString path = dir_.filePath("every.sqlite");
    // Translations 1 and 3 are both "ro". Book 1, chapter 1, verse 1 is in all three translations;
    // the other verses each appear in one, one of them with the words out of order.
    QVERIFY(write_fixture_db(path, {{1, "ro_a", "ro", "A", ""}, {2, "en_a", "en", "B", ""}, {3, "ro_b", "ro", "C", ""}},
                             {{1, 1, 1, 1, "La început era Cuvântul"},
                              {3, 1, 1, 1, "La început era Cuvântul, zice"},
                              {2, 1, 1, 1, "In the beginning was the Word"},
                              {1, 43, 1, 1, "Cuvântul era la început"},
                              {2, 43, 1, 2, "The Word was in the beginning with God"},
                              {3, 43, 1, 3, "Toate au fost făcute prin Cuvântul"},
                              {2, 62, 1, 1, "beginning Word was in the"},
                              {1, 19, 1, 1, "Ferice de omul"}}));
    for (bool stamped : {false, true}) {
        if (stamped)
            QVERIFY(stamp_fixture_db(path));
        const Library lib(path);
        // Genesis 1:1 matched in all three translations and comes once, first
        // (it begins with the words), in the preferred translation's text.
        hits = lib.search_verses("la inceput", 40, 3);
        QCOMPARE(hits.size(), 2);
        QCOMPARE(hits.at(0).ref, (VerseRef{1, 1, 1}));
        QCOMPARE(hits.at(0).translation_id, 3);
        QCOMPARE(hits.at(0).text, QString::fromUtf8("La început era Cuvântul, zice"));
        QCOMPARE(hits.at(1).ref, (VerseRef{43, 1, 1}));
        // Ranked across the translations: the opening, then the phrase, then
        // the words in any order, whichever translation holds them.
        hits = lib.search_verses("in the beginning", 40, 1);
        QCOMPARE(hits.size(), 3);
        QCOMPARE(hits.at(0).ref, (VerseRef{1, 1, 1}));
        QCOMPARE(hits.at(0).translation_id, 2);   // the preferred one did not match
        QCOMPARE(hits.at(1).ref, (VerseRef{43, 1, 2}));
        // 62:1:1 has the words out of order and so comes last, after the opening match and the
        // phrase match.
        QCOMPARE(hits.at(2).ref, (VerseRef{62, 1, 1}));
        // The limit counts references, not rows of every translation.
        QCOMPARE(lib.search_verses("cuvantul", 2).size(), 2);
        QCOMPARE(lib.search_verses("cuvantul", 40).size(), 3);
        QCOMPARE(lib.search_verses("cuvantul", 0).size(), 0);
        // Without a preference a verse keeps its best-ranked text (bm25
        // favours the shorter of the two Romanian texts).
        QCOMPARE(lib.search_verses("la inceput", 40).at(0).translation_id, 1);
        QCOMPARE(lib.search_verses("!!!").size(), 0);
        // search_verses gives nothing for a query FTS5 rejects; it does not throw.
        QCOMPARE(lib.search_verses("love OR").size(), 0);   // rejected by FTS5: nothing
        QCOMPARE(lib.search_verses("zzzzqq").size(), 0);
    }
}

void TestLibrary::two_threads()
{
    const QString path = dir_.filePath("threads.sqlite");
    QVERIFY(write_default_fixture_db(path));
    const Library lib(path);
    const QString john = lib.get_verse(EN, 43, 3, 16).value();
    std::atomic<int> failures{0};
    // Thread a reads book 2's chapters 0..299 and thread b 350..649: 600 distinct entries between
    // them, more than the 512 the cache held above, so evictions happen while the other thread
    // reads.
    const auto work = [&](int seed) {
        for (int i = 0; i < 300; ++i) {
            const int chapter = (i + seed) % 700;   // forces evictions as well
            lib.get_chapter(RO, 2, chapter);
            // Compared with the value read before the threads start; any difference is counted on
            // the atomic counter.
            if (lib.get_verse(EN, 43, 3, 16) != john)
                ++failures;
            // A search runs every 50th turn, alongside the other thread's reads, and must give
            // exactly one hit for "world".
            if (i % 50 == 0 && lib.search_text("world").size() != 1)
                ++failures;
        }
    };
    std::thread a(work, 0);
    std::thread b(work, 350);
    a.join();
    b.join();
    QCOMPARE(failures.load(), 0);
    // The cache stays within its bound after use from both threads.
    QVERIFY(lib.cached_chapters() <= Library::CACHE_CAPACITY);
}

void TestLibrary::missing_and_broken_databases()
{
    // The folder "none" does not exist, so the file cannot be there.
    const QString missing = dir_.filePath("none/bibles.sqlite");
    try {
        Library lib(missing);
        QFAIL("a missing file must not open");
    } catch (const DatabaseNotFoundError& e) {
        // The exact text is checked, including the second line that tells how to rebuild.
        QCOMPARE(e.message(), QString("Bible database not found at %1.\nRun:  tools/import_bibles --defaults")
                                  .arg(missing));
    }

    const QString garbage = dir_.filePath("garbage.sqlite");
    QFile file(garbage);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' are not a SQLite file; the reason is SQLite's own error text.
    file.write(QByteArray(4096, 'x'));
    file.close();
    try {
        Library lib(garbage);
        QFAIL("a file that is no database must not open");
    } catch (const DatabaseError& e) {
        QCOMPARE(e.path(), garbage);
        QCOMPARE(e.reason(), QString("file is not a database"));
        QVERIFY(e.message().contains(garbage) && e.message().contains(e.reason()));
        // Ends with the remedy line of the missing database's message.
        QVERIFY(e.message().endsWith("\nMove that file away, then\nRun:  tools/import_bibles --defaults"));
    }

    // A zero-byte file says so, and how to rebuild it.
    const QString empty = dir_.filePath("empty.sqlite");
    // A zero-byte file gets a message of its own instead of SQLite's "not a database".
    QFile zero(empty);
    QVERIFY(zero.open(QIODevice::WriteOnly));
    zero.close();
    try {
        Library lib(empty);
        QFAIL("an empty file must not open");
    } catch (const DatabaseError& e) {
        QCOMPARE(e.path(), empty);
        QCOMPARE(e.message(), QString("The Bible database at %1 is empty (0 bytes): it has to be built again.\n"
                                      "Run:  tools/import_bibles --defaults").arg(empty));
    }

    // A real SQLite file without the word-search tables.
    const QString partial = dir_.filePath("partial.sqlite");
    QVERIFY(write_default_fixture_db(partial));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(partial.toUtf8().constData(), &db), SQLITE_OK);
    // Without fts_map the Library refuses to open, with SQLite's "no such table" message as the
    // reason.
    QCOMPARE(sqlite3_exec(db, "DROP TABLE fts_map", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    try {
        Library lib(partial);
        QFAIL("a database without fts_map must not open");
    } catch (const DatabaseError& e) {
        QCOMPARE(e.reason(), QString("no such table: fts_map"));
    }
    // A folder path raises DatabaseNotFoundError, like a missing file, not DatabaseError.
    QVERIFY_THROWS_EXCEPTION(DatabaseNotFoundError, Library(dir_.path()));   // a folder is no file
}

void TestLibrary::awkward_folder_names()
{
    // "?" cannot be part of a file name on Windows.
#ifdef Q_OS_WIN
    const QString folder = dir_.filePath(QString::fromUtf8("Biserica 100% #2ă/data"));
#else
    // '%', '#' and '?' have special meaning in SQLite URI file names, and the folder also has a
    // non-ASCII letter; opening, reading and searching must all work under this path.
    const QString folder = dir_.filePath(QString::fromUtf8("Biserica 100% #2?ă/data"));
#endif
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/bibles.sqlite";
    QVERIFY(write_default_fixture_db(path));
    const Library lib(path);
    QCOMPARE(lib.translations().size(), 2);
    QCOMPARE(lib.get_chapter(RO, 19, 23).size(), 6);
    QCOMPARE(lib.search_text("shepherd").size(), 1);
}

QTEST_GUILESS_MAIN(TestLibrary)
#include "test_library.moc"
