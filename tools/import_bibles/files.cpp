/*
 * Implements FileLock with LockFileEx on a handle on Windows and with flock on a descriptor
 * elsewhere, plus two path helpers. In both versions, lock() first tries without blocking, so the
 * waiting message appears only when another process holds the lock. Closing in the destructor is
 * what releases it.
 */
#include "files.h"

#include "bible.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace versalume::importer {

#ifdef Q_OS_WIN

FileLock::FileLock(const QString& path) : path_(path)
{
    // OPEN_ALWAYS creates the lock file when it is missing, and full sharing lets every import
    // open it; the exclusion comes only from LockFileEx.
    handle_ = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                          GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        handle_ = nullptr;
        throw ImportError(QStringLiteral("%1: cannot create the lock file").arg(path));
    }
}

FileLock::~FileLock()
{
    if (handle_)
        CloseHandle(handle_);   // closing releases the lock
}

static bool lock_handle(void* handle, bool wait)
{
    // A zeroed OVERLAPPED starts the range at offset 0, and MAXDWORD twice gives the largest
    // length, so the lock covers the file whatever its size.
    OVERLAPPED whole = {};
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    return LockFileEx(handle, flags, 0, MAXDWORD, MAXDWORD, &whole);
}

bool FileLock::try_lock()
{
    return lock_handle(handle_, false);
}

void FileLock::lock(const QString& waiting_message)
{
    if (try_lock())
        return;
    std::fputs(waiting_message.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    if (!lock_handle(handle_, true))
        throw ImportError(QStringLiteral("%1: cannot lock").arg(path_));
}

#else

FileLock::FileLock(const QString& path) : path_(path)
{
    // O_CREAT makes the lock file on first use, with 0666 reduced by the umask. O_CLOEXEC keeps
    // the descriptor out of programs started through exec.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw ImportError(QStringLiteral("%1: cannot create the lock file: %2")
                              .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
        ::close(fd_);   // closing releases the lock
}

bool FileLock::try_lock()
{
    int rc;
    // The call is retried only when a signal interrupts it (EINTR). When another process holds the
    // lock, flock fails with another errno, and the result is false.
    while ((rc = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return rc == 0;
}

void FileLock::lock(const QString& waiting_message)
{
    if (try_lock())
        return;
    std::fputs(waiting_message.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    int rc;
    // Same retry, but without LOCK_NB this call blocks until the holder closes its descriptor.
    while ((rc = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (rc != 0)
        throw ImportError(QStringLiteral("%1: cannot lock: %2")
                              .arg(path_, QString::fromLocal8Bit(std::strerror(errno))));
}

#endif

QString resolve_links(const QString& path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    // A bound on the chain, as the system itself has, so a loop cannot hang the tool.
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        // A dangling link also ends the walk: its target is not a link, so that target's path is
        // returned even though no file is there.
        current = QFileInfo(info.symLinkTarget()).absoluteFilePath();
    }
    throw ImportError(QStringLiteral("%1: too many levels of symbolic links").arg(path));
}

bool copy_permissions(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    return QFile::setPermissions(to, QFileInfo(from).permissions());
#else
    struct stat old;
    if (::stat(QFile::encodeName(from).constData(), &old) != 0)
        return false;
    const QByteArray target = QFile::encodeName(to);
    // Owner and group first, since changing them clears the set-id bits; only
    // root may give a file away, but a member may keep the file's group.
    if (::chown(target.constData(), old.st_uid, old.st_gid) != 0)
        (void)::chown(target.constData(), uid_t(-1), old.st_gid);
    // Example: st_mode 0100644 masked with 07777 gives 0644, which keeps the set-id and sticky
    // bits but drops the file-type bits. Only chmod decides the return value.
    return ::chmod(target.constData(), old.st_mode & 07777) == 0;
#endif
}

} // namespace versalume::importer
