/*
 * Checks the two string tables behind versalume::tr and the lookup itself. Both the "ro" and "en"
 * tables must hold exactly the keys listed in KEYS, each with a non-empty text that has no
 * surrounding whitespace. Chosen texts are compared code point by code point, because their
 * spacing and special characters are easy to get wrong. Lookups fall back to Romanian for any
 * other language code and to the key itself for an unknown key. The texts that carry a
 * printf-style placeholder are filled and counted.
 */
#include "i18n.h"

#include <QtTest>

using namespace versalume;

namespace {

// Every key that both tables must carry. both_tables_hold_every_key compares each table's keys
// against this list and placeholders counts over it, so a key added to the tables must be added
// here too, or the first test fails.
const char* const KEYS[] = {
    "book", "chapter", "verse", "layout_block", "layout_columns", "search_hint", "project",
    "release", "prev", "next", "order_canonical", "order_alpha", "ot", "nt", "all", "ot_full",
    "nt_full", "ready", "live", "nothing", "release_tip", "screen", "free", "one_screen",
    "no_second", "history", "settings", "auto", "no_results", "clamped", "output_on", "ndi_on",
    "ndi_off", "missing", "page",
    "plan", "plan_add", "plan_remove", "plan_edit", "plan_next", "plan_next_tip", "plan_add_tip", "plan_remove_tip", "plan_edit_tip",
    "plan_unread", "plan_not_reference", "plan_several_books", "plan_no_chapter", "plan_no_such_chapter",
    "plan_no_such_verse", "plan_unread_note", "plan_end", "plan_text_title", "plan_text_hint", "plan_open",
    "plan_save", "plan_store_failed",
    "remote_port_busy", "remote_failed",
};

} // namespace

class TestI18n : public QObject {
    Q_OBJECT

private slots:
    void both_tables_hold_every_key();
    void exact_texts_data();
    void exact_texts();
    void fallbacks_data();
    void fallbacks();
    void placeholders();
};

// The set is built from the array and its size is then checked against the array's length, so a
// key listed twice in KEYS fails here rather than going unnoticed.
void TestI18n::both_tables_hold_every_key()
{
    QSet<QString> expected;
    for (const char* key : KEYS)
        expected.insert(QString::fromLatin1(key));
    QCOMPARE(expected.size(), int(std::size(KEYS)));
    // Exactly two languages: a third table would not be covered by the loop below.
    QCOMPARE(STRINGS.size(), 2);
    for (const QString lang : {QStringLiteral("ro"), QStringLiteral("en")}) {
        const StringTable table = STRINGS.value(lang);
        // Set equality fails on a key missing from a table and also on a surplus key that KEYS
        // does not list.
        QCOMPARE(QSet<QString>(table.keyBegin(), table.keyEnd()), expected);
        for (const QString& text : table)
            QVERIFY(!text.isEmpty() && text == text.trimmed());
    }
}

// The texts whose spacing and special characters are easy to get wrong,
// spelled out by code point.
void TestI18n::exact_texts_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // The row name joins language and key, for example "ro search_hint", so each language and key
    // pair may appear only once in the data.
    const auto row = [](const char* lang, const char* key, const QString& text) {
        QTest::addRow("%s %s", lang, key) << QString::fromLatin1(lang) << QString::fromLatin1(key) << text;
    };
    // Two spaces follow the colon and three stand on each side of each middle dot; these runs are
    // part of the expected text.
    row("ro", "search_hint",
        QStringLiteral(u"Caut\u0103:  mat 3 16   \u00b7   ps 23 1   \u00b7   sau cuvinte din verset"));
    row("en", "search_hint", QStringLiteral(u"Search:  mat 3 16   \u00b7   ps 23 1   \u00b7   or words from a verse"));
    row("ro", "release_tip", QStringLiteral(u"Elibereaz\u0103 ecranul proiectorului  (Esc)"));
    row("en", "release_tip", QStringLiteral("Give the projector screen back  (Esc)"));
    row("ro", "no_second", QStringLiteral(u"\u2014 f\u0103r\u0103 a doua linie \u2014"));
    row("en", "no_second", QStringLiteral(u"\u2014 no second line \u2014"));
    row("ro", "prev", QStringLiteral(u"\u25c0 \u00cenapoi"));
    row("en", "prev", QStringLiteral(u"\u25c0 Prev"));
    row("ro", "next", QStringLiteral(u"\u00cenainte \u25b6"));
    row("en", "next", QStringLiteral(u"Next \u25b6"));
    row("ro", "project", QStringLiteral(u"PROIECTEAZ\u0102"));
    row("ro", "ready", QStringLiteral(u"PREG\u0102TIT"));
    row("ro", "settings", QStringLiteral(u"Set\u0103ri"));
    // Placeholders such as %s stay raw in the table text; they are filled by the caller, as
    // placeholders shows.
    row("ro", "output_on", QStringLiteral(u"Ie\u0219ire: %s"));
    row("ro", "missing", QStringLiteral(u"(lipse\u0219te \u00een %s)"));
    row("ro", "page", QStringLiteral("pagina %s"));
    row("en", "page", QStringLiteral("page %s"));
    row("ro", "order_canonical", QStringLiteral(u"Ordine biblic\u0103"));
    row("en", "live", QStringLiteral("ON SCREEN"));
    row("en", "ndi_off", QStringLiteral("NDI off"));
}

