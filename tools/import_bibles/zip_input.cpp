#include "zip_input.h"

#include "bible.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/resource.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace versalume::importer {

namespace {

const QLatin1String FOLDER_PREFIX("import_bibles-zip-");
const QLatin1String HELD_FILE(".held");

QString unzip_program(const QString& zip)
{
#ifdef Q_OS_WIN
    // Windows has no unzip command, and a copy found on the PATH (from some
    // other package) is not one this tool can vouch for.
    throw ImportError(QStringLiteral("%1: reading a .zip is not supported on Windows; "
                                     "unpack it (Extract All) and give the folder instead").arg(zip));
#endif
    const QString program = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (program.isEmpty())
        throw ImportError(QStringLiteral("%1: reading a .zip needs the 'unzip' command; "
                                         "unpack it and give the folder instead").arg(zip));
    return program;
}

QString size_text(qint64 bytes)
{
    return bytes >= (qint64(1) << 30) ? QStringLiteral("%1 GiB").arg(double(bytes) / (qint64(1) << 30), 0, 'f', 1)
                                      : QStringLiteral("%1 MiB").arg(double(bytes) / (1 << 20), 0, 'f', 1);
}

// The archive's own listing (its central directory), checked before anything
// is unpacked. Each line starts with the member's unpacked size.
void check_listing(const QString& program, const QString& zip)
{
    QProcess listing;
    listing.start(program, {QStringLiteral("-lqq"), zip});
    if (!listing.waitForFinished(-1) || listing.exitStatus() != QProcess::NormalExit || listing.exitCode() != 0)
        throw ImportError(QStringLiteral("%1: cannot read the archive: %2")
                              .arg(zip, QString::fromLocal8Bit(listing.readAllStandardError()).simplified()));
    qint64 total = 0;
    const QList<QByteArray> lines = listing.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        const QByteArray fields = line.simplified();
        if (fields.isEmpty())
            continue;
        bool ok = false;
        const qint64 size = fields.left(fields.indexOf(' ')).toLongLong(&ok);
        const QByteArray name = fields.mid(fields.indexOf(' ') + 1).split(' ').mid(2).join(' ');
        if (!ok || size < 0)
            throw ImportError(QStringLiteral("%1: cannot read the archive's listing").arg(zip));
        if (size > MAX_ZIP_MEMBER_BYTES)
            throw ImportError(QStringLiteral("%1: %2 unpacks to %3; a file in a zip may hold at most 1 GiB")
                                  .arg(zip, QString::fromUtf8(name), size_text(size)));
        total += size;
        if (total > MAX_ZIP_TOTAL_BYTES)
            throw ImportError(QStringLiteral("%1: unpacks to more than 4 GiB; a zip may hold at most 4 GiB in all")
                                  .arg(zip));
    }
}

qint64 folder_bytes(const QString& folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// Unpacks within the limits even when the listing lies about the sizes: the
// child may write no file larger than a member may be, and the folder is
// watched while it grows.
void unpack(const QString& program, const QString& zip, const QString& into, const FileLock& held)
{
    QProcess process;
#ifdef Q_OS_UNIX
    const int held_fd = held.fd();
    process.setChildProcessModifier([held_fd] {
        restore_signals_in_child();
        // unzip keeps the folder's lock for as long as it may still write
        // into it, even a moment past a killed import.
        if (held_fd >= 0)
            fcntl(held_fd, F_SETFD, fcntl(held_fd, F_GETFD) & ~FD_CLOEXEC);
#ifdef Q_OS_LINUX
        // A killed import takes its unzip with it, so nothing writes into a
        // folder the next import is removing.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        const rlimit limit{rlim_t(MAX_ZIP_MEMBER_BYTES), rlim_t(MAX_ZIP_MEMBER_BYTES)};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
#else
    Q_UNUSED(held);
#endif
    std::optional<KillOnInterrupt> stop;
    {
        // Watched from its first moment: an interrupt that came before it is
        // watched would remove the folder while it still writes into it.
        const auto no_interrupt = hold_interrupts();
        process.start(program, {QStringLiteral("-qq"), QStringLiteral("-o"), zip, QStringLiteral("-d"), into});
        if (!process.waitForStarted(-1))
            throw ImportError(QStringLiteral("%1: cannot run unzip: %2").arg(zip, process.errorString()));
        stop.emplace(process.processId());
    }
    while (!process.waitForFinished(250)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (folder_bytes(into) > MAX_ZIP_TOTAL_BYTES) {
            process.kill();
            process.waitForFinished(-1);
            throw ImportError(QStringLiteral("%1: unpacks to more than 4 GiB; a zip may hold at most 4 GiB in all")
                                  .arg(zip));
        }
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw ImportError(QStringLiteral("%1: cannot unpack: %2")
                              .arg(zip, process.exitStatus() == QProcess::NormalExit
                                            ? QString::fromLocal8Bit(process.readAllStandardError()).simplified()
                                            : QStringLiteral("a file in it is larger than its listing says")));
}

} // namespace

UnpackedZip::UnpackedZip(const QString& zip)
{
    const QString program = unzip_program(zip);   // refused before anything is made
    {
        const auto no_interrupt = hold_interrupts();   // no moment when the folder is there but not watched
        folder_ = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(FOLDER_PREFIX + QStringLiteral("XXXXXX")));
        if (!folder_->isValid())
            throw ImportError(QStringLiteral("%1: cannot create a folder to unpack it in %2: %3")
                                  .arg(zip, QDir::tempPath(), folder_->errorString()));
        cleanup_.watch(folder_->path());
    }
    // Locked under another name and then renamed, so that another import
    // never finds the lock file there and not yet locked.
    const QString held = QDir(folder_->path()).filePath(HELD_FILE);
    held_ = std::make_unique<FileLock>(held + QStringLiteral("-new"));
    held_->try_lock();
    if (!QFile::rename(held + QStringLiteral("-new"), held))
        throw ImportError(QStringLiteral("%1: cannot lock the folder to unpack it in: %2").arg(zip, folder_->path()));
    // An absolute path, so that no file name is taken for an option.
    const QString archive = QFileInfo(zip).absoluteFilePath();
    check_listing(program, archive);
    unpack(program, archive, folder_->path(), *held_);
}

void remove_stale_unpack_folders()
{
    const QDir temp(QDir::tempPath());
    const QStringList folders = temp.entryList({FOLDER_PREFIX + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden);
    for (const QString& name : folders) {
        const QString folder = temp.filePath(name);
        const QString held = QDir(folder).filePath(HELD_FILE);
        bool stale = false;
        if (QFileInfo::exists(held)) {
            try {
                FileLock lock(held);
                stale = lock.try_lock();
            } catch (const ImportError&) {
                continue;   // another user's folder: not ours to judge
            }
        } else {
            // Killed between making the folder and locking it, or just made by
            // an import that is about to lock it: only an old one is stale.
            stale = QFileInfo(folder).lastModified().secsTo(QDateTime::currentDateTime()) > 3600;
        }
        if (stale)
            QDir(folder).removeRecursively();
    }
}

} // namespace versalume::importer
