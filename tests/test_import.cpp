// The importer run as an operator runs it: fixture files of every format,
// written here, imported into a database in a temporary folder.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "import_fixtures.h"
#include "import_run.h"

// Runs the importer on fixture files and inspects the resulting database. The formats rows share
// dir_ and db_, so that one database gathers a translation from each row. The other tests each
// make their own temporary folder and database, so they start empty and do not depend on the
// formats rows.
class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formats_data();
    void formats();
    void usfm_zip();
    void folder_with_romanian_letters();
    void bad_input_data();
    void bad_input();
    void replacing_keeps_other_ids();
    void unknown_books_warn_unless_strict();
    void list_and_remove();
    void search_ignores_diacritics();
    void sword_defaults();

private:
    // Kept for the whole test run, so the database at db_ survives from one formats row to the
    // next.
    QTemporaryDir dir_;
    QString db_;
};

void TestImport::initTestCase()
{
#ifndef IMPORT_BIBLES_PATH
    // Skipping in initTestCase skips every test of the class when the importer's path was not
    // defined at build time.
    QSKIP("the importer is not built");
#endif
    QVERIFY(dir_.isValid());
    // The data subfolder is not created here, so the first formats row passes only if the importer
    // makes the folder for the database itself.
    db_ = dir_.filePath(QStringLiteral("data/bibles.sqlite"));
}

void TestImport::formats_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("options");
    // One translations row as query returns it: fields joined by '|', with a missing licence read
    // as empty through coalesce.
    QTest::addColumn<QString>("meta");   // code|lang|name|license
    // Each entry is book:chapter:verse=text; "19:3:1=..." is book 19, chapter 3, verse 1.
    QTest::addColumn<QStringList>("verses");   // book:chapter:verse=text

    // No options, so the code, language, name and licence all come from the OSIS file itself.
    QTest::newRow("osis") << "test.osis.xml" << OSIS << QStringList()
                          << "ro_tst|ro|Biblia de test|Domeniu public"
                          << QStringList{"1:1:1=La început, Dumnezeu a făcut cerurile și pământul.",
                                         "1:1:2=Pământul era pustiu și gol; era întuneric peste fața adâncului.",
                                         "19:3:1=Doamne, cât de mulți sunt vrăjmașii mei! Câți se scoală împotriva mea!",
                                         "19:3:2=Mulți zic despre mine: „Nu mai este scăpare pentru el la Dumnezeu!” (Oprire).",
                                         "41:4:24=shall more be given."};
    QTest::newRow("zefania") << "zefania.xml" << ZEFANIA << QStringList()
                             << "en_zt|en|Zefania Test|PD"
                             << QStringList{"43:3:16=For God so loved the world, that he gave his only begotten Son.",
                                            "43:3:17=For God sent not his Son into the world."};
    // The code and name are given on the command line and no licence is given, so the licence
    // field stays empty.
    QTest::newRow("usfx") << "bible.usfx.xml" << USFX << QStringList{"--code", "en_usfx", "--name", "USFX"}
                          << "en_usfx|en|USFX|"
                          << QStringList{"50:4:4=Rejoice in the Lord always! Again I will say, “Rejoice!”",
                                         "50:4:13=I can do all things through Christ, who strengthens me."};
    // FOLDER is a marker for formats, not an importer option. The name is left out, so it takes
    // the code, en_usfm, and the Psalm verse comes from the second file that formats writes beside
    // this one.
    QTest::newRow("usfm folder") << "usfm/40MATtest.usfm" << USFM_MAT
                                 << QStringList{"--code", "en_usfm", "--license", "CC BY 4.0", "FOLDER"}
                                 << "en_usfm|en|en_usfm|CC BY 4.0"
                                 << QStringList{"40:5:3=“Blessed are the poor in spirit, for theirs is the Kingdom of Heaven.",
                                                "40:5:4=Blessed are those who mourn, for they shall be comforted.",
                                                "40:5:6=Blessed are those who hunger and thirst.",
                                                "19:23:1=Yahweh is my shepherd; I shall lack nothing."};
    // The language is passed explicitly along with the code and name.
    QTest::newRow("tsv") << "kjv.tsv" << TSV << QStringList{"--code", "en_tsv", "--lang", "en", "--name", "TSV"}
                         << "en_tsv|en|TSV|"
                         << QStringList{"43:3:16=For God so loved the world.",
                                        "1:1:1=In the beginning God created the heaven and the earth."};
}

