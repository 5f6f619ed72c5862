// The importer under what goes wrong around it: two imports at once, imports
// killed or interrupted, zips that unpack to too much, databases behind links
// or with their own permissions, and sources in other encodings, with
// unclosed notes or with their columns in another order.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <csignal>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "import_fixtures.h"
#include "import_run.h"

namespace {

// A lock file held as another running import holds it, until released.
class HeldLock
{
public:
    // Opens the file, creating it if missing (OPEN_ALWAYS, O_CREAT), and takes an exclusive lock
    // on it. flock without LOCK_NB blocks until no one else holds the file, so the constructor
    // only returns once the lock is taken or has failed. held() then reports whether both steps
    // worked.
    explicit HeldLock(const QString& path)
    {
#ifdef Q_OS_WIN
        handle_ = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                              GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        // A zeroed OVERLAPPED starts the locked range at offset 0, and with MAXDWORD as both
        // length halves the lock covers the whole file, however large it grows.
        OVERLAPPED whole = {};
        held_ = handle_ != INVALID_HANDLE_VALUE
             && LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
#else
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // held_ stays false when open fails, so the test can check held() before it relies on the
        // lock.
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0;
#endif
    }
    // Releasing in the destructor ends the lock even when a failing QVERIFY returns from the test
    // early, so a lock left behind never blocks later imports in the same folder.
    ~HeldLock() { release(); }
    bool held() const { return held_; }
    // Closing the only handle or descriptor drops the lock. It can be called more than once: after
    // the first call the sentinel values turn the close into a no-op. That matters because the
    // test releases explicitly and the destructor calls release() again.
    void release()
    {
#ifdef Q_OS_WIN
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
#else
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
#endif
        held_ = false;
    }

private:
#ifdef Q_OS_WIN
    // INVALID_HANDLE_VALUE and -1 mark that nothing is open, and release() relies on them to skip
    // the close.
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
    bool held_ = false;
};

// A TSV of many verses (within the limits), large enough that an import of
// it takes a noticeable time: what two racing imports or a kill need.
QByteArray big_tsv(int verses, const char* word)
{
    // The header names the four columns in the importer's default order.
    QByteArray tsv = "book_id\tchapter\tverse\ttext\n";
    for (int k = 0; k < verses; ++k) {
        // 6000 verses fill one book of 200 chapters with 30 verses each, so every k gets a
        // distinct reference. Example: k = 31 gives book 1, chapter 2, verse 2, and k = 6000 gives
        // book 2, chapter 1, verse 1. 24000 verses span books 1 to 4.
        const int book = 1 + k / 6000, chapter = 1 + (k / 30) % 200, verse = 1 + k % 30;
        // The word and k make each verse's text distinct, so verses from two sources can be told
        // apart in one database.
        tsv += QByteArray::number(book) + '\t' + QByteArray::number(chapter) + '\t' + QByteArray::number(verse)
             + '\t' + word + " verse " + QByteArray::number(k) + " in the beginning was the word and the word was "
             + "with God and the word was God\n";
    }
    return tsv;
}

// A USFM book of many verses, for zips that take a while to read.
QByteArray big_usfm(int chapters)
{
    // Each chapter holds 150 verses, so 50 chapters make 7500 verses, the count the zip test
    // expects.
    QByteArray usfm = "\\id GEN\n";
    for (int c = 1; c <= chapters; ++c) {
        usfm += "\\c " + QByteArray::number(c) + "\n\\p\n";
        for (int v = 1; v <= 150; ++v)
            usfm += "\\v " + QByteArray::number(v) + " And God said, let there be light: and there was light.\n";
    }
    return usfm;
}

// A zip whose listing claims the given unpacked sizes, with no real content:
// enough for a tool that checks the listing before unpacking anything.
QByteArray zip_claiming(const QList<quint32>& sizes)
{
    // u16 writes 16-bit values low byte first, and u32 writes the low half and then the high half,
    // giving the little-endian layout ZIP uses.
    const auto u16 = [](QByteArray& out, quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto u32 = [&u16](QByteArray& out, quint32 v) { u16(out, quint16(v & 0xFFFF)); u16(out, quint16(v >> 16)); };
    QByteArray local, central;
    // Each entry gets a local header, its name and a two-byte body, plus a matching central
    // directory entry. Both claim a compressed size of 2 and the uncompressed size from sizes.
    // Example: k = 1 is named "BIG/1GEN.usfm", the name the first zip_limits row expects in its
    // message.
    for (int k = 0; k < sizes.size(); ++k) {
        const QByteArray name = "BIG/" + QByteArray::number(k) + "GEN.usfm";
        // The central entry must point at its local header, so the offset is taken before that
        // header is appended.
        const quint32 offset = quint32(local.size());
        u32(local, 0x04034b50); u16(local, 20); u16(local, 0); u16(local, 8); u16(local, 0); u16(local, 0x21);
        u32(local, 0); u32(local, 2); u32(local, sizes[k]); u16(local, quint16(name.size())); u16(local, 0);
        local += name + QByteArray("\x03\x00", 2);   // an empty deflate stream
        u32(central, 0x02014b50); u16(central, 0x031e); u16(central, 20); u16(central, 0); u16(central, 8);
        u16(central, 0); u16(central, 0x21); u32(central, 0); u32(central, 2); u32(central, sizes[k]);
        u16(central, quint16(name.size())); u16(central, 0); u16(central, 0); u16(central, 0); u16(central, 0);
        u32(central, 0100644u << 16); u32(central, offset);
        central += name;
    }
    QByteArray end;
    // The end record gives the entry count twice and the central directory's size. It also gives
    // the directory's start offset, which is local.size() because the directory follows all local
    // data. The counts are 16-bit, so more than 65535 sizes would wrap.
    u32(end, 0x06054b50); u16(end, 0); u16(end, 0); u16(end, quint16(sizes.size())); u16(end, quint16(sizes.size()));
    u32(end, quint32(central.size())); u32(end, quint32(local.size())); u16(end, 0);
    return local + central + end;
}

// Returns the zip's path, or an empty string in three cases: no zip command is on PATH, it fails,
// or it does not finish within waitForFinished's default 30 seconds. Callers skip their test on
// the empty string.
QString zip_folder(const QString& folder, const QString& zip_name)
{
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zip.isEmpty())
        return {};
    QProcess zipping;
    // Running from the parent folder and passing only the folder's name makes every entry start
    // with that name, as in "WEB/01GEN.usfm", rather than with an absolute path.
    zipping.setWorkingDirectory(QFileInfo(folder).absolutePath());
    zipping.start(zip, {QStringLiteral("-q"), QStringLiteral("-r"), zip_name, QFileInfo(folder).fileName()});
    if (!zipping.waitForFinished() || zipping.exitCode() != 0)
        return {};
    return QFileInfo(folder).absoluteDir().filePath(zip_name);
}

// The working copies an import makes beside a database.
QStringList working_copies(const QString& db)
{
    const QFileInfo info(db);
    // Matches a dot, the database's file name, a dot and six letters or digits, as in
    // ".bibles.sqlite.a1B2c3". The lock file ".bibles.sqlite.lock" has only four characters after
    // the last dot, so it is never counted.
    const QRegularExpression copy(QStringLiteral("^\\.%1\\.[A-Za-z0-9]{6}").arg(QRegularExpression::escape(info.fileName())));
    QStringList found;
    // QDir::Hidden is needed because names starting with a dot are hidden on Unix and would
    // otherwise be left out.
    for (const QString& name : info.absoluteDir().entryList(QDir::Files | QDir::Hidden))
        if (copy.match(name).hasMatch())
            found << name;
    return found;
}

QStringList unpack_folders(const QString& temp)
{
    // Lists only folders, hidden ones included, whose names begin with "import_bibles-zip-".
    return QDir(temp).entryList({QStringLiteral("import_bibles-zip-*")}, QDir::Dirs | QDir::Hidden);
}

// Whether an import holds one of them: it has locked the folder and is
// unpacking (a folder killed before that is left for an hour, as a live
// import may be about to lock it).
bool unpacking(const QString& temp)
{
    const QStringList folders = unpack_folders(temp);
    return std::any_of(folders.begin(), folders.end(), [&](const QString& name) {
        // The ".held" entry inside a folder is the mark that it is in use. QFileInfo::exists is
        // true for it whether it is a file or a folder.
        return QFileInfo::exists(QDir(temp).filePath(name + QStringLiteral("/.held")));
    });
}

// Polls until ready() holds or about ten seconds have passed.
template<typename Ready>
bool wait_until(Ready ready)
{
    // ready() is tried before each 1 ms sleep, so a condition that already holds returns at once.
    // 10000 sleeps give at least ten seconds, and more if ready() itself is slow.
    for (int k = 0; k < 10000; ++k) {
        if (ready())
            return true;
        QThread::usleep(1000);
    }
    return false;
}

QStringList codes(const QString& db)
{
    // Sorted by code, so the tests compare against literal lists written in alphabetical order.
    return query(db, QStringLiteral("SELECT code FROM translations ORDER BY code"));
}

QStringList args(const QString& db, const QString& code, const QString& source)
{
    // The source comes last as a positional argument, and callers append further options such as
    // --encoding or --name after it.
    return {QStringLiteral("--db"), db, QStringLiteral("--code"), code, source};
}

QProcessEnvironment with_temp(const QString& temp)
{
    // Starts from the whole system environment so that only TMPDIR differs. The tests then look
    // for the importer's unpack folders in that directory.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp);
    return environment;
}

} // namespace

