// The reference parser: the grammar, candidate ranking and malformed input.

#include "refparse.h"

#include <QRandomGenerator>
#include <QtTest>

#include <climits>

using namespace versalume;

namespace {

// -1 stands for an absent number in the tables below.
int value_or_absent(const std::optional<int>& v)
{
    // Flattening the optional to a plain int lets the data table use int columns and lets QCOMPARE
    // print both sides, with -1 meaning absent.
    return v ? *v : -1;
}

} // namespace

// Every slot reads the one parser_ member, and the suite runs under QTEST_APPLESS_MAIN with no
// application object, so nothing tested here can need an event loop.
class TestRefparse : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void match_books_ranking();
    void results_keep_their_invariants();

private:
    // Built once from book_table_parser() and only used through const calls, so every row and slot
    // sees the same book table and the same ids.
    const ReferenceParser parser_ = book_table_parser();
};

// book_query is the normalized text the parser searched with: lower case, diacritics folded, and a
// digit or roman ordinal joined to the name, as "ii cor" gives "2cor". candidates is an ordered
// list, so each row checks rank order as well as membership.
void TestRefparse::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("book_query");
    QTest::addColumn<QList<int>>("candidates");
    QTest::addColumn<int>("chapter");
    QTest::addColumn<int>("verse");
    QTest::addColumn<int>("verse_end");

    const QList<int> none;
    // Shared by the "13" and "1" rows; in "13" the leading digits split into ordinal 1 and chapter
    // 3.
    const QList<int> ordinal_one{62, 11, 60, 9, 13, 54, 46, 52};
    // Forms an operator types.
    QTest::newRow("mat 3 16") << "mat 3 16" << "mat" << QList<int>{40} << 3 << 16 << -1;
    QTest::newRow("ioan3:16") << "ioan3:16" << "ioan" << QList<int>{43} << 3 << 16 << -1;
    QTest::newRow("ioan 3 16") << "ioan 3 16" << "ioan" << QList<int>{43} << 3 << 16 << -1;
    QTest::newRow("mt 3,22") << "mt 3,22" << "mt" << QList<int>{40} << 3 << 22 << -1;
    QTest::newRow("mat3,22") << "mat3,22" << "mat" << QList<int>{40} << 3 << 22 << -1;
    QTest::newRow("matei 3.22") << "matei 3.22" << "matei" << QList<int>{40} << 3 << 22 << -1;
    // A space between ordinal and name still gives the joined query "1cor", and "4-7" sets verse 4
    // and verse_end 7.
    QTest::newRow("1 cor 13 4-7") << "1 cor 13 4-7" << "1cor" << QList<int>{46} << 13 << 4 << 7;
    QTest::newRow("1cor13:4-7") << "1cor13:4-7" << "1cor" << QList<int>{46} << 13 << 4 << 7;
    QTest::newRow("ps 23") << "ps 23" << "ps" << QList<int>{19} << 23 << -1 << -1;
    // Surrounding blanks are dropped and Î, ă and ț fold to ASCII; two ids match, so book_id()
    // stays empty even though chapter and verse are read.
    QTest::newRow("diacritics") << QString::fromUtf8("  Împărați 2 3 ") << "imparati"
                                << QList<int>{11, 12} << 2 << 3 << -1;
    // Roman ordinals.
    QTest::newRow("ii cor 5") << "ii cor 5" << "2cor" << QList<int>{47} << 5 << -1 << -1;
    QTest::newRow("I Ioan") << "I Ioan" << "1ioan" << QList<int>{62} << -1 << -1 << -1;
    QTest::newRow("i.cor 13") << "i.cor 13" << "1cor" << QList<int>{46} << 13 << -1 << -1;
    QTest::newRow("III ioan 1 2") << "III ioan 1 2" << "3ioan" << QList<int>{64} << 1 << 2 << -1;
    // A roman numeral with no name after it stays a word and matches nothing.
    QTest::newRow("iii alone") << "iii" << "iii" << none << -1 << -1 << -1;
    // A lone "i" is not read as an ordinal; it is searched as text and ten ids match, in this
    // order.
    QTest::newRow("lone i") << "i" << "i" << QList<int>{18, 29, 32, 43, 65, 6, 23, 59, 24, 2}
                            << -1 << -1 << -1;
    // Four i's are not taken as an ordinal, so "iiii" is a word with no match, yet the 3 is still
    // read as the chapter.
    QTest::newRow("iiii is a word") << "iiii 3" << "iiii" << none << 3 << -1 << -1;
    // Candidate orders while typing.
    QTest::newRow("ma") << "ma" << "ma" << QList<int>{41, 40, 39} << -1 << -1 << -1;
    QTest::newRow("io") << "io" << "io" << QList<int>{18, 29, 32, 43, 6} << -1 << -1 << -1;
    QTest::newRow("e") << "e" << "e" << QList<int>{15, 58, 2, 17, 26, 49, 21} << -1 << -1 << -1;
    // "x" appears only inside a name and still finds a candidate.
    QTest::newRow("x substring") << "x" << "x" << QList<int>{2} << -1 << -1 << -1;
    // "jud" and "jude" give the same two ids in the same order.
    QTest::newRow("jud exact") << "jud" << "jud" << QList<int>{7, 65} << -1 << -1 << -1;
    QTest::newRow("jude exact") << "Jude 5" << "jude" << QList<int>{7, 65} << 5 << -1 << -1;
    QTest::newRow("13") << "13" << "1" << ordinal_one << 3 << -1 << -1;
    QTest::newRow("1") << "1" << "1" << ordinal_one << -1 << -1 << -1;
    // An ordinal with no matching book leaves no candidates, and the leading 3 is not read as a
    // chapter.
    QTest::newRow("3 mat") << "3 mat" << "3mat" << none << -1 << -1 << -1;
    // Numbers.
    QTest::newRow("reversed range") << "mat 5 9-3" << "mat" << QList<int>{40} << 5 << 9 << -1;
    // An equal start and end is kept as a range.
    QTest::newRow("equal range") << "ps 23 4-4" << "ps" << QList<int>{19} << 23 << 4 << 4;
    // Only the first extra number becomes verse_end; the rest are ignored, not refused.
    QTest::newRow("extra numbers") << "ioan 3 16 17 18" << "ioan" << QList<int>{43} << 3 << 16 << 17;
    // An en dash separates a range like the ASCII hyphen.
    QTest::newRow("en dash range") << QString::fromUtf8("ps 23 1–3") << "ps" << QList<int>{19} << 23 << 1 << 3;
    // A number too large for int saturates at INT_MAX rather than wrapping or failing the parse.
    QTest::newRow("40 digits") << "ps 1234567890123456789012345678901234567890" << "ps" << QList<int>{19}
                               << INT_MAX << -1 << -1;
    // The start saturates to INT_MAX first; the end 1 is then below it, so verse_end is dropped.
    QTest::newRow("saturated range") << "ps 23 99999999999-1" << "ps" << QList<int>{19} << 23 << INT_MAX << -1;
    // Malformed input: nothing but raw survives.
    QTest::newRow("empty") << "" << "" << none << -1 << -1 << -1;
    QTest::newRow("white space") << " \t " << "" << none << -1 << -1 << -1;
    // Letters after the numbers make the whole parse fail instead of being ignored.
    QTest::newRow("letters after numbers") << "mat 3 16 abc" << "" << none << -1 << -1 << -1;
    // A letter stuck to the chapter number fails the parse the same way.
    QTest::newRow("letter after chapter") << "ps 23a" << "" << none << -1 << -1 << -1;
    QTest::newRow("only punctuation") << "!!! ..." << "" << none << -1 << -1 << -1;
    // With no book, the numbers are still read as chapter 5 and verse 6, but complete() stays
    // false because no candidate exists.
    QTest::newRow("numbers only") << "5 6" << "" << none << 5 << 6 << -1;
}

