/*
 * Launches a copy of the real program for end-to-end remote tests. start copies the executable
 * into a temporary folder and writes the fixture database there. It adds a settings file that
 * enables the remote with the given pin and a freshly probed port, and, when given, the plan file.
 * It then starts the program offscreen and polls /api/state until it answers. stop, which the
 * destructor also calls, ends the process.
 */
#pragma once

// The program itself, copied into a temporary folder with the test verses
// and a settings file that turns the remote on, running on the offscreen
// platform with its remote on a free port of 127.0.0.1.

#include "fixture_db.h"
#include "remote_client.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

namespace versalume::remote_test {

class RunningProgram {
public:
    ~RunningProgram() { stop(); }

    // Empty on success, else what went wrong. plan: the service plan kept
    // beside the settings, one reference a line.
    QString start(const QString& exe, const QByteArray& pin, const QString& lang = "ro",
                  const QByteArray& plan = {})
    {
        if (!folder_.isValid())
            return "no temporary folder";
        // The copy sits beside data/ and the settings file, since the program finds its files from
        // its own folder.
        const QString copy = folder_.filePath(QFileInfo(exe).fileName());
        QDir().mkpath(folder_.filePath("data"));
        if (!QFile::copy(exe, copy))
            return "cannot copy " + exe;
        if (!fixture::write_default_fixture_db(folder_.filePath("data/bibles.sqlite")))
            return "cannot write the test verses";
        port_ = free_port();
        QFile ini(folder_.filePath("halvern.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return "cannot write the settings";
        ini.write("[lang]\nprimary=ro_test\nsecondary=en_test\nui=" + lang.toLatin1()
                  + "\n\n[remote]\nenabled=true\nport=" + QByteArray::number(port_)
                  + "\npin=" + pin + "\n");
        ini.close();
        if (!plan.isEmpty()) {
            QFile kept(folder_.filePath("service_plan.txt"));
            if (!kept.open(QIODevice::WriteOnly) || kept.write(plan) != plan.size())
                return "cannot write the plan";
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Clearing the display variables and forcing offscreen lets the program run on machines
        // with no screen.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        // The working directory is unrelated, so the program must find its files through its own
        // location.
        process_.setWorkingDirectory(QDir::tempPath());
        process_.start(copy, {});
        if (!process_.waitForStarted(10000))
            return "the program did not start";
        QNetworkAccessManager net;
        // Each poll checks that the process is alive and sends one HTTP request of its own,
        // bounded to five seconds. The whole wait gives up after 30 seconds.
        const bool up = wait_for([&] {
            return process_.state() == QProcess::Running
                   && http(net, "GET", port_, "/api/state").status == 200;
        }, 30000);
        if (!up)
            return "the remote did not answer: " + QString::fromLocal8Bit(process_.readAll()).left(2000);
        return {};
    }

    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        // terminate asks the program to end; kill follows only if it is still running after ten
        // seconds.
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    quint16 port() const { return port_; }
    QString folder() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
    QProcess process_;
    quint16 port_ = 0;
};

} // namespace versalume::remote_test