// Qt Test runs the private slots in declaration order, initTestCase first. Each slot ending in
// _data fills the rows for the slot of the same name without the suffix.
class TestImportIntegrity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void concurrent_imports_all_land();
    void import_waits_for_the_lock();
    void killed_import_leaves_nothing_next_time();
    void interrupted_import_cleans_up_data();
    void interrupted_import_cleans_up();
    void killed_zip_import_leaves_nothing_next_time();
    void zip_limits_data();
    void zip_limits();
    void replacing_keeps_link_and_permissions();
    void empty_database_is_rebuilt();
    void unclosed_usfm_notes_close_at_the_next_verse();
    void encodings_data();
    void encodings();
    void wrong_encodings_are_refused();
    void tsv_columns_in_any_order_data();
    void tsv_columns_in_any_order();
    void numbers_at_the_limits_import();
};

void TestImportIntegrity::initTestCase()
{
#ifndef IMPORT_BIBLES_PATH
    // A skip in initTestCase skips every test of the class, so none runs without the importer.
    QSKIP("the importer is not built");
#endif
}

void TestImportIntegrity::concurrent_imports_all_land()
{
    QTemporaryDir dir;
    const QString a = write(dir, QStringLiteral("a.tsv"), big_tsv(6000, "alpha"));
    const QString b = write(dir, QStringLiteral("b.tsv"), big_tsv(6000, "beta"));
    const QString seed = write(dir, QStringLiteral("seed.tsv"), TSV);
    // Each of six rounds uses a fresh database in its own folder, seeded with en_seed and with
    // en_gone for the removal to take away.
    for (int round = 0; round < 6; ++round) {
        const QString db = dir.filePath(QStringLiteral("round%1/bibles.sqlite").arg(round));
        QCOMPARE(import_bibles(args(db, QStringLiteral("en_seed"), seed)).code, 0);
        QCOMPARE(import_bibles(args(db, QStringLiteral("en_gone"), seed)).code, 0);

        // Two imports, or an import beside a removal, started together.
        const bool with_removal = round % 2 == 1;
        // Odd rounds pair the en_a import with a removal of en_gone, and even rounds pair it with
        // a second import, en_b.
        QProcess first, second;
        start_import(first, args(db, QStringLiteral("en_a"), a));
        start_import(second, with_removal ? QStringList{QStringLiteral("--db"), db, QStringLiteral("--remove"),
                                                        QStringLiteral("en_gone")}
                                          : args(db, QStringLiteral("en_b"), b));
        // Two minutes each, so that both can finish even when one has to wait for the other.
        QVERIFY(first.waitForFinished(120000) && second.waitForFinished(120000));
        QVERIFY2(first.exitCode() == 0, first.readAllStandardError().constData());
        QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());

        // Both lists are in code order to match codes(), and en_gone is absent only in removal
        // rounds.
        const QStringList expected = with_removal ? QStringList{"en_a", "en_seed"}
                                                  : QStringList{"en_a", "en_b", "en_gone", "en_seed"};
        QCOMPARE(codes(db), expected);
        // All 6000 verses of en_a must be present, so neither concurrent operation dropped or
        // overwrote part of the other's work.
        QCOMPARE(query(db, QStringLiteral("SELECT count(*) FROM verses v JOIN translations t ON t.id = "
                                          "v.translation_id WHERE t.code = 'en_a'")),
                 QStringList{QStringLiteral("6000")});
        check_index(db);
        // Neither process may leave its working copy behind.
        QCOMPARE(working_copies(db), QStringList());
    }
}

