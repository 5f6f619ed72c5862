// The service plan: reading references typed or pasted, editing the list,
// where the service is, the text file in both languages and the copy kept
// beside the settings.

#include "fixture_db.h"
#include "library.h"
#include "service_plan.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace versalume;
using namespace versalume::fixture;

namespace {

// verse_end 0 stands for a single verse. The "16-16" row expects exactly this form, and the test
// compares verse_end explicitly.
RefTriple ref(int book, int chapter, int verse, int verse_end = 0)
{
    return RefTriple{book, chapter, verse, verse_end};
}

// Row labels in the plan's current language. For an unread row the label is the text as it was
// written.
QStringList labels(const ServicePlan& plan)
{
    QStringList out;
    for (int row = 0; row < plan.count(); ++row)
        out << plan.label(row);
    return out;
}

// True only when every byte was written.
bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The marker makes a missing file compare unequal to any expected content, including an empty one.
QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Registers the types so they can be QTest data columns and be fetched with QFETCH.
Q_DECLARE_METATYPE(versalume::PlanProblem)
Q_DECLARE_METATYPE(versalume::RefTriple)

class TestServicePlan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reading_one_reference_data();
    void reading_one_reference();
    void every_label_reads_back_in_both_languages();
    void pasted_text_keeps_every_line();
    void editing_and_where_the_service_is();
    void model_moves_like_a_qt_model();
    void text_file_round_trip_data();
    void text_file_round_trip();
    void files_in_other_encodings();
    void unreadable_and_unwritable_files();
    void kept_across_restarts();

private:
    // One folder for the whole test case, since initTestCase runs once. Each test therefore uses
    // its own file names.
    QTemporaryDir dir_;
    std::unique_ptr<Library> lib_;    // the default fixture
    // Every book, chapter 1 with 3 verses, in one translation. It lets labels be checked for all
    // 66 books.
    std::unique_ptr<Library> all_;    // every book, chapter 1 with 3 verses
};

void TestServicePlan::initTestCase()
{
    QVERIFY(dir_.isValid());
    const QString db = dir_.filePath("bibles.sqlite");
    QVERIFY(write_default_fixture_db(db));
    lib_ = std::make_unique<Library>(db);

    std::vector<FixtureVerse> verses;
    for (int book = 1; book <= 66; ++book) {
        for (int verse = 1; verse <= 3; ++verse)
            verses.push_back({1, book, 1, verse, QStringLiteral("v")});
    }
    const QString all = dir_.filePath("all.sqlite");
    QVERIFY(write_fixture_db(all, {{1, "ro_t", "ro", "T", ""}}, verses));
    all_ = std::make_unique<Library>(all);
}

