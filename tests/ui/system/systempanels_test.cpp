/*
 * Exercises the system-clean, internet-clean and registry-cleaner panels over real tools on a
 * throw-away prefix, checking object names, button captions, tooltips, enabled states, list
 * headers and rows. Setup prepares the program folder, settings key and known folders in the
 * shared state, and every test builds its own. In the registry-cleaner test each search click is
 * followed by joinWorker and drainPosted on the fake host, so what the worker posted reaches the
 * panel before the buttons and rows are checked.
 */
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

#include "common/tool/knownfolders.h"
#include "common/tool/mainstate.h"
#include "common/registry/registry.h"
#include "config/checksettings.h"
#include "support/fakehost.h"
#include "support/tempprefix.h"
#include "system/internetclean.h"
#include "system/registrycleaner.h"
#include "system/systemclean.h"
#include "ui/kit/checklistmodel.h"
#include "ui/system/internetcleanpanel.h"
#include "ui/system/registrycleanerpanel.h"
#include "ui/system/systemcleanpanel.h"

using namespace tw;

// The three panels of the system cleaners over real tools on a throw-away prefix.
class SystemPanelsTest : public QObject {
    Q_OBJECT

private:
    // Only state shared by the tools is built here; each test declares its tool and panel after
    // this Setup, so they are destroyed before it.
    struct Setup {
        test::TempPrefix prefix;
        test::FakeHost host;
        std::unique_ptr<MainState> state;

        Setup()
        {
            const std::string programFolder = "C:\\Program Files\\Tidewick";
            prefix.makeFolder(programFolder);
            state = std::make_unique<MainState>(prefix.env().fileSystem());
            state->ProgramFolder = programFolder;
            // The settings key and known folders are loaded into state before any tool is created
            // from it.
            EnsureSettingsKey(prefix.env(), programFolder);
            LoadKnownFolders(prefix.env(), state->knownFolders);
        }
    };

    // A failed check returns from this helper only; the failure is still recorded and the caller
    // goes on.
    static void checkButton(QWidget& panel, const char* name, const QString& caption, const QString& hint, bool enabled)
    {
        auto* button = panel.findChild<QPushButton*>(name);
        QVERIFY2(button, name);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->toolTip(), hint);
        QCOMPARE(button->isEnabled(), enabled);
    }

