/*
 * Exercises the attribute manager panel and its change and info dialogs through Qt Test, reaching
 * every widget by its object name with findChild. Each slot builds its own objects over a fresh
 * TempPrefix, so nothing carries from one slot to the next. Setup builds the tool before the panel
 * that takes it by reference. Its members are destroyed in reverse order, so the panel goes before
 * the tool and both go before the host and prefix. The dialog slots skip the panel and drive
 * ChangeAttribute and AttributeInfo cores directly, setting a clock or progress hook on the core
 * before the dialog is opened.
 */
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeView>

#include <memory>

#include "common/fs/filesystem.h"
#include "filetools/attributeinfo.h"
#include "filetools/attributemanager.h"
#include "filetools/changeattribute.h"
#include "support/fakehost.h"
#include "support/tempprefix.h"
#include "ui/filetools/attributemanagerpanel.h"
#include "ui/filetools/tfrmattributeinfo.h"
#include "ui/filetools/tfrmchangeattribute.h"
#include "ui/kit/panelheader.h"

using namespace tw;

// The attribute manager panel and its two dialogs over a throw-away prefix.
class AttributeManagerPanelTest : public QObject {
    Q_OBJECT

private:
    // Fixture shared by the panel slots; renaming an objectName in the panel breaks the lookups
    // made through it.
    struct Setup {
        test::TempPrefix prefix;
        test::FakeHost host;
        std::unique_ptr<AttributeManager> tool;
        std::unique_ptr<AttributeManagerPanel> panel;