// The last three checks tie the helpers to the fields: book_id() exists exactly when one candidate
// remains, complete() also needs chapter and verse, and chapter_only() needs a chapter without a
// verse.
void TestRefparse::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, book_query);
    QFETCH(QList<int>, candidates);
    QFETCH(int, chapter);
    QFETCH(int, verse);
    QFETCH(int, verse_end);

    const ParseResult r = parser_.parse(text);
    QCOMPARE(r.raw, text);
    QCOMPARE(r.book_query, book_query);
    QCOMPARE(r.candidates, candidates);
    QCOMPARE(value_or_absent(r.chapter), chapter);
    QCOMPARE(value_or_absent(r.verse), verse);
    QCOMPARE(value_or_absent(r.verse_end), verse_end);
    QCOMPARE(r.book_id().has_value(), candidates.size() == 1);
    QCOMPARE(r.complete(), candidates.size() == 1 && chapter >= 0 && verse >= 0);
    QCOMPARE(r.chapter_only(), candidates.size() == 1 && chapter >= 0 && verse < 0);
}

void TestRefparse::match_books_ranking()
{
    // A full name beats abbreviations; the limit cuts prefix hits only.
    QCOMPARE(parser_.match_books("ge").front(), 1);
    // A limit of 3 cuts the seven ids for "e" down to its first three.
    QCOMPARE(parser_.match_books("e", 3), QList<int>({15, 58, 2}));
    // Both ids come back even with a limit of 1.
    QCOMPARE(parser_.match_books("jud", 1), QList<int>({7, 65}));
    // An empty query matches nothing, whatever the limit.
    QCOMPARE(parser_.match_books("", 12), QList<int>());
    QCOMPARE(parser_.match_books("zzz"), QList<int>());

    // Primary names are optional; without them only length and id rank.
    const ReferenceParser plain({{"matei", 40}, {"mar", 41}, {"", 1}, {"mar", 41}, {"mat", 40}});
    // "mat" and "mar" are both three letters long, so the lower id 40 ranks first. The empty name
    // adds no id 1, and the repeated "mar" entry yields 41 only once.
    QCOMPARE(plain.match_books("ma"), QList<int>({40, 41}));
    QCOMPARE(plain.match_books("mar"), QList<int>({41}));
    // "ate" occurs only inside "matei", so a substring hit finds 40.
    QCOMPARE(plain.match_books("ate"), QList<int>({40}));
}

