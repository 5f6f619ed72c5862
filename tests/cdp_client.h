/*
 * Starts headless Chromium with a temporary profile and drives one page of it over the DevTools
 * protocol. start launches the browser, reads the port it picked from the profile, asks its HTTP
 * endpoint for the first page target and opens a WebSocket to it; start must succeed before any
 * other call. Every command goes through call, which sends a numbered request and waits until the
 * socket's handler has stored the reply carrying that number. open, eval, wait_until and
 * screenshot are built on call, and the destructor stops the browser before deleting its profile.
 */
#pragma once

// Headless Chromium driven over its DevTools protocol with Qt's own HTTP and
// WebSocket clients: open a page, read its DOM, take a screenshot. Started
// as CI starts it: as root, without a display, with a fresh profile and no
// background traffic.

#include "remote_client.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace versalume::remote_test {

class Chromium {
public:
    // Looks for "chromium" first, then "chromium-browser", on the search path; empty when neither
    // exists, which start reports as not installed.
    static QString executable()
    {
        for (const char* name : {"chromium", "chromium-browser"}) {
            const QString path = QStandardPaths::findExecutable(name);
            if (!path.isEmpty())
                return path;
        }
        return {};
    }

    // The destructor deletes the profile itself, after making its folders writable again.
    Chromium() { profile_.setAutoRemove(false); }
    ~Chromium()
    {
        // The browser is stopped first, so it is no longer writing into the profile while that is
        // being deleted.
        stop();
        // Chromium leaves read-only folders in its profile.
        QDirIterator it(profile_.path(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(profile_.path()).removeRecursively();
    }

    // Empty on success, else what went wrong.
    QString start()
    {
        const QString exe = executable();
        if (exe.isEmpty())
            return "chromium is not installed";
        process_.setProcessChannelMode(QProcess::MergedChannels);
        // Port 0 lets Chromium pick a free port, which it then writes into DevToolsActivePort.
        process_.start(exe, {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                             "--no-first-run", "--disable-background-networking",
                             "--disable-component-update", "--disable-sync",
                             "--disable-extensions", "--hide-scrollbars", "--mute-audio",
                             "--user-data-dir=" + profile_.path(),
                             "--remote-debugging-address=127.0.0.1",
                             "--remote-debugging-port=0", "about:blank"});
        if (!process_.waitForStarted(10000))
            return "chromium did not start";
        // Chromium writes the port it took into the profile.
        const QString port_file = profile_.filePath("DevToolsActivePort");
        if (!wait_for([&] { return QFile(port_file).size() > 0; }, 30000))
            return "no DevTools port: " + QString::fromLocal8Bit(process_.readAll()).left(2000);
        QFile file(port_file);
        file.open(QIODevice::ReadOnly);
        // The first line of the file holds the port; text that is not a number gives port 0.
        devtools_port_ = quint16(file.readLine().trimmed().toUInt());

        QNetworkAccessManager net;
        const HttpAnswer list = http(net, "GET", devtools_port_, "/json/list");
        const QJsonArray targets = QJsonDocument::fromJson(list.body).array();
        QString ws_url;
        // The first target of type "page" is used; the about:blank page opened at start provides
        // one.
        for (const QJsonValue& t : targets) {
            if (t.toObject().value("type").toString() == "page") {
                ws_url = t.toObject().value("webSocketDebuggerUrl").toString();
                break;
            }
        }
        if (ws_url.isEmpty())
            return "no page target: " + QString::fromUtf8(list.body).left(500);
        QObject::connect(&page_, &QWebSocket::textMessageReceived, &page_,
                         [this](const QString& m) {
                             const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
                             // Events carry no id and are dropped; each reply is kept under its id
                             // until call takes it, and a reply that arrives after its call timed
                             // out stays in the table.
                             if (o.contains("id"))
                                 replies_.insert(o.value("id").toInt(), o);
                         });
        page_.open(QUrl(ws_url));
        if (!wait_for([&] { return page_.state() == QAbstractSocket::ConnectedState; }, 10000))
            return "cannot reach the page target";
        return {};
    }

    void stop()
    {
        page_.close();
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }

    // One DevTools command; its result, or an empty object on a timeout.
    QJsonObject call(const QString& method, const QJsonObject& params = {}, int timeout_ms = 15000)
    {
        // Ids start at 1 and rise with each command, so no two pending requests share one.
        const int id = ++next_id_;
        page_.sendTextMessage(QString::fromUtf8(QJsonDocument(QJsonObject{
            {"id", id}, {"method", method}, {"params", params}}).toJson(QJsonDocument::Compact)));
        if (!wait_for([&] { return replies_.contains(id); }, timeout_ms))
            return {};
        // An error reply has no "result", so it also yields an empty object.
        return replies_.take(id).value("result").toObject();
    }

    // Sets the viewport (a phone when mobile) and opens url; true once loaded.
    bool open(const QString& url, int width, int height, bool mobile)
    {
        call("Emulation.setDeviceMetricsOverride",
             {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", mobile}});
        call("Page.navigate", {{"url", url}});
        // Whatever Page.navigate answers is ignored; success means only that readyState became
        // complete within the timeout.
        return wait_until("document.readyState === 'complete'");
    }

    // The value of a JavaScript expression, as JSON.
    QJsonValue eval(const QString& expression)
    {
        // returnByValue makes the answer carry the value itself as JSON, not a handle to a remote
        // object.
        return call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}})
            .value("result").toObject().value("value");
    }

    // Polls a JavaScript condition until true, bounded.
    bool wait_until(const QString& condition, int timeout_ms = 10000)
    {
        // "!!(...)" turns any expression into a boolean; an evaluation that times out gives an
        // undefined value, which reads as false, and is polled again.
        return wait_for([&] { return eval("!!(" + condition + ")").toBool(); }, timeout_ms);
    }

    bool screenshot(const QString& path)
    {
        const QJsonObject shot = call("Page.captureScreenshot", {{"format", "png"}});
        const QByteArray png = QByteArray::fromBase64(shot.value("data").toString().toLatin1());
        QFile file(path);
        // An empty image, for example after a timeout, returns false before the file is opened.
        return !png.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
    }

private:
    QTemporaryDir profile_;
    QProcess process_;
    quint16 devtools_port_ = 0;
    QWebSocket page_;
    // Filled by the socket handler set up in start and emptied by call.
    QHash<int, QJsonObject> replies_;
    int next_id_ = 0;
};

} // namespace versalume::remote_test
