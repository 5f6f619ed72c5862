#pragma once

// The files the tool writes beside a database: the lock that keeps two
// imports into one database from running at once, the link a database path
// may be, and the permissions a replaced file keeps.

#include <QString>

namespace versalume::importer {

// An exclusive advisory lock on a small file, held until the object goes.
// The operating system drops it when the process ends, however it ends, so a
// killed import never leaves a database locked.
class FileLock
{
public:
    // Opens (creating) the lock file; throws ImportError when it cannot.
    explicit FileLock(const QString& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock if no one holds it; false otherwise.
    bool try_lock();
    // Takes the lock; when someone holds it, prints waiting_message on
    // stderr and waits until it is free.
    void lock(const QString& waiting_message);
#ifndef Q_OS_WIN
    // The open file that holds the lock: a child that inherits it holds the
    // lock too, until both have closed it.
    int fd() const { return fd_; }
#endif

private:
    QString path_;
#ifdef Q_OS_WIN
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// The file a path names once symbolic links are followed (the path itself
// when it is no link); a dangling link gives the file it would create.
QString resolve_links(const QString& path);

// Gives the file at to the permission bits (and, where allowed, the owner and
// group) of the file at from. False when the permissions cannot be set.
bool copy_permissions(const QString& from, const QString& to);

} // namespace versalume::importer