void TestImportIntegrity::import_waits_for_the_lock()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bibles.sqlite"));
    QCOMPARE(import_bibles(args(db, QStringLiteral("en_seed"), write(dir, QStringLiteral("s.tsv"), TSV))).code, 0);
    // The database's bytes before the blocked import, kept to prove the file stays untouched while
    // the import waits.
    const QByteArray before = bytes(db);

    // Another import holds the database: this one says so and waits.
    HeldLock held(dir.filePath(QStringLiteral(".bibles.sqlite.lock")));
    // The lock file sits beside the database as ".bibles.sqlite.lock". Holding it here is what
    // makes the new import wait as if another import were running.
    QVERIFY(held.held());
    QProcess waiting;
    // Reading stderr by default lets waitForReadyRead wake on the importer's waiting message.
    waiting.setReadChannel(QProcess::StandardError);
    start_import(waiting, args(db, QStringLiteral("en_next"), write(dir, QStringLiteral("n.tsv"), TSV)));
    QByteArray err;
    // Stderr may arrive in pieces, so it is accumulated until the whole message shows up or about
    // ten seconds pass.
    QVERIFY(wait_until([&] {
        waiting.waitForReadyRead(1);
        err += waiting.readAllStandardError();
        return err.contains("Waiting for another import into");
    }));
    // The message must name the database in the platform's native separators.
    QVERIFY2(err.contains(QFile::encodeName(QDir::toNativeSeparators(db))), err.constData());
    // The import is still running after 300 ms, so it waits rather than failing or going ahead.
    QVERIFY(!waiting.waitForFinished(300));
    QVERIFY(bytes(db) == before);
    QCOMPARE(working_copies(db), QStringList());   // it has not started on the file

    // Releasing lets the waiting import proceed. It must then finish within a minute with both
    // translations present.
    held.release();
    QVERIFY(waiting.waitForFinished(60000));
    QCOMPARE(waiting.exitCode(), 0);
    QCOMPARE(codes(db), (QStringList{"en_next", "en_seed"}));
}

