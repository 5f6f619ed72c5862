#pragma once

// The settings dialog's "Remote" tab: whether the network remote is on, its
// port, its PIN, and the addresses to open on a phone.

#include <QImage>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace versalume {

class QrCode;

// The code drawn black on white, scale pixels a module, with the four-module
// light margin readers need.
QImage qr_image(const QrCode& code, int scale);

class RemoteTab : public QWidget {
    Q_OBJECT

public:
    struct Values {
        bool enabled = false;
        int port = 4316;
        QString pin;
    };

    explicit RemoteTab(const Values& current, QWidget* parent = nullptr);

    // What to store. A PIN field that does not hold six digits keeps the PIN
    // stored before; with the remote on and no PIN at all, one is made.
    Values values() const;
    // Why the remote is not running although it is on ("" when it runs);
    // shown while the port is the one it failed on.
    void show_problem(const QString& problem);

    QCheckBox* enabled = nullptr;
    QSpinBox* port = nullptr;
    QLineEdit* pin = nullptr;
    QPushButton* new_pin = nullptr;
    QLabel* pin_note = nullptr;
    QLabel* addresses = nullptr;
    // The first address as a QR code, for a phone's camera.
    QLabel* qr = nullptr;
    QLabel* problem = nullptr;

private:
    void refresh();

    QString stored_pin_;
    QString problem_;
    int problem_port_ = 0;
    QString qr_text_;   // what the QR code shows
};

} // namespace versalume
