// The book table's invariants, its lookups, normalize and the alias list.

#include "booktable.h"
#include "refparse.h"

#include <QtTest>

#include <map>
#include <set>

using namespace versalume;

// Qt Test runs each private slot as one test. A slot ending in _data supplies the rows for the
// slot with the same name minus that suffix, and that slot reads them with QFETCH.
class TestBooktable : public QObject
{
    Q_OBJECT

private slots:
    void table_is_sound();
    void broken_table_names_its_fault_data();
    void broken_table_names_its_fault();
    void lookups();
    void normalize_data();
    void normalize();
    void alias_counts();
    void ambiguous_aliases();
    void ordinal_books_need_their_digit();
};

void TestBooktable::table_is_sound()
{
    // book_table_violation takes the rows as a vector plus the USFM map, the same shape the fault
    // test edits. An empty QString means every rule held.
    QCOMPARE(book_table_violation(std::vector<BookRow>(BOOKS.begin(), BOOKS.end()), USFM_IDS),
             QString());
    check_book_table();   // would end the test with qFatal
    // The testament field is a char string, so each side becomes a QString before the comparison.
    // Any value other than these two fails the row.
    for (const BookRow& row : BOOKS)
        QVERIFY(QString::fromLatin1(row.testament) == "OT" || QString::fromLatin1(row.testament) == "NT");
    // Indices are zero-based, so this pair checks that the testament changes exactly between the
    // 39th and 40th rows.
    QCOMPARE(QString::fromLatin1(BOOKS[38].testament), QString("OT"));   // Maleahi
    QCOMPARE(QString::fromLatin1(BOOKS[39].testament), QString("NT"));   // Matei
}

void TestBooktable::broken_table_names_its_fault_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    // The number in each row picks a case of the switch in broken_table_names_its_fault. Two rows
    // share a message where different edits break the same rule.
    QTest::newRow("long stem") << 0 << "stems are three or four characters";
    QTest::newRow("short stem") << 1 << "stems are three or four characters";
    QTest::newRow("ordinal 4") << 2 << "ordinals are 0..3";
    QTest::newRow("english pair") << 3 << "English ordinal+stem pairs must be unique";
    QTest::newRow("romanian pair") << 4 << "Romanian ordinal+stem pairs must be unique";
    QTest::newRow("usfm key missing") << 5 << "a USFM id for every book";
    QTest::newRow("usfm duplicate") << 6 << "USFM ids must be unique";
    QTest::newRow("osis duplicate") << 7 << "OSIS ids must be unique";
}

void TestBooktable::broken_table_names_its_fault()
{
    QFETCH(int, fault);
    QFETCH(QString, message);
    // Each data row starts from an untouched copy of BOOKS and USFM_IDS, so only the one edit
    // below can make the check fail.
    std::vector<BookRow> rows(BOOKS.begin(), BOOKS.end());
    std::map<int, const char*> usfm = USFM_IDS;
    switch (fault) {
    case 0: rows[0].stem_en = "GENES"; break;
    case 1: rows[5].stem_ro = "IO"; break;
    case 2: rows[8].ordinal = 4; break;
    // Row 9's Romanian stem changes as well, which keeps the Romanian pairs distinct and leaves
    // the English rule as the expected message.
    case 3: rows[9].ordinal = 1; rows[9].stem_ro = "SAMX"; break;     // 1 SAMU twice in English
    // Row 62 takes ordinal 2 with the Romanian stem CORI and the English stem JOHX, so only a
    // Romanian ordinal+stem clash is left for the check to report.
    case 4: rows[62].stem_ro = "CORI"; rows[62].ordinal = 2; rows[62].stem_en = "JOHX"; break;
    // Removing key 17 leaves one book with no USFM id.
    case 5: usfm.erase(17); break;
    // Key 2 is given "GEN" too, so two books share that id.
    case 6: usfm[2] = "GEN"; break;
    // "Gen" is the OSIS id that the lookups below map to book 1, so the row at index 1 now repeats
    // it.
    case 7: rows[1].osis = "Gen"; break;
    }
    QCOMPARE(book_table_violation(rows, usfm), message);
}