void TestServicePlan::reading_one_reference_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<RefTriple>("expected");
    QTest::addColumn<PlanProblem>("problem");
    // Compared only for readable rows, so unreadable rows may pass any value here.
    const RefTriple none;
    const auto ok = PlanProblem::None;
    QTest::newRow("verse") << "ioan 3 16" << ref(43, 3, 16) << ok;
    // A known book name whose chapter the fixture lacks is reported as NoSuchChapter, not as
    // NotAReference.
    QTest::newRow("book not in the database") << "1 cor 13 4-7" << none << PlanProblem::NoSuchChapter;
    QTest::newRow("passage in the fixture") << "  ioan 3:16-18 " << ref(43, 3, 16, 18) << ok;
    QTest::newRow("romanian label") << QString::fromUtf8("Ioan 3:16-18") << ref(43, 3, 16, 18) << ok;
    QTest::newRow("english label") << "John 3:16-18" << ref(43, 3, 16, 18) << ok;
    // A chapter alone becomes verses 1 to the last one: Psalm 23 has 6 verses in the fixture,
    // which gives 19, 23, 1, 6.
    QTest::newRow("chapter alone is the whole chapter") << "ps 23" << ref(19, 23, 1, 6) << ok;
    QTest::newRow("english chapter") << "Psalms 23" << ref(19, 23, 1, 6) << ok;
    // An end equal to the start collapses to a single verse, with verse_end 0.
    QTest::newRow("end equal to start") << "ioan 3 16-16" << ref(43, 3, 16) << ok;
    QTest::newRow("last verse") << "ioan 3 21" << ref(43, 3, 21) << ok;
    // One translation holding the verse is enough for it to be accepted.
    QTest::newRow("verse in one translation only") << "gen 2 3" << ref(1, 2, 3) << ok;
    QTest::newRow("full name of one of two books") << "Iuda 1:5" << ref(65, 1, 5) << ok;
    // The alias matches two books, so it is refused rather than guessed. The full name in the row
    // above resolves.
    QTest::newRow("alias of two books") << "jud 1 5" << none << PlanProblem::SeveralBooks;
    QTest::newRow("prefix of several books") << "io 3 16" << none << PlanProblem::SeveralBooks;
    QTest::newRow("words") << "in the beginning" << none << PlanProblem::NotAReference;
    QTest::newRow("words after numbers") << "ioan 3 16 abc" << none << PlanProblem::NotAReference;
    QTest::newRow("no such book") << "zzz 3 16" << none << PlanProblem::NotAReference;
    QTest::newRow("book alone") << "ioan" << none << PlanProblem::NoChapter;
    QTest::newRow("chapter beyond the book") << "ioan 22 1" << none << PlanProblem::NoSuchChapter;
    QTest::newRow("chapter without verses") << "ioan 2 1" << none << PlanProblem::NoSuchChapter;
    QTest::newRow("chapter 0") << "ps 0" << none << PlanProblem::NoSuchChapter;
    // A chapter number far beyond int range must still come out as NoSuchChapter.
    QTest::newRow("huge chapter") << "ioan 99999999999999 1" << none << PlanProblem::NoSuchChapter;
    QTest::newRow("verse beyond the chapter") << "ioan 3 22" << none << PlanProblem::NoSuchVerse;
    // A passage running past the chapter's 21 verses is refused whole, not cut to 20-21.
    QTest::newRow("passage ending beyond") << "ioan 3 20-25" << none << PlanProblem::NoSuchVerse;
    QTest::newRow("verse 0") << "ioan 3:0" << none << PlanProblem::NoSuchVerse;
}

// Checked against the counts, never clamped: a slip shows while the plan is
// prepared, not as a wrong verse during the service.
void TestServicePlan::reading_one_reference()
{
    QFETCH(QString, text);
    QFETCH(RefTriple, expected);
    QFETCH(PlanProblem, problem);
    // Readable items carry only the reference. Unreadable ones keep the trimmed text and a problem
    // that has a message key.
    const PlanItem item = read_plan_item(*lib_, text);
    QCOMPARE(item.problem, problem);
    if (item.readable()) {
        QCOMPARE(item.ref, expected);
        QCOMPARE(item.ref.verse_end, expected.verse_end);
        QVERIFY(item.text.isEmpty());
    } else {
        QCOMPARE(item.text, text.trimmed());   // kept as written
        QVERIFY(!plan_problem_key(item.problem).isEmpty());
    }
}

// What the plan writes, it reads back: every book's label in both languages.
void TestServicePlan::every_label_reads_back_in_both_languages()
{
    ServicePlan plan(*all_);
    for (int book = 1; book <= 66; ++book)
        plan.add(book % 2 ? ref(book, 1, 2) : ref(book, 1, 1, 3));
    for (const char* lang : {"ro", "en"}) {
        plan.set_lang(QString::fromLatin1(lang));
        const QString text = plan.to_text();
        ServicePlan back(*all_);
        // add_text returns the lines it could not read, so an empty list means every label was
        // understood.
        QVERIFY(back.add_text(text).isEmpty());
        QCOMPARE(back.items(), plan.items());
    }
    plan.set_lang("ro");
    // Row 45 is book 46, which is even, so the passage 1:1-3. Row 10 is book 11, which is odd, so
    // verse 1:2.
    QCOMPARE(plan.label(45), QString::fromUtf8("1 Corinteni 1:1-3"));
    QCOMPARE(plan.label(10), QString::fromUtf8("1 Împărați 1:2"));
    plan.set_lang("en");
    QCOMPARE(plan.label(21), QString::fromUtf8("Song of Solomon 1:1-3"));
}