void TestImportIntegrity::killed_import_leaves_nothing_next_time()
{
    QTemporaryDir dir;
    // The big source takes long enough to import that the kill lands partway through.
    const QString big = write(dir, QStringLiteral("big.tsv"), big_tsv(24000, "killed"));
    const QString small = write(dir, QStringLiteral("small.tsv"), TSV);
    // Killed at once when its working copy appears, and a little later each
    // round: while copying, inserting, indexing or compacting.
    for (int round = 0; round < 5; ++round) {
        const QString db = dir.filePath(QStringLiteral("round%1/bibles.sqlite").arg(round));
        // Each round starts from a fresh database holding only en_old. Its bytes are kept to tell
        // whether the killed import replaced the file.
        QCOMPARE(import_bibles(args(db, QStringLiteral("en_old"), small)).code, 0);
        const QByteArray old = bytes(db);

        QProcess import;
        start_import(import, args(db, QStringLiteral("en_new"), big));
        QVERIFY(import.waitForStarted());
        // Waits until the working copy appears, or until the import ends if it finishes before one
        // is seen.
        QVERIFY(wait_until([&] { return !working_copies(db).isEmpty() || import.state() == QProcess::NotRunning; }));
        // Sleeps 0, 60, 120, 180 and 240 ms over the five rounds, so the kill lands at different
        // stages of the import.
        QThread::msleep(round * 60);
        import.kill();   // SIGKILL, or TerminateProcess on Windows
        QVERIFY(import.waitForFinished(10000));

        // The old database or the whole new one, never anything between.
        const QByteArray now = bytes(db);
        // If the file changed, the import must have completed. The new source adds 24000 verses,
        // so 24002 in all leaves 2 for the small TSV.
        if (now != old) {
            QCOMPARE(codes(db), (QStringList{"en_new", "en_old"}));
            QCOMPARE(query(db, QStringLiteral("SELECT count(*) FROM verses")), QStringList{QStringLiteral("24002")});
            check_index(db);
        }

        // The next import must succeed despite whatever the kill left, and must remove any stale
        // working copy.
        const Run next = import_bibles(args(db, QStringLiteral("en_next"), small));
        QVERIFY2(next.code == 0, qPrintable(next.err));
        QCOMPARE(working_copies(db), QStringList());
        // en_old must survive in either outcome.
        QVERIFY(codes(db).contains(QStringLiteral("en_next")) && codes(db).contains(QStringLiteral("en_old")));
        check_index(db);
    }
}

void TestImportIntegrity::interrupted_import_cleans_up_data()
{
    QTest::addColumn<int>("signal");
#ifdef Q_OS_WIN
    // A skip in a _data function skips the whole test on Windows, so the test body's Windows
    // branch only marks the column unused.
    QSKIP("Windows has no signals one process sends another (Ctrl+C reaches only its own console)");
#else
    // Each row sends one of three signals the importer is expected to catch.
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
#endif
}

void TestImportIntegrity::interrupted_import_cleans_up()
{
    QFETCH(int, signal);
#ifdef Q_OS_WIN
    Q_UNUSED(signal);
#else
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bibles.sqlite"));
    QCOMPARE(import_bibles(args(db, QStringLiteral("en_old"), write(dir, QStringLiteral("s.tsv"), TSV))).code, 0);
    const QByteArray old = bytes(db);

    QProcess import;
    start_import(import, args(db, QStringLiteral("en_new"), write(dir, QStringLiteral("b.tsv"), big_tsv(24000, "x"))));
    // Waiting for the working copy makes the signal arrive partway through the import rather than
    // before it has touched anything.
    QVERIFY(wait_until([&] { return !working_copies(db).isEmpty() || import.state() == QProcess::NotRunning; }));
    ::kill(pid_t(import.processId()), signal);
    QVERIFY(import.waitForFinished(10000));

    // A normal exit with code 128 plus the signal number shows the importer caught the signal and
    // exited itself. A process ended by an uncaught signal reports CrashExit instead. On Linux
    // SIGTERM is 15, so its row expects 143.
    QCOMPARE(import.exitStatus(), QProcess::NormalExit);
    QCOMPARE(import.exitCode(), 128 + signal);
    QVERIFY(import.readAllStandardError().contains("error: interrupted"));
    QCOMPARE(working_copies(db), QStringList());   // removed by the import itself
    // The database must be left byte for byte as it was.
    QVERIFY(bytes(db) == old);
#endif
}