        Setup()
        {
            tool = std::make_unique<AttributeManager>(prefix.env(), host);
            panel = std::make_unique<AttributeManagerPanel>(*tool);
        }
        template <typename T>
        T* find(const char* name)
        {
            // findChild returns nullptr when no child has that type and name, which is why callers
            // QVERIFY the pointer before using it.
            return panel->findChild<T*>(name);
        }
    };

private slots:
    // Each row pairs a tool button's object name with its tooltip, and QCOMPARE matches the text
    // character for character.
    void toolButtonsCarryTheirHints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::newRow("folders") << "ToolButton1" << "Chage only folder attribute";
        QTest::newRow("files") << "ToolButton3" << "Change only files attribute";
        QTest::newRow("all") << "ToolButton4" << "Change all attribute";
        QTest::newRow("up") << "ToolButton7" << "Up";
        QTest::newRow("view") << "ToolButton9" << "View";
        QTest::newRow("refresh") << "ToolButton8" << "Refresh";
        QTest::newRow("info") << "ToolButton13" << "Selected item info";
    }

    void toolButtonsCarryTheirHints()
    {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        Setup setup;
        QCOMPARE(setup.panel->objectName(), QString("pnlAM"));
        // find takes a C string, so the fetched QString is converted; the temporary QByteArray
        // lives until the end of the full expression.
        auto* button = setup.find<QToolButton>(name.toUtf8().constData());
        QVERIFY(button);
        QCOMPARE(button->toolTip(), hint);
    }

    void treeStartsAtTheExpandedDesktopAndListInDetails()
    {
        Setup setup;
        auto* header = setup.panel->findChild<PanelHeader*>();
        QCOMPARE(header->title(), QString("Attribute manager"));
        QCOMPARE(header->description(), QString("Help you to change file and folder attribute"));
        auto* tree = setup.find<QTreeView>("amShellTV");
        QVERIFY(tree);
        // An index with no parent is a top-level row, so this is the tree's first root.
        const QModelIndex top = tree->model()->index(0, 0);
        QCOMPARE(top.data().toString(), QString("Desktop"));
        QVERIFY(tree->isExpanded(top));
        // Passing top as the parent reads its first child, which can only be read as a row because
        // the root is expanded.
        QCOMPARE(tree->model()->index(0, 0, top).data().toString(), QString("My Computer"));
        auto* list = setup.find<QStackedWidget>("amShellLV");
        QVERIFY(list);
        // The list is a stack of pages; the details tree is the page shown before any view choice
        // is made.
        QCOMPARE(list->currentWidget()->objectName(), QString("amShellLVDetails"));
    }

    void viewMenuSwitchesTheListStyle()
    {
        Setup setup;
        auto* menu = setup.find<QMenu>("amPUpMnu");
        QVERIFY(menu);
        // The menu is attached to the View tool button rather than being its own widget in the
        // layout.
        QCOMPARE(setup.find<QToolButton>("ToolButton9")->menu(), menu);
        QStringList captions;
        for (QAction* action : menu->actions())
            captions << action->text();
        // The order of the actions is part of what is checked, so reordering the menu fails this
        // line.
        QCOMPARE(captions, QStringList({"Lagre icons", "Small icons", "List", "Details"}));
        auto* details = menu->findChild<QAction*>("Details1");
        // Details starts checked, in step with the details page shown at startup.
        QVERIFY(details && details->isChecked());

        auto* list = setup.find<QStackedWidget>("amShellLV");
        // Triggering List changes the tool's view style and moves the stack to the icon list view,
        // drawn top to bottom in list mode.
        menu->findChild<QAction*>("List1")->trigger();
        QCOMPARE(setup.tool->viewStyle(), ItemViewStyle::List);
        auto* icons = setup.find<QListView>("amShellLVIcons");
        QCOMPARE(list->currentWidget(), static_cast<QWidget*>(icons));
        QCOMPARE(icons->viewMode(), QListView::ListMode);
        QCOMPARE(icons->flow(), QListView::TopToBottom);
        QVERIFY(menu->findChild<QAction*>("List1")->isChecked());
        // Checking List unchecks Details, so the four actions behave as one exclusive choice.
        QVERIFY(!details->isChecked());

        // The large-icon choice reuses the same QListView and only switches its view mode.
        menu->findChild<QAction*>("lagreicons1")->trigger();
        QCOMPARE(icons->viewMode(), QListView::IconMode);
        details->trigger();
        QCOMPARE(list->currentWidget()->objectName(), QString("amShellLVDetails"));
    }

    void listFollowsTheFolderAndUpClimbs()
    {
        Setup setup;
        // writeFile creates the file and any missing folders inside the prefix from a drive-style
        // path.
        setup.prefix.writeFile("C:\\work\\item.txt", "i");
        setup.tool->setCurrentFolder("C:\\work");
        auto* details = setup.find<QTreeView>("amShellLVDetails");
        QCOMPARE(details->model()->rowCount(), 1);
        QCOMPARE(details->model()->index(0, 0).data().toString(), QString("item.txt"));
        // A row is left selected so that the refresh below runs with a selection in place.
        details->selectionModel()->select(details->model()->index(0, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        setup.prefix.writeFile("C:\\work\\later.txt", "l");
        // The list does not watch the folder: a file written after the listing stays unseen until
        // Refresh.
        QCOMPARE(details->model()->rowCount(), 1);
        QTest::mouseClick(setup.find<QToolButton>("ToolButton8"), Qt::LeftButton);
        QCOMPARE(details->model()->rowCount(), 2);
        QTest::mouseClick(setup.find<QToolButton>("ToolButton7"), Qt::LeftButton);
        // Up from a folder one level below the drive lands on the drive root, written with its
        // trailing backslash.
        QCOMPARE(setup.tool->currentFolder(), std::string("C:\\"));
    }

    void renameInPlaceThroughTheList()
    {
        Setup setup;
        setup.prefix.writeFile("C:\\work\\old.txt", "o");
        setup.tool->setCurrentFolder("C:\\work");
        auto* details = setup.find<QTreeView>("amShellLVDetails");
        const QModelIndex name = details->model()->index(0, 0);
        // Only the name column can be edited; the other columns refuse edits.
        QVERIFY(details->model()->flags(name) & Qt::ItemIsEditable);
        QVERIFY(!(details->model()->flags(details->model()->index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(details->model()->setData(name, QString("new.txt")));
        // QTRY_COMPARE polls while processing events, so the renamed row may appear after setData
        // returns.
        QTRY_COMPARE(details->model()->index(0, 0).data().toString(), QString("new.txt"));
        // The rename reaches the disk as well as the model.
        QVERIFY(setup.prefix.env().fileSystem().FileExists("C:\\work\\new.txt"));
    }

    void changeDialogStartsAtTheStoredMomentAndCurrentSetsNow()
    {
        test::TempPrefix prefix;
        // A core in All mode over a single path is enough for the dialog to build its controls.
        ChangeAttribute core(prefix.env(), ChangeMode::All, {"C:\\x"});
        const LocalDateTime now {2024, 2, 29, 13, 14, 15, 0};
        // A fixed clock makes the value written by the Current buttons known in advance.
        core.clock = [now] { return now; };
        TfrmChangeAttribute dialog(core);
        QCOMPARE(dialog.windowTitle(), QString("Change attribute"));
        const char* const boxes[] = {"sCheckBox1", "sCheckBox2", "sCheckBox3", "sCheckBox4", "sCheckBox5", "sCheckBox6"};
        const char* const captions[] = {"Include subfolders", "Read Only", "Archive", "System", "Hidden", "Use DateTime"};
        for (int i = 0; i < 6; ++i) {
            auto* box = dialog.findChild<QCheckBox*>(boxes[i]);
            QVERIFY(box);
            QCOMPARE(box->text(), QString(captions[i]));
            // Only the first box, Include subfolders, starts checked; the i == 0 test encodes
            // that.
            QCOMPARE(box->isChecked(), i == 0);
        }
        // Row r pairs DateTimePicker(2r+1) for the date with DateTimePicker(2r+2) for the time and
        // uses sButton(r+1); for example, row 1 uses pickers 3 and 4 and sButton2. Every row
        // starts at the same stored moment.
        for (int row = 0; row < 3; ++row) {
            auto* date = dialog.findChild<QDateEdit*>(QString("DateTimePicker%1").arg(2 * row + 1));
            auto* time = dialog.findChild<QTimeEdit*>(QString("DateTimePicker%1").arg(2 * row + 2));
            QVERIFY(date && time);
            QCOMPARE(date->date(), QDate(2006, 10, 10));
            QCOMPARE(time->time(), QTime(20, 59, 24));
            auto* current = dialog.findChild<QPushButton*>(QString("sButton%1").arg(row + 1));
            QVERIFY(current);
            QCOMPARE(current->text(), QString("Current"));
            QCOMPARE(current->toolTip(), QString("Set current DateTime"));
        }
        // Pressing the middle row's Current button updates only that row's pickers to the clock's
        // value; the first row keeps the stored moment.
        QTest::mouseClick(dialog.findChild<QPushButton*>("sButton2"), Qt::LeftButton);
        QCOMPARE(dialog.findChild<QDateEdit*>("DateTimePicker3")->date(), QDate(2024, 2, 29));
        QCOMPARE(dialog.findChild<QTimeEdit*>("DateTimePicker4")->time(), QTime(13, 14, 15));
        QCOMPARE(dialog.findChild<QDateEdit*>("DateTimePicker1")->date(), QDate(2006, 10, 10));
        QCOMPARE(dialog.findChild<QPushButton*>("sBitBtn1")->text(), QString("OK"));
        QCOMPARE(dialog.findChild<QPushButton*>("sBitBtn2")->text(), QString("Cancel"));
    }

    void changeDialogOkAppliesTheBoxes()
    {
        test::TempPrefix prefix;
        prefix.writeFile("C:\\x.txt", "x");
        ChangeAttribute core(prefix.env(), ChangeMode::All, {"C:\\x.txt"});
        TfrmChangeAttribute dialog(core);
        // By the captions checked earlier, box 5 is Hidden and box 3 is Archive.
        dialog.findChild<QCheckBox*>("sCheckBox5")->setChecked(true);
        dialog.findChild<QCheckBox*>("sCheckBox3")->setChecked(true);
        QTest::mouseClick(dialog.findChild<QPushButton*>("sBitBtn1"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // value_or(0) turns a failed read into no attributes, so a missing file fails the compare
        // instead of throwing.
        const uint32_t attributes = prefix.env().fileSystem().GetFileAttributes("C:\\x.txt").value_or(0);
        // Only these three bits are compared: Hidden and Archive must be set and System must stay
        // clear, while other bits such as ReadOnly are not checked.
        QCOMPARE(attributes & (FileAttribute::Hidden | FileAttribute::Archive | FileAttribute::System),
                 FileAttribute::Hidden | FileAttribute::Archive);
    }

    void changeDialogTakesNoInputWhileItChanges()
    {
        test::TempPrefix prefix;
        prefix.writeFile("C:\\tree\\a.txt", "a");
        prefix.writeFile("C:\\tree\\sub\\b.txt", "b");
        ChangeAttribute core(prefix.env(), ChangeMode::All, {"C:\\tree"});
        TfrmChangeAttribute dialog(core);
        dialog.show();
        // The flags start at the opposite of the expected outcome, so each check passes only if
        // the hook actually recorded a value.
        int turns = 0;
        bool enabledMeanwhile = true;
        bool visibleAfterCancel = false;
        // The core calls this hook on each step of the change; the hook acts only on the second
        // call, when turns goes from 1 to 2.
        core.onProgress = [&] {
            if (turns++ != 1)
                return;
            enabledMeanwhile = dialog.isEnabled();
            // Cancel, Escape and the close box all end in reject(); OK again would
            // start the change a second time inside the first one.
            dialog.findChild<QPushButton*>("sBitBtn2")->click();
            dialog.reject();
            dialog.close();
            QTest::keyClick(&dialog, Qt::Key_Escape);
            // OK is pressed while the dialog is disabled, so it must not start a nested change.
            dialog.findChild<QPushButton*>("sBitBtn1")->click();
            visibleAfterCancel = dialog.isVisible();
        };
        dialog.findChild<QCheckBox*>("sCheckBox5")->setChecked(true);
        // The counts below are read right after this click returns, so the whole change runs
        // inside it.
        QTest::mouseClick(dialog.findChild<QPushButton*>("sBitBtn1"), Qt::LeftButton);

        // Before C:\tree; four entries read in it and two taken up; three read
        // in sub and one taken up.
        QCOMPARE(turns, 1 + 4 + 2 + 3 + 1);
        QVERIFY(!enabledMeanwhile);
        QVERIFY(visibleAfterCancel);
        // None of the close attempts made during the change stuck: the dialog ends accepted.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.isEnabled());
        // Include subfolders is checked by default, so Hidden reaches the folder, its file, its
        // subfolder and the nested file.
        for (const char* path : {"C:\\tree", "C:\\tree\\a.txt", "C:\\tree\\sub", "C:\\tree\\sub\\b.txt"}) {
            const uint32_t attributes = prefix.env().fileSystem().GetFileAttributes(path).value_or(0);
            QVERIFY2(attributes & FileAttribute::Hidden, path);
        }
        // Once the change is over, Cancel closes a dialog again.
        TfrmChangeAttribute second(core);
        second.show();
        second.findChild<QPushButton*>("sBitBtn2")->click();
        QVERIFY(!second.isVisible());
        QCOMPARE(second.result(), int(QDialog::Rejected));
    }

    void infoDialogShowsTheFields()
    {
        test::TempPrefix prefix;
        // A size of 1536 bytes is 1536 / 1024 = 1.5 Kb, which the dialog shows with two decimals
        // as "1.50 Kb".
        prefix.writeFile("C:\\info.txt", std::string(1536, 'i'));
        FileSystem& fileSystem = prefix.env().fileSystem();
        QVERIFY(fileSystem.SetFileAttributes("C:\\info.txt", FileAttribute::Hidden | FileAttribute::ReadOnly));
        QVERIFY(SetItemTimes(fileSystem, "C:\\info.txt", {2001, 2, 3, 0, 0, 0, 0}, {2003, 4, 5, 6, 7, 8, 0},
                             {2002, 3, 4, 5, 6, 7, 0}));
        AttributeInfo core(prefix.env(), "C:\\info.txt", 1536);
        TfrmAttributeInfo dialog(core);
        QCOMPARE(dialog.windowTitle(), QString("Detail info"));
        // Before the dialog is shown, the time labels still hold their placeholder text, so the
        // fields are filled on show.
        for (const char* label : {"sLabel7", "sLabel8", "sLabel9"})
            QCOMPARE(dialog.findChild<QLabel*>(label)->text(), QString("0"));
        dialog.show();
        QCOMPARE(dialog.findChild<QLineEdit*>("sEdit1")->text(), QString("C:\\info.txt"));
        QCOMPARE(dialog.findChild<QLabel*>("sLabel3")->text(), QString("1.50 Kb"));
        QVERIFY(dialog.findChild<QCheckBox*>("cbInfoReadOnly")->isChecked());
        QVERIFY(dialog.findChild<QCheckBox*>("cbInfoHidden")->isChecked());
        QVERIFY(!dialog.findChild<QCheckBox*>("cbInfoArchive")->isChecked());
        QVERIFY(!dialog.findChild<QCheckBox*>("cbInfoSystem")->isChecked());
        // The expected dates are formatted with the default locale, so the test follows the
        // machine's short date format.
        const QLocale locale;
        // Created at midnight: the date alone.
        QCOMPARE(dialog.findChild<QLabel*>("sLabel7")->text(), locale.toString(QDate(2001, 2, 3), QLocale::ShortFormat));
        // The times are matched by substring, so the locale's time layout (hour style, seconds)
        // does not matter.
        QVERIFY(dialog.findChild<QLabel*>("sLabel8")->text().startsWith(
            locale.toString(QDate(2002, 3, 4), QLocale::ShortFormat) + ' '));
        QVERIFY(dialog.findChild<QLabel*>("sLabel8")->text().contains("6:06"));
        QVERIFY(dialog.findChild<QLabel*>("sLabel9")->text().contains("7:08"));
        dialog.close();
    }
};

// QTEST_MAIN supplies main() and the application object; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(AttributeManagerPanelTest)
#include "attributemanagerpanel_test.moc"
