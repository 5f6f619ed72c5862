// The settings dialog's Remote tab, on the offscreen platform, and the list
// of addresses it shows.

#include "pin_guard.h"
#include "qr_code.h"
#include "remote_addresses.h"
#include "remote_tab.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace versalume;

namespace {

// What a QR reader makes of the image; a null text when none is installed.
QString read_qr(const QImage& image)
{
    // zbarimg is looked up on PATH; without it the result is a null QString, which callers treat
    // as "skip the read-back".
    const QString reader = QStandardPaths::findExecutable("zbarimg");
    if (reader.isEmpty())
        return {};
    QTemporaryDir dir;
    const QString path = dir.filePath("code.png");
    // A failed save or timeout returns a non-null marker, so the caller's comparison fails instead
    // of skipping.
    if (!image.save(path))
        return QStringLiteral("(not saved)");
    QProcess process;
    // Raw output without decoration, quiet, every symbology disabled, then only QR enabled.
    process.start(reader, {"--raw", "-q", "-Sdisable", "-Sqrcode.enable", path});
    if (!process.waitForFinished(20000))
        return QStringLiteral("(no answer)");
    return QString::fromUtf8(process.readAllStandardOutput()).chopped(1);   // its line break
}

} // namespace

// Widget tests; QTEST_MAIN below makes a QApplication for them.
class TestRemoteTab : public QObject {
    Q_OBJECT

private slots:
    void addresses_are_ipv4_with_the_port_loopback_last()
    {
        // Input pairs each address with a loopback flag; it includes an IPv6 link-local address
        // and a duplicate of 192.168.1.20.
        const QList<std::pair<QHostAddress, bool>> ips = {
            {QHostAddress("127.0.0.1"), true},
            {QHostAddress("192.168.1.20"), false},
            {QHostAddress("fe80::1"), false},
            {QHostAddress("10.0.0.7"), false},
            {QHostAddress("192.168.1.20"), false},
        };
        QCOMPARE(remote_addresses(ips, 4316),
                 (QStringList{"http://192.168.1.20:4316/", "http://10.0.0.7:4316/",
                              "http://127.0.0.1:4316/"}));
        // This machine has at least its loopback.
        QVERIFY(remote_addresses(4316).contains("http://127.0.0.1:4316/"));
    }

    void reed_solomon_matches_the_worked_example()
    {
        // "HELLO WORLD" at 1-M, alphanumeric: its data and error correction
        // codewords as the standard's worked example gives them.
        const QByteArray data = QByteArray::fromHex("205b0b78d172dc4d4340ec11ec11ec11");
        // error_correction(data, 10) must give the ten error correction codewords for these
        // sixteen data codewords exactly as the reference gives them.
        QCOMPARE(QrCode::error_correction(data, 10).toHex(), QByteArray("c4232777ebd7e7e25d17"));
    }

    void qr_codes_read_back_at_every_version_data()
    {
        // Rows: an address, an empty text, and each version filled to its full capacity.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("an address") << QByteArray("http://192.168.1.20:4316/");
        QTest::newRow("empty") << QByteArray();
        for (int version = 1; version <= QrCode::MAX_VERSION; ++version) {
            // The most each version holds, so every block layout is used.
            QByteArray text;
            for (int i = 0; i < QrCode::capacity(version); ++i)
                text.append("http://10.0.0.7:4316/stage?"[i % 27]);
            QTest::newRow(qPrintable(QString("version %1 full").arg(version))) << text;
        }
    }
    void qr_codes_read_back_at_every_version()
    {
        QFETCH(QByteArray, text);
        const auto code = QrCode::encode(text);
        QVERIFY(code);
        // Side length is 4 modules per version plus 17: 21 for version 1, 57 for version 10.
        QCOMPARE(code->size(), code->version() * 4 + 17);
        // Drawn at scale 4 before being read back.
        const QString read = read_qr(qr_image(*code, 4));
        if (read.isNull())
            QSKIP("no QR reader (zbarimg) installed");
        if (!text.isEmpty())   // an empty code reads back as no line at all
            QCOMPARE(read, QString::fromUtf8(text));
    }

