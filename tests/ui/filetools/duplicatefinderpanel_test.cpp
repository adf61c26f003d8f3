/*
 * Tests the duplicate finder panel over a real tool, using the shared PanelSetup fixture and a
 * FakeHost that answers dialogs and runs a hook on every event pump. Setup writes a group file
 * into the program's config folder before the tool is built, and opens the tool only after the
 * panel exists, so the panel sees the loaded groups. The slots check the names, captions and
 * starting states of the controls, that the option widgets write into the tool's options, and that
 * a search locks the panel while it runs and unlocks it when done. The last slot scripts the modal
 * group dialog with a zero-delay timer.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>

#include "common/base/text.h"
#include "common/tool/mainstate.h"
#include "config/checksettings.h"
#include "config/configpaths.h"
#include "filetools/duplicatefinder.h"
#include "support/fakehost.h"
#include "support/panelsetup.h"
#include "support/tempprefix.h"
#include "ui/filetools/duplicatefinderpanel.h"
#include "ui/filetools/tfrmadddfgroup.h"
#include "ui/kit/checklistmodel.h"
#include "ui/kit/panelheader.h"

using namespace tw;

// The duplicate finder panel over a real tool on a throw-away prefix with a scripted window.
class DuplicateFinderPanelTest : public QObject {
    Q_OBJECT

private:
    struct Setup : test::PanelSetup<DuplicateFinder, DuplicateFinderPanel> {
        Setup()
            : PanelSetup({
                  .beforeTool =
                      [](test::TempPrefix& prefix, const std::string& programFolder) {
                          // Two groups, All and Text, each with one mask; they become the two rows
                          // of clbDFGroup checked later. joinLinesCrLf joins the lines with CR LF.
                          prefix.writeFile(programFolder + "\\config\\dfext.ini",
                                           joinLinesCrLf({"[All]", "1=*", "[Text]", "1=*.txt"}));
                      },
                  .afterPanel = [](DuplicateFinder& tool) { tool.open([] {}); },
              })
        {
        }
    };

private slots:
    void buttonsCarryTheirNamesCaptionsAndHints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        // An empty caption means the row does not check the button's text, only its tooltip and
        // enabled state.
        QTest::newRow("add path") << "sBitBtn9" << "Add path" << "" << true;
        QTest::newRow("remove path") << "sBitBtn10" << "Remove path" << "" << true;
        QTest::newRow("clear list") << "sBitBtn11" << "Clear list" << "" << true;
        QTest::newRow("manage group") << "sBitBtn12" << "Manage group" << "" << true;
        QTest::newRow("search") << "btnDFSearch" << "Start search" << "Search" << true;
        QTest::newRow("stop") << "btnDFStop" << "Stop search" << "Stop" << false;
        QTest::newRow("copy") << "btnDFCopy" << "Copy selected file to custom folder" << "Copy to..." << false;
        QTest::newRow("move") << "btnDFMove" << "Move selected file to custom folder" << "Move to..." << false;
        // Stop, Copy, Move and Delete start disabled, since there is no search or result yet.
        QTest::newRow("delete") << "btnDFDelete" << "Delete selected files" << "Delete" << false;
    }

    void buttonsCarryTheirNamesCaptionsAndHints()
    {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        Setup setup;
        QCOMPARE(setup.panel->objectName(), QString("pnlDF"));
        auto* button = setup.find<QPushButton>(name.toUtf8().constData());
        QVERIFY(button);
        QCOMPARE(button->toolTip(), hint);
        if (!caption.isEmpty())
            QCOMPARE(button->text(), caption);
        QCOMPARE(button->isEnabled(), enabled);
        // sBitBtn13 stays hidden whatever the row.
        QVERIFY(setup.find<QPushButton>("sBitBtn13")->isHidden());
    }

    void pagesOptionsAndHeaderStartAsTheToolHasThem()
    {
        Setup setup;
        auto* header = setup.panel->findChild<PanelHeader*>();
        QCOMPARE(header->title(), QString("Duplicate finder"));
        QCOMPARE(header->description(), QString("Help you to find duplicate of files"));
        auto* pages1 = setup.find<QTabWidget>("sPageControl1");
        QCOMPARE(pages1->tabText(0), QString("Search path"));
        QCOMPARE(pages1->tabText(1), QString("Files groups"));
        QCOMPARE(pages1->currentIndex(), 0);
        auto* pages2 = setup.find<QTabWidget>("sPageControl2");
        QCOMPARE(pages2->tabText(0), QString("Search options"));
        QCOMPARE(pages2->tabText(1), QString("File size"));
        // The second page control opens on its second tab, File size, not on the first.
        QCOMPARE(pages2->currentIndex(), 1);
        QVERIFY(setup.find<QCheckBox>("sCheckBox1")->isChecked());
        QCOMPARE(setup.find<QCheckBox>("sCheckBox1")->text(), QString("Protect System folders"));
        QVERIFY(setup.find<QCheckBox>("sCheckBox2")->isChecked());
        QVERIFY(!setup.find<QCheckBox>("sCheckBox3")->isChecked());
        QCOMPARE(setup.find<QCheckBox>("sCheckBox3")->text(), QString("Include Hidden folders and files"));
        QVERIFY(!setup.find<QCheckBox>("sCheckBox4")->isChecked());
        QCOMPARE(setup.find<QCheckBox>("sCheckBox4")->text(), QString("Zero size file"));
        QCOMPARE(setup.find<QSpinBox>("fSizeMinEdit")->value(), 0);
        QCOMPARE(setup.find<QComboBox>("fSizeMinCB")->currentText(), QString("Kb"));
        QCOMPARE(setup.find<QComboBox>("fSizeMaxCB")->count(), 3);
        QCOMPARE(setup.rows("clbDFGroup"), 2);
        // Opening the tool leaves both groups checked.
        QVERIFY(setup.tool->clbDFGroup().checked(0) && setup.tool->clbDFGroup().checked(1));
        auto* results = setup.find<QTreeView>("lvDFRes");
        const QStringList titles{"File name", "Ext", "Path", "Size", "hash", "real sized"};
        for (int i = 0; i < titles.size(); ++i)
            QCOMPARE(results->model()->headerData(i, Qt::Horizontal).toString(), titles[i]);
        // The hash and real sized columns exist in the model but are hidden from view.
        QVERIFY(results->isColumnHidden(4));
        QVERIFY(results->isColumnHidden(5));
    }

    void optionWidgetsSetTheToolsOptions()
    {
        Setup setup;
        setup.find<QCheckBox>("sCheckBox4")->setChecked(true);
        setup.find<QCheckBox>("sCheckBox1")->setChecked(false);
        setup.find<QSpinBox>("fSizeMinEdit")->setValue(3);
        setup.find<QComboBox>("fSizeMinCB")->setCurrentIndex(2);
        // One step down from the starting value gives -1, and the tool stores it unchanged.
        setup.find<QSpinBox>("fSizeMaxEdit")->stepDown();
        const DuplicateFinderOptions& options = setup.tool->options();
        QVERIFY(options.sCheckBox4);
        QVERIFY(!options.sCheckBox1);
        QCOMPARE(options.fSizeMinEdit, int64_t(3));
        // Index 2 of the three-unit combo maps to Megabytes.
        QVERIFY(options.fSizeMinCB == SizeUnit::Megabytes);
        QCOMPARE(options.fSizeMaxEdit, int64_t(-1));
    }

    void aSearchLocksThePanelAndFillsTheResults()
    {
        Setup setup;
        setup.prefix.writeFile("D:\\a.txt", "same");
        setup.prefix.writeFile("D:\\b.txt", "same");
        // Two files share the same content and the third differs, so exactly two rows are
        // expected.
        setup.prefix.writeFile("D:\\c.txt", "diff");
        setup.host.answerFolder("D:\\");
        setup.click("sBitBtn9");
        QCOMPARE(setup.rows("lvDFPath"), 1);
        bool sawLocked = false;
        // The hook runs on every pump the search makes and checks the locked state once, on the
        // first pump while searching.
        setup.host.onEveryPump([&] {
            if (sawLocked || !setup.tool->searching())
                return;
            sawLocked = true;
            QVERIFY(setup.find<QPushButton>("btnDFStop")->isEnabled());
            QVERIFY(!setup.find<QPushButton>("btnDFSearch")->isEnabled());
            QVERIFY(!setup.find<QPushButton>("btnDFDelete")->isEnabled());
            QVERIFY(!setup.find<QTabWidget>("sPageControl1")->isEnabled());
            QVERIFY(!setup.find<QTabWidget>("sPageControl2")->isEnabled());
            QVERIFY(!setup.host.navigationEnabled());
        });
        setup.click("btnDFSearch");
        // Without this, a search that never pumped would skip every check inside the hook and
        // still pass.
        QVERIFY(sawLocked);
        QCOMPARE(setup.host.messageTexts(), std::vector<std::string>{"Complete."});
        QCOMPARE(setup.rows("lvDFRes"), 2);
        auto* results = setup.find<QTreeView>("lvDFRes");
        QCOMPARE(results->model()->index(0, 0).data().toString(), QString("a.txt"));
        QCOMPARE(results->model()->index(1, 2).data().toString(), QString("D:\\"));
        QVERIFY(setup.find<QPushButton>("btnDFCopy")->isEnabled());
        QVERIFY(setup.find<QPushButton>("btnDFMove")->isEnabled());
        QVERIFY(setup.find<QPushButton>("btnDFDelete")->isEnabled());
        QVERIFY(!setup.find<QPushButton>("btnDFStop")->isEnabled());
        QVERIFY(setup.find<QTabWidget>("sPageControl1")->isEnabled());
        // The status text is compared exactly, including its leading spaces.
        QCOMPARE(setup.host.statusText(StatusPanel::Details), std::string("    2 duplicate found"));
    }

    void manageGroupShowsTheDialogAndRefillsTheGroupsAllChecked()
    {
        Setup setup;
        // Unchecking both groups first shows that the dialog's return checks them all again.
        setup.tool->clbDFGroup().unselectAll();
        QString shown;
        // The click below blocks in the dialog's modal loop, so this zero-delay timer fires inside
        // that loop, records the title and rejects the dialog.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<TfrmAddDFGroup*>(modal)) {
                shown = dialog->windowTitle();
                dialog->reject();
            }
        });
        setup.click("sBitBtn12");
        QCOMPARE(shown, QString("Duplicate finder group"));
        // The groups are refilled and checked even though the dialog was rejected.
        QVERIFY(setup.tool->clbDFGroup().checked(0) && setup.tool->clbDFGroup().checked(1));
    }
};

QTEST_MAIN(DuplicateFinderPanelTest)
#include "duplicatefinderpanel_test.moc"
