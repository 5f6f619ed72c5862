// The self-test report's lines, byte for byte, without screens or windows.

#include "library.h"
#include "selftest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace versalume;

// Lets QList<SelftestScreen> be held as a test data column.
Q_DECLARE_METATYPE(versalume::SelftestScreen)

class TestSelftestFormat : public QObject
{
    Q_OBJECT

private slots:
    void head_lines();
    void excerpt_data();
    void excerpt();
    void projection_lines();
    void passed_data();
    void passed();
    void font_lines();
    void scaling_note_data();
    void scaling_note();
    void screen_lines_data();
    void screen_lines();
    void ndi_and_result_lines();
    void unwritable_settings_are_named();
    void remote_lines();
};

// Expected lines use a label column padded to a fixed width; a translation code is padded to 16
// characters plus a space, so the 21-character code is followed by a single space.
void TestSelftestFormat::head_lines()
{
    Translation ro;
    ro.code = "ro_valdena";
    ro.lang = "ro";
    ro.name = "Valdena";
    Translation long_code;
    long_code.code = "en_a_very_long_code_x";
    long_code.lang = "en";
    long_code.name = "Long";
    Translation wide;
    // Seven letters plus ten spaces reach the same column as the ten-letter ro_valdena plus seven.
    wide.code = "ro_ăîșț";   // padded by letters, not bytes
    wide.lang = "ro";
    wide.name = "Diacritice";

    const QStringList lines = selftest_head_lines("/opt/v", "/opt/v/data/bibles.sqlite", "",
                                                  "66 books, 3 translations, 7 chapters indexed",
                                                  {ro, long_code, wide});
    QCOMPARE(lines, QStringList({
                        "Versalume self-test",
                        "  base folder   : /opt/v",
                        "  database      : /opt/v/data/bibles.sqlite",
                        "  icon          : (none found)",
                        "  index         : 66 books, 3 translations, 7 chapters indexed",
                        "  translation   : ro_valdena       Valdena (ro)",
                        "  translation   : en_a_very_long_code_x Long (en)",
                        "  translation   : ro_ăîșț          Diacritice (ro)",
                    }));
    QCOMPARE(selftest_head_lines("b", "d", "/b/assets/icon.png", "s", {}).at(3),
             QString("  icon          : /b/assets/icon.png"));
}

void TestSelftestFormat::excerpt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Every non-empty text gains the ellipsis, even one of sixty characters or fewer, as the
    // twelve-character row shows.
    const QString sixty = QString(60, 'a');
    QTest::newRow("empty") << "" << "(empty)";
    QTest::newRow("twelve characters") << "Fiindcă atât" << "Fiindcă atât…";
    QTest::newRow("exactly sixty") << sixty << sixty + "…";
    QTest::newRow("sixty-one") << sixty + "b" << sixty + "…";
    // Code points, not UTF-16 units: a letter outside the BMP counts once
    // and is never split.
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");   // U+1D11E
    // 59 letters plus the four-byte character make 60 code points, so the cut falls before "zz";
    // counted in UTF-16 units the cut would land between the two halves of that character.
    QTest::newRow("astral") << QString(59, 'a') + clef + "zz" << QString(59, 'a') + clef + "…";
}

void TestSelftestFormat::excerpt()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(selftest_excerpt(text), expected);
}

void TestSelftestFormat::projection_lines()
{
    QCOMPARE(selftest_projection_lines("Ioan 3:16", "Fiindcă atât", "For God so"),
             QStringList({"  projected     : Ioan 3:16", "  top line      : Fiindcă atât…",
                          "  bottom line   : For God so…"}));
    // An empty top line prints "(empty)", while an empty bottom line is left out entirely.
    QCOMPARE(selftest_projection_lines("", "", ""),
             QStringList({"  projected     : ", "  top line      : (empty)"}));
}

void TestSelftestFormat::passed_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<bool>("passed");
    QTest::newRow("Romanian") << "Ioan 3:16" << "Fiindcă" << true;
    QTest::newRow("English label") << "John 3:16" << "For God" << true;
    // These rows expect a pass only when there is primary text and the label names verse 3:16; an
    // empty label or a different verse fails.
    QTest::newRow("no text") << "Ioan 3:16" << "" << false;
    QTest::newRow("other verse") << "Ioan 3:17" << "text" << false;
    QTest::newRow("no label") << "" << "text" << false;
}