    void qr_capacity_and_refusal()
    {
        // Byte capacities: 14 at version 1, 26 at version 2, 213 at version 10.
        QCOMPARE(QrCode::capacity(1), 14);
        QCOMPARE(QrCode::capacity(2), 26);
        QCOMPARE(QrCode::capacity(10), 213);
        QCOMPARE(QrCode::encode(QByteArray(14, 'a'))->version(), 1);
        // 14 bytes fit version 1; the 15th moves the text to version 2.
        QCOMPARE(QrCode::encode(QByteArray(15, 'a'))->version(), 2);
        // 214 bytes, one past version 10's capacity, gets no code at all.
        QVERIFY(!QrCode::encode(QByteArray(214, 'a')));
    }

    void the_tab_shows_the_first_address_as_a_qr_code()
    {
        // Constructed from the enabled flag, port and PIN.
        RemoteTab tab({true, 4316, "123456"});
        const QStringList urls = remote_addresses(4316);
        QVERIFY(!tab.qr->isHidden());
        // The tooltip holds the first address, the one the code encodes.
        QCOMPARE(tab.qr->toolTip(), urls.first());
        const QString read = read_qr(tab.qr->pixmap().toImage());
        if (!read.isNull())
            QCOMPARE(read, urls.first());
        tab.show_problem("Telecomanda nu pornește: portul 4316 este folosit de alt program.");
        // A screenshot is saved only when SHOT_DIR is set; otherwise this step is skipped.
        if (const QString shots = qEnvironmentVariable("SHOT_DIR"); !shots.isEmpty()) {
            tab.resize(680, 620);
            QVERIFY(tab.grab().save(shots + "/remote-tab.png"));
        }
        // Changing the port redraws the code for the first address at the new port.
        tab.port->setValue(5000);
        QCOMPARE(tab.qr->toolTip(), remote_addresses(5000).first());
        tab.enabled->setChecked(false);
        // Unchecking enabled hides the code.
        QVERIFY(tab.qr->isHidden());
    }

    void the_first_enabling_makes_a_random_pin()
    {
        // Disabled and without a PIN, the field starts empty.
        RemoteTab tab({false, 4316, QString()});
        QVERIFY(tab.pin->text().isEmpty());
        tab.enabled->setChecked(true);
        // The first check of enabled fills in a generated PIN.
        QVERIFY(PinGuard::is_valid_pin(tab.pin->text()));
        const QString made = tab.pin->text();
        // Off and on again keeps it.
        tab.enabled->setChecked(false);
        tab.enabled->setChecked(true);
        QCOMPARE(tab.pin->text(), made);
        // values() gives what the dialog would store: the generated PIN and enabled true.
        QCOMPARE(tab.values().pin, made);
        QVERIFY(tab.values().enabled);
    }

    void the_pin_is_shown_and_changeable()
    {
        RemoteTab tab({true, 5000, "123456"});
        QCOMPARE(tab.pin->text(), QString("123456"));
        QCOMPARE(tab.port->value(), 5000);
        // The shown addresses include the stage path at the configured port.
        QVERIFY(tab.addresses->text().contains(":5000/stage"));
        tab.port->setValue(4316);
        QVERIFY(tab.addresses->text().contains(":4316/"));

        // The new-PIN button replaces the PIN with another valid one.
        tab.new_pin->click();
        QVERIFY(PinGuard::is_valid_pin(tab.pin->text()));
        // A typed six-digit PIN is what values() returns.
        tab.pin->setText("654321");
        QCOMPARE(tab.values().pin, QString("654321"));
    }

    void a_short_pin_keeps_the_old_one_and_says_so()
    {
        RemoteTab tab({true, 4316, "123456"});
        // The field does not take the letter, so the text stays 123456.
        QTest::keyClicks(tab.pin, "x");   // refused by the field
        QCOMPARE(tab.pin->text(), QString("123456"));
        // setText bypasses the typing filter; the short PIN is shown as refused, with a note
        // naming the PIN still in use, and values() keeps the old one.
        tab.pin->setText("12");
        QVERIFY(tab.pin_note->text().contains("123456"));
        QCOMPARE(tab.values().pin, QString("123456"));
        // No PIN before and none typed: the remote still gets one.
        RemoteTab fresh({true, 4316, "bad"});
        fresh.pin->setText("1");
        QVERIFY(PinGuard::is_valid_pin(fresh.values().pin));
    }
};

// QApplication, since RemoteTab is a widget.
QTEST_MAIN(TestRemoteTab)
#include "test_remote_tab.moc"
