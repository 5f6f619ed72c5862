// Start-up: the mode and platform decision, and the program run as a process
// from a copied folder with a missing, broken or awkwardly placed database.

#include "app.h"
#include "fixture_db.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace versalume;

namespace {

// Exit code (-1 on a crash, timeout or failed copy) and standard output of one run.
struct Run
{
    int code = -1;
    QString out;
};

// Copies an executable into folder (created if needed) and runs it there
// with no display configured, from an unrelated working directory.
Run run_copy(const QString& exe, const QString& folder, const QStringList& args,
             const QString& platform = QString())
{
    QDir().mkpath(folder);
    const QString copy = folder + "/" + QFileInfo(exe).fileName();
    // Removes an earlier copy first, because QFile::copy does not overwrite an existing file.
    QFile::remove(copy);
    if (!QFile::copy(exe, copy))
        return {};
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM is cleared too, so the child sees a platform only when one is passed.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(name);
    if (!platform.isEmpty())
        env.insert("QT_QPA_PLATFORM", platform);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QDir::tempPath());
    process.start(copy, args);
    // A hung run is killed after one minute and reported with code -1.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // Windows writes its text-mode line breaks as "\r\n".
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()).replace("\r\n", "\n")};
}

bool write_garbage(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // 2048 bytes of 0x07 carry no SQLite header, so opening the file fails with "file is not a
    // database".
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(2048, '\x07')) == 2048;
}

} // namespace

class TestApp : public QObject
{
    Q_OBJECT

private slots:
    void plan_data();
    void plan();
    void paths();
    void database_failures_end_with_code_2_data();
    void database_failures_end_with_code_2();
    void awkward_base_folder_and_icon();
};

void TestApp::plan_data()
{
    // Each row gives the command line and environment, then the expected self-test flag, the
    // offscreen decision and the arguments left for Qt.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("platform");   // QT_QPA_PLATFORM
    QTest::addColumn<QString>("display");    // DISPLAY
    QTest::addColumn<bool>("desktop_os");
    QTest::addColumn<bool>("selftest");
    QTest::addColumn<bool>("offscreen");
    QTest::addColumn<QStringList>("qt_args");

    const QStringList plain{"vl", "-platform", "xcb"};
    QTest::newRow("normal, no display") << plain << "" << "" << false << false << false << plain;
    QTest::newRow("selftest, no display")
        << QStringList{"vl", "--selftest"} << "" << "" << false << true << true << QStringList{"vl"};
    // Only the first --selftest is removed; a second one stays in qt_args, as does the unrelated
    // -x.
    QTest::newRow("selftest twice") << QStringList{"vl", "--selftest", "-x", "--selftest"} << "" << ""
                                    << false << true << true << QStringList{"vl", "-x", "--selftest"};
    // Offscreen is forced only with no desktop OS, no DISPLAY and no QT_QPA_PLATFORM. Any one of
    // them keeps the normal platform.
    QTest::newRow("selftest, display") << QStringList{"vl", "--selftest"} << "" << ":0" << false
                                       << true << false << QStringList{"vl"};
    QTest::newRow("selftest, platform set") << QStringList{"vl", "--selftest"} << "xcb" << "" << false
                                            << true << false << QStringList{"vl"};
    QTest::newRow("selftest, desktop os") << QStringList{"vl", "--selftest"} << "" << "" << true
                                          << true << false << QStringList{"vl"};
    QTest::newRow("selftest, desktop os, display") << QStringList{"vl", "--selftest"} << "" << ":0"
                                                   << true << true << false << QStringList{"vl"};
    // Only the exact switch counts; "--selftest=1" and "-selftest" pass to Qt untouched.
    QTest::newRow("not quite the switch") << QStringList{"vl", "--selftest=1", "-selftest"} << "" << ""
                                          << false << false << false
                                          << QStringList{"vl", "--selftest=1", "-selftest"};
}

