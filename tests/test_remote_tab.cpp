// The settings dialog's Remote tab, on the offscreen platform, and the list
// of addresses it shows.

#include "pin_guard.h"
#include "remote_addresses.h"
#include "remote_tab.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace versalume;

class TestRemoteTab : public QObject {
    Q_OBJECT

private slots:
    void addresses_are_ipv4_with_the_port_loopback_last()
    {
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

    void the_first_enabling_makes_a_random_pin()
    {
        RemoteTab tab({false, 4316, QString()});
        QVERIFY(tab.pin->text().isEmpty());
        tab.enabled->setChecked(true);
        QVERIFY(PinGuard::is_valid_pin(tab.pin->text()));
        const QString made = tab.pin->text();
        // Off and on again keeps it.
        tab.enabled->setChecked(false);
        tab.enabled->setChecked(true);
        QCOMPARE(tab.pin->text(), made);
        QCOMPARE(tab.values().pin, made);
        QVERIFY(tab.values().enabled);
    }

    void the_pin_is_shown_and_changeable()
    {
        RemoteTab tab({true, 5000, "123456"});
        QCOMPARE(tab.pin->text(), QString("123456"));
        QCOMPARE(tab.port->value(), 5000);
        QVERIFY(tab.addresses->text().contains(":5000/stage"));
        tab.port->setValue(4316);
        QVERIFY(tab.addresses->text().contains(":4316/"));

        tab.new_pin->click();
        QVERIFY(PinGuard::is_valid_pin(tab.pin->text()));
        tab.pin->setText("654321");
        QCOMPARE(tab.values().pin, QString("654321"));
    }

    void a_short_pin_keeps_the_old_one_and_says_so()
    {
        RemoteTab tab({true, 4316, "123456"});
        QTest::keyClicks(tab.pin, "x");   // refused by the field
        QCOMPARE(tab.pin->text(), QString("123456"));
        tab.pin->setText("12");
        QVERIFY(tab.pin_note->text().contains("123456"));
        QCOMPARE(tab.values().pin, QString("123456"));
        // No PIN before and none typed: the remote still gets one.
        RemoteTab fresh({true, 4316, "bad"});
        fresh.pin->setText("1");
        QVERIFY(PinGuard::is_valid_pin(fresh.values().pin));
    }
};

QTEST_MAIN(TestRemoteTab)
#include "test_remote_tab.moc"
