// "versalume --selftest" run as a process from a freshly copied program
// folder, its report compared line by line. Without a display the program
// picks the offscreen platform itself; under tests/with_xvfb.sh (MONITORS=N)
// it runs on the X server and lists its monitors.

#include "fixture_db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#ifdef VERSALUME_REMOTE
#include <QTcpServer>
#endif
#include <QTemporaryDir>
#include <QTest>

#include "wine.h"

using namespace versalume;

namespace {

const QString BANNER = "Versalume self-test";
#ifdef Q_OS_WIN
// WINDOWS picks the screen branch in passes_and_reports_every_line: there the screens are read
// from the report itself, because they cannot be predicted.
constexpr bool WINDOWS = true;
#else
constexpr bool WINDOWS = false;
#endif
// Expected after the screen list whenever fewer than two screens are counted. It is built with
// fromUtf8 because of the dash.
const QString ONE_SCREEN = QString::fromUtf8("     ! only one screen — the projector output will share it");

// What one self-test process left behind. exit_code stays -1 when the run timed out and was
// killed, and becomes -2 after a crash, so neither can pass for the program's own 0, 1 or 2.
struct Run
{
    int exit_code = -1;
    QStringList lines;
    QString stderr_text;
};

// True when this test runs under its own X server rather than on no display.
bool on_x_server()
{
    // Both conditions are needed: xcb forced and a DISPLAY set. Only then are the monitors
    // predicted from MONITORS with the names MON-A, MON-B and so on.
    return qEnvironmentVariable("QT_QPA_PLATFORM") == "xcb" && !qEnvironmentVariableIsEmpty("DISPLAY");
}

// The program's own file name: "versalume.exe" on Windows.
QString exe_name()
{
    // Only the last path component of VERSALUME_EXE is taken, so the copy in the temporary folder
    // keeps the program's own file name.
    return QFileInfo(VERSALUME_EXE).fileName();
}

} // namespace

// Each slot gets a fresh folder from init(), copies the program into it with install(), optionally
// writes halvern.ini beside it, runs "--selftest" with run_selftest() and checks the lines printed
// on stdout.
class TestSelftestRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void passes_and_reports_every_line();
    void english_primary_passes_as_john();
    void ndi_enabled_reports_the_running_sender();
    void remote_port_in_use_is_warned();
    void verse_missing_everywhere_fails();
    void missing_database_exits_with_2();
    void empty_or_damaged_database_exits_with_2_data();
    void empty_or_damaged_database_exits_with_2();

private:
    QString install(bool with_database = true);
    void write_settings(const QByteArray& ini);
    Run run_selftest(const QStringList& extra_env = {});
    QString ini_text() const;

    // Replaced before every test, so one test's settings or database never reach the next. A
    // unique_ptr is used because a QTemporaryDir cannot be reassigned in place.
    std::unique_ptr<QTemporaryDir> folder;
};

