#pragma once

// The settings dialog's "Remote" tab: whether the network remote is on, its
// port, its PIN, and the addresses to open on a phone.

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace versalume {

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

    QCheckBox* enabled = nullptr;
    QSpinBox* port = nullptr;
    QLineEdit* pin = nullptr;
    QPushButton* new_pin = nullptr;
    QLabel* pin_note = nullptr;
    QLabel* addresses = nullptr;

private:
    void refresh();

    QString stored_pin_;
};

} // namespace versalume
