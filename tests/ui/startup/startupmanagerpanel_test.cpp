/*
 * Drives the startup-manager panel, the add-entry dialog and the uninstaller panel through real
 * mouse clicks and widget lookups by object name, each over a real tool backed by a throw-away
 * prefix. Setup builds the shared fixture in a fixed order: a program folder and state, one seeded
 * current-user Run value, then tool, panel, an exposed window, tool->open and a model flush, so
 * each startup test begins with one listed entry. Assertions read back both the widgets and the
 * prefix registry, so a click is checked against the value it adds or removes.
 */
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

#include "common/machine/environment.h"
#include "common/registry/registry.h"
#include "common/tool/mainstate.h"
#include "startup/startupentry.h"
#include "startup/startupmanager.h"
#include "startup/uninstaller.h"
#include "support/fakehost.h"
#include "support/tempprefix.h"
#include "ui/kit/checklistmodel.h"
#include "ui/startup/addentrydialog.h"
#include "ui/startup/startupmanagerpanel.h"
#include "ui/startup/uninstallerpanel.h"

using namespace tw;

// Each slot builds its own Setup or prefix, so no registry value or widget state carries over from
// one test to the next.
class StartupPanelTest : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order of declaration, so the panel goes before the tool,
    // the tool before the state, and all of them before the prefix whose environment they use.
    struct Setup {
        test::TempPrefix prefix;
        test::FakeHost host;
        std::unique_ptr<MainState> state;
        std::unique_ptr<StartupManager> tool;
        std::unique_ptr<StartupManagerPanel> panel;

        Setup()
        {
            // Creates the folder that ProgramFolder is then set to, so the path names a real
            // folder in the prefix file system.
            prefix.makeFolder("C:\\Program Files\\Tidewick");
            state = std::make_unique<MainState>(prefix.env().fileSystem());
            state->ProgramFolder = "C:\\Program Files\\Tidewick";
            prefix.env().registry().createKey(RegRoot::CurrentUser, RunKeyPath(RunKey::Run))
                ->writeString("Upd", "\"C:\\upd.exe\" -min");
            tool = std::make_unique<StartupManager>(prefix.env(), host, *state);
            panel = std::make_unique<StartupManagerPanel>(*tool);
            panel->resize(700, 500);
            panel->show();
            // Clicks and visualRect need a shown, laid-out view, so the tests wait for exposure
            // before the list is filled.
            QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
            tool->open({});
            // The model is read right after open, so pending rows are pushed into it now instead
            // of on a later event.
            panel->findChild<CheckListModel*>()->flush();
        }
        QTreeView* list() { return panel->findChild<QTreeView*>("lvSU"); }
        // Reads the registry directly rather than the list, so it shows whether a toggle really
        // removed or restored the Upd value.
        bool valuePresent()
        {
            return prefix.env().registry().openKey(RegRoot::CurrentUser, RunKeyPath(RunKey::Run))->hasValue("Upd");
        }
        // The centre of row 0's check box, computed as the delegate lays it out.
        QPoint checkBoxCentre()
        {
            QTreeView* view = list();
            const QModelIndex index = view->model()->index(0, 0);
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.rect = view->visualRect(index);
            // These features mirror a checkable item with text and icon, so the style places the
            // indicator where the delegate paints it; a different option would aim the click
            // beside the box.
            option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay
                | QStyleOptionViewItem::HasDecoration;
            // An invalid icon size is replaced by 16x16 so the decoration still takes its room in
            // the layout and the indicator is not shifted.
            option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
            option.checkState = Qt::Checked;
            option.index = index;
            option.text = index.data().toString();
            option.icon = index.data(Qt::DecorationRole).value<QIcon>();
            return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view).center();
        }
    };