void TestSelftestRun::init()
{
    // Assigning the new folder destroys the previous one, which removes its files.
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

// A copied program folder: the executable and, normally, its database.
QString TestSelftestRun::install(bool with_database)
{
    // Returns an empty string on any failure, and every caller verifies that it is not empty.
    // QFile::copy does not overwrite, which is fine because the folder is new each time.
    const QString exe = folder->filePath(exe_name());
    if (!QFile::copy(VERSALUME_EXE, exe))
        return QString();
    // Copies the permissions so the copy keeps its executable bit on Unix.
    QFile::setPermissions(exe, QFile::permissions(VERSALUME_EXE));
    if (with_database) {
        QDir(folder->path()).mkpath("data");
        if (!fixture::write_default_fixture_db(folder->filePath("data/bibles.sqlite")))
            return QString();
    }
    return exe;
}

void TestSelftestRun::write_settings(const QByteArray& ini)
{
    // The settings file beside the copied program. The main test reads it back afterwards to find
    // the history and the geometry the run wrote there.
    QFile file(folder->filePath("halvern.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
}

QString TestSelftestRun::ini_text() const
{
    QFile file(folder->filePath("halvern.ini"));
    // Gives an empty string when the file is absent, so the contains() checks fail with the text
    // printed rather than erroring.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

Run TestSelftestRun::run_selftest(const QStringList& extra_env)
{
    // Starts from the whole system environment so that PATH and the library paths still reach the
    // child process.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!on_x_server()) {
        // No display at all: the program must choose offscreen on its own.
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
    }
    // Removed so that an NDI runtime installed on the machine cannot change the ndi line. The NDI
    // test puts a fake one back through extra_env.
    env.remove("NDI_RUNTIME_DIR_V6");
    for (const QString& entry : extra_env)
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));

    QProcess process;
    process.setProcessEnvironment(env);
    // The program must find its base folder from its own location, not from the working directory,
    // and the "base folder" line checks that.
    process.setWorkingDirectory(QDir::tempPath());   // never the program folder
    process.start(folder->filePath(exe_name()), {"--selftest"});
    Run run;
    // Allows two minutes. On a timeout the process is killed and reaped, and the Run goes back
    // with exit_code -1 and no lines.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash has no meaningful exit code, so it is mapped to -2.
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    // Windows writes its text-mode line breaks as "\r\n".
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QRegularExpression("\r?\n"));
    // "a\nb\n" splits into ["a", "b", ""]. Dropping the trailing empty piece makes last() the
    // result line.
    if (!run.lines.isEmpty() && run.lines.last().isEmpty())
        run.lines.removeLast();   // the last line's own line break
    run.stderr_text = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Lines compared exactly, except what belongs to the machine: the window's
// floor size, the font count and the screens, which are checked for form and
// against each other.
void TestSelftestRun::passes_and_reports_every_line()
{
    QVERIFY(!install().isEmpty());
    write_settings("[lang]\nprimary=ro_test\nsecondary=en_test\n");
    const Run run = run_selftest();
    qInfo().noquote() << "\n" + run.lines.join('\n');
    QVERIFY2(run.exit_code == 0, qPrintable(run.lines.join('\n') + run.stderr_text));

    // canonicalPath resolves symlinks in the temporary path, such as those on macOS, so the
    // comparison matches the resolved paths the program prints.
    const QString base = QDir(folder->path()).canonicalPath();
    const QStringList head{
        BANNER,
        "  base folder   : " + base,
        "  database      : " + base + "/data/bibles.sqlite",
        "  icon          : (none found)",
        "  index         : 66 books, 2 translations, 6 chapters indexed",
        "  translation   : ro_test          Test RO (ro)",
        "  translation   : en_test          Test EN (en)",
        "  projected     : Ioan 3:16",
        QString::fromUtf8("  top line      : Fiindcă atât de mult a iubit Dumnezeu lumea, că a dat pe sin…"),
        QString::fromUtf8("  bottom line   : For God so loved the world, that he gave his only begotten S…"),
    };
    // Guarantees the report reaches past the head, the window line, the fonts line, the screen
    // count and at least one more line, so the indexed reads below stay in range.
    QVERIFY2(run.lines.size() > head.size() + 4, qPrintable(run.lines.join('\n')));
    for (int i = 0; i < head.size(); ++i)
        QCOMPARE(run.lines[i], head[i]);

    // at is a cursor through the report. Each line consumed advances it, so the optional warning
    // lines shift everything after them.
    int at = head.size();
    const auto floor_match =
        QRegularExpression(R"(^  smallest window: (\d+) x (\d+)$)").match(run.lines[at++]);
    QVERIFY2(floor_match.hasMatch(), qPrintable(run.lines[at - 1]));
    const int floor_w = floor_match.captured(1).toInt();
    const int floor_h = floor_match.captured(2).toInt();
    // Only a sanity range, since the real size depends on the machine's fonts.
    QVERIFY(floor_w > 100 && floor_h > 100);

    const auto fonts = QRegularExpression(R"(^  fonts available: (\d+)$)").match(run.lines[at++]);
    QVERIFY(fonts.hasMatch());
    // Fewer than 10 fonts adds one warning line right after the count.
    if (fonts.captured(1).toInt() < 10)
        QCOMPARE(run.lines[at++], QString::fromUtf8("     ! almost no fonts — text metrics will be wrong"));

    // The screens this machine offers: the monitors with_xvfb.sh made, the
    // offscreen platform's single screen, or on Windows (never offscreen)
    // the system's own, read from the report and checked for form.
    QList<QRect> screens;
    if (on_x_server()) {
        // with_xvfb.sh makes MONITORS screens of 1920x1080 side by side, so screen i starts at x =
        // 1920*i.
        const int n = qEnvironmentVariableIntValue("MONITORS");
        for (int i = 0; i < n; ++i)
            screens << QRect(1920 * i, 0, 1920, 1080);
    } else if (WINDOWS) {
        // Read without advancing at, because the count line is compared, and at advanced, after
        // this branch for every platform.
        const auto count = QRegularExpression(R"(^  screens       : (\d+)$)").match(run.lines[at]);
        QVERIFY2(count.hasMatch(), qPrintable(run.lines[at]));
        // The loop also stops at the end of the report, so a short report fails the check instead
        // of reading past the end.
        for (int i = 1; i <= count.captured(1).toInt() && at + i < run.lines.size(); ++i) {
            // Matches the number, a name padded to at least 18 characters, then WxH at x,y. x and
            // y may be negative for monitors left of or above the primary.
            const auto m = QRegularExpression(R"(^     \d+\. .{18,} (\d+)x(\d+) at (-?\d+),(-?\d+)$)")
                               .match(run.lines[at + i]);
            QVERIFY2(m.hasMatch(), qPrintable(run.lines[at + i]));
            screens << QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(),
                             m.captured(2).toInt());
        }
    } else {
        // The offscreen platform offers one 800x800 screen at the origin.
        screens << QRect(0, 0, 800, 800);
    }
    // On Windows this compares the count with itself. It is a real check only where the screens
    // were predicted.
    QCOMPARE(run.lines[at++], QString("  screens       : %1").arg(screens.size()));
    QStringList warnings;
    // ONE_SCREEN is queued first so that the warnings list follows the report's order: the
    // one-screen warning, then each too-small screen.
    if (screens.size() < 2)
        warnings << ONE_SCREEN;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect& g = screens[i];
        const QString name = on_x_server() ? QString("MON-%1").arg(QChar('A' + i)) : QString();
        // On Windows the line was already matched for form above, so nothing more is checked here.
        const QString line = run.lines[at++];
        if (!name.isEmpty())
            QCOMPARE(line, QString("     %1. %2 %3x%4 at %5,%6")
                               .arg(i + 1).arg(name.leftJustified(18)).arg(g.width())
                               .arg(g.height()).arg(g.x()).arg(g.y()));
        else if (!WINDOWS)
            QVERIFY2(QRegularExpression(QString(R"(^     1\. .{18,} 800x800 at 0,0$)")).match(line).hasMatch(),
                     qPrintable(line));
        // For example, a floor of 1000 x 700 against the 800x800 offscreen screen adds "screen 1
        // is smaller…", since 800 < 1000.
        if (g.width() < floor_w || g.height() < floor_h)
            warnings << QString("     ! screen %1 is smaller than the control window needs").arg(i + 1);
    }
    for (const QString& warning : warnings)
        QCOMPARE(run.lines[at++], warning);