void TestImportIntegrity::killed_zip_import_leaves_nothing_next_time()
{
#ifdef Q_OS_WIN
    QSKIP("the importer refuses zips on Windows");
#else
    QTemporaryDir dir;
    // A private TMPDIR lets the test see every unpack folder the importer makes.
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));
    // 50 chapters of 150 verses make 7500 verses, enough that the kill can land while the import
    // is still unpacking or reading.
    write(dir, QStringLiteral("WEB/01GEN.usfm"), big_usfm(50));
    const QString zip = zip_folder(dir.filePath(QStringLiteral("WEB")), QStringLiteral("web.zip"));
    if (zip.isEmpty())
        QSKIP("no zip command to make the fixture");
    const QString db = dir.filePath(QStringLiteral("bibles.sqlite"));

    // SIGKILL cannot be caught, so it leaves the unpack folder behind. SIGTERM can be caught, and
    // the importer must then remove its own folder.
    for (const int signal : {SIGKILL, SIGTERM}) {
        QProcess import;
        import.setProcessEnvironment(with_temp(temp));
        start_import(import, args(db, QStringLiteral("en_zip"), zip));
        QVERIFY(wait_until([&] { return unpacking(temp) || import.state() == QProcess::NotRunning; }));
        // The kill must come while the folder is held, so a run that ended first fails the test
        // instead of passing without testing anything.
        QVERIFY2(unpacking(temp), "the import ended before it unpacked");
        ::kill(pid_t(import.processId()), signal);
        QVERIFY(import.waitForFinished(10000));
        if (signal == SIGTERM) {
            QCOMPARE(unpack_folders(temp), QStringList());   // an interrupted import cleans up itself
            continue;
        }
        // Exactly one folder remains after the kill.
        QCOMPARE(unpack_folders(temp).size(), 1);   // what a kill leaves

        // The next import, of any kind, removes what no running import holds.
        const Run next = import_bibles(args(db, QStringLiteral("en_next"), write(dir, QStringLiteral("n.tsv"), TSV)),
                                       with_temp(temp));
        // A TSV import into the same database, with the same TMPDIR, must succeed and sweep the
        // leftover folder away.
        QVERIFY2(next.code == 0, qPrintable(next.err));
        QCOMPARE(unpack_folders(temp), QStringList());
    }

    // A running zip import's folder is left alone by another import.
    QProcess running;
    // Runs a zip import and, while it is unpacking, a TSV import into a different database with
    // the same TMPDIR.
    running.setProcessEnvironment(with_temp(temp));
    start_import(running, args(db, QStringLiteral("en_zip"), zip));
    QVERIFY(wait_until([&] { return unpacking(temp) || running.state() == QProcess::NotRunning; }));
    // Taken once unpacking is seen, so it records the folder the running import holds.
    const QStringList held = unpack_folders(temp);
    const Run other = import_bibles(args(dir.filePath(QStringLiteral("other.sqlite")), QStringLiteral("en_o"),
                                         write(dir, QStringLiteral("o.tsv"), TSV)), with_temp(temp));
    QCOMPARE(other.code, 0);
    // The zip import can only finish with code 0 and all 7500 verses if the other import left its
    // folder alone. Afterwards it must have removed that folder itself.
    QVERIFY(running.waitForFinished(60000));
    QVERIFY2(running.exitCode() == 0, running.readAllStandardError().constData());
    QVERIFY(!held.isEmpty());
    QCOMPARE(query(db, QStringLiteral("SELECT count(*) FROM verses v JOIN translations t ON t.id = v.translation_id "
                                      "WHERE t.code = 'en_zip'")),
             QStringList{QStringLiteral("7500")});
    QCOMPARE(unpack_folders(temp), QStringList());
#endif
}

void TestImportIntegrity::zip_limits_data()
{
    QTest::addColumn<QList<quint32>>("sizes");
    QTest::addColumn<QString>("message");
    // gib is 2^30 = 1073741824 bytes.
    const quint32 gib = 1u << 30;
    // The second entry claims one byte over 1 GiB. The message names it by its index,
    // BIG/1GEN.usfm, and shows its size as 1.0 GiB.
    QTest::newRow("a file over 1 GiB") << QList<quint32>{100, gib + 1}
                                       << "BIG/1GEN.usfm unpacks to 1.0 GiB; a file in a zip may hold at most 1 GiB";
    // Each entry stays under 1 GiB, but the total is 4 × (2^30 − 1) + 8 = 4294967300. That is four
    // bytes over 4 GiB and beyond the largest quint32, 4294967295.
    QTest::newRow("over 4 GiB in all") << QList<quint32>{gib - 1, gib - 1, gib - 1, gib - 1, 8}
                                       << "unpacks to more than 4 GiB; a zip may hold at most 4 GiB in all";
}