void TestImport::formats()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, options);
    QFETCH(QString, meta);
    QFETCH(QStringList, verses);

    // write stores the content in the test folder and returns the file's path, which becomes the
    // importer's source.
    QString source = write(dir_, file, content);
    // removeAll both reports whether the marker was present and takes it out of the options, so it
    // never reaches the importer's arguments.
    if (options.removeAll(QStringLiteral("FOLDER")) > 0) {
        write(dir_, QStringLiteral("usfm/19PSA.SFM"), USFM_PSA);
        // The source becomes the usfm folder holding 40MATtest.usfm and 19PSA.SFM, rather than the
        // single file.
        source = QFileInfo(source).absolutePath();
    }
    // The database and source come first and the row's options follow, for example --db, the path,
    // the source, --code and en_usfx.
    const Run run = import_bibles(QStringList{QStringLiteral("--db"), db_, source} + options);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QString code = meta.section(QLatin1Char('|'), 0, 0);
    // The summary must report the row's verse count, for example "5 verses" for the osis row.
    QVERIFY2(run.out.contains(QStringLiteral("%1 verses").arg(verses.size())), qPrintable(run.out));

    QCOMPARE(query(db_, QStringLiteral("SELECT code, lang, name, coalesce(license, '') FROM translations "
                                       "WHERE code = '%1'").arg(code)),
             QStringList{meta});
    // The count must equal the listed verses, so the list is every verse the translation holds,
    // not a sample.
    QCOMPARE(query(db_, QStringLiteral("SELECT count(*) FROM verses v JOIN translations t ON t.id = v.translation_id "
                                       "WHERE t.code = '%1'").arg(code)),
             QStringList{QString::number(verses.size())});
    for (const QString& expected : verses) {
        // "43:3:16=For God..." gives ref ["43", "3", "16"]; section from index 1 keeps everything
        // after the first '=', so a text holding '=' stays whole.
        const QStringList ref = expected.section(QLatin1Char('='), 0, 0).split(QLatin1Char(':'));
        QCOMPARE(verse_text(db_, code, ref[0].toInt(), ref[1].toInt(), ref[2].toInt()),
                 expected.section(QLatin1Char('='), 1));
    }
    check_index(db_);
}

void TestImport::usfm_zip()
{
#ifdef Q_OS_WIN
    // No unzip there: a clear refusal, and no database is made.
    QTemporaryDir dir;
    // A short file named .zip is enough here, because on Windows the importer refuses the archive
    // without reading it.
    const QString archive = write(dir, QStringLiteral("web.zip"), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    const QString db = dir.filePath(QStringLiteral("zip.sqlite"));
    const Run run = import_bibles({QStringLiteral("--db"), db, QStringLiteral("--code"), QStringLiteral("en_zip"), archive});
    QVERIFY(run.code != 0);
    QVERIFY2(run.err.contains(QStringLiteral("reading a .zip is not supported on Windows; unpack it")), qPrintable(run.err));
    // The refusal happens before the database is created.
    QVERIFY(!QFile::exists(db));
#else
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zip.isEmpty())
        QSKIP("no zip command to make the fixture");
    QTemporaryDir dir;
    write(dir, QStringLiteral("WEB/40MAT.usfm"), USFM_MAT);
    write(dir, QStringLiteral("WEB/19PSA.usfm"), USFM_PSA);
    QProcess zipping;
    zipping.setWorkingDirectory(dir.path());
    // -r packs the WEB folder with both files inside it, so the archive holds WEB/40MAT.usfm and
    // WEB/19PSA.usfm.
    zipping.start(zip, {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("web.zip"), QStringLiteral("WEB")});
    QVERIFY(zipping.waitForFinished() && zipping.exitCode() == 0);

    const QString db = dir.filePath(QStringLiteral("zip.sqlite"));
    const Run run = import_bibles({QStringLiteral("--db"), db, QStringLiteral("--code"), QStringLiteral("en_zip"),
                                   dir.filePath(QStringLiteral("web.zip"))});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QCOMPARE(verse_text(db, QStringLiteral("en_zip"), 19, 23, 1), QStringLiteral("Yahweh is my shepherd; I shall lack nothing."));
    // Four verses, the three of Matthew and the one Psalm verse, as in the usfm folder row of
    // formats.
    QCOMPARE(query(db, QStringLiteral("SELECT count(*) FROM verses")), QStringList{QStringLiteral("4")});
#endif
}