#ifdef VERSALUME_REMOTE
    const QString remote_line = "  remote        : off (enable it in Settings)";
#else
    const QString remote_line = "  remote        : not in this build";
#endif
    const QStringList tail{remote_line,
                           "  ndi           : off (enable it in Settings)", "  result        : OK"};
    // Compared as a whole list, so any extra line after the result also fails.
    QCOMPARE(run.lines.mid(at), tail);

    // The run leaves the traces of a short real one: the verse in the
    // history and the window's geometry.
    const QString ini = ini_text();
    // Book 43, chapter 3, verse 16 must lead the history list. The quote is optional because the
    // value may or may not be quoted.
    QVERIFY2(ini.contains(QRegularExpression(R"(list=\"?43,3,16)")), qPrintable(ini));
    // Wine without a display makes no native window, so the window closes
    // without a close event there; the Windows build's folder self-test
    // under Xvfb checks the geometry instead.
    if (!under_wine())
        QVERIFY2(ini.contains("geometry="), qPrintable(ini));
}

void TestSelftestRun::english_primary_passes_as_john()
{
    QVERIFY(!install().isEmpty());
    write_settings("[lang]\nprimary=en_test\nsecondary=ro_test\n");
    const Run run = run_selftest();
    QCOMPARE(run.exit_code, 0);
    // The projected label follows the primary language, so the same verse is named in English
    // here.
    QVERIFY(run.lines.contains("  projected     : John 3:16"));
    QVERIFY(run.lines.contains(QString::fromUtf8(
        "  top line      : For God so loved the world, that he gave his only begotten S…")));
    QCOMPARE(run.lines.last(), QString("  result        : OK"));
}

void TestSelftestRun::ndi_enabled_reports_the_running_sender()
{
    QVERIFY(!install().isEmpty());
    write_settings("[lang]\nprimary=ro_test\nsecondary=en_test\n[ndi]\nenabled=true\nname=Foyer\nfps=25\n"
                   "background=transparent\n");
    // String literal concatenation: FAKE_NDI_DIR is a macro expanding to a literal, giving one
    // "KEY=value" entry.
    const Run run = run_selftest({"NDI_RUNTIME_DIR_V6=" FAKE_NDI_DIR});
    QCOMPARE(run.exit_code, 0);
    QCOMPARE(run.lines.size() >= 2, true);
    // The ndi line is the one just before the result line.
    const QString ndi = run.lines[run.lines.size() - 2];
    // The parentheses hold something machine-dependent, so only .+ is required. A transparent
    // background is reported as "alpha".
    QVERIFY2(QRegularExpression(QString::fromUtf8(R"(^  ndi           : Foyer @ 25fps \(.+\)  ·  alpha$)"))
                 .match(ndi).hasMatch(),
             qPrintable(ndi));
}

