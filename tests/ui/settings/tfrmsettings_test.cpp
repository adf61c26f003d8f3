/*
 * Drives the settings dialog TfrmSettings against a temporary prefix and a fake host. The tests
 * check its layout, widget names and hints, and that each control reads and writes its stored
 * data: the wildcard mask file, the file and folder exception lists, the removal values under the
 * settings registry key, and the skin choice. Setup owns the prefix, host, skin engine and dialog;
 * tests write config files or registry values first and only then call open, since opening already
 * reads them. inNextModal polls for the next modal dialog, so a test can work a dialog whose
 * opening click blocks until it closes. TfrmAddMask is also tested directly for copying its fields
 * back only on OK.
 */
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/base/platformerror.h"
#include "common/machine/environment.h"
#include "common/registry/registry.h"
#include "config/checksettings.h"
#include "config/configpaths.h"
#include "support/fakehost.h"
#include "support/tempprefix.h"
#include "ui/kit/skinengine.h"
#include "ui/settings/tfrmaddmask.h"
#include "ui/settings/tfrmsettings.h"
#include "ui/settings/wildcardlistview.h"

using namespace tw;

namespace {

// Program folder inside the prefix; config file paths and the default removal folder derive from
// it.
const std::string Program = "C:\\Program Files\\Tidewick";

// Runs action on the next modal dialog once it shows.
void inNextModal(std::function<void(QWidget*)> action)
{
    // Polls every 10 ms, because the modal exists only once the click has entered its event loop;
    // the timer deletes itself once it has found one.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopping before the action makes it run once, even when the action closes the modal
            // and events are processed again.
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

struct Setup {
    test::TempPrefix prefix;
    test::FakeHost host;
    std::unique_ptr<SkinEngine> skins;
    std::unique_ptr<TfrmSettings> dialog;

    // The program folder is created before anything reads or writes config under it.
    Setup()
    {
        prefix.makeFolder(Program);
        skins = std::make_unique<SkinEngine>(prefix.env().fileSystem());
    }
    // The dialog goes first, then the application sheet is cleared, because applying a skin in a
    // test changes qApp's style sheet.
    ~Setup()
    {
        dialog.reset();
        qApp->setStyleSheet({});
    }
    // Each call builds a new dialog. If the constructor throws, dialog keeps its previous value,
    // which is null in a fresh Setup.
    TfrmSettings& open()
    {
        dialog = std::make_unique<TfrmSettings>(prefix.env(), host, *skins, Program);
        dialog->show();
        return *dialog;
    }
    // Looks a child up by object name; returns null if no child of type T has that name.
    template <typename T = QWidget>
    T* find(const char* name) const
    {
        return dialog->findChild<T*>(name);
    }
    // Creates or opens the settings key under the current user and dereferences the result without
    // a check.
    RegKey settings() { return *prefix.env().registry().createKey(RegRoot::CurrentUser, SettingsKey); }
    // A missing file reads as {"<missing>"}, so comparisons fail visibly instead of matching an
    // empty list.
    std::vector<std::string> lines(std::string_view relative)
    {
        return prefix.env()
            .fileSystem()
            .ReadLines(ConfigPath::configFile(Program, relative))
            .value_or(std::vector<std::string>{"<missing>"});
    }
    // Creates the config folders first so the write has a target; a failed QVERIFY here returns
    // from this helper only.
    void writeLines(std::string_view relative, const std::vector<std::string>& content)
    {
        EnsureConfigFolders(prefix.env(), Program);
        QVERIFY(prefix.env().fileSystem().WriteLines(ConfigPath::configFile(Program, relative), content));
    }
};

QStringList itemsOf(const QListWidget* list)
{
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items << list->item(row)->text();
    return items;
}

} // namespace

class TfrmSettingsTest : public QObject {
    Q_OBJECT

private slots:
    // Equal minimum and maximum sizes mean a fixed-size window; index 2 is "Removal settings".
    void opensOnRemovalSettingsWithItsFourTabs()
    {
        Setup setup;
        TfrmSettings& dialog = setup.open();
        QCOMPARE(dialog.windowTitle(), QString("Settings"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        auto* pages = setup.find<QTabWidget>("sPageControl1");
        QVERIFY(pages);
        QStringList tabs;
        for (int i = 0; i < pages->count(); ++i)
            tabs << pages->tabText(i);
        QCOMPARE(tabs, (QStringList{"Wildcards", "Exceptions", "Removal settings", "Program"}));
        QCOMPARE(pages->currentIndex(), 2);
        QStringList labels;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        for (const char* text : {"Settings", "Program settings", "Select folder:", "Current skin:"})
            QVERIFY2(labels.contains(text), text);
    }

    // An empty text column skips the text check; the hint is always compared, so an empty hint
    // requires no tooltip.
    void controlsCarryTheirNamesTextsAndHints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        QTest::newRow("addWC") << "addWC" << "" << "Add wildcard";
        QTest::newRow("editWC") << "editWC" << "" << "Edit wildcard";
        QTest::newRow("delWC") << "delWC" << "" << "Delete wildcard";
        QTest::newRow("sSpeedButton4") << "sSpeedButton4" << "" << "Add file exception";
        QTest::newRow("sSpeedButton5") << "sSpeedButton5" << "" << "Edit file exception";
        QTest::newRow("sSpeedButton6") << "sSpeedButton6" << "" << "Delete file exception";
        QTest::newRow("sSpeedButton7") << "sSpeedButton7" << "" << "Addfolder exception";
        QTest::newRow("sSpeedButton8") << "sSpeedButton8" << "" << "Edit folder exception";
        QTest::newRow("sSpeedButton9") << "sSpeedButton9" << "" << "Delete folderexception";
        QTest::newRow("recRB") << "recRB" << "Remove to the Recycle Bin" << "";
        QTest::newRow("delRB") << "delRB" << "Permanently delete" << "";
        QTest::newRow("fRB") << "fRB" << "Remove to the specific folder" << "";
        QTest::newRow("scanCB") << "scanCB" << "Do not scan this folder" << "";
        QTest::newRow("sButton1") << "sButton1" << "Apply" << "Apply skin";
        QTest::newRow("Files") << "gbFiles" << "Files" << "";
        QTest::newRow("Folders") << "gbFolders" << "Folders" << "";
        QTest::newRow("Removal method") << "gbRemovalMethod" << "Removal method" << "";
    }
    void controlsCarryTheirNamesTextsAndHints()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        Setup setup;
        setup.open();
        QWidget* widget = setup.find(name.toLatin1().constData());
        QVERIFY2(widget, qPrintable(name));
        if (!text.isEmpty()) {
            // Buttons expose "text" while group boxes expose "title", so an empty text falls back
            // to the title.
            QString shown = widget->property("text").toString();
            if (shown.isEmpty())
                shown = widget->property("title").toString();
            QCOMPARE(shown, text);
        }
        QCOMPARE(widget->toolTip(), hint);
    }

