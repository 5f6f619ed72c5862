// A runtime file that is there but cannot be used: the sender's status says
// why, with the loader's reason, instead of claiming nothing is installed.
// The runtime is looked for once per process, so each case runs this test
// again as a child with its own runtime folder.

#include "ndi_out.h"
#include "settings.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace versalume;

// Each row of reasons() starts this same test binary again as a child that runs only
// child_status(), so the child looks for the runtime in the row's own folder and prints the status
// it gets.
class TestNdiBroken : public QObject {
    Q_OBJECT

private slots:
    void reasons_data();
    void reasons();
    void child_status();
};

void TestNdiBroken::reasons_data()
{
    QTest::addColumn<QByteArray>("content");   // the file named libndi.so.6; empty: the library built for it
    // Substrings that must all appear in the child's status line; their order is not checked.
    QTest::addColumn<QStringList>("expected");
#ifdef Q_OS_WIN
    QSKIP("its unusable runtimes are ELF files named libndi.so.6; the Windows loader gives reasons of its own");
#endif

    // Only the leading bytes and the type byte are set and the rest stays zero, so the loader's
    // reason is about the class rather than an invalid header.
    QByteArray elf32(64, '\0');   // the header of a 32-bit ELF file
    elf32.replace(0, 7, QByteArray("\x7f" "ELF\x01\x01\x01", 7));
    elf32[16] = 3;   // a shared object
    QTest::newRow("not a library") << QByteArray("This is a text file that happens to carry the name of the runtime library.\n")
                                   << QStringList{"NDI runtime cannot be used: ", "libndi.so.6", "invalid ELF header",
                                                  " — install the NDI 6 Runtime"};
    QTest::newRow("another architecture") << elf32
                                          << QStringList{"NDI runtime cannot be used: ", "libndi.so.6",
                                                         "wrong ELF class: ELFCLASS32"};
    // With empty content no file is written; reasons() points the child at NOT_NDI_DIR instead,
    // and the expected reason names the five entry points found missing.
    QTest::newRow("missing functions") << QByteArray()
                                       << QStringList{"NDI runtime cannot be used: ", "libndi.so.6 is not an NDI 6 "
                                                      "runtime: it lacks NDIlib_initialize, NDIlib_destroy, "
                                                      "NDIlib_send_create, NDIlib_send_destroy, "
                                                      "NDIlib_send_send_video_v2"};
}

void TestNdiBroken::reasons()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    // The folder lives for the whole row so the file is still there while the child runs.
    QTemporaryDir dir;
    QString runtime_dir = dir.path();
    if (content.isEmpty()) {
        runtime_dir = QStringLiteral(NOT_NDI_DIR);
    } else {
        QFile file(dir.filePath(QStringLiteral("libndi.so.6")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This variable carries the row's runtime folder into the child; NDI_BROKEN_CHILD stops
    // child_status() from skipping there.
    environment.insert(QStringLiteral("NDI_RUNTIME_DIR_V6"), runtime_dir);
    environment.insert(QStringLiteral("NDI_BROKEN_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // The slot name as argument makes QtTest run only child_status() in the child.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("child_status")});
    // A child that hangs past a minute or exits non-zero fails the row before its output is read.
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // The text after the first "STATUS: " up to the end of that line, e.g. "STATUS: abc\nPASS"
    // gives "abc"; the rest of QtTest's output is ignored.
    const QString status = out.section(QStringLiteral("STATUS: "), 1).section(QLatin1Char('\n'), 0, 0);
    // An empty status means the marker never appeared, so the whole output is shown.
    QVERIFY2(!status.isEmpty(), qPrintable(out));
    for (const QString& part : expected)
        QVERIFY2(status.contains(part), qPrintable(status));
}

void TestNdiBroken::child_status()
{
    if (qEnvironmentVariableIsEmpty("NDI_BROKEN_CHILD"))
        QSKIP("run by reasons() with a runtime folder of its own");
    QTemporaryDir dir;
    Settings settings(dir.filePath(QStringLiteral("settings.ini")));
    settings.set("ndi/enabled", true);
    NdiSender ndi(settings);
    // With ndi/enabled set, restart() tries the runtime and returns the reason it failed, leaving
    // the sender stopped.
    const QString status = ndi.restart();
    QVERIFY(!ndi.running());
    QVERIFY(!NdiSender::available());
    // The marker lets the parent find this line among QtTest's own output.
    std::printf("STATUS: %s\n", status.toUtf8().constData());
    // Flushed so the line reaches the parent through the pipe before the child exits.
    std::fflush(stdout);
}

QTEST_MAIN(TestNdiBroken)
#include "test_ndi_broken.moc"