void TestSelftestRun::remote_port_in_use_is_warned()
{
#ifndef VERSALUME_REMOTE
    QSKIP("the program is built without the network remote");
#else
    QVERIFY(!install().isEmpty());
    QTcpServer other;
    // Port 0 lets the system choose a free port. The server is held during the run, so the
    // configured port is busy.
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    const QByteArray port = QByteArray::number(other.serverPort());
    write_settings("[lang]\nprimary=ro_test\nsecondary=en_test\n[remote]\nenabled=true\nport=" + port + "\n");
    const Run run = run_selftest();
    // A warning only: the projection decides the result.
    QCOMPARE(run.exit_code, 0);
    const qsizetype at = run.lines.indexOf("  remote        : port " + port + " is in use");
    // indexOf gives -1 when the line is missing, and index 0 is the banner, so at > 0 means the
    // line was found in the body.
    QVERIFY2(at > 0, qPrintable(run.lines.join('\n')));
    QVERIFY(run.lines.value(at + 1).startsWith("     ! another program holds port " + port));

    // Free, it names the port and an address to open.
    other.close();
    const Run free_run = run_selftest();
    // Exactly one remote line must name the port and an IPv4 http address ending in that port.
    QVERIFY2(free_run.lines.filter(QRegularExpression("^  remote        : port " + port + " free  ·  http://[0-9.]+:" + port + "/$"))
                 .size() == 1,
             qPrintable(free_run.lines.join('\n')));
#endif
}

void TestSelftestRun::verse_missing_everywhere_fails()
{
    QVERIFY(!install().isEmpty());
    // Genesis alone: John is in no translation.
    QVERIFY(fixture::write_fixture_db(folder->filePath("data/bibles.sqlite"),
                                      fixture::default_fixture_translations(),
                                      {{1, 1, 1, 1, "La început"}, {2, 1, 1, 1, "In the beginning"}}));
    const Run run = run_selftest();
    // Exit 1 means the projection failed. Exit 2 is kept for database problems, as the tests below
    // show.
    QCOMPARE(run.exit_code, 1);
    QVERIFY2(run.lines.contains("  top line      : (empty)"), qPrintable(run.lines.join('\n')));
    // With an empty top line, no bottom line is printed at all.
    QVERIFY(!run.lines.join('\n').contains("  bottom line   :"));
    QCOMPARE(run.lines.last(), QString("  result        : FAILED"));
}

void TestSelftestRun::missing_database_exits_with_2()
{
    // Without a database there is no data folder either.
    QVERIFY(!install(false).isEmpty());
    const Run run = run_selftest();
    QCOMPARE(run.exit_code, 2);
    // Only the banner, the failure and the remedy line are printed.
    QCOMPARE(run.lines.size(), 3);
    QCOMPARE(run.lines[0], BANNER);
    const QString db = QDir(folder->path()).canonicalPath() + "/data/bibles.sqlite";
    QCOMPARE(run.lines[1], "  FAILED: Bible database not found at " + db + ".");
    QVERIFY(run.lines[2].startsWith("Run:  "));
    // The program stops before it writes any settings.
    QVERIFY(!QFile::exists(folder->filePath("halvern.ini")));
}

void TestSelftestRun::empty_or_damaged_database_exits_with_2_data()
{
    QTest::addColumn<QByteArray>("content");
    // Each row gives the expected lines after the banner. Only the first one gets the "FAILED: "
    // prefix and the path substituted for %1.
    QTest::addColumn<QStringList>("message");   // the lines after "FAILED: ", "%1" for the path
    QTest::newRow("zero bytes") << QByteArray()
                                << QStringList{"The Bible database at %1 is empty (0 bytes): it has to be built again."};
    // 4096 bytes of 'x' have the length of a database page but no SQLite header.
    QTest::newRow("damaged") << QByteArray(4096, 'x')
                             << QStringList{"Cannot read the Bible database at %1: file is not a database",
                                            "Move that file away, then"};
}

void TestSelftestRun::empty_or_damaged_database_exits_with_2()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, message);
    QVERIFY(!install(false).isEmpty());
    QDir(folder->path()).mkpath("data");
    QFile file(folder->filePath("data/bibles.sqlite"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    const Run run = run_selftest();
    QCOMPARE(run.exit_code, 2);
    const QString db = QDir(folder->path()).canonicalPath() + "/data/bibles.sqlite";
    // The banner plus the message lines plus the closing "Run:" line.
    QCOMPARE(run.lines.size(), message.size() + 2);
    QCOMPARE(run.lines[1], "  FAILED: " + message[0].arg(db));
    for (int i = 1; i < message.size(); ++i)
        QCOMPARE(run.lines[1 + i], message[i]);
    // The same remedy line as a missing database's.
    QCOMPARE(run.lines.last(), QString("Run:  tools/import_bibles --defaults"));
}

QTEST_GUILESS_MAIN(TestSelftestRun)
#include "test_selftest_run.moc"