    void theWildcardListShowsTheFileWithItsColumns()
    {
        Setup setup;
        setup.writeLines(ConfigPath::JunkMaskFile, {"*.tmp=Temporary Files=true", "*.bup=Backup Files=false"});
        setup.open();
        auto* list = setup.find<QTreeView>("sListView1");
        QVERIFY(list);
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QString("Wildcards"));
        QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(), QString("Description"));
        // The first column is 100 pixels wide; the rows show checked and unchecked states from the
        // file's trailing flag.
        QCOMPARE(list->header()->sectionSize(0), 100);
        QCOMPARE(list->model()->index(0, 1).data().toString(), QString("Temporary Files"));
        QCOMPARE(list->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(list->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void aMouseClickOnACheckBoxSavesAtOnceTheKeyboardDoesNot()
    {
        Setup setup;
        setup.writeLines(ConfigPath::JunkMaskFile, {"*.a=A=true", "*.b=B=false"});
        TfrmSettings& dialog = setup.open();
        setup.find<QTabWidget>("sPageControl1")->setCurrentIndex(0);
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* list = setup.find<WildcardListView>("sListView1");
        QVERIFY(list);

        // Find a point on the second row's check box.
        const QRect cell = list->visualRect(list->model()->index(1, 0));
        QPoint onBox;
        // Walks along the row's vertical centre to the first x over the check box, then clicks 3
        // pixels further in, so the click lands inside the box rather than on its edge.
        for (int x = cell.left(); x < cell.right() && onBox.isNull(); ++x)
            if (list->overCheckBox(QPoint(x, cell.center().y())))
                onBox = QPoint(x + 3, cell.center().y());
        QVERIFY(!onBox.isNull());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onBox);
        // The click alone rewrote the file: the second line's flag went from false to true.
        QCOMPARE(setup.lines(ConfigPath::JunkMaskFile), (std::vector<std::string>{"*.a=A=true", "*.b=B=true"}));

        // A click on the text selects the row and saves nothing new.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 5, cell.center().y()));
        QCOMPARE(setup.lines(ConfigPath::JunkMaskFile), (std::vector<std::string>{"*.a=A=true", "*.b=B=true"}));

        // Space toggles the current row: shown, not stored.
        list->setFocus();
        list->setCurrentIndex(list->model()->index(0, 0));
        // Space flips row 0 in the model to Unchecked, but the file still holds true.
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(list->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(setup.lines(ConfigPath::JunkMaskFile), (std::vector<std::string>{"*.a=A=true", "*.b=B=true"}));
    }

    void theWildcardDialogShowsItsTextsAndCopiesBackOnlyOnOk()
    {
        // Text, description and active flag, in that order; the dialog edits a copy and writes
        // back into this struct.
        WildcardFields fields{"*.a", "A", true};
        {
            TfrmAddMask dialog(fields);
            QCOMPARE(dialog.windowTitle(), QString("frmAddMask"));
            QStringList labels;
            for (QLabel* label : dialog.findChildren<QLabel*>())
                labels << label->text();
            QCOMPARE(labels, (QStringList{"Enter new wildcard:", "Enter description:"}));
            QCOMPARE(dialog.findChild<QLineEdit*>("sEdit1")->text(), QString("*.a"));
            QCOMPARE(dialog.findChild<QLineEdit*>("sEdit2")->text(), QString("A"));
            auto* active = dialog.findChild<QCheckBox*>("sCheckBox1");
            QCOMPARE(active->text(), QString("Active"));
            QVERIFY(active->isChecked());
            dialog.findChild<QLineEdit*>("sEdit1")->setText("*.b");
            active->setChecked(false);
            // Leaving through sBitBtn2 writes nothing back: all the values checked below are still
            // the ones first passed in.
            dialog.findChild<QPushButton*>("sBitBtn2")->click();
        }
        QCOMPARE(fields.WildcardText, std::string("*.a"));
        QVERIFY(fields.WildcardActive);
        {
            TfrmAddMask dialog(fields);
            dialog.findChild<QLineEdit*>("sEdit1")->setText("*.b");
            dialog.findChild<QLineEdit*>("sEdit2")->setText("B");
            dialog.findChild<QCheckBox*>("sCheckBox1")->setChecked(false);
            QCOMPARE(dialog.findChild<QPushButton*>("sBitBtn1")->text(), QString("OK"));
            // After OK, all three edited values are in the struct.
            dialog.findChild<QPushButton*>("sBitBtn1")->click();
        }
        QCOMPARE(fields.WildcardText, std::string("*.b"));
        QCOMPARE(fields.WildcardDescription, std::string("B"));
        QVERIFY(!fields.WildcardActive);
    }

    void addingAWildcardThroughItsDialogAppendsARow()
    {
        Setup setup;
        setup.writeLines(ConfigPath::JunkMaskFile, {"*.a=A=true"});
        setup.open();
        // Armed before the click, because the click does not return until the modal closes.
        inNextModal([](QWidget* modal) {
            QCOMPARE(modal->windowTitle(), QString("frmAddMask"));
            modal->findChild<QLineEdit*>("sEdit1")->setText("*.new");
            modal->findChild<QLineEdit*>("sEdit2")->setText("New");
            modal->findChild<QPushButton*>("sBitBtn1")->click();
        });
        setup.find<QToolButton>("addWC")->click();
        // The Active box was left untouched, and the new line is stored as false.
        QCOMPARE(setup.lines(ConfigPath::JunkMaskFile), (std::vector<std::string>{"*.a=A=true", "*.new=New=false"}));
        QCOMPARE(setup.find<QTreeView>("sListView1")->model()->rowCount(), 2);

        // Escape closes it without adding.
        inNextModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        setup.find<QToolButton>("addWC")->click();
        // Escape closes the modal without adding a line.
        QCOMPARE(setup.lines(ConfigPath::JunkMaskFile).size(), size_t(2));
    }

    // Methods stored as 1, 2 and 3 select recRB, delRB and fRB. "Remove scan" works inversely: a
    // stored 1 leaves scanCB unchecked, and checking it stores 0.
    void theRemovalControlsFollowTheStoredMethodAndStoreTheUsersChoice()
    {
        Setup setup;
        EnsureSettingsKey(setup.prefix.env(), Program);
        setup.settings().writeInteger("Remove method", 2);
        setup.settings().writeInteger("Remove scan", 1);
        setup.open();
        auto* recycle = setup.find<QRadioButton>("recRB");
        auto* remove = setup.find<QRadioButton>("delRB");
        auto* folder = setup.find<QRadioButton>("fRB");
        auto* edit = setup.find<QLineEdit>("fEdit");
        auto* scan = setup.find<QCheckBox>("scanCB");
        QVERIFY(remove->isChecked());
        QVERIFY(!scan->isChecked());
        // The folder edit and the scan box are enabled only under the folder method.
        QVERIFY(!edit->isEnabled());
        QVERIFY(!scan->isEnabled());
        QCOMPARE(edit->maxLength(), 255);
        // Opening the dialog does not rewrite the stored method.
        QCOMPARE(setup.settings().readInteger("Remove method"), 2u);

        folder->click();
        QCOMPARE(setup.settings().readInteger("Remove method"), 3u);
        QVERIFY(edit->isEnabled());
        QVERIFY(scan->isEnabled());
        // With no folder stored, choosing the folder method fills in the program folder plus
        // "\deleted\".
        QCOMPARE(edit->text(), QString::fromStdString(Program + "\\deleted\\"));

        // Typed character by character: every text is stored.
        edit->clear();
        // Clearing the edit stores the empty string at once.
        QCOMPARE(setup.settings().readString("Remove folder"), std::string());
        QTest::keyClicks(edit, "D:\\x");
        QCOMPARE(setup.settings().readString("Remove folder"), std::string("D:\\x"));

        scan->click();
        QCOMPARE(setup.settings().readInteger("Remove scan"), 0u);
        recycle->click();
        QCOMPARE(setup.settings().readInteger("Remove method"), 1u);
        QVERIFY(!edit->isEnabled());
        // Switching to another method keeps the stored folder.
        QCOMPARE(setup.settings().readString("Remove folder"), std::string("D:\\x"));
    }

    void theExceptionListsShowTheirFiles()
    {
        Setup setup;
        setup.writeLines(ConfigPath::FileExceptionFile, {"keep.tmp"});
        setup.writeLines(ConfigPath::FolderExceptionFile, {"\\Mine\\", "C:\\Work"});
        setup.open();
        QCOMPARE(itemsOf(setup.find<QListWidget>("sListBox1")), (QStringList{"keep.tmp"}));
        QCOMPARE(itemsOf(setup.find<QListWidget>("sListBox2")), (QStringList{"\\Mine\\", "C:\\Work"}));

        setup.find<QListWidget>("sListBox2")->setCurrentRow(0);
        // The fake host answers the next input prompt with this text, which replaces row 0 in both
        // the file and the list.
        setup.host.answerInput("\\Ours\\");
        setup.find<QToolButton>("sSpeedButton8")->click();
        QCOMPARE(setup.lines(ConfigPath::FolderExceptionFile), (std::vector<std::string>{"\\Ours\\", "C:\\Work"}));
        QCOMPARE(itemsOf(setup.find<QListWidget>("sListBox2")), (QStringList{"\\Ours\\", "C:\\Work"}));
    }

    void theSkinTabListsTheSkinsAndApplies()
    {
        Setup setup;
        setup.prefix.writeFile(Program + "\\Skins\\Ocean.qss", "QWidget { color: navy; }\r\n");
        // The folder is set on the engine before opening, and the dialog shows it in
        // SkinsDirectoryEdit.
        setup.skins->setSkinFolder(Program + "\\Skins");
        setup.open();
        auto* list = setup.find<QListWidget>("SkinsListBox");
        QCOMPARE(itemsOf(list).mid(0, 1), (QStringList{"Harbour"}));
        QVERIFY(itemsOf(list).contains("Ocean"));
        QCOMPARE(setup.find<QLineEdit>("SkinsDirectoryEdit")->text(), QString::fromStdString(Program + "\\Skins"));
        QCOMPARE(setup.find<QLabel>("lblCurrentSkin")->text(), QString("Neutral"));

        list->setCurrentRow(int(itemsOf(list).indexOf("Ocean")));
        // Apply updates four things: the engine's active skin, the registry's "Skin name", the
        // label, and the application sheet, whose CRLF becomes LF.
        setup.find<QPushButton>("sButton1")->click();
        QCOMPARE(setup.skins->activeSkinName(), std::string("Ocean"));
        QCOMPARE(setup.settings().readString("Skin name"), std::string("Ocean"));
        QCOMPARE(setup.find<QLabel>("lblCurrentSkin")->text(), QString("Ocean"));
        QCOMPARE(qApp->styleSheet(), QString("QWidget { color: navy; }\n"));
    }

    // Without "Remove method", open throws PlatformError with the value's name in the message.
    void aKeyWithoutTheRemovalMethodFailsTheOpening()
    {
        Setup setup;
        EnsureSettingsKey(setup.prefix.env(), Program);
        setup.settings().deleteValue("Remove method");
        bool failed = false;
        try {
            setup.open();
        } catch (const PlatformError& error) {
            failed = true;
            QCOMPARE(std::string(error.what()), std::string("Failed to get data for 'Remove method'"));
        }
        QVERIFY(failed);
        // make_unique threw before the assignment, so dialog stays null.
        QVERIFY(!setup.dialog);
    }
};

QTEST_MAIN(TfrmSettingsTest)
#include "tfrmsettings_test.moc"