void TestServicePlan::pasted_text_keeps_every_line()
{
    ServicePlan plan(*lib_);
    plan.add(ref(1, 1, 1));
    const QList<PlanLineError> errors =
        plan.add_text("ioan 3 16; ps 23 1-3\r\n\n  ;  \nhello world\n John 3:17 ;io 3 1\nps 23 9", 0);
    QCOMPARE(labels(plan), QStringList({"Ioan 3:16", "Psalmii 23:1-3", "hello world", "Ioan 3:17", "io 3 1",
                                        "ps 23 9", "Geneza 1:1"}));
    QCOMPARE(errors.size(), 3);
    QCOMPARE(errors.at(0).line, 4);
    QCOMPARE(errors.at(0).text, QString("hello world"));
    QCOMPARE(errors.at(0).problem, PlanProblem::NotAReference);
    QCOMPARE(errors.at(1).line, 5);
    QCOMPARE(errors.at(1).problem, PlanProblem::SeveralBooks);
    QCOMPARE(errors.at(2).line, 6);
    QCOMPARE(errors.at(2).problem, PlanProblem::NoSuchVerse);
    // Row 2 is "hello world". ProblemRole gives the problem's key, and ReferenceRole is invalid
    // for an unread row.
    QVERIFY(!plan.data(plan.index(2), ServicePlan::ReadableRole).toBool());
    QCOMPARE(plan.data(plan.index(2), ServicePlan::ProblemRole).toString(), QString("plan_not_reference"));
    QVERIFY(!plan.data(plan.index(2), ServicePlan::ReferenceRole).isValid());
    // A read row's ReferenceRole is [book, chapter, verse, verse_end].
    QCOMPARE(plan.data(plan.index(1), ServicePlan::ReferenceRole).toList(), QVariantList({19, 23, 1, 3}));

    // Nothing to read: nothing added, nothing reported.
    QSignalSpy inserted(&plan, &QAbstractItemModel::rowsInserted);
    QVERIFY(plan.add_text(" \n ; \n").isEmpty());
    // No rows at all are inserted, so no empty insertion signal is emitted either.
    QCOMPARE(inserted.count(), 0);
    // A default RefTriple is refused with -1.
    QCOMPARE(plan.add(RefTriple{}), -1);
}

void TestServicePlan::editing_and_where_the_service_is()
{
    ServicePlan plan(*lib_);
    QSignalSpy current(&plan, &ServicePlan::current_changed);
    QCOMPARE(plan.next_row(), -1);
    plan.add_text("gen 1 1\nbad line\nps 23\nioan 3 16-18\nrev 22 21");
    // Adding leaves the plan with no current item. next_row then gives the first readable row.
    QCOMPARE(plan.current(), -1);
    QCOMPARE(plan.next_row(), 0);

    plan.set_current(0);
    // Row 1 holds "bad line", so next_row goes on to row 2.
    QCOMPARE(plan.next_row(), 2);   // the unread line is skipped
    QCOMPARE(current.count(), 1);
    QVERIFY(plan.data(plan.index(0), ServicePlan::CurrentRole).toBool());

    // The current item is followed through edits.
    plan.insert(0, read_plan_item(*lib_, "jude 1 1"));
    QCOMPARE(plan.current(), 1);
    // The destination is the item's final row: Genesis goes from row 1 to row 3, and the current
    // index follows it.
    QVERIFY(plan.move(1, 3));   // Geneza 1:1 below Psalmii 23
    QCOMPARE(labels(plan), QStringList({"Iuda 1:1", "bad line", "Psalmii 23:1-6", "Geneza 1:1",
                                        "Ioan 3:16-18", "Apocalipsa 22:21"}));
    QCOMPARE(plan.current(), 3);
    // Moving row 4 to the top shifts rows 0 to 3 down by one, so the current row goes from 3 to 4.
    QVERIFY(plan.move(4, 0));
    QCOMPARE(plan.current(), 4);
    QCOMPARE(plan.label(0), QString("Ioan 3:16-18"));
    // With 6 rows, the destination 6 and the source -1 are both out of range. A move onto the same
    // row still succeeds.
    QVERIFY(!plan.move(0, 6) && !plan.move(-1, 0));
    QVERIFY(plan.move(2, 2));

    // Removing the current item: the next one is still the one after it.
    QCOMPARE(plan.next_row(), 5);
    // Removing the current row makes the row above it current (3), so next_row still lands on
    // Apocalipsa.
    QVERIFY(plan.remove(4));
    QCOMPARE(plan.current(), 3);
    QCOMPARE(plan.label(plan.next_row()), QString("Apocalipsa 22:21"));
    QVERIFY(plan.remove(0));
    // Removing a row above the current one shifts the current one up from 3 to 2.
    QCOMPARE(plan.current(), 2);
    QVERIFY(!plan.remove(9));

    // Finding a reading projected by other means: from after the current one,
    // then from the top.
    plan.add(ref(1, 1, 1));
    QCOMPARE(labels(plan), QStringList({"Iuda 1:1", "bad line", "Psalmii 23:1-6", "Apocalipsa 22:21",
                                        "Geneza 1:1"}));
    plan.set_current(0);
    // The search starts after the current row 0 and finds Genesis at 4.
    QCOMPARE(plan.find(ref(1, 1, 1)), 4);
    plan.insert(1, read_plan_item(*lib_, "gen 1 1"));
    // The inserted copy at row 1 comes first after current row 0.
    QCOMPARE(plan.find(ref(1, 1, 1)), 1);
    plan.set_current(2);
    // Searching from after row 2 skips row 1 and finds row 5.
    QCOMPARE(plan.find(ref(1, 1, 1)), 5);
    QCOMPARE(plan.find(ref(19, 23, 1, 6)), 3);
    // The reference must match exactly, verse_end included.
    QCOMPARE(plan.find(ref(19, 23, 1)), -1);   // a verse is not the passage

    plan.set_current(5);
    QCOMPARE(plan.next_row(), -1);   // the end of the plan
    // An out-of-range row clears the current item to -1 instead of being kept.
    plan.set_current(99);
    QCOMPARE(plan.current(), -1);
    plan.set_current(5);
    plan.clear();
    QCOMPARE(plan.count(), 0);
    QCOMPARE(plan.current(), -1);
    // clear() also announces the lost current item with -1.
    QCOMPARE(current.last().at(0).toInt(), -1);
}

