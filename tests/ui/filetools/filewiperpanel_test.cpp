/*
 * Tests the file wiper panel: Setup builds a MainState over the prefix's file system, the tool
 * over the prefix, host and state, and then the panel over the tool. The slots check the starting
 * names, texts, tooltips and enabled states of the controls, and that choosing a file through the
 * host's scripted picker lists it while Clear list empties the list again.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

#include "common/tool/mainstate.h"
#include "filetools/filewiper.h"
#include "support/fakehost.h"
#include "support/tempprefix.h"
#include "ui/filetools/filewiperpanel.h"
#include "ui/kit/panelheader.h"

using namespace tw;

// The file wiper panel over a real tool on a throw-away prefix with a scripted window.
class FileWiperPanelTest : public QObject {
    Q_OBJECT

private:
    struct Setup {
        test::TempPrefix prefix;
        test::FakeHost host;
        // The state is declared before the tool that takes it by reference, so it is destroyed
        // after the tool.
        std::unique_ptr<MainState> state;
        std::unique_ptr<FileWiper> tool;
        std::unique_ptr<FileWiperPanel> panel;

        Setup()
        {
            state = std::make_unique<MainState>(prefix.env().fileSystem());
            tool = std::make_unique<FileWiper>(prefix.env(), host, *state);
            panel = std::make_unique<FileWiperPanel>(*tool);
        }
        template <typename T>
        T* find(const char* name)
        {
            return panel->findChild<T*>(name);
        }
    };

private slots:
    void controlsCarryTheirNamesTextsAndStates()
    {
        Setup setup;
        QCOMPARE(setup.panel->objectName(), QString("pnlFW"));
        auto* header = setup.panel->findChild<PanelHeader*>();
        QVERIFY(header);
        QCOMPARE(header->title(), QString("File wiper"));
        QCOMPARE(header->description(), QString("Help you to securely wipe file"));
        auto* choose = setup.find<QToolButton>("sSpeedButton1");
        QVERIFY(choose);
        QCOMPARE(choose->toolTip(), QString("Select a file or folder"));
        QVERIFY(choose->isEnabled());
        auto* wipe = setup.find<QPushButton>("btnFWDelete");
        QVERIFY(wipe);
        QCOMPARE(wipe->text(), QString("Delete"));
        QCOMPARE(wipe->toolTip(), QString("Delete selected file"));
        // Delete and Clear list stay disabled while the list is empty.
        QVERIFY(!wipe->isEnabled());
        auto* clear = setup.find<QPushButton>("sBitBtn4");
        QVERIFY(clear);
        QCOMPARE(clear->text(), QString("Clear list"));
        QCOMPARE(clear->toolTip(), QString("Clear result list"));
        QVERIFY(!clear->isEnabled());
        auto* edit = setup.find<QLineEdit>("sEdit6");
        QVERIFY(edit);
        QVERIFY(edit->text().isEmpty());
        auto* list = setup.find<QTreeView>("fwLV");
        QVERIFY(list);
        QCOMPARE(list->model()->columnCount(), 3);
        QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QString("File name"));
        QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(), QString("Path"));
        QCOMPARE(list->model()->headerData(2, Qt::Horizontal).toString(), QString("Status"));
    }

    void choosingAFileListsItAndClearListEmptiesTheList()
    {
        Setup setup;
        setup.prefix.writeFile("C:\\data\\one.txt", "1");
        // The scripted answer stands in for the picker opened by sSpeedButton1.
        setup.host.answerFileOrFolder("C:\\data\\one.txt");
        QTest::mouseClick(setup.find<QToolButton>("sSpeedButton1"), Qt::LeftButton);
        QCOMPARE(setup.find<QLineEdit>("sEdit6")->text(), QString("C:\\data\\one.txt"));
        auto* list = setup.find<QTreeView>("fwLV");
        // QTRY_COMPARE keeps processing events, so the row may appear after the click returns.
        QTRY_COMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->model()->index(0, 0).data().toString(), QString("one.txt"));
        QCOMPARE(list->model()->index(0, 1).data().toString(), QString("C:\\data"));
        // A listed item shows Waiting until it has been wiped.
        QCOMPARE(list->model()->index(0, 2).data().toString(), QString("Waiting"));
        QVERIFY(setup.find<QPushButton>("btnFWDelete")->isEnabled());
        QVERIFY(setup.find<QPushButton>("sBitBtn4")->isEnabled());

        QTest::mouseClick(setup.find<QPushButton>("sBitBtn4"), Qt::LeftButton);
        // Clearing empties the list and disables both buttons again, back to the starting state.
        QTRY_COMPARE(list->model()->rowCount(), 0);
        QVERIFY(!setup.find<QPushButton>("btnFWDelete")->isEnabled());
        QVERIFY(!setup.find<QPushButton>("sBitBtn4")->isEnabled());
    }
};

QTEST_MAIN(FileWiperPanelTest)
#include "filewiperpanel_test.moc"
