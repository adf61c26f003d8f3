/*
 * Drives the shortcut doctor panel through its Qt widgets and checks what the tool behind it
 * records. Each test builds a fresh Setup, which pairs a ShortcutDoctor tool with its
 * ShortcutDoctorPanel through the shared PanelSetup support and passes a beforePanel hook that
 * calls the tool's sSpeedButton3Click. Widgets are found by object name, so the names in the data
 * rows are themselves under test. The places list is read both through the view's model and
 * through the tool's lvSDPath list, to confirm that view and tool agree after a click.
 */
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <memory>

#include "common/tool/drivelist.h"
#include "common/tool/mainstate.h"
#include "config/checksettings.h"
#include "filetools/shortcutdoctor.h"
#include "support/fakehost.h"
#include "support/panelsetup.h"
#include "support/tempprefix.h"
#include "ui/filetools/shortcutdoctorpanel.h"
#include "ui/kit/panelheader.h"

using namespace tw;

// The shortcut doctor panel over a real tool on a throw-away prefix with a scripted window.
class ShortcutDoctorPanelTest : public QObject {
    Q_OBJECT

private:
    // Built anew in every test, so no check marks or button states carry over from one test to the
    // next.
    struct Setup : test::PanelSetup<ShortcutDoctor, ShortcutDoctorPanel> {
        Setup() : PanelSetup({.beforePanel = [](ShortcutDoctor& tool) { tool.sSpeedButton3Click(); }}) {}
    };

private slots:
    // One row per button: object name, caption, tooltip and whether it starts enabled. Stop and
    // Delete are the only rows expected to start disabled.
    void buttonsCarryTheirNamesCaptionsAndHints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("add") << "btnSDAddPath" << "Add" << "Add path" << true;
        QTest::newRow("remove") << "btnSDRemovePath" << "Remove" << "Remove path" << true;
        QTest::newRow("search") << "btnSDSearch" << "Search" << "Start search" << true;
        QTest::newRow("stop") << "btnSDStop" << "Stop" << "Stop search" << false;
        QTest::newRow("delete") << "btnSDDelete" << "Delete" << "Delete selected" << false;
        QTest::newRow("select all") << "sBitBtn18" << "Select All" << "Select all items" << true;
        QTest::newRow("unselect all") << "sBitBtn19" << "Unselect All" << "Unselect all items" << true;
        QTest::newRow("invert all") << "sBitBtn20" << "Invert All" << "Invert all selected items" << true;
    }

    // Also checks the panel's own object name, since the lookups by name hang off it. The char
    // pointer from toUtf8().constData() stays valid only until the end of the full expression that
    // holds the find call.
    void buttonsCarryTheirNamesCaptionsAndHints()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(bool, enabled);
        Setup setup;
        QCOMPARE(setup.panel->objectName(), QString("pnlSD"));
        auto* button = setup.find<QPushButton>(name.toUtf8().constData());
        QVERIFY(button);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->toolTip(), hint);
        QCOMPARE(button->isEnabled(), enabled);
    }

    // The Repair button exists with its caption but must stay hidden. The panel is shown first
    // because isVisible is false for any widget whose window was never shown, which would make the
    // check pass for the wrong reason.
    void repairExistsHidden()
    {
        Setup setup;
        auto* repair = setup.find<QPushButton>("btnSDRepare");
        QVERIFY(repair);
        QCOMPARE(repair->text(), QString("Repair"));
        setup.panel->show();
        QVERIFY(!repair->isVisible());
    }

    // The places list opens with a single checked "Only special folder" row and shows only its
    // first column, with columns 1 to 6 hidden. The results list carries four titled columns whose
    // header sections do not respond to clicks.
    void listsShowTheirColumns()
    {
        Setup setup;
        auto* header = setup.panel->findChild<PanelHeader*>();
        QCOMPARE(header->title(), QString("Shortcut doctor"));
        QCOMPARE(header->description(), QString("Help you to find and repair broken shortcuts"));
        auto* places = setup.find<QTreeView>("lvSDPath");
        QVERIFY(places);
        QCOMPARE(places->model()->index(0, 0).data().toString(), QString("Only special folder"));
        QCOMPARE(places->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        for (int column = 1; column < 7; ++column)
            QVERIFY(places->isColumnHidden(column));
        auto* results = setup.find<QTreeView>("lvSDRes");
        QVERIFY(results);
        const QStringList titles = {"Shortcut", "Shortcut location", "File", "Link"};
        for (int column = 0; column < titles.size(); ++column)
            QCOMPARE(results->model()->headerData(column, Qt::Horizontal).toString(), titles[column]);
        QVERIFY(!results->header()->sectionsClickable());
    }

    void aClickThatChecksADriveUnchecksTheSpecialFolder()
    {
        Setup setup;
        auto* places = setup.find<QTreeView>("lvSDPath");
        // Row 1 is the first row after the special folder, a drive row.
        const QModelIndex drive = places->model()->index(1, 0);
        QVERIFY(drive.isValid());
        // What a click on the check box does: press, the toggle, release.
        emit places->pressed(drive);
        // The toggle goes through the model as the view's check box would, so the tool has the new
        // mark before the clicked signal runs its rule.
        places->model()->setData(drive, Qt::Checked, Qt::CheckStateRole);
        emit places->clicked(drive);
        // After the click the drive is checked and the special-folder row has been cleared, so the
        // two are not left checked together.
        QVERIFY(setup.tool->lvSDPath().checked(1));
        QVERIFY(!setup.tool->lvSDPath().checked(0));

        // A click on the row text toggles nothing and runs no rule.
        setup.tool->lvSDPath().setChecked(0, true);
        // Press and click with no toggle between them. The rule must not fire, so row 0, checked
        // again just above, stays checked.
        emit places->pressed(drive);
        emit places->clicked(drive);
        QVERIFY(setup.tool->lvSDPath().checked(0));
    }
};

QTEST_MAIN(ShortcutDoctorPanelTest)
#include "shortcutdoctorpanel_test.moc"