void TestImport::folder_with_romanian_letters()
{
    // Source and database in folders named with letters outside any ANSI code
    // page's ASCII part, a space and a "%": on Windows SQLite takes UTF-8.
    QTemporaryDir dir;
    // write creates the folder, whose name holds â, ă, a space and "100%".
    const QString source = write(dir, QString::fromUtf8("Sfânta Scriptură 100%/40MAT.usfm"), USFM_MAT);
    // Neither this folder nor its data subfolder exists beforehand, so the importer must create
    // both under a name holding Î, ă and ț.
    const QString db = dir.filePath(QString::fromUtf8("Biserica Înălțării 100%/data/bibles.sqlite"));
    const Run run = import_bibles({QStringLiteral("--db"), db, QStringLiteral("--code"), QStringLiteral("en_ro"), source});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVERIFY(QFile::exists(db));
    QCOMPARE(query(db, QStringLiteral("SELECT code FROM translations")), QStringList{QStringLiteral("en_ro")});
}

void TestImport::bad_input_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    // A part of the error text; bad_input checks that the error contains it, not that it equals
    // it.
    QTest::addColumn<QString>("message");

    QTest::newRow("malformed xml") << "bad.xml"
                                   << QByteArray("<?xml version=\"1.0\"?>\n<osis><osisText>\n"
                                                 "<verse osisID=\"Gen.1.1\">text</vers>\n</osisText></osis>\n")
                                   << "bad.xml:3:35: malformed XML";
    QTest::newRow("unknown book id") << "bad.tsv" << QByteArray("book_id\tchapter\tverse\ttext\n70\t1\t1\tText\n")
                                     << "bad.tsv:2: unknown book id 70";
    QTest::newRow("verse not a number") << "bad.tsv" << QByteArray("book_id\tchapter\tverse\ttext\n1\t1\tx\tText\n")
                                        << "bad.tsv:2: verse number 'x' is not a positive integer";
    // Verse numbers must be positive, so 0 is refused the same way as a non-number.
    QTest::newRow("verse zero") << "bad.xml"
                                << QByteArray("<XMLBIBLE><BIBLEBOOK bnumber=\"1\"><CHAPTER cnumber=\"1\">\n"
                                              "<VERS vnumber=\"0\">Text</VERS></CHAPTER></BIBLEBOOK></XMLBIBLE>")
                                << "bad.xml:2:18: verse number '0' is not a positive integer";
    // The number here comes from the OSIS id, "Gen.1.-2", and only the text after the position is
    // checked.
    QTest::newRow("osis verse id") << "bad.xml"
                                   << QByteArray("<osis><osisText><verse osisID=\"Gen.1.-2\">Text</verse></osisText></osis>")
                                   << "verse number '-2' is not a positive integer";
    QTest::newRow("usfm chapter") << "bad.usfm" << QByteArray("\\id GEN\n\\c one\n\\v 1 Text\n")
                                  << "bad.usfm:2: chapter number 'one' is not a positive integer";
    QTest::newRow("duplicated verse") << "bad.tsv"
                                      << QByteArray("book_id\tchapter\tverse\ttext\n1\t1\t1\tA\n1\t1\t1\tB\n")
                                      << "bad.tsv:3: verse 1 1:1 appears twice (first at";
    // The content is empty but the name starts with "bad", so bad_input still writes a zero-byte
    // file.
    QTest::newRow("empty file") << "bad.tsv" << QByteArray() << "bad.tsv: the file is empty";
    QTest::newRow("no verses") << "bad.xml" << QByteArray("<osis><osisText><header/></osisText></osis>")
                               << "bad.xml: no verses found";
    // Numbers far beyond any Bible: a typo that would make the program build
    // a grid of 170000 verses.
    QTest::newRow("verse too large") << "bad.tsv" << QByteArray("book_id\tchapter\tverse\ttext\n43\t3\t170000\tText\n")
                                     << "bad.tsv:2: verse number '170000' is too large (no chapter has more than 200 verses)";
    // 99999999 still fits in an int; only "is too large" is checked, not the tail that names the
    // limit.
    QTest::newRow("verse far too large") << "bad.tsv" << QByteArray("book_id\tchapter\tverse\ttext\n1\t1\t99999999\tT\n")
                                         << "bad.tsv:2: verse number '99999999' is too large";
    // Twenty digits overflow any 64-bit integer, yet the error must still be "too large" and name
    // the number as written.
    QTest::newRow("verse beyond int") << "bad.xml"
                                      << QByteArray("<XMLBIBLE><BIBLEBOOK bnumber=\"1\"><CHAPTER cnumber=\"1\">\n"
                                                    "<VERS vnumber=\"99999999999999999999\">T</VERS></CHAPTER></BIBLEBOOK></XMLBIBLE>")
                                      << "bad.xml:2:37: verse number '99999999999999999999' is too large";
    // 200 is the largest verse number accepted, so 201 is the first one refused.
    QTest::newRow("verse 201") << "bad.usfm" << QByteArray("\\id GEN\n\\c 1\n\\v 201 Text\n")
                               << "bad.usfm:3: verse number '201' is too large (no chapter has more than 200 verses)";
    // The same limit holds for chapters: 201 is refused with the book-level wording.
    QTest::newRow("chapter 201") << "bad.usfm" << QByteArray("\\id GEN\n\\c 201\n\\v 1 Text\n")
                                 << "bad.usfm:2: chapter number '201' is too large (no book has more than 200 chapters)";
    // 2147483648 is one more than the largest 32-bit int, so it is refused as too large by the
    // same wording as 201.
    QTest::newRow("osis chapter too large") << "bad.xml"
                                            << QByteArray("<osis><osisText><verse osisID=\"Gen.2147483648.1\">T</verse>"
                                                          "</osisText></osis>")
                                            << "chapter number '2147483648' is too large";
    // Size limits: a verse over 64 KiB, however the source holds it.
    QTest::newRow("tsv verse over 64 KiB") << "bad.tsv"
                                           << "book_id\tchapter\tverse\ttext\n1\t1\t1\t" + QByteArray(70000, 'a') + "\n"
                                           << "bad.tsv:2: the line is longer than 64 KiB; a verse may hold at most 64 KiB";
    // Neither part is over 64 KiB on its own, but 40000 bytes of text plus 40000 inside <w> make
    // 80000, so the length is counted across child elements.
    QTest::newRow("osis verse over 64 KiB") << "bad.xml"
                                            << "<osis><osisText><verse osisID=\"Gen.1.1\">" + QByteArray(40000, 'a')
                                                   + "<w>" + QByteArray(40000, 'b') + "</w></verse></osisText></osis>"
                                            << "verse 1 1:1 is longer than 64 KiB; a verse may hold at most 64 KiB";
    QTest::newRow("usfm verse over 64 KiB") << "bad.usfm" << "\\id GEN\n\\c 1\n\\v 1 " + QByteArray(300000, 'a') + "\n"
                                            << "bad.usfm:3: verse 1 1:1 is longer than 64 KiB";
    // The declared entities expand only to a few hundred characters, yet the file is refused for
    // declaring any <!ENTITY> at all.
    QTest::newRow("entities") << "bad.xml"
                              << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE osis [<!ENTITY a \"aaaaaaaaaa\">"
                                            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n"
                                            "<osis><osisText><verse osisID=\"Gen.1.1\">&b;&b;</verse></osisText></osis>")
                              << "bad.xml:2:86: the file declares XML entities (<!ENTITY>), which Bible files do not use";
    // A title of 250 characters against the 200-character limit, with the actual length echoed in
    // the message.
    QTest::newRow("name over 200") << "bad.xml"
                                   << "<osis><osisText><header><work><title>" + QByteArray(250, 'T')
                                          + "</title></work></header><verse osisID=\"Gen.1.1\">T</verse></osisText></osis>"
                                   << "bad.xml: the translation name is 250 characters long; a name may hold at most 200";
    // Text in another encoding than UTF-8: refused, naming the line.
    QTest::newRow("tsv not utf-8") << "bad.tsv" << QByteArray("book_id\tchapter\tverse\ttext\n1\t1\t1\tA\n1\t1\t2\tP\xe3m\n")
                                   << "bad.tsv:3: the text is not UTF-8 (byte 0xe3); if the file is in another encoding, "
                                      "name it with --encoding (cp1250, iso-8859-2, iso-8859-16";
    QTest::newRow("usfm not utf-8") << "bad.usfm" << QByteArray("\\id GEN\n\\c 1\n\\v 1 \xbatiu\n")
                                    << "bad.usfm:3: the text is not UTF-8 (byte 0xba)";
    QTest::newRow("xml not utf-8") << "bad.xml"
                                   << "<XMLBIBLE><BIBLEBOOK bnumber=\"1\"><CHAPTER cnumber=\"1\">\n" + QByteArray(70000, ' ')
                                          + "\n<VERS vnumber=\"1\">\xfe" "ara</VERS></CHAPTER></BIBLEBOOK></XMLBIBLE>"
                                   << "bad.xml:3: the text is not UTF-8 (byte 0xfe)";
    // The name has no dot and there is no content, so bad_input passes it as given, without
    // writing or turning it into a path.
    QTest::newRow("missing module") << "NoSuchModule" << QByteArray() << "NoSuchModule:";
    // The name has a dot, so it becomes a path in the test folder, but no file is ever written
    // there.
    QTest::newRow("missing file") << "nothere.xml" << QByteArray() << "nothere.xml: no such file";
}

