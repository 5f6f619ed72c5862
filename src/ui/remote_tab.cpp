#include "remote_tab.h"

#include "pin_guard.h"
#include "remote_addresses.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

namespace versalume {

RemoteTab::RemoteTab(const Values& current, QWidget* parent)
    : QWidget(parent), stored_pin_(PinGuard::is_valid_pin(current.pin) ? current.pin : QString())
{
    auto* form = new QFormLayout(this);

    enabled = new QCheckBox(QStringLiteral("Activează telecomanda și ecranul de scenă (rețea locală)"));
    enabled->setChecked(current.enabled);
    form->addRow(QString(), enabled);

    port = new QSpinBox;
    port->setRange(1024, 65535);
    port->setValue(current.port);
    form->addRow(QStringLiteral("Port:"), port);

    pin = new QLineEdit(stored_pin_);
    pin->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,6}"), pin));
    pin->setMaxLength(PinGuard::PIN_DIGITS);
    pin->setPlaceholderText(QStringLiteral("6 cifre / 6 digits"));
    new_pin = new QPushButton(QStringLiteral("PIN nou"));
    new_pin->setFocusPolicy(Qt::NoFocus);
    auto* pin_row = new QHBoxLayout;
    pin_row->addWidget(pin, 1);
    pin_row->addWidget(new_pin);
    form->addRow(QStringLiteral("PIN:"), pin_row);
    pin_note = new QLabel;
    pin_note->setWordWrap(true);
    form->addRow(QString(), pin_note);

    addresses = new QLabel;
    addresses->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addresses->setWordWrap(true);
    form->addRow(QStringLiteral("Adrese / Addresses:"), addresses);
    auto* help = new QLabel(QStringLiteral(
        "Deschideți adresa pe telefon pentru telecomandă; adăugați „stage” "
        "(…/stage) pentru ecranul de scenă al predicatorului. Comenzile cer PIN-ul; "
        "după 5 PIN-uri greșite adresa este refuzată un minut."));
    help->setWordWrap(true);
    form->addRow(QString(), help);

    connect(enabled, &QCheckBox::toggled, this, [this](bool on) {
        // The first time the remote is turned on it gets a random PIN.
        if (on && !PinGuard::is_valid_pin(pin->text()) && stored_pin_.isEmpty())
            pin->setText(PinGuard::generate_pin());
        refresh();
    });
    connect(new_pin, &QPushButton::clicked, this, [this] {
        pin->setText(PinGuard::generate_pin());
    });
    connect(pin, &QLineEdit::textChanged, this, &RemoteTab::refresh);
    connect(port, qOverload<int>(&QSpinBox::valueChanged), this, &RemoteTab::refresh);
    refresh();
}

RemoteTab::Values RemoteTab::values() const
{
    Values v;
    v.enabled = enabled->isChecked();
    v.port = port->value();
    v.pin = PinGuard::is_valid_pin(pin->text()) ? pin->text() : stored_pin_;
    if (v.enabled && v.pin.isEmpty())
        v.pin = PinGuard::generate_pin();
    return v;
}

void RemoteTab::refresh()
{
    const bool valid = PinGuard::is_valid_pin(pin->text());
    if (valid || pin->text().isEmpty())
        pin_note->setText(QString());
    else
        pin_note->setText(stored_pin_.isEmpty()
                              ? QStringLiteral("PIN-ul are 6 cifre; altfel se face unul nou.")
                              : QStringLiteral("PIN-ul are 6 cifre; altfel rămâne cel vechi (%1).")
                                    .arg(stored_pin_));
    const QStringList urls = remote_addresses(quint16(port->value()));
    QStringList lines;
    for (const QString& url : urls)
        lines << url + QStringLiteral("   ·   ") + url + QStringLiteral("stage");
    addresses->setText(urls.isEmpty() ? QStringLiteral("— nicio rețea —") : lines.join('\n'));
    addresses->setEnabled(enabled->isChecked());
}

} // namespace versalume