void TestSelftestFormat::passed()
{
    QFETCH(QString, reference);
    QFETCH(QString, primary);
    QFETCH(bool, passed);
    QCOMPARE(selftest_passed(reference, primary), passed);
}

void TestSelftestFormat::font_lines()
{
    QCOMPARE(selftest_font_lines(10), QStringList({"  fonts available: 10"}));
    // The warning appears at 9 fonts but not at 10.
    QCOMPARE(selftest_font_lines(9),
             QStringList({"  fonts available: 9",
                          "     ! almost no fonts — text metrics will be wrong"}));
    QCOMPARE(selftest_window_line(QSize(1024, 640)), QString("  smallest window: 1024 x 640"));
}

void TestSelftestFormat::scaling_note_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("note");
    QTest::newRow("1.0") << 1.0 << "";
    // Ratios within 0.005 of 1 count as unscaled and give no note.
    QTest::newRow("1.005") << 1.005 << "";
    QTest::newRow("0.995") << 0.995 << "";
    QTest::newRow("1.25") << 1.25 << "  (Windows scaling 125%)";
    QTest::newRow("1.5") << 1.5 << "  (Windows scaling 150%)";
    QTest::newRow("2.0") << 2.0 << "  (Windows scaling 200%)";
    // Halves go to the even number.
    QTest::newRow("1.125 half down") << 1.125 << "  (Windows scaling 112%)";
    QTest::newRow("1.375 half up") << 1.375 << "  (Windows scaling 138%)";
    QTest::newRow("0.75") << 0.75 << "  (Windows scaling 75%)";
}

void TestSelftestFormat::scaling_note()
{
    QFETCH(double, ratio);
    QFETCH(QString, note);
    QCOMPARE(selftest_scaling_note(ratio), note);
    // The note and selftest_is_scaled must agree on every row.
    QCOMPARE(selftest_is_scaled(ratio), !note.isEmpty());
}

void TestSelftestFormat::screen_lines_data()
{
    QTest::addColumn<QList<SelftestScreen>>("screens");
    QTest::addColumn<QStringList>("lines");

    // Measured against a floor of 1000 x 700.

    const QString one = "     ! only one screen — the projector output will share it";

    // Even with no screen at all, the one-screen warning is printed.
    QTest::newRow("none") << QList<SelftestScreen>{}
                          << QStringList{"  screens       : 0", one};
    // A screen exactly at the floor is not flagged as small.
    QTest::newRow("one, exactly the floor")
        << QList<SelftestScreen>{{"eDP-1", QRect(0, 0, 1000, 700), 1.0}}
        << QStringList{"  screens       : 1", "     1. eDP-1              1000x700 at 0,0", one};
    // MON-A at 1.005 gets no scaling note; MON-B is one pixel too narrow and scaled; screen 3 is
    // too small in both sides; size warnings come first, then the scaling one, and no one-screen
    // warning.
    QTest::newRow("three: small, scaled, long name")
        << QList<SelftestScreen>{{"MON-A", QRect(0, 0, 1920, 1080), 1.005},
                                 {"MON-B", QRect(1920, 0, 999, 1080), 1.25},
                                 {"A-VERY-LONG-SCREEN-NAME", QRect(-800, 1080, 800, 600), 1.0}}
        << QStringList{
               "  screens       : 3",
               "     1. MON-A              1920x1080 at 0,0",
               "     2. MON-B              999x1080 at 1920,0  (Windows scaling 125%)",
               "     3. A-VERY-LONG-SCREEN-NAME 800x600 at -800,1080",
               "     ! screen 2 is smaller than the control window needs",
               "     ! screen 3 is smaller than the control window needs",
               "     ! screen 2 uses display scaling, which makes every target bigger and the "
               "window's minimum larger with it",
           };
}

void TestSelftestFormat::screen_lines()
{
    QFETCH(QList<SelftestScreen>, screens);
    QFETCH(QStringList, lines);
    // The floor passed in is 1000 x 700.
    QCOMPARE(selftest_screen_lines(screens, QSize(1000, 700)), lines);
}