void TestImportIntegrity::zip_limits()
{
    QFETCH(QList<quint32>, sizes);
    QFETCH(QString, message);
    // The test is skipped when there is no unzip command on PATH.
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("no unzip command");
    QTemporaryDir dir;
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));
    const QString db = dir.filePath(QStringLiteral("bibles.sqlite"));
    QCOMPARE(import_bibles(args(db, QStringLiteral("en_old"), write(dir, QStringLiteral("s.tsv"), TSV))).code, 0);
    const QByteArray old = bytes(db);

    const Run run = import_bibles(args(db, QStringLiteral("en_bomb"), write(dir, QStringLiteral("bomb.zip"),
                                                                             zip_claiming(sizes))),
                                  with_temp(temp));
    // The import must fail with code 1 and leave the database unchanged. Nothing may remain in
    // TMPDIR, not even an unpack folder.
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(bytes(db) == old);
    QCOMPARE(unpack_folders(temp), QStringList());
    QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestImportIntegrity::replacing_keeps_link_and_permissions()
{
#ifdef Q_OS_WIN
    QSKIP("Unix file modes and symbolic links");
#else
    QTemporaryDir dir;
    const QString tsv = write(dir, QStringLiteral("t.tsv"), TSV);
    // The real database lives under shared/, and the link under program/data points to it.
    const QString real = dir.filePath(QStringLiteral("shared/bibles.sqlite"));
    QCOMPARE(import_bibles(args(real, QStringLiteral("en_one"), tsv)).code, 0);
    const QString link = dir.filePath(QStringLiteral("program/data/bibles.sqlite"));
    QVERIFY(QDir().mkpath(QFileInfo(link).absolutePath()));
    // A relative target resolves from the link's own folder, so "../../shared/bibles.sqlite" from
    // program/data reaches dir/shared/bibles.sqlite.
    QVERIFY(QFile::link(QStringLiteral("../../shared/bibles.sqlite"), link));

    // The modes include 0444, read-only for everyone, and 02664, which has the set-group-ID bit.
    // Masking with 07777 keeps the special bits, so those must survive the replacement too.
    for (const mode_t mode : {mode_t(0640), mode_t(0604), mode_t(0444), mode_t(02664)}) {
        QVERIFY(::chmod(QFile::encodeName(real).constData(), mode) == 0);
        // The code carries the mode in octal, as in "en_640" or "en_2664", so each round adds a
        // distinct translation.
        const Run run = import_bibles(args(link, QStringLiteral("en_%1").arg(mode, 0, 8), tsv));
        QVERIFY2(run.code == 0, qPrintable(run.err));
        // The import must replace the file the link points to, not the link itself.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(real).absoluteFilePath());
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(real).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 07777, mode);
        QVERIFY(codes(real).contains(QStringLiteral("en_%1").arg(mode, 0, 8)));
    }
    // The working copy and the lock sit beside the real file, not the link.
    QCOMPARE(QDir(QFileInfo(link).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("bibles.sqlite")});
    // en_one plus one translation for each of the four modes makes 5.
    QCOMPARE(codes(link).size(), 5);

    // A link to a file not made yet: the database is made where it points.
    const QString dangling = dir.filePath(QStringLiteral("program/data/new.sqlite"));
    // An absolute target that does not exist yet. The link must remain a link after the import.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("shared/new.sqlite")), dangling));
    QCOMPARE(import_bibles(args(dangling, QStringLiteral("en_new"), tsv)).code, 0);
    QVERIFY(QFileInfo(dangling).isSymLink());
    QCOMPARE(codes(dir.filePath(QStringLiteral("shared/new.sqlite"))), QStringList{QStringLiteral("en_new")});
#endif
}

void TestImportIntegrity::empty_database_is_rebuilt()
{
    QTemporaryDir dir;
    // Writing an empty QByteArray leaves a zero-byte file at the database path.
    const QString db = write(dir, QStringLiteral("bibles.sqlite"), QByteArray());
#ifndef Q_OS_WIN
    // The mode set before the import must be kept on the rebuilt file. On Windows the test only
    // checks that the import works.
    QVERIFY(::chmod(QFile::encodeName(db).constData(), 0640) == 0);
#endif
    const Run run = import_bibles(args(db, QStringLiteral("en_tsv"), write(dir, QStringLiteral("t.tsv"), TSV)));
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QCOMPARE(codes(db), QStringList{QStringLiteral("en_tsv")});
#ifndef Q_OS_WIN
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(db).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
#endif
}

void TestImportIntegrity::unclosed_usfm_notes_close_at_the_next_verse()
{
    QTemporaryDir dir;
    const QString usfm = write(dir, QStringLiteral("43JHN.usfm"),
                               "\\id JHN\n\\c 1\n\\p\n"
                               "\\v 1 In the beginning was the Word,\\f + \\ft a note never closed\n"
                               "\\v 2 The same was in the beginning with God.\n"
                               "\\v 3 All things were made by him;\\x - \\xt Col 1:16\n"
                               "\\c 2\n\\v 1 And the third day there was a marriage.\n"
                               "\\v 2 And both Jesus was called,\\f + \\ft closed\\f* and his disciples.\n"
                               "\\v 3 And when they wanted wine\\fe + \\ft open at the end\n");
    const QString db = dir.filePath(QStringLiteral("bibles.sqlite"));
    const Run run = import_bibles(args(db, QStringLiteral("en_usfm"), usfm));
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // Six verses across two chapters, and one warning for each unclosed note.
    QVERIFY2(run.out.contains(QLatin1String("6 verses, 3 warnings")), qPrintable(run.out));
    QVERIFY2(run.err.contains(usfm + QStringLiteral(":5: \\f opened on line 4 is not closed before \\v; closed there")),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(usfm + QStringLiteral(":7: \\x opened on line 6 is not closed before \\c; closed there")),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(usfm + QStringLiteral(":10: \\fe is not closed by the end of the file")),
             qPrintable(run.err));
    // Note text is dropped from the verses. In 2:2 the closed note is removed, and the text on
    // either side joins with the space that followed it.
    QCOMPARE(query(db, QStringLiteral("SELECT chapter || ':' || verse || '=' || text FROM verses ORDER BY chapter, verse")),
             (QStringList{"1:1=In the beginning was the Word,", "1:2=The same was in the beginning with God.",
                          "1:3=All things were made by him;", "2:1=And the third day there was a marriage.",
                          "2:2=And both Jesus was called, and his disciples.", "2:3=And when they wanted wine"}));
}

