/*
 * A Qt Test suite that drives the main window end to end over a throw-away prefix, with each slot
 * building its own Setup. Setup creates the window only when open() is called, so a test can first
 * place files and registry values in the prefix. open() swaps message boxes, the folder picker and
 * the document opener for lambdas that record their calls into Setup's vectors and answer them at
 * once. Tests then click buttons and check which panel is visible, which buttons are down, the
 * status bar, the registry and the skin. To reach code that runs inside a search or a modal
 * dialog, a zero-delay timer is queued before the blocking click. The timer fires from the event
 * processing of that search or dialog.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/tfrmabout1.h"
#include "app/tfrmmain.h"
#include "cleaner/drivecleaner.h"
#include "common/machine/environment.h"
#include "common/registry/registry.h"
#include "common/shell/shell.h"
#include "config/checksettings.h"
#include "support/tempprefix.h"
#include "ui/kit/busyindicator.h"
#include "ui/kit/mainstatusbar.h"
#include "ui/kit/panelheader.h"

using namespace tw;

namespace {

// Install folder inside the prefix. Setup creates it, and the window receives it as its program
// folder. The help file, the Skins folder and the config folder are all looked up beneath it.
const char* const ProgramFolder = "C:\\Program Files\\Tidewick";

// ObjectNames of the ten tool panels. visiblePanels reports them in this array's order, not in
// screen order.
const char* const PanelNames[] = {"pnlDC", "pnlOC", "pnlInternetClean", "RegCleaner", "pnlSU",
                                  "pnlUI", "pnlDF", "pnlSD", "pnlFW", "pnlAM"};

// One recorded message-box call. The text is copied because the callback only receives a
// string_view.
struct Box {
    MessageKind kind;
    std::string text;
    MessageButtons buttons;
};

// The window over a throw-away prefix, its message boxes recorded and answered
// without being shown (a box that offers a choice takes the cautious answer).
struct Setup {
    test::TempPrefix prefix;
    std::vector<Box> boxes;
    // Paths handed to the document opener, in call order.
    std::vector<std::string> opened;
    // Answers for the folder picker. Each call pops the front entry, and an empty queue answers
    // nullopt, as a cancelled dialog would.
    std::deque<std::filesystem::path> pickedFolders;
    // Created only by open(), after the test has prepared the prefix.
    std::unique_ptr<TfrmMain> window;

    // The program folder must exist before the window is constructed with it.
    Setup() { prefix.makeFolder(ProgramFolder); }
    ~Setup()
    {
        // The window goes first, while the prefix it reads from still exists. The application-wide
        // style sheet is then cleared, because a skin sets it on qApp, which outlives each test.
        window.reset();
        qApp->setStyleSheet({});
    }

    TfrmMain& open()
    {
        window = std::make_unique<TfrmMain>(prefix.env(), ProgramFolder);
        QtHost::Replacements replacements;
        // Answers without showing anything. An Ok-only box gets Ok, OkCancel gets Cancel, and any
        // other button set gets No, so a question never confirms an action.
        replacements.messageBox = [this](MessageKind kind, std::string_view text, MessageButtons buttons) {
            boxes.push_back({kind, std::string(text), buttons});
            return buttons == MessageButtons::Ok ? MessageAnswer::Ok
                   : buttons == MessageButtons::OkCancel ? MessageAnswer::Cancel
                                                         : MessageAnswer::No;
        };
        replacements.pickFolder = [this](std::string_view) -> std::optional<std::filesystem::path> {
            if (pickedFolders.empty())
                return std::nullopt;
            auto folder = pickedFolders.front();
            pickedFolders.pop_front();
            return folder;
        };
        window->host().setReplacements(std::move(replacements));
        // Records the path and reports success, so nothing is actually launched.
        window->setDocumentOpener([this](std::string_view path) {
            opened.emplace_back(path);
            return true;
        });
        // Shown so that isVisible, which requires every ancestor to be visible, can tell the
        // panels apart.
        window->show();
        return *window;
    }

    // Looks up a descendant by objectName anywhere in the window. It returns null when there is
    // none, and one of them when the name repeats.
    template <typename T = QWidget>
    T* find(const char* name) const
    {
        return window->findChild<T*>(name);
    }
    // A navigation button: its section frame and its objectName within it.
    QToolButton* navigationButton(const char* section, const char* button) const
    {
        // Section frames reuse button names (sSpeedButton1 exists in frmCleaners, frmSystem and
        // frmFile), so the search is limited to one frame. A missing frame gives null.
        QWidget* frame = find(section);
        return frame ? frame->findChild<QToolButton*>(button) : nullptr;
    }
    // A panel on a hidden page of the stack counts as hidden, because isVisible also checks its
    // parents.
    QStringList visiblePanels() const
    {
        QStringList names;
        for (const char* name : PanelNames)
            if (QWidget* panel = find(name); panel && panel->isVisible())
                names << name;
        return names;
    }
    // Checks every row whose first column equals caption exactly. With no match the list is left
    // as it was.
    void checkPathRow(std::string_view caption)
    {
        CheckList& paths = window->driveCleaner().lvDCDrive();
        for (size_t row = 0; row < paths.rowCount(); ++row)
            if (paths.cell(row, 0) == caption)
                paths.setChecked(row, true);
    }
    // True if any recorded box had exactly this text.
    bool shown(std::string_view text) const
    {
        for (const Box& box : boxes)
            if (box.text == text)
                return true;
        return false;
    }
    // Junk for a search of C:\ long enough to process window messages many times.
    void writeJunk(int files)
    {
        // For example, 40 gives file0.tmp to file39.tmp in one folder, which is the 40 result rows
        // the search test expects.
        for (int i = 0; i < files; ++i)
            prefix.writeFile("C:\\junk\\file" + std::to_string(i) + ".tmp", "x");
    }
};

// Runs action inside the next modal dialog, once it is up.
void inNextModal(std::function<void(QWidget*)> action)
{
    // The zero-delay timer only fires once an event loop runs, which is the modal dialog's own
    // loop started by the caller's click. QTRY_VERIFY polls until the dialog is up. If it fails,
    // it returns from the lambda without running action. action must close the dialog, or the
    // click that opened it never returns.
    QTimer::singleShot(0, qApp, [action = std::move(action)] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        action(QApplication::activeModalWidget());
    });
}

} // namespace

// Slots run in order of declaration. Setup's destructor restores qApp, the only state the slots
// share.
class TfrmMainTest : public QObject {
    Q_OBJECT

private slots:
    void firstStartShowsTheDriveCleanerAndCreatesTheSettingsKey()
    {
        Setup setup;
        // The key is absent beforehand, which proves that opening the window creates it.
        QVERIFY(!setup.prefix.env().registry().keyExists(RegRoot::CurrentUser, SettingsKey));
        TfrmMain& window = setup.open();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Non-empty, so the title comparison below cannot pass with an empty version suffix.
        QVERIFY(!Shell::FileVersion().empty());
        QCOMPARE(window.windowTitle(), QString::fromStdString("Brindlewharf Tidewick " + Shell::FileVersion()));
        QCOMPARE(setup.visiblePanels(), QStringList{"pnlDC"});
        auto* bar = setup.find<QToolBox>("barMenu");
        QCOMPARE(bar->currentWidget()->objectName(), QString("frmCleaners"));
        QVERIFY(setup.navigationButton("frmCleaners", "sSpeedButton1")->isChecked());
        QCOMPARE(setup.navigationButton("frmCleaners", "sSpeedButton1")->text(), QString("Disk clean"));

        // The path list was filled: drive C: of the prefix.
        const CheckList& paths = window.driveCleaner().lvDCDrive();
        // Row 0 is the prefix's own C: drive.
        QVERIFY(paths.rowCount() >= 1);
        QCOMPARE(QString::fromStdString(std::string(paths.cell(0, 0))), QString("C:\\"));
        QVERIFY(!window.state().drives.empty());

        Registry& registry = setup.prefix.env().registry();
        const std::optional<RegKey> key = registry.openKey(RegRoot::CurrentUser, SettingsKey);
        QVERIFY(key.has_value());
        QCOMPARE(key->readString("Skin name"), std::string("Neutral"));
        QCOMPARE(key->readInteger("Remove method"), 1u);
        QCOMPARE(key->readInteger("Remove scan"), 0u);
        QVERIFY(key->hasValue("Remove folder"));
        QCOMPARE(key->readString("Remove folder"), std::string());
        QCOMPARE(key->readString("DF mode"), std::string("mode 1"));
        // Exactly the five values above, so the first start writes nothing else.
        QCOMPARE(key->valueCount(), 5u);

        // The first start's skin "opus.asz" is unknown: the plain look.
        QCOMPARE(window.skinEngine().activeSkinName(), std::string("Neutral"));
        // Skins are looked up in the Skins subfolder of the program folder passed to the window.
        QCOMPARE(window.skinEngine().skinFolder(), std::string(ProgramFolder) + "\\Skins");
        QCOMPARE(window.state().ProgramFolder, std::string(ProgramFolder));
        QVERIFY(!window.state().SearchStopped);
        // Nothing was shown after the replacements were installed.
        QVERIFY(setup.boxes.empty());
    }

    void theWindowHasItsDesignSizesAndSections()
    {
        Setup setup;
        TfrmMain& window = setup.open();
        QCOMPARE(window.size(), QSize(700, 600));
        QCOMPARE(window.minimumSize(), QSize(600, 545));
        QCOMPARE(setup.find("pnlHeader")->height(), 41);
        QCOMPARE(setup.find("barMenu")->width(), 131);
        auto* bar = setup.find<QToolBox>("barMenu");
        QCOMPARE(bar->count(), 3);
        QCOMPARE(bar->itemText(0), QString("Cleaners"));
        QCOMPARE(bar->itemText(1), QString("System"));
        // The doubled ampersand is the escaped caption as stored in the tool box. The header
        // lookup in a later test strips every '&' before comparing.
        QCOMPARE(bar->itemText(2), QString("Files&&Folders"));
        const char* const header[] = {"btnSettings", "btnAbout", "btnHelp", "btnExit"};
        const char* const captions[] = {"Settings", "About", "Help", "Exit"};
        // Starts at -1 so a first button at x = 0 still passes the strictly-greater check.
        int left = -1;
        for (int i = 0; i < 4; ++i) {
            auto* button = setup.find<QToolButton>(header[i]);
            QVERIFY2(button, header[i]);
            QCOMPARE(button->text(), QString(captions[i]));
            // Left to right in this order.
            QVERIFY(button->x() > left);
            left = button->x();
        }
        auto* status = setup.find<MainStatusBar>("sBar");
        QVERIFY(status);
        QCOMPARE(status->panel(0)->width(), 150);
        QCOMPARE(setup.find("sBarPanel1")->width(), 30);
        QVERIFY(setup.find("Anim"));
    }

    // One row per entry of PanelNames, naming the header each panel must carry.
    void everyPanelStartsWithItsHeader_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::newRow("pnlDC") << "pnlDC" << "Drive cleaner" << "Help you to remove junk files";
        QTest::newRow("pnlOC") << "pnlOC" << "Other clean" << "Help you to delete files from special folders";
        QTest::newRow("pnlInternetClean") << "pnlInternetClean" << "Internet clean"
                                          << "Help you to delete temp Internet files";
        QTest::newRow("RegCleaner") << "RegCleaner" << "Registry clean" << "Help you to clean Windows Registry";
        QTest::newRow("pnlSU") << "pnlSU" << "Startup manager"
                               << "Help you to manage program, which started at Windows start";
        QTest::newRow("pnlUI") << "pnlUI" << "Uninstall software" << "Help you to uninstall software";
        QTest::newRow("pnlDF") << "pnlDF" << "Duplicate finder" << "Help you to find duplicate of files";
        QTest::newRow("pnlSD") << "pnlSD" << "Shortcut doctor" << "Help you to find and repair broken shortcuts";
        QTest::newRow("pnlFW") << "pnlFW" << "File wiper" << "Help you to securely wipe file";
        QTest::newRow("pnlAM") << "pnlAM" << "Attribute manager" << "Help you to change file and folder attribute";
    }
    void everyPanelStartsWithItsHeader()
    {
        QFETCH(QString, panel);
        QFETCH(QString, title);
        QFETCH(QString, description);
        Setup setup;
        setup.open();
        // The first PanelHeader found anywhere below the panel is the one checked.
        QWidget* widget = setup.find(panel.toUtf8().constData());
        QVERIFY(widget);
        auto* header = widget->findChild<PanelHeader*>();
        QVERIFY(header);
        QCOMPARE(header->title(), title);
        QCOMPARE(header->description(), description);
    }

    // Each navigation button shows its panel alone and sets the down states of its group.
    void choosingAToolShowsOnlyItsPanel_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("panel");
        QTest::newRow("Disk clean") << "frmCleaners" << "sSpeedButton1" << "Disk clean" << "pnlDC";
        QTest::newRow("System clean") << "frmCleaners" << "sSpeedButton2" << "System clean" << "pnlOC";
        QTest::newRow("Internet clean") << "frmCleaners" << "sSpeedButton4" << "Internet clean" << "pnlInternetClean";
        QTest::newRow("Duplicate clean") << "frmCleaners" << "sSpeedButton3" << "Duplicate clean" << "pnlDF";
        QTest::newRow("Registry clean") << "frmCleaners" << "sSpeedButton5" << "Registry clean" << "RegCleaner";
        QTest::newRow("Startup manager") << "frmSystem" << "sSpeedButton1" << "Startup manager" << "pnlSU";
        QTest::newRow("Uninstaller") << "frmSystem" << "sSpeedButton2" << "Uninstaller" << "pnlUI";
        QTest::newRow("Shortcut doctor") << "frmSystem" << "sSpeedButton3" << "Shortcut doctor" << "pnlSD";
        QTest::newRow("File attribute") << "frmFile" << "sSpeedButton1" << "File attribute" << "pnlAM";
        QTest::newRow("File wiper") << "frmFile" << "sSpeedButton2" << "File wiper" << "pnlFW";
    }
    void choosingAToolShowsOnlyItsPanel()
    {
        QFETCH(QString, section);
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(QString, panel);
        Setup setup;
        setup.open();
        QToolButton* target = setup.navigationButton(section.toUtf8().constData(), button.toUtf8().constData());
        QVERIFY(target);
        QCOMPARE(target->text(), caption);
        // click() emits its signals at once, so the panel switch is finished when it returns.
        target->click();
        QCOMPARE(setup.visiblePanels(), QStringList{panel});
        // Every section shows the shown tool's button down, the others up, in
        // every section of the bar.
        QVERIFY(target->isChecked());
        // Every tool button of every section is checked, not only those of the clicked button's
        // section.
        for (QToolButton* other : setup.find("barMenu")->findChildren<QToolButton*>())
            if (other != target)
                QVERIFY2(!other->isChecked(), qPrintable(other->text()));
    }

    void toolsChosenOneAfterTheOther_data()
    {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("panel");
        QTest::newRow("System clean after Disk clean") << QStringList{"Disk clean", "System clean"} << "pnlOC";
        QTest::newRow("Internet clean after System clean")
            << QStringList{"System clean", "Internet clean"} << "pnlInternetClean";
        // Crosses sections, File wiper then Uninstaller, before returning to a Cleaners tool.
        QTest::newRow("back to Disk clean") << QStringList{"File wiper", "Uninstaller", "Disk clean"} << "pnlDC";
    }
    void toolsChosenOneAfterTheOther()
    {
        QFETCH(QStringList, captions);
        QFETCH(QString, panel);
        Setup setup;
        setup.open();
        for (const QString& caption : captions) {
            QToolButton* button = nullptr;
            // Found by caption because names repeat across sections. If a caption repeated, the
            // last match would win.
            for (QToolButton* candidate : setup.find("barMenu")->findChildren<QToolButton*>())
                if (candidate->text() == caption)
                    button = candidate;
            QVERIFY2(button, qPrintable(caption));
            button->click();
        }
        QCOMPARE(setup.visiblePanels(), QStringList{panel});
    }

    // Checks the order of the disk-clean fill. The drive rows must already be present when pnlDC
    // becomes the current page, and the folder rows must be added after that.
    void diskCleanShowsItsPanelAfterTheDriveRowsAndBeforeTheFolderRows()
    {
        Setup setup;
        // Gives the fill one folder row to add.
        setup.prefix.writeFile(std::string(ProgramFolder) + "\\config\\usrfldr.ini", "C:\\users\r\n");
        TfrmMain& window = setup.open();
        // Leaves pnlDC first, so the later Disk clean click changes the page and emits
        // currentChanged.
        setup.navigationButton("frmCleaners", "sSpeedButton2")->click();

        const CheckList& paths = window.driveCleaner().lvDCDrive();
        std::vector<std::string> typesWhenShown;
        auto* client = setup.find<QStackedWidget>("pnlClient");
        // Snapshots the type column at the moment pnlDC becomes current. Using the window as
        // context ends the connection along with the window.
        QObject::connect(client, &QStackedWidget::currentChanged, &window, [&] {
            if (client->currentWidget()->objectName() != "pnlDC")
                return;
            for (size_t row = 0; row < paths.rowCount(); ++row)
                typesWhenShown.emplace_back(paths.cell(row, DriveCleaner::TypeColumn));
        });
        setup.navigationButton("frmCleaners", "sSpeedButton1")->click();

        QVERIFY(!typesWhenShown.empty());
        // "-1" is the type of a folder row, as the path-list tests show, so no folder row existed
        // yet.
        QVERIFY2(std::find(typesWhenShown.begin(), typesWhenShown.end(), "-1") == typesWhenShown.end(),
                 "the folder rows come after the panel is shown");
        // After the click the folder row from the file is last.
        QCOMPARE(QString::fromStdString(std::string(paths.cell(paths.rowCount() - 1, 0))), QString("C:\\users"));
    }

    // The one button down in the bar belongs to the panel shown, whatever the
    // order in which sections and tools are opened.
    void thePressedButtonAndTheShownPanelAlwaysAgree()
    {
        Setup setup;
        setup.open();
        auto* bar = setup.find<QToolBox>("barMenu");
        // Finds a section header of the tool box by its class name. Ampersands are removed from
        // both sides, so "Files&Folders" matches the stored "Files&&Folders".
        const auto header = [bar](const QString& title) -> QAbstractButton* {
            for (QAbstractButton* button : bar->findChildren<QAbstractButton*>())
                if (button->inherits("QToolBoxButton") && button->text().remove('&') == QString(title).remove('&'))
                    return button;
            return nullptr;
        };
        // Requires exactly one visible panel, and requires the checked buttons across all sections
        // to be exactly that panel's caption. Only the three panels visited here are mapped. Any
        // other panel maps to "?" and fails.
        const auto agree = [&](const char* step) {
            const QStringList panels = setup.visiblePanels();
            QStringList down;
            for (QToolButton* button : bar->findChildren<QToolButton*>())
                if (button->isChecked())
                    down << button->text();
            const QString expected = panels.value(0) == "pnlAM" ? "File attribute"
                                     : panels.value(0) == "pnlInternetClean" ? "Internet clean"
                                     : panels.value(0) == "pnlDC" ? "Disk clean" : "?";
            QVERIFY2(panels.size() == 1, step);
            QVERIFY2(down == QStringList{expected}, qPrintable(QString(step) + ": down " + down.join(", ") +
                                                               ", shown " + panels.join(", ")));
        };

        agree("at the start");
        setup.navigationButton("frmCleaners", "sSpeedButton4")->click();
        agree("after Internet clean");
        // Opening a section alone does not change the panel. pnlInternetClean stays shown and its
        // button stays down although its section is folded.
        header("Files&Folders")->click();
        QCOMPARE(bar->currentWidget()->objectName(), QString("frmFile"));
        agree("after opening Files&Folders");
        setup.navigationButton("frmFile", "sSpeedButton1")->click();
        agree("after File attribute");
        QVERIFY(setup.navigationButton("frmFile", "sSpeedButton1")->isChecked());
        // Back in Cleaners, Internet clean must now be up, since File attribute took over.
        header("Cleaners")->click();
        QCOMPARE(bar->currentWidget()->objectName(), QString("frmCleaners"));
        agree("after opening Cleaners again");
        QVERIFY(!setup.navigationButton("frmCleaners", "sSpeedButton4")->isChecked());
        QCOMPARE(setup.visiblePanels(), QStringList{"pnlAM"});
    }

    void registryCleanEmptiesStatusPanel2()
    {
        Setup setup;
        TfrmMain& window = setup.open();
        // StatusPanel::Details is panel 2 of sBar, the one the Registry clean button empties.
        window.host().setStatusText(StatusPanel::Details, "Searching in C:\\...");
        auto* details = setup.find<MainStatusBar>("sBar")->panel(2);
        QCOMPARE(details->text(), QString("Searching in C:\\..."));
        setup.navigationButton("frmCleaners", "sSpeedButton5")->click();
        QCOMPARE(details->text(), QString());
    }

    void duringASearchOnlyTheNavigationBarIsDisabled()
    {
        Setup setup;
        // Forty files keep the search processing events long enough for the timer to fire inside
        // it.
        setup.writeJunk(40);
        TfrmMain& window = setup.open();
        // The search needs a checked path, here the prefix's C: drive.
        setup.checkPathRow("C:\\");

        bool looked = false;
        bool navigationEnabled = true;
        bool headerEnabled = false;
        bool animationRunning = false;
        QString aboutCaption;
        // Queued before the search button is clicked. The click runs the whole search
        // synchronously, so this lambda fires from the search's own event processing.
        QTimer::singleShot(0, &window, [&] {
            // Inside the search, while it processes window messages.
            looked = window.driveCleaner().searching();
            navigationEnabled = setup.find("barMenu")->isEnabled();
            // Starts true and is ANDed over the four header buttons, so a single disabled button
            // makes it false.
            headerEnabled = true;
            for (const char* name : {"btnSettings", "btnAbout", "btnHelp", "btnExit"})
                headerEnabled = headerEnabled && setup.find(name)->isEnabled();
            animationRunning = setup.find<BusyIndicator>("Anim")->isActive();
            // Queued before the About click, which blocks in the dialog's loop until Escape closes
            // it. The search only continues after that.
            inNextModal([&](QWidget* dialog) {
                aboutCaption = dialog->windowTitle();
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
            setup.find<QToolButton>("btnAbout")->click();
        });
        // Returns only after the search has finished.
        setup.find<QPushButton>("btnDCSearch")->click();

        QVERIFY(looked);
        QVERIFY(!navigationEnabled);
        QVERIFY(headerEnabled);
        QVERIFY(animationRunning);
        QCOMPARE(aboutCaption, QString("About"));
        // The search went on after the About dialog and ended normally.
        QVERIFY(setup.find("barMenu")->isEnabled());
        QVERIFY(!setup.find<BusyIndicator>("Anim")->isActive());
        QVERIFY(setup.shown("Complete."));
        // One result row for each junk file.
        QCOMPARE(window.driveCleaner().lvDCResult().rowCount(), size_t(40));
        QCOMPARE(setup.find<MainStatusBar>("sBar")->panel(0)->text(), QString("Search done"));
    }

    void closingDuringASearchStopsItAndClosesAfterwards()
    {
        Setup setup;
        setup.writeJunk(40);
        TfrmMain& window = setup.open();
        setup.checkPathRow("C:\\");

        bool stillOpen = false;
        bool stopped = false;
        QTimer::singleShot(0, &window, [&] {
            // Closing from inside the running search only asks it to stop. The window stays
            // visible until the search unwinds.
            window.close();
            // Not closed under the running handler: the search was told to stop.
            stillOpen = window.isVisible();
            stopped = window.state().SearchStopped;
        });
        setup.find<QPushButton>("btnDCSearch")->click();

        QVERIFY(stillOpen);
        QVERIFY(stopped);
        QVERIFY(!window.driveCleaner().searching());
        QVERIFY(!setup.shown("Complete."));
        QCOMPARE(setup.find<MainStatusBar>("sBar")->panel(0)->text(), QString("Canceled by user"));
        // The deferred close happens after the click returns, so the check polls for it.
        QTRY_VERIFY(!window.isVisible());
        // FormClose freed the drive list.
        QVERIFY(window.state().drives.empty());
    }

    void exitClosesTheWindow()
    {
        Setup setup;
        TfrmMain& window = setup.open();
        // Waits until the window is on screen, so the Exit click closes a window that is really
        // showing.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        setup.find<QToolButton>("btnExit")->click();
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(setup.boxes.empty());
    }

    void escapeClosesAboutAndEveryClickOpensAFreshOne()
    {
        Setup setup;
        TfrmMain& window = setup.open();
        // A QPointer becomes null once its dialog is deleted, which shows whether each dialog was
        // freed.
        QList<QPointer<QWidget>> dialogs;
        for (int click = 0; click < 2; ++click) {
            inNextModal([&](QWidget* dialog) {
                dialogs << dialog;
                QVERIFY(qobject_cast<TfrmAbout1*>(dialog));
                QCOMPARE(dialog->windowTitle(), QString("About"));
                QCOMPARE(dialog->size(), QSize(290, 261));
                // Neither minimize nor maximize buttons are offered.
                QVERIFY(!(dialog->windowFlags() & Qt::WindowMinimizeButtonHint));
                QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
                QCOMPARE(dialog->findChild<QLabel*>("lblProduct")->text(), QString("Brindlewharf Tidewick"));
                QCOMPARE(dialog->findChild<QLabel*>("lblVersion")->text(),
                         QString::fromStdString("Version: " + Shell::FileVersion()));
                QVERIFY(dialog->findChild<QLabel*>("imgBanner")->pixmap().width() > 0);
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
            setup.find<QToolButton>("btnAbout")->click();
            // The dialog closed and was freed when it closed.
            QCOMPARE(dialogs.size(), click + 1);
            // Already null when the click returns, so the dialog is deleted on close and not kept
            // for the next click.
            QVERIFY(dialogs.last().isNull());
        }
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(window.isVisible());
    }

    void aboutClosesWithOk()
    {
        Setup setup;
        setup.open();
        bool closedByOk = false;
        inNextModal([&](QWidget* dialog) {
            dialog->findChild<QPushButton*>("btnOK")->click();
            // Only reached because the OK click returned from inside the dialog's loop.
            closedByOk = true;
        });
        setup.find<QToolButton>("btnAbout")->click();
        QVERIFY(closedByOk);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void settingsOpensAModalDialog()
    {
        Setup setup;
        setup.open();
        QString caption;
        bool modal = false;
        inNextModal([&](QWidget* dialog) {
            caption = dialog->windowTitle();
            // Read while the dialog is up. isModal reports the modal property of the dialog.
            modal = dialog->isModal();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        setup.find<QToolButton>("btnSettings")->click();
        QCOMPARE(caption, QString("Settings"));
        QVERIFY(modal);
    }

    void helpWithoutTheHelpFileDoesNothing()
    {
        Setup setup;
        setup.open();
        setup.find<QToolButton>("btnHelp")->click();
        // Lets any queued work triggered by the click run before nothing is asserted.
        QCoreApplication::processEvents();
        QVERIFY(setup.opened.empty());
        QVERIFY(setup.boxes.empty());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void helpOpensTheHelpFileOfTheProgramFolder()
    {
        Setup setup;
        setup.prefix.writeFile(std::string(ProgramFolder) + "\\Tidewick.chm", "help");
        setup.open();
        setup.find<QToolButton>("btnHelp")->click();
        // The opener receives the full path of the help file in the program folder.
        QCOMPARE(setup.opened, std::vector<std::string>{std::string(ProgramFolder) + "\\Tidewick.chm"});
        QVERIFY(setup.boxes.empty());
    }

    void aPlatformErrorOfAHandlerIsShownAndTheProgramGoesOn()
    {
        Setup setup;
        TfrmMain& window = setup.open();
        QVERIFY(setup.boxes.empty());
        // The user folder file cannot be written: a folder stands in its place.
        std::filesystem::remove(setup.prefix.host(std::string(ProgramFolder) + "\\config\\usrfldr.ini"));
        setup.prefix.makeFolder(std::string(ProgramFolder) + "\\config\\usrfldr.ini");
        setup.pickedFolders.push_back(setup.prefix.host("C:\\users"));
        setup.find<QPushButton>("btnDCAddPath")->click();

        // Exactly one box, an Ok-only error naming the file that could not be written.
        QCOMPARE(setup.boxes.size(), size_t(1));
        QCOMPARE(int(setup.boxes[0].kind), int(MessageKind::Error));
        QCOMPARE(int(setup.boxes[0].buttons), int(MessageButtons::Ok));
        QCOMPARE(setup.boxes[0].text, "Unable to write to " + std::string(ProgramFolder) + "\\config\\usrfldr.ini");
        // The row added before the failure stays for this run.
        const CheckList& paths = window.driveCleaner().lvDCDrive();
        QCOMPARE(QString::fromStdString(std::string(paths.cell(paths.rowCount() - 1, 0))), QString("C:\\users"));

        // The program goes on: the next handler runs.
        setup.navigationButton("frmCleaners", "sSpeedButton2")->click();
        QCOMPARE(setup.visiblePanels(), QStringList{"pnlOC"});
        QVERIFY(window.isVisible());
    }

    // stored is written to the registry before start. active is the skin the engine reports.
    // styled says whether qApp's style sheet ends up non-empty. Built-in names match regardless of
    // letter case, a .qss file in Skins counts as a skin, and an unknown name falls back to the
    // plain look.
    void theStoredSkinIsAppliedAtStart_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("active");
        QTest::addColumn<bool>("styled");
        QTest::newRow("built-in") << "Harbour" << "Harbour" << true;
        QTest::newRow("other letter case") << "harbour" << "Harbour" << true;
        QTest::newRow("a skin file") << "Ocean" << "Ocean" << true;
        QTest::newRow("unknown") << "opus.asz" << "Neutral" << false;
        QTest::newRow("default") << "Neutral" << "Neutral" << false;
    }
    void theStoredSkinIsAppliedAtStart()
    {
        QFETCH(QString, stored);
        QFETCH(QString, active);
        QFETCH(bool, styled);
        Setup setup;
        setup.prefix.writeFile(std::string(ProgramFolder) + "\\Skins\\Ocean.qss", "QMainWindow { background: navy; }\r\n");
        // Creates the settings key with its defaults first, so only the skin name differs from a
        // normal start.
        EnsureSettingsKey(setup.prefix.env(), ProgramFolder);
        setup.prefix.env()
            .registry()
            .createKey(RegRoot::CurrentUser, SettingsKey)
            ->writeString("Skin name", stored.toStdString());
        TfrmMain& window = setup.open();
        QCOMPARE(QString::fromStdString(window.skinEngine().activeSkinName()), active);
        QCOMPARE(!qApp->styleSheet().isEmpty(), styled);
    }

    // An integer stored under "Skin name" gives the plain look without any message box.
    void aSkinNameOfAnotherTypeGivesThePlainLook()
    {
        Setup setup;
        EnsureSettingsKey(setup.prefix.env(), ProgramFolder);
        setup.prefix.env().registry().createKey(RegRoot::CurrentUser, SettingsKey)->writeInteger("Skin name", 7);
        TfrmMain& window = setup.open();
        QCOMPARE(window.skinEngine().activeSkinName(), std::string("Neutral"));
        QVERIFY(setup.boxes.empty());
    }
};

// QTEST_MAIN builds the application object and runs every slot. The moc include is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TfrmMainTest)
#include "tfrmmain_test.moc"
