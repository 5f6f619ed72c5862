#include "interrupts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>

#ifndef Q_OS_WIN
#include <pthread.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace versalume::importer {

namespace {

struct Registry
{
    std::recursive_mutex mutex;
    std::map<int, QString> paths;
    std::set<qint64> children;
    int next_id = 1;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// Runs once a signal has come: never returns, and keeps the registry locked
// so the main thread cannot rename a file that is being removed.
[[noreturn]] void clean_up_and_exit(int signal)
{
    Registry& r = registry();
    r.mutex.lock();
#ifndef Q_OS_WIN
    for (const qint64 pid : r.children)
        ::kill(pid_t(pid), SIGKILL);
    // Dead before anything is removed, so no child writes into a folder
    // after it is gone.
    for (const qint64 pid : r.children)
        ::waitpid(pid_t(pid), nullptr, 0);
#endif
    for (const auto& [id, path] : r.paths) {
        // A killed child dies a moment after the signal, and may write one
        // more file meanwhile; tried again until the path is gone (bounded).
        for (int attempt = 0; attempt < 200 && QFileInfo::exists(path); ++attempt) {
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
            if (QFileInfo::exists(path))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::fputs("\nerror: interrupted\n", stderr);
    std::fflush(stderr);
    std::_Exit(128 + signal);
}

#ifdef Q_OS_WIN

extern "C" void on_signal(int signal)
{
    clean_up_and_exit(signal);
}

#else

sigset_t interrupt_signals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

#endif

} // namespace

void install_interrupt_cleanup()
{
#ifdef Q_OS_WIN
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
#else
    // The signals are blocked in every thread and taken by one thread of our
    // own, where the cleanup may do anything, not only what a handler may.
    const sigset_t set = interrupt_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        int signal = 0;
        while (sigwait(&set, &signal) != 0) {
        }
        clean_up_and_exit(signal);
    }).detach();
#endif
}

void restore_signals_in_child()
{
#ifndef Q_OS_WIN
    const sigset_t set = interrupt_signals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
#endif
}

void RemoveOnInterrupt::watch(const QString& path)
{
    release();
    Registry& r = registry();
    const std::lock_guard<std::recursive_mutex> lock(r.mutex);
    id_ = r.next_id++;
    r.paths.emplace(id_, path);
}

void RemoveOnInterrupt::release()
{
    if (id_ == 0)
        return;
    Registry& r = registry();
    const std::lock_guard<std::recursive_mutex> lock(r.mutex);
    r.paths.erase(id_);
    id_ = 0;
}

KillOnInterrupt::KillOnInterrupt(qint64 pid) : pid_(pid)
{
    Registry& r = registry();
    const std::lock_guard<std::recursive_mutex> lock(r.mutex);
    r.children.insert(pid_);
}

KillOnInterrupt::~KillOnInterrupt()
{
    Registry& r = registry();
    const std::lock_guard<std::recursive_mutex> lock(r.mutex);
    r.children.erase(pid_);
}

std::unique_lock<std::recursive_mutex> hold_interrupts()
{
    return std::unique_lock<std::recursive_mutex>(registry().mutex);
}

} // namespace versalume::importer