void TestImport::bad_input()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bibles.sqlite"));
    // A good translation is imported first so the database exists; its bytes are then kept to
    // prove that a failed import leaves the file unchanged.
    const QString good = write(dir, QStringLiteral("good.tsv"), TSV);
    QCOMPARE(import_bibles({QStringLiteral("--db"), db, QStringLiteral("--code"), QStringLiteral("en_good"), good}).code, 0);
    const QByteArray before = bytes(db);
    // Hidden entries are listed too, so any file left beside the database by the failed run shows
    // up in the comparison.
    const QStringList files_before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    QString source = file;
    // Content or a "bad" name means a file is written; a name with a dot becomes an absent path;
    // anything else is passed as a bare name.
    if (!content.isEmpty() || file.startsWith(QLatin1String("bad")))
        source = write(dir, file, content);
    else if (file.contains(QLatin1Char('.')))
        source = dir.filePath(file);
    const Run run = import_bibles({QStringLiteral("--db"), db, QStringLiteral("--code"), QStringLiteral("en_bad"), source});

    // Exactly 1, not just a non-zero code.
    QCOMPARE(run.code, 1);
    const QString error = run.err.trimmed();
    // One line beginning "error: " and nothing more, whatever the input.
    QVERIFY2(error.startsWith(QLatin1String("error: ")) && !error.contains(QLatin1Char('\n')), qPrintable(error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(bytes(db) == before);
    QStringList files_after = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Only the source file written for this row may be new in the folder.
    files_after.removeAll(QFileInfo(source).fileName());
    QCOMPARE(files_after, files_before);   // no working copy left behind
}

void TestImport::replacing_keeps_other_ids()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bibles.sqlite"));
    // Three imports into a new database, giving the ids 1, 2 and 3 in this order.
    for (const char* code : {"ro_a", "ro_b", "ro_c"}) {
        const QByteArray text = QByteArray("book_id\tchapter\tverse\ttext\n1\t1\t1\tVechiul text ") + code
                              + "\n1\t1\t2\tAl doilea verset\n";
        const QString file = write(dir, QString::fromLatin1(code) + QStringLiteral(".tsv"), text);
        QCOMPARE(import_bibles({QStringLiteral("--db"), db, QStringLiteral("--code"), QString::fromLatin1(code), file}).code, 0);
    }
    // The new ro_b text has two verses in two books, where the old one had two verses in book 1.
    const QString replacement = write(dir, QStringLiteral("new_b.tsv"),
                                      "book_id\tchapter\tverse\ttext\n1\t1\t1\tNoul text\n2\t1\t1\tAltă carte\n");
    const Run run = import_bibles({QStringLiteral("--db"), db, QStringLiteral("--code"), QStringLiteral("ro_b"),
                                   QStringLiteral("--name"), QStringLiteral("B nou"), replacement});
    QVERIFY2(run.code == 0, qPrintable(run.err));

    // ro_b keeps id 2 and takes the new name, while the others keep their ids and their names,
    // which default to the code.
    QCOMPARE(query(db, QStringLiteral("SELECT id, code, name FROM translations ORDER BY id")),
             (QStringList{"1|ro_a|ro_a", "2|ro_b|B nou", "3|ro_c|ro_c"}));
    // Only the replacement's verses remain under id 2; the old verse 1:1:2 is gone.
    QCOMPARE(query(db, QStringLiteral("SELECT translation_id, book_id, chapter, verse, text FROM verses "
                                      "WHERE translation_id = 2 ORDER BY book_id")),
             (QStringList{"2|1|1|1|Noul text", "2|2|1|1|Altă carte"}));
    // Results read translation:book:chapter:verse; "vechiul" now finds only translations 1 and 3,
    // so the old text of 2 has left the index.
    QCOMPARE(search(db, QStringLiteral("vechiul")), (QStringList{"1:1:1:1", "3:1:1:1"}));
    QCOMPARE(search(db, QStringLiteral("noul")), QStringList{"2:1:1:1"});
    check_index(db);
}