void TestImportIntegrity::encodings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("text");

    // "Pământul, țara și cerul" as each encoding writes it; cp1250 and
    // iso-8859-2 have only the cedilla letters ş and ţ.
    const QByteArray tsv = "book_id\tchapter\tverse\ttext\n1\t1\t1\t";
    // A hex escape runs on through every hex digit, and 'a' is one. The bytes are therefore split
    // into adjacent literals to end the escape before "ara".
    QTest::newRow("tsv cp1250") << "ro.tsv" << tsv + "P\xe3m\xe2ntul, \xfe" "ara \xbai cerul\n" << "cp1250"
                                << "Pământul, ţara şi cerul";
    QTest::newRow("tsv windows-1250") << "ro.tsv" << tsv + "P\xe3m\xe2ntul\n" << "windows-1250" << "Pământul";
    QTest::newRow("tsv iso-8859-2") << "ro.tsv" << tsv + "P\xe3m\xe2ntul, \xfe" "ara \xbai cerul\n" << "iso-8859-2"
                                    << "Pământul, ţara şi cerul";
    QTest::newRow("tsv iso-8859-16") << "ro.tsv" << tsv + "P\xe3m\xe2ntul, \xfe" "ara \xbai cerul\n" << "ISO-8859-16"
                                     << "Pământul, țara și cerul";
    QTest::newRow("usfm iso-8859-16") << "ro.usfm" << QByteArray("\\id GEN\n\\c 1\n\\v 1 \xde" "ara \xeen pace\n")
                                      << "iso-8859-16" << "Țara în pace";
    QTest::newRow("usfm cp1250") << "ro.usfm" << QByteArray("\\id GEN\n\\c 1\n\\v 1 \x84Lumin\xe3\x94\n")
                                 << "cp1250" << "„Lumină”";
    // The XML declaration says UTF-8 although the bytes are not, so this row too is refused
    // without the option and read correctly with it.
    QTest::newRow("zefania cp1250")
        << "ro.xml"
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XMLBIBLE><BIBLEBOOK bnumber=\"1\"><CHAPTER cnumber=\"1\">"
                      "<VERS vnumber=\"1\">P\xe3m\xe2ntul \xbai cerul</VERS></CHAPTER></BIBLEBOOK></XMLBIBLE>\n")
        << "cp1250" << "Pământul şi cerul";
    // Naming utf-8 explicitly must also work, and this row skips the refusal check.
    QTest::newRow("utf-8 named") << "ro.tsv" << tsv + "Pământul și cerul\n" << "utf-8" << "Pământul și cerul";
}

void TestImportIntegrity::encodings()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, encoding);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bibles.sqlite"));
    const QString source = write(dir, file, content);
    // The comparison is case-sensitive, so only the exact "utf-8" row skips the refusal step.
    // "ISO-8859-16" goes through it like the others.
    if (encoding != QLatin1String("utf-8")) {
        // Without the option the file is refused, naming the line.
        const Run refused = import_bibles(args(db, QStringLiteral("ro_enc"), source));
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(QLatin1String("the text is not UTF-8")), qPrintable(refused.err));
        QVERIFY2(refused.err.contains(QLatin1String("--encoding")), qPrintable(refused.err));
        // A refused import must not create the database.
        QVERIFY(!QFile::exists(db));
    }
    const Run run = import_bibles(args(db, QStringLiteral("ro_enc"), source) + QStringList{"--encoding", encoding});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // The text is read for translation ro_enc, book 1, chapter 1, verse 1.
    QCOMPARE(verse_text(db, QStringLiteral("ro_enc"), 1, 1, 1), text);
}

void TestImportIntegrity::wrong_encodings_are_refused()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bibles.sqlite"));
    // The byte 0x81 sits in verse 1:1:2, on the file's third line when the header is counted.
    const QString tsv = write(dir, QStringLiteral("t.tsv"), "book_id\tchapter\tverse\ttext\n1\t1\t1\tA\n1\t1\t2\tB\x81\n");
    const Run undefined = import_bibles(args(db, QStringLiteral("ro_t"), tsv) + QStringList{"--encoding", "cp1250"});
    // Bad content gives exit code 1 and an unknown option value gives exit code 2. Neither run
    // creates the database.
    QCOMPARE(undefined.code, 1);
    QVERIFY2(undefined.err.contains(tsv + QStringLiteral(":3: byte 0x81 is not a character in cp1250")),
             qPrintable(undefined.err));
    const Run unknown = import_bibles(args(db, QStringLiteral("ro_t"), tsv) + QStringList{"--encoding", "ebcdic"});
    QCOMPARE(unknown.code, 2);
    // The message must list the known encodings in this order.
    QVERIFY2(unknown.err.contains(QLatin1String("unknown encoding 'ebcdic' (known: utf-8, cp1250, iso-8859-2, "
                                                "iso-8859-16")),
             qPrintable(unknown.err));
    QVERIFY(!QFile::exists(db));
}

