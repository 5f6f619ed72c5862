/*
 * Builds the remote-control settings tab and draws its QR code. The constructor creates the
 * checkbox, port, PIN and address widgets and connects every change to refresh. refresh then
 * recomputes all the derived displays: the problem note, the PIN note, the address list and the QR
 * picture of the first address. values() turns the widgets back into what gets stored, falling
 * back to the PIN read at construction when the field does not hold a valid one. show_problem
 * records a failure together with the port it happened on, so refresh can hide the note once the
 * port changes.
 */
#include "remote_tab.h"

#include "pin_guard.h"
#include "qr_code.h"
#include "remote_addresses.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>

namespace versalume {

namespace {

// Pixels per module for the tab's picture, and the width of the light margin, in modules, on each
// side.
constexpr int QR_MODULE_PX = 5;
constexpr int QR_QUIET_MODULES = 4;

} // namespace

QImage qr_image(const QrCode& code, int scale)
{
    // The margin is added on both sides. A 21-module code at scale 5 gives (21 + 8) × 5 = 145
    // pixels a side.
    const int side = (code.size() + 2 * QR_QUIET_MODULES) * scale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code.size(); ++y) {
        for (int x = 0; x < code.size(); ++x) {
            // Only dark modules are painted, shifted by the margin; the white fill already stands
            // for the light modules and the margin.
            if (code.dark(x, y))
                painter.fillRect((x + QR_QUIET_MODULES) * scale, (y + QR_QUIET_MODULES) * scale,
                                 scale, scale, Qt::black);
        }
    }
    return image;
}

RemoteTab::RemoteTab(const Values& current, QWidget* parent)
    : QWidget(parent), stored_pin_(PinGuard::is_valid_pin(current.pin) ? current.pin : QString())
{
    auto* form = new QFormLayout(this);

    enabled = new QCheckBox(QStringLiteral("Activează telecomanda și ecranul de scenă (rețea locală)"));
    enabled->setChecked(current.enabled);
    form->addRow(QString(), enabled);
    problem = new QLabel;
    problem->setObjectName(QStringLiteral("remoteProblem"));
    problem->setWordWrap(true);
    problem->setStyleSheet(QStringLiteral("color: #e0564a; font-weight: 600;"));
    problem->hide();
    form->addRow(QString(), problem);

    port = new QSpinBox;
    port->setRange(1024, 65535);
    port->setValue(current.port);
    form->addRow(QStringLiteral("Port:"), port);

    pin = new QLineEdit(stored_pin_);
    // Up to six digits are let through while typing, so a partial entry such as "123" is possible.
    // refresh and values() decide what a partial entry means.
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
    qr = new QLabel;
    qr->setObjectName(QStringLiteral("remoteQr"));
    form->addRow(QString(), qr);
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
    // Example: with 123456 stored and the field emptied, 123456 is kept. With nothing stored and
    // the remote on, a new PIN is generated on every call.
    v.pin = PinGuard::is_valid_pin(pin->text()) ? pin->text() : stored_pin_;
    if (v.enabled && v.pin.isEmpty())
        v.pin = PinGuard::generate_pin();
    return v;
}

void RemoteTab::show_problem(const QString& text)
{
    problem_ = text;
    // The port is captured now, so refresh shows the note only while the spin box still holds that
    // port.
    problem_port_ = port->value();
    refresh();
}

void RemoteTab::refresh()
{
    // Another port may well be free: the note goes until the server tries it.
    problem->setText(problem_);
    problem->setVisible(!problem_.isEmpty() && enabled->isChecked()
                        && port->value() == problem_port_);
    // An empty field gets no note, because values() then falls back without asking anything of the
    // operator.
    const bool valid = PinGuard::is_valid_pin(pin->text());
    if (valid || pin->text().isEmpty())
        pin_note->setText(QString());
    else
        pin_note->setText(stored_pin_.isEmpty()
                              ? QStringLiteral("PIN-ul are 6 cifre; altfel se face unul nou.")
                              : QStringLiteral("PIN-ul are 6 cifre; altfel rămâne cel vechi (%1).")
                                    .arg(stored_pin_));
    // Each local address is listed twice, plain and with "stage" appended, for the two pages. The
    // QR code carries only the first plain address.
    const QStringList urls = remote_addresses(quint16(port->value()));
    QStringList lines;
    for (const QString& url : urls)
        lines << url + QStringLiteral("   ·   ") + url + QStringLiteral("stage");
    addresses->setText(urls.isEmpty() ? QStringLiteral("— nicio rețea —") : lines.join('\n'));
    addresses->setEnabled(enabled->isChecked());
    const QString first = urls.value(0);
    // The code is re-encoded only when the first address changes, because refresh also runs on
    // every keystroke in the PIN field.
    if (first != qr_text_) {
        qr_text_ = first;
        // With no network, or when encoding fails, the label gets a null pixmap.
        const auto code = first.isEmpty() ? std::nullopt : QrCode::encode(first.toUtf8());
        qr->setPixmap(code ? QPixmap::fromImage(qr_image(*code, QR_MODULE_PX)) : QPixmap());
        qr->setToolTip(first);
    }
    // Hidden when there is no picture or the remote is off.
    qr->setVisible(!qr->pixmap().isNull() && enabled->isChecked());
}

} // namespace versalume