void TestBooktable::lookups()
{
    // OSIS lookup is case-sensitive ("gen" gives 0), while USFM lookup is not ("ezk" finds 26). A
    // result of 0 means no such book.
    QCOMPARE(book_id_by_osis("Gen"), 1);
    QCOMPARE(book_id_by_osis("1John"), 62);
    QCOMPARE(book_id_by_osis("Rev"), 66);
    QCOMPARE(book_id_by_osis("gen"), 0);
    QCOMPARE(book_id_by_usfm("JHN"), 43);
    QCOMPARE(book_id_by_usfm("ezk"), 26);
    QCOMPARE(book_id_by_usfm("XYZ"), 0);
    QCOMPARE(usfm_id(62), QString("1JN"));
    QCOMPARE(usfm_id(0), QString());
    // Book ids run from 1 to 66, so book_row returns nullptr on either side of that range.
    QVERIFY(book_row(0) == nullptr && book_row(67) == nullptr);
    QCOMPARE(book_row(11)->romanian_name(), QString::fromUtf8("1 Împărați"));
    QCOMPARE(book_row(36)->romanian_stem(), QString::fromUtf8("ȚEFA"));
}

void TestBooktable::normalize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("comma below") << QString::fromUtf8("Împărați") << "imparati";
    QTest::newRow("cedilla") << QString::fromUtf8("Împăraţi") << "imparati";
    QTest::newRow("s comma and cedilla") << QString::fromUtf8("ș ş Ș Ş") << "ssss";
    QTest::newRow("circumflex") << QString::fromUtf8("Cântarea Cântărilor") << "cantareacantarilor";
    QTest::newRow("capital T comma") << QString::fromUtf8("Țefania") << "tefania";
    QTest::newRow("capital T cedilla") << QString::fromUtf8("Ţefania") << "tefania";
    QTest::newRow("punctuation") << " Mat. 3:16 " << "mat316";
    QTest::newRow("words") << "Song of Solomon" << "songofsolomon";
    QTest::newRow("ordinal") << QString::fromUtf8("1Împ.") << "1imp";
    QTest::newRow("compatibility") << QString::fromUtf8("ﬁ²") << "fi2";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("symbols only") << QString::fromUtf8("!? –\t") << "";
}

// The namespace is written out because inside this member the unqualified name would find the slot
// itself.
void TestBooktable::normalize()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(versalume::normalize(text), expected);
}

void TestBooktable::alias_counts()
{
    // There are 608 pairs but only 388 distinct texts, so many alias texts are listed more than
    // once, for one book or for several.
    const auto pairs = alias_pairs();
    QCOMPARE(int(pairs.size()), 608);
    std::set<QString> texts;
    for (const auto& [alias, id] : pairs) {
        QVERIFY(!alias.isEmpty());
        QVERIFY(id >= 1 && id <= 66);
        texts.insert(alias);
    }
    QCOMPARE(int(texts.size()), 388);
    // The extra "1împ" normalises to "1imp", kept beside the extra "1imp".
    QCOMPARE(int(std::count(pairs.begin(), pairs.end(), AliasPair("1imp", 11))), 2);
    QCOMPARE(pairs.front(), AliasPair("genesis", 1));
    QCOMPARE(pairs.back(), AliasPair("apo", 66));
}

void TestBooktable::ambiguous_aliases()
{
    // A std::map keeps the aliases sorted, which fixes the order of the ambiguous list. Each alias
    // keeps its book ids in first-seen order, without repeats.
    std::map<QString, QList<int>> books_of;
    for (const auto& [alias, id] : alias_pairs()) {
        QList<int>& ids = books_of[alias];
        if (!ids.contains(id))
            ids.append(id);
    }
    QStringList ambiguous;
    for (const auto& [alias, ids] : books_of) {
        if (ids.size() > 1)
            ambiguous.append(alias);
    }
    QCOMPARE(ambiguous, QStringList({"jud", "jude"}));
    QCOMPARE(books_of["jud"], QList<int>({7, 65}));
    QCOMPARE(books_of["jude"], QList<int>({7, 65}));
    QCOMPARE(books_of["ioan"], QList<int>({43}));
}

void TestBooktable::ordinal_books_need_their_digit()
{
    std::set<QString> texts;
    for (const auto& [alias, id] : alias_pairs()) {
        texts.insert(alias);
        // Books 62 to 64 must carry their ordinal: for 62 the alias starts with "1" (62 - 61), for
        // 64 with "3".
        if (id >= 62 && id <= 64)
            QVERIFY2(alias.startsWith(QString::number(id - 61)), qPrintable(alias));
    }
    // No bare stem is kept for a book that needs its digit, while the numbered forms are kept.
    QVERIFY(!texts.count("samu"));
    QVERIFY(texts.count("1samu") && texts.count("2samu"));
    QVERIFY(texts.count("1ioan") && texts.count("3ioan"));
}

QTEST_APPLESS_MAIN(TestBooktable)
#include "test_booktable.moc"
