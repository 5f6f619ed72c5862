// The plan on the control surface: large items a finger taps, double taps and
// drags by the grip, and the buttons beneath them.

#include "fixture_db.h"
#include "library.h"
#include "service_plan.h"
#include "widgets.h"
#include "plan_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace versalume;

namespace {

QStringList labels(const ServicePlan& plan)
{
    QStringList out;
    for (int row = 0; row < plan.count(); ++row)
        out << plan.label(row);
    return out;
}

// Presses a grip, moves through the given host points and lets go there.
void drag_grip(PlanPanel& panel, int row, const QList<QPoint>& through)
{
    QWidget* grip = panel.grip(row);
    QWidget* host = panel.scroll_area()->widget();
    QTest::mousePress(grip, Qt::LeftButton, {}, grip->rect().center());
    QPoint last;
    for (const QPoint& p : through) {
        last = grip->mapFrom(host, p);
        QMouseEvent move(QEvent::MouseMove, last, grip->mapToGlobal(last), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grip, &move);
    }
    QTest::mouseRelease(grip, Qt::LeftButton, {}, last);
}

} // namespace

class TestPlanPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        const QString db = dir_.filePath("bibles.sqlite");
        QVERIFY(fixture::write_default_fixture_db(db));
        lib_ = std::make_unique<Library>(db);
    }

    void items_follow_the_plan()
    {
        ServicePlan plan(*lib_);
        PlanPanel panel(&plan);
        panel.resize(320, 600);
        panel.show();
        QCOMPARE(panel.item_buttons().size(), 0);
        QVERIFY(!panel.next_button()->isEnabled());
        QVERIFY(!panel.remove_button()->isEnabled());

        plan.add_text("ioan 3 16\nps 23\nnot a reference");
        QCOMPARE(panel.item_buttons().size(), 3);
        QCOMPARE(panel.item_buttons().at(0)->text(), QStringLiteral("Ioan 3:16"));
        QCOMPARE(panel.item_buttons().at(1)->text(), QStringLiteral("Psalmii 23:1-6"));
        QCOMPARE(panel.item_buttons().at(2)->text(), QStringLiteral("⚠ not a reference"));
        QCOMPARE(panel.item_buttons().at(2)->property("unread").toString(), QStringLiteral("true"));
        QVERIFY(panel.next_button()->isEnabled());
        for (TapButton* b : panel.item_buttons())
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);   // the keyboard stays in the search box

        plan.set_lang("en");
        QCOMPARE(panel.item_buttons().at(1)->text(), QStringLiteral("Psalms 23:1-6"));
        plan.set_current(1);
        QVERIFY(panel.item_buttons().at(1)->isChecked());
        QVERIFY(!panel.item_buttons().at(0)->isChecked());
        QVERIFY(!panel.next_button()->isEnabled());   // only an unread line follows
        QVERIFY(panel.remove_button()->isEnabled());

        // Fewer items: the rows are kept and hidden, never deleted.
        plan.remove(0);
        QCOMPARE(panel.item_buttons().size(), 3);
        QVERIFY(panel.item_buttons().at(1)->isVisible());
        QVERIFY(!panel.item_buttons().at(2)->isVisible());
    }

    void taps_and_buttons()
    {
        ServicePlan plan(*lib_);
        PlanPanel panel(&plan);
        panel.resize(320, 600);
        panel.show();
        plan.add_text("ioan 3 16; ps 23 1; gen 1 1");
        QSignalSpy picked(&panel, &PlanPanel::picked);
        QSignalSpy activated(&panel, &PlanPanel::activated);
        QTest::mouseClick(panel.item_buttons().at(1), Qt::LeftButton);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.last().at(0).toInt(), 1);
        QVERIFY(!panel.item_buttons().at(1)->isChecked());   // the plan decides, not the tap
        QTest::mouseDClick(panel.item_buttons().at(2), Qt::LeftButton);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.last().at(0).toInt(), 2);

        QSignalSpy add(&panel, &PlanPanel::add_requested);
        QSignalSpy next(&panel, &PlanPanel::next_requested);
        QSignalSpy edit(&panel, &PlanPanel::edit_requested);
        panel.add_button()->click();
        panel.next_button()->click();
        panel.edit_button()->click();
        QCOMPARE(add.count() + next.count() + edit.count(), 3);

        // Remove takes the current item out.
        plan.set_current(1);
        panel.remove_button()->click();
        QCOMPARE(labels(plan), QStringList({"Ioan 3:16", "Geneza 1:1"}));
        QCOMPARE(plan.current(), 0);
    }

    // A finger on the grip moves the item; on the item it would scroll.
    void dragging_by_the_grip_reorders()
    {
        ServicePlan plan(*lib_);
        PlanPanel panel(&plan);
        panel.resize(320, 700);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        plan.add_text("gen 1 1; gen 1 2; gen 1 3; gen 1 4");
        QCoreApplication::processEvents();
        plan.set_current(0);
        const auto row_rect = [&](int row) {
            return panel.item_buttons().at(row)->parentWidget()->geometry();
        };
        // The first below the third.
        drag_grip(panel, 0, {row_rect(1).center(), row_rect(2).center() + QPoint(0, 2)});
        QCOMPARE(labels(plan), QStringList({"Geneza 1:2", "Geneza 1:3", "Geneza 1:1", "Geneza 1:4"}));
        QCOMPARE(plan.current(), 2);   // the current item travelled with it
        QCOMPARE(panel.drop_row(), -1);
        // The last to the top.
        drag_grip(panel, 3, {row_rect(1).center(), row_rect(0).topLeft() + QPoint(4, 2)});
        QCOMPARE(labels(plan), QStringList({"Geneza 1:4", "Geneza 1:2", "Geneza 1:3", "Geneza 1:1"}));
        // Let go where it was: nothing moves.
        QSignalSpy moved(&plan, &QAbstractItemModel::rowsMoved);
        drag_grip(panel, 1, {row_rect(1).center()});
        QCOMPARE(moved.count(), 0);
    }

    // The whole plan as text: shown in the interface language, pasted lines
    // taken in by OK with the unread ones reported and kept, files opened
    // into the editor and saved from it.
    void editing_the_plan_as_text()
    {
        ServicePlan plan(*lib_);
        plan.add_text("ioan 3 16; ps 23");
        plan.set_current(1);
        {
            PlanTextDialog dialog(plan, "en");
            QCOMPARE(dialog.editor()->toPlainText(), QStringLiteral("John 3:16\nPsalms 23:1-6\n"));
            QCOMPARE(plan.lang(), QStringLiteral("ro"));   // the plan itself is untouched
            dialog.editor()->setPlainText("gen 1 1 ; Psalms 23\nmy sermon\n\nrev 22 21");
            dialog.accept();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(labels(plan), QStringList({"Geneza 1:1", "Psalmii 23:1-6", "my sermon", "Apocalipsa 22:21"}));
            QCOMPARE(plan.current(), 1);   // still at the psalm
            QCOMPARE(dialog.errors().size(), 1);
            QCOMPARE(describe_plan_errors(dialog.errors(), "en"), QStringLiteral("2: „my sermon” (not a reference)"));
        }
        {
            PlanTextDialog dialog(plan, "ro");
            const QString path = dir_.filePath("dialog_plan.txt");
            QVERIFY(dialog.save_file(path));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("Geneza 1:1\nPsalmii 23:1-6\nmy sermon\nApocalipsa 22:21\n"));
            file.close();
            QVERIFY(!dialog.save_file(dir_.filePath("no/folder/x.txt")));
            QVERIFY(dialog.message()->text().contains("x.txt"));

            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("John 3:16-18\r\njohn 99 1\r\n");
            file.close();
            QVERIFY(dialog.open_file(path));
            QCOMPARE(dialog.editor()->toPlainText(), QStringLiteral("John 3:16-18\njohn 99 1\n"));
            QVERIFY(dialog.message()->text().contains(QString::fromUtf8("„john 99 1” (capitolul nu există)")));
            QVERIFY(!dialog.open_file(dir_.filePath("missing.txt")));
            QVERIFY(dialog.message()->text().contains("missing.txt"));
            QCOMPARE(plan.count(), 4);   // nothing taken until OK
            dialog.reject();
            QCOMPARE(plan.count(), 4);
        }
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<Library> lib_;
};

QTEST_MAIN(TestPlanPanel)
#include "test_plan_panel.moc"
