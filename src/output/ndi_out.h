#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

namespace versalume {

class Settings;

// Publishes the NDI output's picture as an NDI video source.
//
// Construction: NdiSender(settings, parent = nullptr); nothing is started.
// The owner hands each freshly rendered picture to set_frame and calls
// restart()/stop(). Every problem ends up in status(), never in a dialog.
//
// Converting a picture and sending it happen on a sender thread of its own:
// the runtime compresses inside its send call, and that must never hold up
// the operator's typing. set_frame only hands the picture over; the thread
// converts it once, sends it at once and then again at the frame rate. While
// there is no picture the thread sleeps, and while stopped there is none.
//
// The runtime is a shared library looked for once per process: first in the
// folder named by NDI_RUNTIME_DIR_V6, then through the system loader.
class NdiSender : public QObject {
    Q_OBJECT

public:
    explicit NdiSender(Settings& settings, QObject* parent = nullptr);
    ~NdiSender() override;

    // True when the NDI runtime was found (looked for once per process).
    static bool available();
    // Short name of the runtime in use ("file name version"), or "" when
    // none was found. The settings dialog shows it after "Backend: ".
    static QString interface_name();
    // The install hint shown after "no NDI binding installed — ".
    static QString install_hint();

    QString start();                            // returns the new status
    void stop();                                // never fails; status "disabled"
    QString restart();                          // stop, then start
    bool transparent() const;                   // "ndi/background" == "transparent"

    const QString& status() const { return m_status; }
    bool running() const { return m_sender != nullptr; }
    // True while the sender thread runs and has not stopped on a send error.
    bool pacing() const;
    // Milliseconds between two sends of the same frame (1000 / fps) while
    // running; 0 when stopped.
    int interval() const;

public slots:
    // Hands the picture to the sender thread, which converts and sends it.
    void set_frame(const QImage& image);
    // Hands over a step of a fade: `to` at `weight` (0..256) over `from`,
    // blended by the sender thread as it converts.
    void set_fade(const QImage& from, const QImage& to, int weight);
    // Converts what was handed over and sends the frame once, on the calling
    // thread; for tests and tools that drive the stream by hand.
    void _tick();

private:
    struct Stream;
    void _pace(quint64 run);
    void _report(quint64 run, const QString& status);

    Settings& m_settings;
    QString m_status = QStringLiteral("disabled");
    void* m_sender = nullptr;                   // runtime's sender handle
    std::unique_ptr<Stream> m_stream;
};

} // namespace versalume