private slots:
    void systemCleanShowsFiveCheckedRowsWithSizes()
    {
        Setup setup;
        // A 2048-byte prefetch file makes the first row's size 2048 / 1024 = 2.00 Kb.
        setup.prefix.writeFile("C:\\windows\\Prefetch\\A.pf", std::string(2048, 'x'));
        SystemClean tool(setup.prefix.env(), setup.host, *setup.state);
        SystemCleanPanel panel(tool);
        QCOMPARE(panel.objectName(), QString("pnlOC"));
        checkButton(panel, "btnOCClean", "Clean", "Clean selected special folder", true);
        checkButton(panel, "sBitBtn3", "Select All", "Select all items", true);
        checkButton(panel, "sBitBtn8", "Unselect All", "Unselect all items", true);
        checkButton(panel, "sBitBtn14", "Invert All", "Invert all selected items", true);
        auto* list = panel.findChild<QTreeView*>("lvOC");
        QVERIFY(list);
        // The list is empty until open fills it; open is given an empty callback.
        tool.open([] {});
        QAbstractItemModel* model = list->model();
        QCOMPARE(model->rowCount(), 5);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("Special folder"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QString("Size"));
        QCOMPARE(model->data(model->index(0, 0)).toString(), QString("Clean Windows Prefetch folder"));
        QCOMPARE(model->data(model->index(0, 1)).toString(), QString("2.00 Kb"));
        // All five rows start checked, and Unselect All clears every one of them.
        for (int row = 0; row < 5; ++row)
            QCOMPARE(model->data(model->index(row, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QTest::mouseClick(panel.findChild<QPushButton*>("sBitBtn8"), Qt::LeftButton);
        for (int row = 0; row < 5; ++row)
            QCOMPARE(model->data(model->index(row, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }

    void internetCleanTreeAndItsDefaults()
    {
        Setup setup;
        InternetClean tool(setup.prefix.env(), setup.host, *setup.state);
        InternetCleanPanel panel(tool);
        QCOMPARE(panel.objectName(), QString("pnlInternetClean"));
        checkButton(panel, "sBitBtn21", "Clean", "", true);
        auto* tree = panel.findChild<QTreeWidget*>("List");
        QVERIFY(tree);
        QCOMPARE(tree->topLevelItemCount(), 3);
        QCOMPARE(tree->topLevelItem(0)->text(0), QString("Internet Explorer"));
        QCOMPARE(tree->topLevelItem(0)->childCount(), 7);
        QCOMPARE(tree->topLevelItem(1)->text(0), QString("Opera"));
        QCOMPARE(tree->topLevelItem(2)->childCount(), 5);
        QCOMPARE(tree->topLevelItem(0)->child(6)->text(0), QString("Cookies(!)"));
        // A click on a box reaches the tool; a visit restores the defaults.
        tree->topLevelItem(0)->child(6)->setCheckState(0, Qt::Checked);
        QVERIFY(tool.checked(InternetClean::IECookies));
        // Unchecking the parent turns IE off in the tool yet leaves its first child checked, so
        // parent and children are not tied together.
        tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        QVERIFY(!tool.checked(InternetClean::IE));
        QCOMPARE(tree->topLevelItem(0)->child(0)->checkState(0), Qt::Checked);
        // Reopening brings back the defaults: the IE parent checked, Cookies(!) unchecked and the
        // third group expanded.
        tool.open([] {});
        QCOMPARE(tree->topLevelItem(0)->checkState(0), Qt::Checked);
        QCOMPARE(tree->topLevelItem(0)->child(6)->checkState(0), Qt::Unchecked);
        QVERIFY(tree->topLevelItem(2)->isExpanded());
    }

    void registryCleanerSearchStopAndDelete()
    {
        Setup setup;
        // A value pointing at a file that does not exist in the prefix is what the full search
        // should report.
        auto key = setup.prefix.env().registry().createKey(RegRoot::CurrentUser, "Software\\Test");
        key->writeString("dead", "C:\\missing\\app.exe");
        RegistryCleaner tool(setup.prefix.env(), setup.host, *setup.state);
        RegistryCleanerPanel panel(tool);
        QCOMPARE(panel.objectName(), QString("RegCleaner"));
        checkButton(panel, "sBitBtn22", "Search", "", true);
        checkButton(panel, "sBitBtn24", "Stop", "", false);
        checkButton(panel, "sBitBtn23", "Delete", "", false);
        checkButton(panel, "sBitBtn25", "Select All", "Select all items", true);
        checkButton(panel, "sBitBtn26", "Unselect All", "Unselect all items", true);
        checkButton(panel, "sBitBtn27", "Invert All", "Invert all selected items", true);
        auto* list = panel.findChild<QTreeView*>("sListView1");
        QVERIFY(list);
        QAbstractItemModel* model = list->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("Error type"));
        QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QString("Key"));

        // Search, then Stop at once: the worker ends at its next poll.
        QTest::mouseClick(panel.findChild<QPushButton*>("sBitBtn22"), Qt::LeftButton);
        QVERIFY(!panel.findChild<QPushButton*>("sBitBtn22")->isEnabled());
        QVERIFY(panel.findChild<QPushButton*>("sBitBtn24")->isEnabled());
        QTest::mouseClick(panel.findChild<QPushButton*>("sBitBtn24"), Qt::LeftButton);
        // Waits for the worker, then runs what it posted to the host, so the panel has handled the
        // stop before it is checked.
        tool.joinWorker();
        setup.host.drainPosted();
        QVERIFY(panel.findChild<QPushButton*>("sBitBtn22")->isEnabled());
        QVERIFY(!panel.findChild<QPushButton*>("sBitBtn24")->isEnabled());
        // A stopped search still leaves a non-empty details status.
        QVERIFY(!setup.host.statusText(StatusPanel::Details).empty());

        // A whole search finds the dead value; Delete removes it and says so.
        QTest::mouseClick(panel.findChild<QPushButton*>("sBitBtn22"), Qt::LeftButton);
        tool.joinWorker();
        setup.host.drainPosted();
        // Polls until the posted results have reached the model.
        QTRY_COMPARE(model->rowCount(), 1);
        QCOMPARE(model->data(model->index(0, 0)).toString(), QString("Invalid link to file"));
        QVERIFY(panel.findChild<QPushButton*>("sBitBtn23")->isEnabled());
        // Delete shows "Cleaned!", empties the list, disables itself and removes the dead value
        // from the registry.
        QTest::mouseClick(panel.findChild<QPushButton*>("sBitBtn23"), Qt::LeftButton);
        QVERIFY(setup.host.shownMessage("Cleaned!"));
        QTRY_COMPARE(model->rowCount(), 0);
        QVERIFY(!panel.findChild<QPushButton*>("sBitBtn23")->isEnabled());
        QVERIFY(!setup.prefix.env().registry().openKey(RegRoot::CurrentUser, "Software\\Test")->hasValue("dead"));
    }
};

QTEST_MAIN(SystemPanelsTest)
#include "systempanels_test.moc"