void TestI18n::exact_texts()
{
    QFETCH(QString, lang);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(versalume::tr(lang, key).toUtf8(), expected.toUtf8());
}

void TestI18n::fallbacks_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Any language other than "en" reads the Romanian table: "de" and the empty code both get
    // CARTE.
    QTest::newRow("ro") << "ro" << "book" << "CARTE";
    QTest::newRow("en") << "en" << "book" << "BOOK";
    QTest::newRow("de reads Romanian") << "de" << "book" << "CARTE";
    QTest::newRow("empty reads Romanian") << "" << "book" << "CARTE";
    // The code is matched by case, so "EN" is not English and returns the Romanian VERSET.
    QTest::newRow("upper case is another language") << "EN" << "verse" << "VERSET";
    // An unknown key comes back unchanged as its own text, in either table and in an unknown
    // language, where the empty key gives the empty string.
    QTest::newRow("unknown key in ro") << "ro" << "no_such_key" << "no_such_key";
    QTest::newRow("unknown key in en") << "en" << "no_such_key" << "no_such_key";
    QTest::newRow("unknown key, unknown language") << "fr" << "" << "";
}

void TestI18n::fallbacks()
{
    QFETCH(QString, lang);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(versalume::tr(lang, key), expected);
}

void TestI18n::placeholders()
{
    // The English clamped text carries a %d that asprintf fills, giving "only 12 verses". The
    // Romanian one is filled by textual replacement of %d, and ndi_on by replacement of %s.
    QCOMPARE(QString::asprintf(qPrintable(versalume::tr(QStringLiteral("en"), QStringLiteral("clamped"))), 12),
             QStringLiteral("This chapter has only 12 verses"));
    QCOMPARE(versalume::tr(QStringLiteral("ro"), QStringLiteral("clamped")).replace(QStringLiteral("%d"), QStringLiteral("12")),
             QStringLiteral("Capitolul are doar 12 versete"));
    QCOMPARE(versalume::tr(QStringLiteral("en"), QStringLiteral("ndi_on")).replace(QStringLiteral("%s"), QStringLiteral("Versalume")),
             QStringLiteral("NDI: Versalume"));
    // fill puts its argument into the page text: "pagina %s" with "2/3" becomes "pagina 2/3".
    QCOMPARE(fill(versalume::tr(QStringLiteral("ro"), QStringLiteral("page")), QStringLiteral("2/3")),
             QStringLiteral("pagina 2/3"));
    // Only the documented texts carry a placeholder: five, the plan's two and
    // the remote's two.
    int with_placeholder = 0;
    // Each English text holding a '%' adds one, since contains gives a bool; a new placeholder
    // text anywhere changes the expected total of 9.
    for (const char* key : KEYS)
        with_placeholder += versalume::tr(QStringLiteral("en"), QString::fromLatin1(key)).contains(QLatin1Char('%'));
    QCOMPARE(with_placeholder, 9);
}

QTEST_MAIN(TestI18n)
#include "test_i18n.moc"