// A view or a remote that moves rows through the model's own interface gets
// the same result as move().
void TestServicePlan::model_moves_like_a_qt_model()
{
    ServicePlan plan(*lib_);
    plan.add_text("gen 1 1; gen 1 2; gen 1 3; gen 1 4");
    plan.set_current(1);
    QSignalSpy moved(&plan, &QAbstractItemModel::rowsMoved);
    // This follows Qt's moveRows rule: destination 4 means before row 4, that is, the end. Current
    // row 1 (Genesis 1:2) ends at 3.
    QVERIFY(plan.moveRows(QModelIndex(), 0, 2, QModelIndex(), 4));   // the first two to the end
    QCOMPARE(labels(plan), QStringList({"Geneza 1:3", "Geneza 1:4", "Geneza 1:1", "Geneza 1:2"}));
    QCOMPARE(plan.current(), 3);
    QCOMPARE(moved.count(), 1);
    // Destination 1 lies inside the moved rows 0 to 1, so the move is refused.
    QVERIFY(!plan.moveRows(QModelIndex(), 0, 2, QModelIndex(), 1));   // into itself
    // Rows 3 and 4 do not both exist in a 4-row plan.
    QVERIFY(!plan.moveRows(QModelIndex(), 3, 2, QModelIndex(), 0));   // past the end
    // Removes Genesis 1:4 and 1:1. The current row 3 moves up to 1.
    QVERIFY(plan.removeRows(1, 2));
    QCOMPARE(labels(plan), QStringList({"Geneza 1:3", "Geneza 1:2"}));
    QCOMPARE(plan.current(), 1);
    // A flat list: no item has child rows.
    QCOMPARE(plan.rowCount(plan.index(0)), 0);
    // The role names expose ReferenceRole to views that address data by name.
    QVERIFY(plan.roleNames().contains(ServicePlan::ReferenceRole));
}

void TestServicePlan::text_file_round_trip_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ro") << "ro"
                        << QByteArray("Ioan 3:16\nPsalmii 23:1-6\nhello, world\nIuda 1:3-5\nio 3 1\n"
                                      "Ioan 3:99\nApocalipsa 22:21\n");
    QTest::newRow("en") << "en"
                        << QByteArray("John 3:16\nPsalms 23:1-6\nhello, world\nJude 1:3-5\nio 3 1\n"
                                      "Ioan 3:99\nRevelation 22:21\n");
}