private slots:
    void treeHasTheSixteenNodes()
    {
        Setup s;
        auto* tree = s.panel->findChild<QTreeWidget*>("tvSU");
        QVERIFY(tree);
        QStringList texts;
        // The iterator walks depth-first in display order, so the expected list is the tree
        // flattened; any node with children must start expanded.
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            texts << (*it)->text(0);
            QVERIFY((*it)->childCount() == 0 || (*it)->isExpanded());
        }
        QCOMPARE(texts, (QStringList{"All", "Startup menu", "All users", "Current user", "Registry", "All users", "Run",
                                     "Run Once", "Run OnceEx", "Run Services", "Run Services Once", "Current user",
                                     "Run", "Run Once", "Run OnceEx", "Run Services"}));
        // Going down to the first child and back up through parent() checks that the second child
        // of All is the Registry node.
        QCOMPARE(tree->topLevelItem(0)->child(1)->child(0)->parent()->text(0), QString("Registry"));
    }

    void listHasItsColumns()
    {
        Setup s;
        QTreeView* view = s.list();
        QVERIFY(view);
        QStringList titles;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            titles << view->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Name", "Path", "Parameters", "Section", "from", "keyOrStartup"}));
        // The from and keyOrStartup columns stay in the model but are hidden from the user.
        QVERIFY(view->isColumnHidden(4));
        QVERIFY(view->isColumnHidden(5));
        QCOMPARE(view->columnWidth(0), 80);
        // The seeded command's quotes and -min argument are stripped from the Path column.
        QCOMPARE(view->model()->data(view->model()->index(0, 1)).toString(), QString("C:\\upd.exe"));
        for (const char* name : {"runBtn", "newBtn", "deleteBtn", "refreshBtn"})
            QVERIFY2(s.panel->findChild<QToolButton*>(name), name);
        QCOMPARE(s.panel->findChild<QToolButton*>("runBtn")->toolTip(), QString("Run selected"));
    }

    // The first click unchecks the entry and deletes the Upd value; the second restores both, so
    // the value must survive the round trip.
    void clickOnTheCheckBoxDisablesTheEntry()
    {
        Setup s;
        QTreeView* view = s.list();
        QCOMPARE(view->model()->rowCount(), 1);
        // The centre is computed before each click, from the same layout the delegate uses.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, s.checkBoxCentre());
        QVERIFY(!s.tool->lvSU().checked(0));
        QVERIFY(!s.valuePresent());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, s.checkBoxCentre());
        QVERIFY(s.tool->lvSU().checked(0));
        QVERIFY(s.valuePresent());
    }

    void clickOnTheTextChangesNothing()
    {
        Setup s;
        QTreeView* view = s.list();
        const QRect text = view->visualRect(view->model()->index(0, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, text.center());
        const QRect name = view->visualRect(view->model()->index(0, 0));
        // Four pixels inside the right edge keeps the click within the Name cell yet off the
        // indicator; neither click may toggle the entry.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(name.right() - 4, name.center().y()));
        QVERIFY(s.tool->lvSU().checked(0));
        QVERIFY(s.valuePresent());
    }

    void treeClickFillsThatNode()
    {
        Setup s;
        auto* tree = s.panel->findChild<QTreeWidget*>("tvSU");
        // Path All > Registry > All users > Run, the machine-wide Run node.
        QTreeWidgetItem* machineRun = tree->topLevelItem(0)->child(1)->child(0)->child(0);
        QCOMPARE(machineRun->text(0), QString("Run"));
        const QRect rect = tree->visualItemRect(machineRun);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
        // Index 6 is this node's place in depth-first order: All 0, Startup menu 1, All users 2,
        // Current user 3, Registry 4, All users 5, Run 6.
        QCOMPARE(s.tool->StartupNodeIndex(), 6);
        // The only seeded value is under the current user, so the machine Run node lists no rows.
        QCOMPARE(s.tool->lvSU().rowCount(), size_t(0));
    }

    void dialogWorkingDirectoryFollowsTheLocation()
    {
        test::TempPrefix prefix;
        test::FakeHost host;
        AddEntryDialog dialog(prefix.env(), host);
        auto* location = dialog.findChild<QComboBox*>("locationCB");
        auto* wd = dialog.findChild<QLineEdit*>("wdEdit");
        QVERIFY(location && wd);
        QCOMPARE(dialog.windowTitle(), QString("Add new entry"));
        QCOMPARE(location->count(), 11);
        QCOMPARE(location->currentIndex(), 0);
        QVERIFY(wd->isEnabled());
        QCOMPARE(wd->palette().color(QPalette::Base), QColor(Qt::white));
        // Location 6 disables the working-directory edit and its browse button and turns the
        // edit's base colour away from white; location 1 enables the edit again while its command
        // browse button stays disabled.
        location->setCurrentIndex(6);
        QVERIFY(!wd->isEnabled());
        QVERIFY(!dialog.findChild<QPushButton*>("wdBtn")->isEnabled());
        QVERIFY(wd->palette().color(QPalette::Base) != QColor(Qt::white));
        location->setCurrentIndex(1);
        QVERIFY(wd->isEnabled());
        QVERIFY(!dialog.findChild<QPushButton*>("commandBtn")->isEnabled());
    }

    void dialogOkWritesTheEntry()
    {
        test::TempPrefix prefix;
        test::FakeHost host;
        AddEntryDialog dialog(prefix.env(), host);
        dialog.findChild<QLineEdit*>("commandEdit")->setText("C:\\x.exe");
        dialog.findChild<QLineEdit*>("nameEdit")->setText("X");
        dialog.findChild<QLineEdit*>("paramEdit")->setText("/q");
        // Location 2 is read back below as the current-user Run key; the stored command is the
        // quoted path followed by a space and the parameters.
        dialog.findChild<QComboBox*>("locationCB")->setCurrentIndex(2);
        QTest::mouseClick(dialog.findChild<QPushButton*>("okBtn"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(
                     prefix.env().registry().openKey(RegRoot::CurrentUser, RunKeyPath(RunKey::Run))->readString("X")),
                 QString("\"C:\\x.exe\" /q"));
    }

    void uninstallerShowsTheSelectedDetails()
    {
        test::TempPrefix prefix;
        test::FakeHost host;
        MainState state(prefix.env().fileSystem());
        // One uninstall key carrying a display name and a version is the only row the list should
        // show.
        RegKey key = *prefix.env().registry().createKey(
            RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App");
        key.writeString("DisplayName", "App");
        key.writeString("DisplayVersion", "1.2");
        Uninstaller tool(prefix.env(), host, state);
        UninstallerPanel panel(tool);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        tool.open({});
        panel.findChild<CheckListModel*>()->flush();
        auto* view = panel.findChild<QTreeView*>("lvUI");
        QCOMPARE(view->model()->rowCount(), 1);
        // An invalid check state shows that uninstaller rows carry no check box.
        QVERIFY(!view->model()->data(view->model()->index(0, 0), Qt::CheckStateRole).isValid());
        // Selecting the row fills the name and version edits from the key's values.
        view->setCurrentIndex(view->model()->index(0, 0));
        QCOMPARE(panel.findChild<QLineEdit*>("edUIName")->text(), QString("App"));
        QCOMPARE(panel.findChild<QLineEdit*>("edUIVersion")->text(), QString("1.2"));
    }
};

QTEST_MAIN(StartupPanelTest)
#include "startupmanagerpanel_test.moc"