void TestApp::plan()
{
    QFETCH(QStringList, args);
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(bool, desktop_os);
    QFETCH(bool, selftest);
    QFETCH(bool, offscreen);
    QFETCH(QStringList, qt_args);

    QStringList asked;
    // Records each variable asked for, so the test can tell whether the environment was consulted
    // at all.
    const auto env = [&](const char* name) {
        asked.append(name);
        if (qstrcmp(name, "QT_QPA_PLATFORM") == 0)
            return platform;   // an empty value counts as unset
        return qstrcmp(name, "DISPLAY") == 0 ? display : QString();
    };
    const StartupPlan p = _plan_startup(args, env, desktop_os);
    QCOMPARE(p.selftest, selftest);
    QCOMPARE(p.force_offscreen, offscreen);
    QCOMPARE(p.qt_args, qt_args);
    if (!selftest)
        QVERIFY(asked.isEmpty());   // normal mode never looks at the environment
}

void TestApp::paths()
{
    // The base folder is the executable's own folder, and the database sits under data/ there.
    QCOMPARE(_base_dir(), QCoreApplication::applicationDirPath());
    QCOMPARE(_db_path(), _base_dir() + "/data/bibles.sqlite");
    _own_the_taskbar_button();   // nothing to do off Windows, and never fails
}

void TestApp::database_failures_end_with_code_2_data()
{
    QTest::addColumn<bool>("selftest");
    QTest::addColumn<bool>("broken");
    QTest::newRow("missing, self-test") << true << false;
    QTest::newRow("broken, self-test") << true << true;
    QTest::newRow("missing, normal") << false << false;
    QTest::newRow("broken, normal") << false << true;
}

void TestApp::database_failures_end_with_code_2()
{
    QFETCH(bool, selftest);
    QFETCH(bool, broken);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The canonical path makes the expected message match when the temporary folder is reached
    // through a symlink.
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QString db = base + "/data/bibles.sqlite";
    if (broken)
        QVERIFY(write_garbage(db));

    // Self-test runs the real program. Normal mode runs APP_PROBE_EXE on the offscreen platform,
    // which prints a title and the message joined by "|".
    const Run run = selftest ? run_copy(VERSALUME_EXE, base, {"--selftest"})
                             : run_copy(APP_PROBE_EXE, base, {}, "offscreen");
    // A missing and an unreadable database both end with code 2, in either mode.
    QCOMPARE(run.code, 2);
    const QString message = broken
        ? QString("Cannot read the Bible database at %1: file is not a database\nMove that file away, then\n"
                  "Run:  tools/import_bibles --defaults").arg(db)
        : QString("Bible database not found at %1.\nRun:  tools/import_bibles --defaults").arg(db);
    if (selftest)
        QCOMPARE(run.out, "Versalume self-test\n  FAILED: " + message + "\n");
    else
        QCOMPARE(run.out, "Versalume|" + message + "\n");
    // A failed start must leave no settings file behind.
    QVERIFY(!QFile::exists(base + "/halvern.ini"));
}

void TestApp::awkward_base_folder_and_icon()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // "?" cannot be part of a file name on Windows.
#ifdef Q_OS_WIN
    const QString name = QString::fromUtf8("/Biserică 100% #2");
#else
    // Besides non-ASCII letters, the folder name holds "%", "#" and, off Windows, "?", characters
    // with special meaning in URLs and format strings.
    const QString name = QString::fromUtf8("/Biserică 100% #2?");
#endif
    const QString base = QFileInfo(dir.path()).canonicalFilePath() + name;
    QVERIFY(QDir().mkpath(base + "/data") && QDir().mkpath(base + "/assets"));
    QVERIFY(fixture::write_default_fixture_db(base + "/data/bibles.sqlite"));
    // Both icon files are created empty; the report must name the .ico one.
    for (const char* icon : {"/assets/icon.png", "/assets/icon.ico"}) {
        QFile file(base + icon);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const Run run = run_copy(VERSALUME_EXE, base, {"--selftest"});
    // The default fixture must report 66 books, 2 translations and 6 indexed chapters.
    QVERIFY2(run.out.contains("  index         : 66 books, 2 translations, 6 chapters indexed\n"),
             qPrintable(run.out));
    QVERIFY2(run.out.contains("  icon          : " + base + "/assets/icon.ico\n"), qPrintable(run.out));
    // Either 0 or 1 passes; code 2, the database failure code above, or a crash (-1) fails the
    // test.
    QVERIFY(run.code == 0 || run.code == 1);
}

QTEST_GUILESS_MAIN(TestApp)
#include "test_app.moc"