// The plan's file: written in either language, read back the same, unread
// lines kept word for word and reported.
void TestServicePlan::text_file_round_trip()
{
    QFETCH(QString, lang);
    QFETCH(QByteArray, expected);
    ServicePlan plan(*lib_);
    plan.set_lang(lang);
    plan.add_text(QString::fromUtf8("ioan 3 16\nPsalmii 23\nhello, world\nIuda 1:3-5; io 3 1\nIoan 3:99\n"
                                    "Apocalipsa 22:21"));
    const QString path = dir_.filePath("plan_" + lang + ".txt");
    QVERIFY2(plan.save(path), qPrintable(plan.error()));
    QCOMPARE(read_file(path), expected);

    ServicePlan back(*lib_);
    QList<PlanLineError> errors;
    QVERIFY(back.load(path, &errors));
    QCOMPARE(back.items(), plan.items());
    QCOMPARE(errors.size(), 3);
    QCOMPARE(errors.at(0).line, 3);
    QCOMPARE(errors.at(0).text, QString("hello, world"));
    QCOMPARE(errors.at(2).line, 6);
    QCOMPARE(errors.at(2).problem, PlanProblem::NoSuchVerse);
    // Saved again, byte for byte the same: nothing is lost on the way.
    QVERIFY(back.save(path + ".again"));
    back.set_lang(lang);
    // The second save in the test's language overwrites the first, so only that one is compared.
    QVERIFY(back.save(path + ".again"));
    QCOMPARE(read_file(path + ".again"), expected);
}

void TestServicePlan::files_in_other_encodings()
{
    ServicePlan plan(*all_);
    // A byte-order mark and Windows line ends.
    const QString bom = dir_.filePath("bom.txt");
    // The byte-order mark is skipped and CRLF ends each line. The first line reads as book 11,
    // verse 2.
    QVERIFY(write_file(bom, "\xEF\xBB\xBF" "1 \xC3\x8E" "mp\xC4\x83" "ra\xC8\x9Bi 1:2\r\nGeneza 1:1-3\r\n"));
    QList<PlanLineError> errors;
    QVERIFY(plan.load(bom, &errors));
    QVERIFY(errors.isEmpty());
    // Loading replaces the plan's contents. The next load's rows 0 and 1 show it does not append.
    QCOMPARE(plan.items().at(0).ref, ref(11, 1, 2));
    QCOMPARE(plan.items().at(1).ref, ref(1, 1, 1, 3));
    // Not UTF-8 (an 8-bit code page): still read, the book names found.
    const QString ansi = dir_.filePath("ansi.txt");
    // These bytes are not valid UTF-8, yet both book names still resolve, to books 22 and 25.
    QVERIFY(write_file(ansi, "C\xE2ntarea C\xE2nt\xE3rilor 1:3\nPl\xE2ngerile lui Ieremia 1:1\n"));
    QVERIFY(plan.load(ansi, &errors));
    QVERIFY(errors.isEmpty());
    QCOMPARE(plan.items().at(0).ref, ref(22, 1, 3));
    QCOMPARE(plan.items().at(1).ref, ref(25, 1, 1));
}