void TestImport::unknown_books_warn_unless_strict()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bibles.sqlite"));
    const QString osis = write(dir, QStringLiteral("with_tobit.xml"), OSIS);

    // The OSIS fixture holds a book named Tob; with --strict the run fails and no database file is
    // created.
    const Run strict = import_bibles({QStringLiteral("--db"), db, QStringLiteral("--strict"), osis});
    QCOMPARE(strict.code, 1);
    QVERIFY2(strict.err.contains(QLatin1String("unknown book 'Tob'")), qPrintable(strict.err));
    QVERIFY(!QFile::exists(db));

    // Without --strict the book is skipped with a warning, and the five verses from the 66 books
    // are imported, as in the osis row of formats.
    const Run lenient = import_bibles({QStringLiteral("--db"), db, osis});
    QCOMPARE(lenient.code, 0);
    QVERIFY2(lenient.err.contains(QLatin1String("warning: skipped 1 book(s) outside the 66: Tob")), qPrintable(lenient.err));
    QVERIFY2(lenient.out.contains(QLatin1String("5 verses, 1 warning\n")), qPrintable(lenient.out));
}

void TestImport::list_and_remove()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bibles.sqlite"));
    // No --code, so the Zefania file supplies en_zt.
    QCOMPARE(import_bibles({QStringLiteral("--db"), db, write(dir, QStringLiteral("z.xml"), ZEFANIA)}).code, 0);
    QCOMPARE(import_bibles({QStringLiteral("--db"), db, QStringLiteral("--code"), QStringLiteral("en_tsv"),
                            write(dir, QStringLiteral("t.tsv"), TSV)}).code, 0);

    const Run list = import_bibles({QStringLiteral("--db"), db, QStringLiteral("--list")});
    QCOMPARE(list.code, 0);
    const QStringList lines = list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A header line plus one line per translation; simplified collapses the column padding. The
    // columns are id, code, language, verse count and name, and the name falls back to the code
    // for en_tsv.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1].simplified(), QStringLiteral("1 en_zt en 2 Zefania Test"));
    QCOMPARE(lines[2].simplified(), QStringLiteral("2 en_tsv en 2 en_tsv"));

    const QByteArray before = bytes(db);
    // Removing an unknown code fails with exit code 1 and leaves the database bytes unchanged.
    const Run missing = import_bibles({QStringLiteral("--db"), db, QStringLiteral("--remove"), QStringLiteral("ro_none")});
    QCOMPARE(missing.code, 1);
    QVERIFY2(missing.err.contains(QLatin1String("no translation with the code 'ro_none'")), qPrintable(missing.err));
    QVERIFY(bytes(db) == before);

    // en_tsv keeps id 2 after the removal, and "world" now finds only its John 3:16, not the
    // Zefania verses.
    QCOMPARE(import_bibles({QStringLiteral("--db"), db, QStringLiteral("--remove"), QStringLiteral("en_zt")}).code, 0);
    QCOMPARE(query(db, QStringLiteral("SELECT id, code FROM translations")), QStringList{"2|en_tsv"});
    QCOMPARE(search(db, QStringLiteral("world")), QStringList{"2:43:3:16"});
    check_index(db);
}

