#pragma once

// Ctrl+C, SIGTERM and SIGHUP end the tool at once, after removing what it
// was writing (the working copy of the database, an unpacked zip) and
// stopping the unzip it runs, so an interrupted import leaves nothing behind.

#include <QString>

#include <mutex>

namespace versalume::importer {

// Called first thing in main, before any thread starts.
void install_interrupt_cleanup();

// Undoes install_interrupt_cleanup's signal blocking in a child process; for
// QProcess::setChildProcessModifier.
void restore_signals_in_child();

// A temporary file or folder removed if the tool is interrupted while this
// object lives.
class RemoveOnInterrupt
{
public:
    RemoveOnInterrupt() = default;
    explicit RemoveOnInterrupt(const QString& path) { watch(path); }
    ~RemoveOnInterrupt() { release(); }
    RemoveOnInterrupt(const RemoveOnInterrupt&) = delete;
    RemoveOnInterrupt& operator=(const RemoveOnInterrupt&) = delete;

    void watch(const QString& path);
    // The path is no longer removed on an interrupt.
    void release();

private:
    int id_ = 0;
};

// A running child process killed on an interrupt while this object lives.
class KillOnInterrupt
{
public:
    explicit KillOnInterrupt(qint64 pid);
    ~KillOnInterrupt();
    KillOnInterrupt(const KillOnInterrupt&) = delete;
    KillOnInterrupt& operator=(const KillOnInterrupt&) = delete;

private:
    qint64 pid_;
};

// While the returned lock is held, no interrupt cleanup runs: making a
// temporary file and watching it, or the final rename and forgetting the
// file, happen as one step. Watching and releasing may happen under it.
std::unique_lock<std::recursive_mutex> hold_interrupts();

} // namespace versalume::importer
