// The control window when the remote's port is held by another program: the
// operator is told in the status strip and in the Remote tab, the program
// goes on projecting, and the remote starts once the port is free.

#include "remote_client.h"
#include "remote_link.h"
#include "remote_tab.h"
#include "test_control_fixture.h"

#include <QLabel>
#include <QSpinBox>
#include <QtTest>

using namespace versalume;
using namespace versalume::remote_test;
using namespace versalume::testing;

class TestRemoteWindow : public QObject {
    Q_OBJECT

private slots:
    void a_port_in_use_is_told_and_the_program_runs_on()
    {
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        const quint16 taken = other.serverPort();
        ControlFixture f;
        QVERIFY(f.open());
        f.set("remote/enabled", true);
        f.set("remote/port", taken);
        f.set("remote/pin", "135790");
        ControlWindow* w = f.build();
        // Still there once the outputs have started.
        QTest::qWait(300);

        const QString note = ui::note_label(w)->text();
        QVERIFY2(note.contains(QString::number(taken)) && note.contains("alt program"), qPrintable(note));
        QVERIFY(!w->remote()->server().is_running());
        // The Remote tab says the same while its port is the one taken.
        RemoteTab tab({true, taken, "135790"});
        tab.show_problem(w->remote()->problem());
        QVERIFY(!tab.problem->isHidden());
        QCOMPARE(tab.problem->text(), w->remote()->problem());
        tab.port->setValue(taken == 65535 ? 65534 : taken + 1);
        QVERIFY(tab.problem->isHidden());
        tab.port->setValue(taken);
        QVERIFY(!tab.problem->isHidden());

        // Projection goes on as ever.
        type(w, "ioan 3 16");
        key(w, Qt::Key_Return);
        QTRY_VERIFY(w->session().live().has_value());

        // Settings applied again (another change) keep the note up.
        w->apply_settings();
        QVERIFY(ui::note_label(w)->text().contains(QString::number(taken)));

        // Freed: the remote starts on its own and answers.
        other.close();
        QVERIFY(wait_for([&] { return w->remote()->server().is_running(); }, 15000));
        QVERIFY(w->remote()->problem().isEmpty());
        QNetworkAccessManager net;
        QCOMPARE(http(net, "GET", taken, "/api/state").json.value("live").toObject().value("verse").toInt(), 16);
    }
};

QTEST_MAIN(TestRemoteWindow)
#include "test_remote_window.moc"