void TestSelftestFormat::ndi_and_result_lines()
{
    // With NDI off, the status text passed in is not shown; with it on, the text is printed as
    // given.
    QCOMPARE(selftest_ndi_line(false, "Versalume @ 30fps (x)"),
             QString("  ndi           : off (enable it in Settings)"));
    QCOMPARE(selftest_ndi_line(true, "disabled"), QString("  ndi           : disabled"));
    QCOMPARE(selftest_result_line(true), QString("  result        : OK"));
    QCOMPARE(selftest_result_line(false), QString("  result        : FAILED"));
}

void TestSelftestFormat::unwritable_settings_are_named()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fresh = dir.filePath("halvern.ini");
    // A file that does not exist yet counts as writable when its folder is.
    QVERIFY(selftest_settings_writable(fresh));                        // a new file in a writable folder
    QFile file(fresh);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(selftest_settings_writable(fresh));                        // the file itself
    // The listing proves the writability probes created no temporary file of their own.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"halvern.ini"});                              // the probe left nothing behind
    QVERIFY(!selftest_settings_writable(dir.filePath("gone/halvern.ini")));   // no such folder
    // A folder made at the file's own path means the path exists yet cannot be written as a file.
    QVERIFY(QDir(dir.path()).mkpath("blocked/halvern.ini"));           // a folder where the file should be
    QVERIFY(!selftest_settings_writable(dir.filePath("blocked/halvern.ini")));

    // A writable location adds no lines to the report.
    QCOMPARE(selftest_settings_lines(fresh, true), QStringList());
    const QString path = dir.filePath("blocked/halvern.ini");
    // The path is shown with the platform's native separators.
    QCOMPARE(selftest_settings_lines(path, false),
             QStringList{QString::fromUtf8("     ! settings cannot be saved to %1 — changes last only "
                                           "until the program closes; copy the program folder "
                                           "somewhere writable")
                             .arg(QDir::toNativeSeparators(path))});

#ifdef Q_OS_UNIX
    // Permission bits do not stop root, so the read-only checks below cannot fail for it.
    if (geteuid() == 0)
        QSKIP("root may write anything: read-only files and folders cannot be shown");
    // The file is read-only while its folder stays writable, and it must still count as not
    // writable.
    QVERIFY(QFile::setPermissions(fresh, QFile::ReadOwner));
    QVERIFY(!selftest_settings_writable(fresh));
    // Without write on the folder, a new file cannot be made there; write is restored afterwards
    // so the temporary folder can be removed.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    QVERIFY(!selftest_settings_writable(dir.filePath("not_yet.ini")));
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
#endif
}

void TestSelftestFormat::remote_lines()
{
    // With the remote off, only the off line is printed, whatever the port state or address.
    QCOMPARE(selftest_remote_lines(false, {4316, false, false, {}}, "http://10.0.0.7:4316/"),
             QStringList{"  remote        : off (enable it in Settings)"});
    QCOMPARE(selftest_remote_lines(true, {4316, true, false, {}}, "http://10.0.0.7:4316/"),
             QStringList{QString::fromUtf8("  remote        : port 4316 free  ·  http://10.0.0.7:4316/")});
    // An empty address is shown as "no network address".
    QCOMPARE(selftest_remote_lines(true, {4316, true, false, {}}, ""),
             QStringList{QString::fromUtf8("  remote        : port 4316 free  ·  no network address")});
    // A port in use gets a second line naming that another program holds it.
    QCOMPARE(selftest_remote_lines(true, {5000, false, true, "in use"}, ""),
             (QStringList{"  remote        : port 5000 is in use",
                          QString::fromUtf8("     ! another program holds port 5000 (this one, if it is running) "
                                            "— the remote cannot start; choose another port in Settings")}));
    // When the port is neither free nor in use, the given message is printed as the reason.
    QCOMPARE(selftest_remote_lines(true, {80, false, false, "The address is protected"}, ""),
             (QStringList{"  remote        : port 80 cannot be opened",
                          QString::fromUtf8("     ! The address is protected — the remote cannot start")}));
}

QTEST_GUILESS_MAIN(TestSelftestFormat)
#include "test_selftest_format.moc"
