// Which monitor each output takes, as tables: no X server, no window.

#include "screen_policy.h"

#include <QtTest>

using namespace versalume;

namespace {

using Index = std::optional<int>;
// Stands for no screen at all; rows use it where the policy must leave an output without a
// monitor.
const Index NONE = std::nullopt;

} // namespace

// QTest columns and QFETCH hold values as QVariant, so std::optional<int> needs a metatype before
// addColumn<Index> can use it.
Q_DECLARE_METATYPE(Index)

class TestScreenPolicy : public QObject {
    Q_OBJECT

private slots:
    // A configured index of -1 means automatic; avoid lists the indices the pick should skip if it
    // can, such as the control window's screen.
    void pick_screen_data()
    {
        QTest::addColumn<int>("configured");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("avoid");
        QTest::addColumn<Index>("want");
        QTest::newRow("no monitor") << -1 << 0 << QList<int>{} << NONE;
        QTest::newRow("no monitor, explicit") << 0 << 0 << QList<int>{} << NONE;
        QTest::newRow("explicit index wins") << 0 << 3 << QList<int>{0} << Index(0);
        // Index 5 with only 3 monitors is treated as automatic, so avoiding 0 gives 1.
        QTest::newRow("explicit index past the end is automatic") << 5 << 3 << QList<int>{0} << Index(1);
        QTest::newRow("automatic avoids the control screen") << -1 << 2 << QList<int>{0} << Index(1);
        QTest::newRow("automatic avoids taken and control") << -1 << 3 << QList<int>{0, 1} << Index(2);
        // When every monitor is avoided the pick still gives one, the last (index 1), rather than
        // none.
        QTest::newRow("all taken: the last") << -1 << 2 << QList<int>{0, 1} << Index(1);
        // A lone monitor is shared with the control window instead of leaving the output without
        // one.
        QTest::newRow("one monitor, the control's: shared") << -1 << 1 << QList<int>{0} << Index(0);
        QTest::newRow("nothing to avoid: the first") << -1 << 3 << QList<int>{} << Index(0);
    }
    void pick_screen()
    {
        QFETCH(int, configured);
        QFETCH(int, count);
        QFETCH(QList<int>, avoid);
        QFETCH(Index, want);
        // Qualified because, inside this class, an unqualified pick_screen would name the slot
        // itself.
        QCOMPARE(versalume::pick_screen(configured, count, avoid), want);
    }

    // Columns: the screen names in order, the control window's own index (NONE if never shown),
    // the name of the lost monitor ("" when none is known), the configured index, the indices live
    // outputs hold, and the index of the monitor just added.
    void home_screen_data()
    {
        QTest::addColumn<QStringList>("screens");
        QTest::addColumn<Index>("own");
        QTest::addColumn<QString>("lost");
        QTest::addColumn<int>("configured");
        QTest::addColumn<QList<int>>("taken");
        QTest::addColumn<Index>("added");
        QTest::addColumn<Index>("want");
        const QStringList two{"CTRL", "PROJ"};
        const QStringList moved{"PROJ", "CTRL"};
        const QStringList three{"CTRL", "PROJ-A", "PROJ-B"};
        // The lost monitor is known by name wherever it comes back.
        QTest::newRow("lost is back") << two << Index(0) << "PROJ" << -1 << QList<int>{} << Index(1) << Index(1);
        QTest::newRow("lost is back at another place")
            << moved << Index(1) << "PROJ" << 1 << QList<int>{} << Index(0) << Index(0);
        QTest::newRow("lost is back without an addition")
            << two << Index(0) << "PROJ" << -1 << QList<int>{} << NONE << Index(1);
        // PROJ is back, but at index 1, which is now the control window's own, so nothing is
        // chosen.
        QTest::newRow("lost is the control's own now")
            << two << Index(1) << "PROJ" << -1 << QList<int>{} << NONE << NONE;
        // Still missing: nothing falls back onto what is left.
        QTest::newRow("still missing, nothing added")
            << QStringList{"CTRL"} << Index(0) << "PROJ" << -1 << QList<int>{} << NONE << NONE;
        QTest::newRow("still missing, another monitor added at the configured place")
            << QStringList{"CTRL", "OTHER"} << Index(0) << "PROJ" << 1 << QList<int>{} << Index(1) << Index(1);
        // GONE is not among the names, and the monitor added at 2 is not the configured 1, so
        // nothing is chosen.
        QTest::newRow("still missing, added elsewhere")
            << three << Index(0) << "GONE" << 1 << QList<int>{} << Index(2) << NONE;
        // No name known: the configured or first free monitor, only if it
        // is the one just added.
        QTest::newRow("automatic takes the added free monitor")
            << three << Index(0) << "" << -1 << QList<int>{1} << Index(2) << Index(2);
        // With nothing taken the first free screen is 1, not the added 2, so the addition is left
        // alone.
        QTest::newRow("automatic: the first free is not the added")
            << three << Index(0) << "" << -1 << QList<int>{} << Index(2) << NONE;
        QTest::newRow("configured, taken by a live output")
            << three << Index(0) << "" << 1 << QList<int>{1} << Index(1) << NONE;
        QTest::newRow("configured past the end") << two << Index(0) << "" << 4 << QList<int>{} << NONE << NONE;
        QTest::newRow("configured is the control's") << two << Index(0) << "" << 0 << QList<int>{} << NONE << NONE;
        // With nothing added, the configured index 2 is still returned.
        QTest::newRow("configured, nothing added") << three << Index(0) << "" << 2 << QList<int>{} << NONE << Index(2);
        // With no own screen known, nothing is excluded and the first monitor, 0, is chosen.
        QTest::newRow("control never shown") << two << NONE << "" << -1 << QList<int>{} << NONE << Index(0);
    }
    void home_screen()
    {
        QFETCH(QStringList, screens);
        QFETCH(Index, own);
        QFETCH(QString, lost);
        QFETCH(int, configured);
        QFETCH(QList<int>, taken);
        QFETCH(Index, added);
        QFETCH(Index, want);
        // Qualified for the same reason as pick_screen: the slot shares the free function's name.
        QCOMPARE(versalume::home_screen(screens, own, lost, configured, taken, added), want);
    }
};

// No QApplication is built; the policy works only on names and indices.
QTEST_APPLESS_MAIN(TestScreenPolicy)
#include "test_screen_policy.moc"
