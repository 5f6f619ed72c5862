#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

class QTimer;

namespace versalume {

class Settings;

// Publishes the NDI output window's picture as an NDI video source.
//
// Construction: NdiSender(settings, parent = nullptr); nothing is started.
// The owner connects OutputWindow::rendered (NDI role) to set_frame and calls
// restart()/stop(). Every problem ends up in status(), never in a dialog.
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

public slots:
    void set_frame(const QImage& image);        // cache the converted picture
    void _tick();                               // send the cached frame once

private:
    Settings& m_settings;
    QString m_status = QStringLiteral("disabled");
    void* m_sender = nullptr;                   // runtime's sender handle
    QTimer* m_timer = nullptr;

    QByteArray m_frame;                         // BGRA rows, stride = width * 4
    int m_frame_width = 0;
    int m_frame_height = 0;

    // Geometry recorded at start.
    int m_width = 0;
    int m_height = 0;
    int m_fps = 0;
    bool m_transparent = false;
};

} // namespace versalume