// Random text in many scripts never breaks the parser or its promises.
void TestRefparse::results_keep_their_invariants()
{
    // The pieces mix grammar tokens, aliases, other scripts, full-width and Arabic-Indic digits, a
    // lone surrogate, control characters and an overlong number, so random joins reach the
    // parser's edge cases.
    static const QString pieces[] = {
        "1", "2", "3", "i", "ii", "I", " ", "  ", ".", ":", ",", ";", "-", QString::fromUtf8("–"),
        "mat", "ioan", "ps", "cor", "jud", "e", "x", QString::fromUtf8("Împ"), QString::fromUtf8("ț"),
        QString::fromUtf8("Ş"), QString::fromUtf8("λόγος"), QString::fromUtf8("слово"),
        QString::fromUtf8("٣"), QString::fromUtf8("３"), QString::fromUtf8("😀"), "\t", "\n",
        QString(QChar(0)), QString(QChar(0x1f)), QString(QChar(0xd800)), "99999999999999999999", "0",
    };
    // A fixed seed builds the same 20000 texts on every run, so a failing text can be reproduced.
    QRandomGenerator rng(20240611);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // Zero to seven pieces per text; zero gives the empty string.
        const int parts = int(rng.bounded(8));
        for (int i = 0; i < parts; ++i)
            text += pieces[rng.bounded(int(std::size(pieces)))];
        const ParseResult r = parser_.parse(text);
        QCOMPARE(r.raw, text);
        if (r.verse_end)
            QVERIFY2(r.verse && *r.verse_end >= *r.verse, qPrintable(text));
        if (r.verse)
            QVERIFY(r.chapter);
        QVERIFY(!r.chapter || *r.chapter >= 0);
        // Limit 0 leaves only the hits that the limit does not cut, so more than 12 candidates is
        // allowed only if those hits alone exceed 12.
        if (r.candidates.size() > 12)
            QVERIFY(parser_.match_books(r.book_query, 0).size() > 12);   // exact alias only
        // Every id must lie in 1..66 and appear only once.
        for (int id : r.candidates) {
            QVERIFY(id >= 1 && id <= 66);
            QCOMPARE(r.candidates.count(id), 1);
        }
    }
}

QTEST_APPLESS_MAIN(TestRefparse)
#include "test_refparse.moc"
