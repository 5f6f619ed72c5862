// The importer's text rules on raw verse entries as SWORD modules give them.

#include "markup.h"

#include <QtTest>

using versalume::importer::strip_osis_fragment;

class TestImportMarkup : public QObject
{
    Q_OBJECT

private slots:
    void character_references_data();
    void character_references();
};

void TestImportMarkup::character_references_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("text");

    // Expected in place of any numeric reference whose code point cannot appear in the text: zero,
    // a value above 0x10FFFF, a lone surrogate, or a number with a sign, as the rows below show.
    const QString replacement(QChar(0xFFFD));
    QTest::newRow("named") << "A &amp; B &lt;C&gt; &quot;D&quot; &apos;E&apos;" << "A & B <C> \"D\" 'E'";
    QTest::newRow("decimal and hex") << "&#65;&#x62;&#X63; &#x219;i" << "Abc și";
    QTest::newRow("beyond the basic plane") << "&#x1F54A;" << QString::fromUcs4(U"\U0001F54A");
    QTest::newRow("nul") << "in&#0;the" << "in" + replacement + "the";
    QTest::newRow("hex nul") << "in&#x0;the" << "in" + replacement + "the";
    QTest::newRow("beyond unicode") << "a&#x110000;b&#1114112;c" << "a" + replacement + "b" + replacement + "c";
    QTest::newRow("lone surrogates") << "a&#xD800;b&#56319;c" << "a" + replacement + "b" + replacement + "c";
    QTest::newRow("far beyond unicode") << "a&#99999999;b" << "a" + replacement + "b";
    QTest::newRow("signed") << "a&#+65;b" << "a" + replacement + "b";
    // A bare ampersand and an unknown named entity are not references and pass through exactly as
    // typed.
    QTest::newRow("not a reference") << "fish & chips; &unknown;" << "fish & chips; &unknown;";
}

void TestImportMarkup::character_references()
{
    QFETCH(QString, raw);
    QFETCH(QString, text);
    const QString result = strip_osis_fragment(raw);
    QCOMPARE(result, text);
    // These two checks hold for every row, apart from the expected text: the result never carries
    // a NUL and never leaves an unpaired surrogate.
    QVERIFY(!result.contains(QChar(0)));
    QVERIFY(result.isValidUtf16());   // no lone surrogate
}

QTEST_GUILESS_MAIN(TestImportMarkup)
#include "test_import_markup.moc"