void TestImport::search_ignores_diacritics()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bibles.sqlite"));
    // Comma-below and cedilla letters, new (â) and old (î) spelling.
    const QString tsv = write(dir, QStringLiteral("ro.tsv"),
                              "book_id\tchapter\tverse\ttext\n"
                              "1\t1\t1\tLa început Dumnezeu a făcut cerurile și pământul.\n"
                              "1\t1\t2\tPămîntul era pustiu și gol.\n"
                              "1\t12\t1\tIeși din țara ta.\n"
                              "1\t12\t2\tDu-te în ţara pe care ţi-o voi arăta.\n"
                              "1\t12\t3\tŞtiu că Ţara e bună.\n");
    QCOMPARE(import_bibles({QStringLiteral("--db"), db, QStringLiteral("--code"), QStringLiteral("ro_test"), tsv}).code, 0);

    // Either spelling finds both: the index carries the other spelling too.
    QCOMPARE(search(db, QStringLiteral("pamantul")), (QStringList{"1:1:1:1", "1:1:1:2"}));
    QCOMPARE(search(db, QStringLiteral("pamintul")), (QStringList{"1:1:1:1", "1:1:1:2"}));
    // A prefix search finds the same two verses.
    QCOMPARE(search(db, QStringLiteral("pam*")), (QStringList{"1:1:1:1", "1:1:1:2"}));
    // Plain "tara" finds comma-below ț, cedilla ţ and the capital Ţ alike, and the cedilla form
    // finds the same three.
    QCOMPARE(search(db, QStringLiteral("tara")), (QStringList{"1:1:12:1", "1:1:12:2", "1:1:12:3"}));
    QCOMPARE(search(db, QStringLiteral("ţara")), (QStringList{"1:1:12:1", "1:1:12:2", "1:1:12:3"}));
    // "stiu" finds the cedilla Ş of verse 3.
    QCOMPARE(search(db, QStringLiteral("stiu")), QStringList{"1:1:12:3"});

    // Replacing the translation removes the extra spellings with their verses.
    QCOMPARE(import_bibles({QStringLiteral("--db"), db, QStringLiteral("--code"), QStringLiteral("ro_test"), tsv}).code, 0);
    QCOMPARE(search(db, QStringLiteral("pamintul")), (QStringList{"1:1:1:1", "1:1:1:2"}));
    // Two index rows match, one for each verse; rows left over from the first import would raise
    // the count.
    QCOMPARE(query(db, QStringLiteral("SELECT count(*) FROM verses_fts WHERE verses_fts MATCH 'pamantul'")),
             QStringList{"2"});
    check_index(db);
}

