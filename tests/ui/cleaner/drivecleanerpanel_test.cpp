/*
 * Drives the Qt drive cleaner panel over a real DriveCleaner through Qt Test. Each slot builds a
 * fresh PanelSetup, finds widgets by object name, and checks captions, hints, enabled states, tab
 * order, header texts and hidden columns. Two slots click buttons and then read back both the
 * views and the tool. Their models are flushed before rows are read, and a failing handler is
 * expected to reach the host as an error box.
 */
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <memory>

#include "cleaner/drivecleaner.h"
#include "common/tool/drivelist.h"
#include "common/tool/mainstate.h"
#include "config/checksettings.h"
#include "config/configpaths.h"
#include "support/fakehost.h"
#include "support/panelsetup.h"
#include "support/tempprefix.h"
#include "ui/cleaner/drivecleanerpanel.h"
#include "ui/kit/checklistmodel.h"
#include "ui/kit/panelheader.h"

using namespace tw;

// The drive cleaner panel over a real tool on a throw-away prefix with a scripted window.
class DriveCleanerPanelTest : public QObject {
    Q_OBJECT

private:
    // Gives each slot its own prefix, host, state, tool and panel, plus find to look up a child
    // widget by name.
    struct Setup : test::PanelSetup<DriveCleaner, DriveCleanerPanel> {};

private slots:
    // One row per button: object name, caption, tooltip, and whether it starts enabled. Stop,
    // delete and sBitBtn5 to sBitBtn7 start disabled, and those three have no tooltip.
    void buttonsCarryTheirNamesCaptionsAndHints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("add") << "btnDCAddPath" << "Add" << "Add path" << true;
        QTest::newRow("remove") << "btnDCRemovePath" << "Remove" << "Remove path" << true;
        QTest::newRow("search") << "btnDCSearch" << "Search" << "Start search" << true;
        QTest::newRow("stop") << "btnDCStop" << "Stop" << "Stop search" << false;
        QTest::newRow("delete") << "btnDCDelete" << "Delete" << "Delete selected" << false;
        QTest::newRow("select all below paths") << "sBitBtn5" << "Select all" << "" << false;
        QTest::newRow("unselect all below paths") << "sBitBtn6" << "Unselect all" << "" << false;
        QTest::newRow("invert below paths") << "sBitBtn7" << "Invert selectionl" << "" << false;
        QTest::newRow("select all") << "sBitBtn15" << "Select All" << "Select all items" << true;
        QTest::newRow("unselect all") << "sBitBtn16" << "Unselect All" << "Unselect all items" << true;
        QTest::newRow("invert all") << "sBitBtn17" << "Invert All" << "Invert all selected items" << true;
    }

    void buttonsCarryTheirNamesCaptionsAndHints()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(bool, enabled);
        Setup setup;
        // The panel itself is named pnlDC.
        QCOMPARE(setup.panel->objectName(), QString("pnlDC"));
        auto* button = setup.find<QPushButton>(name.toUtf8().constData());
        QVERIFY2(button, qPrintable("no button " + name));
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->toolTip(), hint);
        QCOMPARE(button->isEnabled(), enabled);
    }

    void tabGoesFromThePathListToItsButtonsAndThenToTheResults()
    {
        Setup setup;
        const QStringList expected{"lvDCDrive", "btnDCAddPath", "btnDCRemovePath", "sBitBtn5",  "sBitBtn6",
                                   "sBitBtn7",  "lvDCResult",   "btnDCSearch",     "btnDCStop", "btnDCDelete",
                                   "sBitBtn15", "sBitBtn16",    "sBitBtn17"};
        QStringList chain;
        QWidget* widget = setup.panel.get();
        // Walks the focus chain from the panel until it comes back round to it, keeping only the
        // named widgets. This compares the order tab moves in while ignoring other widgets in the
        // chain.
        do {
            widget = widget->nextInFocusChain();
            if (expected.contains(widget->objectName()))
                chain << widget->objectName();
        } while (widget != setup.panel.get());
        QCOMPARE(chain, expected);
    }

    void headerAndCountersShowTheirTexts()
    {
        Setup setup;
        auto* header = setup.panel->findChild<PanelHeader*>();
        QVERIFY(header);
        QCOMPARE(header->title(), QString("Drive cleaner"));
        QCOMPARE(header->description(), QString("Help you to remove junk files"));
        QCOMPARE(setup.find<QLabel>("lblDCFileCount")->text(), QString("0"));
        QCOMPARE(setup.find<QLabel>("lblDCFileSize")->text(), QString("0"));
        QStringList texts;
        for (auto* label : setup.panel->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains("Files count:"));
        QVERIFY(texts.contains("Files size:"));
    }

    void listsShowTheirColumnsWithTheHiddenOnesHidden()
    {
        Setup setup;
        auto* drives = setup.find<QTreeView>("lvDCDrive");
        auto* results = setup.find<QTreeView>("lvDCResult");
        QVERIFY(drives && results);
        const QStringList driveTitles{"Path", "Volume label", "File system", "Serial number", "Total size", "Free size", "type"};
        for (int i = 0; i < driveTitles.size(); ++i)
            QCOMPARE(drives->model()->headerData(i, Qt::Horizontal).toString(), driveTitles[i]);
        // Column 6 (type) is hidden in the drive list, and column 2 is hidden in the results.
        QVERIFY(drives->isColumnHidden(6));
        QVERIFY(!drives->isColumnHidden(0));
        QCOMPARE(results->model()->headerData(0, Qt::Horizontal).toString(), QString("File"));
        QCOMPARE(results->model()->headerData(1, Qt::Horizontal).toString(), QString("Size"));
        QVERIFY(results->isColumnHidden(2));
    }

    void clickOnSearchRunsTheToolAndTheViewsFollow()
    {
        Setup setup;
        setup.prefix.writeFile("D:\\junk.tmp", "12345");
        setup.prefix.writeFile("D:\\keep.txt", "1");
        // sSpeedButton1Click fills the tool's drive list. flush is called so the view's model
        // reflects it before rowCount is read.
        setup.tool->sSpeedButton1Click();
        auto* drives = setup.find<QTreeView>("lvDCDrive");
        static_cast<CheckListModel*>(drives->model())->flush();
        QCOMPARE(drives->model()->rowCount(), 2);  // C:\ and D:\.
        // Checking row 1 through the model must reach the tool's own list, so the search includes
        // D:\\.
        QVERIFY(drives->model()->setData(drives->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(setup.tool->lvDCDrive().checked(1));

        // The search ends within the click: its "Complete." box is already shown, the result is
        // listed, and the counters and buttons have followed.
        QTest::mouseClick(setup.find<QPushButton>("btnDCSearch"), Qt::LeftButton);

        QCOMPARE(setup.host.messageTexts(), std::vector<std::string>{"Complete."});
        auto* results = setup.find<QTreeView>("lvDCResult");
        static_cast<CheckListModel*>(results->model())->flush();
        QCOMPARE(results->model()->rowCount(), 1);
        // junk.tmp is found and keep.txt is not, and the size label shows its 5 bytes as "5 b".
        QCOMPARE(results->model()->index(0, 0).data().toString(), QString("D:\\junk.tmp"));
        QCOMPARE(setup.find<QLabel>("lblDCFileCount")->text(), QString("1"));
        QCOMPARE(setup.find<QLabel>("lblDCFileSize")->text(), QString("5 b"));
        QVERIFY(setup.find<QPushButton>("btnDCDelete")->isEnabled());
        QVERIFY(setup.find<QPushButton>("sBitBtn5")->isEnabled());
        QVERIFY(!setup.find<QPushButton>("btnDCStop")->isEnabled());
    }

    void errorOfAHandlerIsShownInAnErrorBox()
    {
        Setup setup;
        // A folder where the user folder file should be: "Add" cannot write it.
        setup.prefix.makeFolder(ConfigPath::configFile(setup.state->ProgramFolder, ConfigPath::UserFolderFile));
        // answerFolder scripts the folder dialog's answer for the Add click.
        setup.host.answerFolder("D:\\picked");
        QTest::mouseClick(setup.find<QPushButton>("btnDCAddPath"), Qt::LeftButton);
        QCOMPARE(setup.host.messages().size(), size_t(1));
        QCOMPARE(setup.host.messages()[0].kind, MessageKind::Error);
        // rfind with position 0 checks that the text starts with the given words.
        QVERIFY(setup.host.messages()[0].text.rfind("Unable to write to ", 0) == 0);
        // The row stays for this run.
        QCOMPARE(setup.tool->lvDCDrive().rowCount(), size_t(1));
    }
};

// QTEST_MAIN supplies main for these slots. The included .moc file is needed because this Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(DriveCleanerPanelTest)
#include "drivecleanerpanel_test.moc"