void TestImportIntegrity::tsv_columns_in_any_order_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("verse");   // book:chapter:verse=text, or the error
    // Header names pick the columns wherever they stand. Here the second column is the verse, so
    // 16 and 3 read as chapter 3, verse 16.
    QTest::newRow("verse before chapter") << QByteArray("book_id\tverse\tchapter\ttext\n43\t16\t3\tFor God so loved\n")
                                          << "43:3:16=For God so loved";
    // Header names match regardless of case.
    QTest::newRow("text first") << QByteArray("TEXT\tBook_ID\tChapter\tVerse\nFor God so loved\t43\t3\t16\n")
                                << "43:3:16=For God so loved";
    // Tabs past the last column belong to the text and come out as spaces.
    QTest::newRow("tabs in the last text") << QByteArray("book_id\tchapter\tverse\ttext\n43\t3\t16\tFor\tGod\n")
                                           << "43:3:16=For God";
    // A file whose first line is data, with no header, is read in the default column order.
    QTest::newRow("no header") << QByteArray("43\t3\t16\tFor God so loved\n") << "43:3:16=For God so loved";
    // Rows whose expected value has no '=' are error rows. An unknown name "book", a repeated
    // "verse" or a fifth column "note" each makes the header be refused.
    QTest::newRow("unknown column") << QByteArray("book\tchapter\tverse\ttext\n43\t3\t16\tFor God\n")
                                    << "t.tsv:1: the header names the columns 'book', 'chapter', 'verse', 'text'";
    QTest::newRow("a column twice") << QByteArray("book_id\tverse\tverse\ttext\n43\t3\t16\tFor God\n")
                                    << "t.tsv:1: the header names the columns 'book_id', 'verse', 'verse', 'text'";
    QTest::newRow("an extra column") << QByteArray("book_id\tchapter\tverse\ttext\tnote\n43\t3\t16\tFor God\tx\n")
                                     << "the header names the columns 'book_id', 'chapter', 'verse', 'text', 'note'";
}

void TestImportIntegrity::tsv_columns_in_any_order()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, verse);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bibles.sqlite"));
    const Run run = import_bibles(args(db, QStringLiteral("en_t"), write(dir, QStringLiteral("t.tsv"), content)));
    // An expected value without '=' is an error message. The import must fail with code 1, and its
    // error must also mention "in any order".
    if (!verse.contains(QLatin1Char('='))) {
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(verse) && run.err.contains(QLatin1String("in any order")), qPrintable(run.err));
        return;
    }
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // "43:3:16=For God so loved" splits into book 43, chapter 3, verse 16. section(…, 1) keeps
    // everything after the first '=' as the text.
    const QStringList ref = verse.section(QLatin1Char('='), 0, 0).split(QLatin1Char(':'));
    // Exactly one verse is stored, so no header line was taken as data.
    QCOMPARE(query(db, QStringLiteral("SELECT count(*) FROM verses")), QStringList{QStringLiteral("1")});
    QCOMPARE(verse_text(db, QStringLiteral("en_t"), ref[0].toInt(), ref[1].toInt(), ref[2].toInt()),
             verse.section(QLatin1Char('='), 1));
}

void TestImportIntegrity::numbers_at_the_limits_import()
{
    // The largest numbers allowed, a verse of exactly 64 KiB and a name of 200
    // characters all import; one more of each is refused (see the importer's
    // bad-input table).
    QTemporaryDir dir;
    // 65534 ASCII bytes plus "ă", which is two bytes in UTF-8, make 65536 bytes, exactly 64 KiB.
    const QByteArray long_text = QByteArray(64 * 1024 - 2, 'a') + "ă";   // 64 KiB in UTF-8
    const QString tsv = write(dir, QStringLiteral("t.tsv"),
                              "book_id\tchapter\tverse\ttext\n19\t200\t200\tLast\n19\t1\t1\t" + long_text + "\n");
    const QString db = dir.filePath(QStringLiteral("bibles.sqlite"));
    // 199 'n' plus 'ă' make 200 characters but 201 UTF-8 bytes, so this name passes only if the
    // limit is counted in characters.
    const QString name = QString(199, QLatin1Char('n')) + QStringLiteral("ă");
    const Run run = import_bibles(args(db, QStringLiteral("en_limits"), tsv) + QStringList{"--name", name});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QCOMPARE(verse_text(db, QStringLiteral("en_limits"), 19, 200, 200), QStringLiteral("Last"));
    // Compared as UTF-8 bytes so that the two-byte letter at the end is checked exactly.
    QCOMPARE(verse_text(db, QStringLiteral("en_limits"), 19, 1, 1).toUtf8(), long_text);
    QCOMPARE(query(db, QStringLiteral("SELECT name FROM translations")), QStringList{name});

    // One more 'n' gives 201 characters, and the refusal message must report that count.
    const Run long_name = import_bibles(args(db, QStringLiteral("en_limits"), tsv) + QStringList{"--name", name + "n"});
    QCOMPARE(long_name.code, 1);
    QVERIFY2(long_name.err.contains(QLatin1String("the translation name is 201 characters long; a name may hold at "
                                                  "most 200")),
             qPrintable(long_name.err));
}

// QTEST_GUILESS_MAIN gives the test a main with a QCoreApplication and no GUI. The moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestImportIntegrity)
#include "test_import_integrity.moc"