// A file that cannot be read changes nothing; one that cannot be written
// leaves the old file whole.
void TestServicePlan::unreadable_and_unwritable_files()
{
    ServicePlan plan(*lib_);
    plan.add_text("ioan 3 16; ps 23 1");
    QVERIFY(!plan.load(dir_.filePath("missing.txt")));
    QVERIFY(plan.error().contains("missing.txt"));
    // A failed load leaves the two rows in place, and error() names the file.
    QCOMPARE(plan.count(), 2);
    QVERIFY(!plan.load(dir_.path()));   // a folder
    QCOMPARE(plan.count(), 2);

    QVERIFY(!plan.save(dir_.filePath("no/such/folder/plan.txt")));
    QVERIFY(plan.error().contains("plan.txt"));

    const QString path = dir_.filePath("locked/plan.txt");
    QVERIFY(QDir(dir_.path()).mkpath("locked"));
    QVERIFY(plan.save(path));
    const QByteArray before = read_file(path);
    // The folder is made read-only and execute-only, so the save cannot write there.
    QFile::setPermissions(dir_.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
    plan.add(ref(1, 1, 1));
    const bool saved = plan.save(path);
    // Permissions are restored before any check, so the temporary folder can still be removed if
    // the check fails.
    QFile::setPermissions(dir_.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (saved)
        QSKIP("the folder stays writable (running as root)");
    // The file still holds the plan from before Genesis was added.
    QCOMPARE(read_file(path), before);
}

// The plan beside the settings: every change written at once, read again by
// the next run; a hand-edited line it cannot read survives.
void TestServicePlan::kept_across_restarts()
{
    const QString folder = dir_.filePath("install");
    QVERIFY(QDir(dir_.path()).mkpath("install"));
    // The kept plan is service_plan.txt in the settings file's folder.
    const QString path = ServicePlan::store_path_for(folder + "/halvern.ini");
    QCOMPARE(path, folder + "/service_plan.txt");
    {
        ServicePlan plan(*lib_);
        // A missing file is not an error, and nothing is written until the plan changes.
        QVERIFY(plan.keep_at(path));   // no file yet: an empty plan
        QCOMPARE(plan.count(), 0);
        QVERIFY(!QFile::exists(path));
        plan.add_text("ioan 3 16\nps 23 1-3");
        // Every edit writes the whole plan at once, in the default Romanian labels.
        QCOMPARE(read_file(path), QByteArray("Ioan 3:16\nPsalmii 23:1-3\n"));
        plan.move(1, 0);
        plan.remove(1);
        QCOMPARE(read_file(path), QByteArray("Psalmii 23:1-3\n"));
    }
    // Appends one line the plan cannot read and one English label, as a hand edit would.
    QVERIFY(write_file(path, read_file(path) + "Ioan 3 16 (sermon)\nJohn 3:17\n"));
    {
        ServicePlan plan(*lib_);
        QVERIFY(plan.keep_at(path));
        // The English line is relabelled in Romanian, while the unreadable line keeps its text.
        QCOMPARE(labels(plan), QStringList({"Psalmii 23:1-3", "Ioan 3 16 (sermon)", "Ioan 3:17"}));
        plan.add(ref(66, 22, 21));
        QCOMPARE(read_file(path),
                 QByteArray("Psalmii 23:1-3\nIoan 3 16 (sermon)\nIoan 3:17\nApocalipsa 22:21\n"));

        // A failed write is reported; the plan stays and the next change
        // writes everything.
        // (A folder in the file's place fails every write, even as root.)
        QSignalSpy failed(&plan, &ServicePlan::store_failed);
        QVERIFY(QFile::rename(path, path + ".away"));
        // A folder with the file's name makes the next write fail, and it is removed right after
        // that write.
        QVERIFY(QDir(folder).mkdir("service_plan.txt"));
        plan.remove(0);
        QVERIFY(QDir(folder).rmdir("service_plan.txt"));
        QCOMPARE(failed.size(), 1);
        QVERIFY(failed.first().at(0).toString().contains("service_plan.txt"));
        // The removal still holds in memory even though it could not be stored.
        QCOMPARE(plan.count(), 3);
        // Changing the language counts as a change and rewrites the whole plan in English. The
        // unreadable line is kept as written.
        plan.set_lang("en");
        QCOMPARE(read_file(path), QByteArray("Ioan 3 16 (sermon)\nJohn 3:17\nRevelation 22:21\n"));
    }
    // A kept file that cannot be read is left alone, whatever is done next.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir(folder).mkdir("service_plan.txt"));
    {
        ServicePlan plan(*lib_);
        // A folder at the path cannot be read, so keep_at fails and names the file.
        QVERIFY(!plan.keep_at(path));
        QVERIFY(plan.error().contains("service_plan.txt"));
        QCOMPARE(plan.count(), 0);
        plan.add(ref(43, 3, 16));
        // After the failure nothing is kept, so later edits write nothing and the folder stays as
        // it is.
        QVERIFY(plan.store_path().isEmpty());
        QVERIFY(QFileInfo(path).isDir());
    }
}

QTEST_GUILESS_MAIN(TestServicePlan)
#include "test_service_plan.moc"
