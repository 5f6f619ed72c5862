// Paging a passage into readable pages, and the raised verse numbers.

#include "passage.h"

#include <QRandomGenerator>
#include <QtTest>

#include <numeric>

using namespace versalume;

Q_DECLARE_METATYPE(QList<versalume::PageSpan>)

namespace QTest {
template <>
char* toString(const QList<PageSpan>& pages)
{
    QStringList parts;
    for (const PageSpan& p : pages)
        parts << QStringLiteral("%1-%2").arg(p.first).arg(p.last);
    return qstrdup(qPrintable(parts.join(QStringLiteral(", "))));
}
} // namespace QTest

namespace {

// A page fits while its verses hold at most `cap` characters, as text at a
// fixed size fits a fixed area.
PageFits within(const QList<int>& lengths, int cap, int* calls = nullptr)
{
    return [lengths, cap, calls](int first, int last) {
        if (calls)
            ++*calls;
        int sum = 0;
        for (int i = first; i <= last; ++i)
            sum += lengths.at(i);
        return sum <= cap;
    };
}

// The fewest pages any split can have, by trying every split.
int fewest_pages(const QList<int>& lengths, int cap)
{
    const int n = int(lengths.size());
    QList<int> best(n + 1, n + 1);
    best[0] = 0;
    for (int i = 1; i <= n; ++i) {
        int sum = 0;
        for (int j = i - 1; j >= 0; --j) {
            sum += lengths.at(j);
            if (sum > cap && j < i - 1)
                break;
            best[i] = std::min(best[i], best[j] + 1);
        }
    }
    return best[n];
}

} // namespace

class TestPassage : public QObject {
    Q_OBJECT

private slots:
    void pages_data();
    void pages();
    void pages_are_fewest_and_readable();
    void raised_numbers();
    void numbered_text_leaves_out_missing_verses();
    void a_verse_missing_in_one_translation();
};

void TestPassage::pages_data()
{
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<int>("cap");
    QTest::addColumn<QList<PageSpan>>("expected");

    QTest::newRow("no verses") << QList<int>{} << 100 << QList<PageSpan>{};
    QTest::newRow("one verse") << QList<int>{40} << 100 << QList<PageSpan>{{0, 0}};
    QTest::newRow("short passage, one slide") << QList<int>{20, 30, 25, 25} << 100 << QList<PageSpan>{{0, 3}};
    // Greedy filling gives 4+4+1 verses; the same three pages shared evenly.
    QTest::newRow("shared evenly") << QList<int>{10, 10, 10, 10, 10, 10, 10, 10, 10} << 40
                                   << QList<PageSpan>{{0, 2}, {3, 5}, {6, 8}};
    QTest::newRow("a verse too long alone") << QList<int>{30, 150, 30} << 100
                                            << QList<PageSpan>{{0, 0}, {1, 1}, {2, 2}};
    QTest::newRow("long first verse") << QList<int>{90, 10, 10, 10} << 100
                                      << QList<PageSpan>{{0, 0}, {1, 3}};
}

void TestPassage::pages()
{
    QFETCH(QList<int>, lengths);
    QFETCH(int, cap);
    QFETCH(QList<PageSpan>, expected);
    QCOMPARE(paginate(lengths, within(lengths, cap)), expected);
}

// Random passages: whole consecutive verses, in order, covering the passage,
// every page of several verses readable, and no split with fewer pages.
void TestPassage::pages_are_fewest_and_readable()
{
    QRandomGenerator rng(15);
    for (int round = 0; round < 300; ++round) {
        QList<int> lengths;
        const int n = 1 + int(rng.bounded(40));
        for (int i = 0; i < n; ++i)
            lengths.append(5 + int(rng.bounded(120)));
        const int cap = 60 + int(rng.bounded(400));
        int calls = 0;
        const QList<PageSpan> pages = paginate(lengths, within(lengths, cap, &calls));
        QVERIFY(!pages.isEmpty());
        QCOMPARE(pages.first().first, 0);
        QCOMPARE(pages.last().last, n - 1);
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY(pages[i].first <= pages[i].last);
            if (i > 0)
                QCOMPARE(pages[i].first, pages[i - 1].last + 1);
            if (pages[i].size() > 1)
                QVERIFY(within(lengths, cap)(pages[i].first, pages[i].last));
        }
        QCOMPARE(int(pages.size()), fewest_pages(lengths, cap));
        // Pages are found by doubling and halving, not verse by verse.
        QVERIFY2(calls <= 4 + int(pages.size()) * 14, qPrintable(QString::number(calls)));
    }
}

void TestPassage::raised_numbers()
{
    QCOMPARE(raised_number(1), QStringLiteral(u"¹"));
    QCOMPARE(raised_number(10), QStringLiteral(u"¹⁰"));
    QCOMPARE(raised_number(119), QStringLiteral(u"¹¹⁹"));
    QCOMPARE(raised_number(2345), QStringLiteral(u"²³⁴⁵"));
    QCOMPARE(raised_number(678), QStringLiteral(u"⁶⁷⁸"));
    QCOMPARE(raised_number(9), QStringLiteral(u"⁹"));
}

void TestPassage::numbered_text_leaves_out_missing_verses()
{
    QCOMPARE(numbered_text({}), QString());
    QCOMPARE(numbered_text({{4, QString()}, {5, QStringLiteral("  ")}}), QString());
    QCOMPARE(numbered_text({{4, QStringLiteral("Love is patient.")}, {5, QString()},
                            {6, QStringLiteral(" It does not rejoice. ")}}),
             QStringLiteral(u"⁴\u00a0Love is patient. ⁶\u00a0It does not rejoice."));
}

// Acts 8:36-38 where the second translation lacks verse 37: the passage
// keeps all three verses, the second text numbers only those it has.
void TestPassage::a_verse_missing_in_one_translation()
{
    const QMap<int, QString> ro{{35, QStringLiteral("a")}, {36, QStringLiteral("Iată apă.")},
                                {37, QStringLiteral("Filip a zis.")}, {38, QStringLiteral("Au coborât.")}};
    const QMap<int, QString> en{{36, QStringLiteral("See, water.")}, {38, QStringLiteral("They went down.")},
                                {39, QStringLiteral("b")}};
    const QList<int> verses = passage_verses(ro, en, 36, 38);
    QCOMPARE(verses, (QList<int>{36, 37, 38}));
    const auto [top, bottom] = page_texts(ro, en, verses, {0, 2});
    QCOMPARE(top, QStringLiteral(u"³⁶\u00a0Iată apă. ³⁷\u00a0Filip a zis. ³⁸\u00a0Au coborât."));
    QCOMPARE(bottom, QStringLiteral(u"³⁶\u00a0See, water. ³⁸\u00a0They went down."));
    QCOMPARE(page_texts(ro, en, verses, {1, 1}).second, QString());
    QCOMPARE(verse_lengths(ro, en, verses), (QList<int>{11, 12, 15}));
    // A range past the chapter's end stops at its last verse; one before its
    // start holds nothing.
    QCOMPARE(passage_verses(ro, en, 38, 200), (QList<int>{38, 39}));
    QCOMPARE(passage_verses(ro, en, 1, 20), QList<int>{});
}

QTEST_GUILESS_MAIN(TestPassage)
#include "test_passage.moc"