void TestImport::sword_defaults()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bibles.sqlite"));
    // With --defaults and no source file, the two SWORD modules named in the skip message are
    // imported.
    const Run run = import_bibles({QStringLiteral("--db"), db, QStringLiteral("--defaults")});
    // The test is skipped only when the modules or the library are missing; any other failure
    // still fails below.
    if (run.code != 0 && (run.err.contains(QLatin1String("no SWORD module")) || run.err.contains(QLatin1String("libsword"))))
        QSKIP("the SWORD modules engKJV2006eb and engWEB2015eb are not installed");
    QVERIFY2(run.code == 0, qPrintable(run.err));

    QCOMPARE(query(db, QStringLiteral("SELECT id, code, lang, name FROM translations ORDER BY id")),
             (QStringList{"1|en_kjv|en|King James Version", "2|en_web|en|World English Bible"}));
    // The KJV alone holds 31102 verses across all 66 books.
    QCOMPARE(query(db, QStringLiteral("SELECT count(*), count(DISTINCT book_id) FROM verses WHERE translation_id = 1")),
             QStringList{"31102|66"});
    // book_id*1000 + chapter gives one value per chapter, because chapters never reach 1000; 1189
    // chapters are counted across both translations.
    QCOMPARE(query(db, QStringLiteral("SELECT count(DISTINCT book_id), count(DISTINCT book_id * 1000 + chapter) "
                                      "FROM verses")),
             QStringList{"66|1189"});
    // The module's own plain text has a pilcrow here, a title there, words
    // glued where notes were and a glossary after the last verse.
    QCOMPARE(verse_text(db, QStringLiteral("en_kjv"), 1, 1, 6),
             QStringLiteral("And God said, Let there be a firmament in the midst of the waters, and let it divide "
                            "the waters from the waters."));
    QCOMPARE(verse_text(db, QStringLiteral("en_kjv"), 19, 3, 1),
             QStringLiteral("LORD, how are they increased that trouble me! many are they that rise up against me."));
    QCOMPARE(verse_text(db, QStringLiteral("en_kjv"), 41, 4, 24),
             QStringLiteral("And he said unto them, Take heed what ye hear: with what measure ye mete, it shall be "
                            "measured to you: and unto you that hear shall more be given."));
    QCOMPARE(verse_text(db, QStringLiteral("en_web"), 1, 1, 1),
             QStringLiteral("In the beginning, God created the heavens and the earth."));
    QCOMPARE(verse_text(db, QStringLiteral("en_web"), 66, 22, 21),
             QStringLiteral("The grace of the Lord Jesus Christ be with all the saints. Amen."));
    // The GLOB finds a lower-case letter followed by a capital, that is, glued words; the LIKEs
    // find a pilcrow, a '<' or a backslash. Each of these must match no verse.
    QCOMPARE(query(db, QStringLiteral("SELECT count(*) FROM verses WHERE text GLOB '*[a-z][A-Z]*' "
                                      "OR text LIKE '%¶%' OR text LIKE '%<%' OR text LIKE '%\\%'")),
             QStringList{"0"});
    // The skipped deuterocanon is named in the warning output, as Tob shows.
    QVERIFY2(run.err.contains(QLatin1String("Tob")), qPrintable(run.err));   // deuterocanon skipped, by name
}

QTEST_GUILESS_MAIN(TestImport)
#include "test_import.moc"
