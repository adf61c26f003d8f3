#include "screenshotdemo.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBox>
#include <QTreeView>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/tfrmmain.h"
#include "cleaner/drivecleaner.h"
#include "common/base/text.h"
#include "common/shell/shell.h"
#include "ui/kit/checklistmodel.h"
#include "ui/settings/tfrmsettings.h"
#include "app/tfrmabout1.h"

namespace tw {
namespace {

// One picture of the manual: a tool's panel after its navigation button was
// pressed and, where the tool has one, its search button. Path lists named in
// checkLists get their "C:\" row checked first. Controls that a panel does not
// have (yet) are skipped, so the picture then shows what the panel holds.
struct ToolShot {
    const char* file;
    int section;            // 0 "Cleaners", 1 "System", 2 "Files&&Folders"
    const char* sectionFrame;
    const char* button;     // the navigation button in its section frame
    const char* panel;
    std::vector<const char*> checkLists;
    const char* action;     // the panel's search button, or nullptr
};

const std::vector<ToolShot>& toolShots()
{
    static const std::vector<ToolShot> shots = {
        {"drive-cleaner.png", 0, "frmCleaners", "sSpeedButton1", "pnlDC", {"lvDCDrive"}, "btnDCSearch"},
        {"system-clean.png", 0, "frmCleaners", "sSpeedButton2", "pnlOC", {}, nullptr},
        {"internet-clean.png", 0, "frmCleaners", "sSpeedButton4", "pnlInternetClean", {}, nullptr},
        {"duplicate-finder.png", 0, "frmCleaners", "sSpeedButton3", "pnlDF", {"lvDFPath"}, "btnDFSearch"},
        {"registry-clean.png", 0, "frmCleaners", "sSpeedButton5", "RegCleaner", {}, "sBitBtn22"},
        {"startup-manager.png", 1, "frmSystem", "sSpeedButton1", "pnlSU", {}, nullptr},
        {"uninstaller.png", 1, "frmSystem", "sSpeedButton2", "pnlUI", {}, nullptr},
        {"shortcut-doctor.png", 1, "frmSystem", "sSpeedButton3", "pnlSD", {"lvSDPath"}, "btnSDSearch"},
        {"attribute-manager.png", 2, "frmFile", "sSpeedButton1", "pnlAM", {}, nullptr},
        {"file-wiper.png", 2, "frmFile", "sSpeedButton2", "pnlFW", {}, "sSpeedButton1"},
    };
    return shots;
}

// Waits with the event loop running until done() or the time is up.
void waitFor(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void settle(TfrmMain& window, int milliseconds = 300)
{
    for (auto* model : window.findChildren<CheckListModel*>())
        model->flush();
    waitFor([] { return false; }, milliseconds);
}

bool save(QWidget& widget, const QString& file)
{
    const bool saved = widget.grab().save(file, "PNG");
    std::fprintf(stderr, saved ? "screenshot written: %s\n" : "cannot write the screenshot %s\n",
                 file.toLocal8Bit().constData());
    return saved;
}

void checkCDrive(CheckList& list)
{
    for (size_t row = 0; row < list.rowCount(); ++row)
        if (equalsIgnoreCase(list.cell(row, 0), "C:\\"))
            list.setChecked(row, true);
}

// Boxes are answered without showing them: OK where that is the only button,
// the cautious answer where there is a choice, so that no demo deletes anything.
// A file-or-folder picker answers TIDEWICK_SCREENSHOT_PICK (the file wiper's
// choice); folder pickers are cancelled.
void answerDialogs(TfrmMain& window)
{
    QtHost::Replacements replacements;
    replacements.messageBox = [](MessageKind, std::string_view, MessageButtons buttons) {
        return buttons == MessageButtons::Ok         ? MessageAnswer::Ok
               : buttons == MessageButtons::OkCancel ? MessageAnswer::Cancel
                                                     : MessageAnswer::No;
    };
    replacements.pickFolder = [](std::string_view) { return std::optional<std::filesystem::path>(); };
    const QString pick = qEnvironmentVariable("TIDEWICK_SCREENSHOT_PICK");
    replacements.pickFileOrFolder = [pick](std::string_view) -> std::optional<std::filesystem::path> {
        if (pick.isEmpty())
            return std::nullopt;
        return std::filesystem::path(pick.toStdString());
    };
    window.host().setReplacements(std::move(replacements));
}

void takeToolShot(TfrmMain& window, const ToolShot& shot, const QString& folder)
{
    auto* bar = window.findChild<QToolBox*>("barMenu");
    QWidget* frame = window.findChild<QWidget*>(shot.sectionFrame);
    if (bar && frame)
        bar->setCurrentWidget(frame);
    if (auto* button = frame ? frame->findChild<QAbstractButton*>(shot.button) : nullptr)
        button->click();
    settle(window, 200);
    QWidget* panel = window.findChild<QWidget*>(shot.panel);
    if (panel) {
        for (const char* listName : shot.checkLists)
            if (auto* view = panel->findChild<QTreeView*>(listName))
                if (auto* model = qobject_cast<CheckListModel*>(view->model()))
                    checkCDrive(model->list());
        if (shot.action)
            if (auto* action = panel->findChild<QAbstractButton*>(shot.action); action && action->isEnabled()) {
                action->click();
                // A search on a worker thread ends when its button can be pressed again.
                waitFor([action] { return action->isEnabled(); }, 60000);
            }
    }
    settle(window, 400);
    save(window, folder + "/" + shot.file);
}

void takeSettingsShots(TfrmMain& window, const QString& folder)
{
    TfrmSettings dialog(window.environment(), window.host(), window.skinEngine(), window.state().ProgramFolder, &window);
    dialog.show();
    auto* pages = dialog.findChild<QTabWidget*>("sPageControl1");
    const std::pair<int, const char*> tabs[] = {
        {0, "settings-wildcards.png"}, {1, "settings-exceptions.png"},
        {2, "settings-removal.png"}, {3, "settings-program.png"}};
    for (const auto& [index, file] : tabs) {
        if (pages)
            pages->setCurrentIndex(index);
        waitFor([] { return false; }, 250);
        save(dialog, folder + "/" + file);
    }
    dialog.close();

    TfrmAbout1 about(QString::fromStdString(Shell::FileVersion()), &window);
    about.show();
    waitFor([] { return false; }, 250);
    save(about, folder + "/about.png");
    about.close();
}

// Every picture of the manual, one after the other, then the window closes.
void runManualDemo(TfrmMain& window, const QString& folder)
{
    QDir().mkpath(folder);
    answerDialogs(window);
    for (const ToolShot& shot : toolShots())
        takeToolShot(window, shot, folder);
    takeSettingsShots(window, folder);
    // Back to the drive cleaner with its findings for the window's picture.
    takeToolShot(window, toolShots().front(), folder);
    save(window, folder + "/window.png");
    // The same under the dark skin, then the look is put back.
    const std::string skin = window.skinEngine().activeSkinName();
    if (window.skinEngine().applySkin("Midnight")) {
        settle(window, 300);
        save(window, folder + "/window-midnight.png");
        window.skinEngine().applySkin(skin);
    }
    window.close();
}

void runDemo(TfrmMain& window, const QString& file)
{
    DriveCleaner& cleaner = window.driveCleaner();
    checkCDrive(cleaner.lvDCDrive());
    answerDialogs(window);
    if (auto* search = window.findChild<QPushButton*>("btnDCSearch"))
        search->click();

    // A few findings checked, as the user would before "Delete".
    CheckList& results = cleaner.lvDCResult();
    for (size_t row = 0; row < results.rowCount() && row < 5; row += 2)
        results.setChecked(row, true);

    // Let the lists announce their rows and the window repaint before the picture.
    for (auto* model : window.findChildren<CheckListModel*>())
        model->flush();
    QTimer::singleShot(400, &window, [w = &window, file] {
        save(*w, file);
        w->close();
    });
}

} // namespace

void ScheduleScreenshotDemo(TfrmMain& window)
{
    // The timers hold a pointer to the window, not the reference parameter,
    // which is gone once this function has returned.
    const QString folder = qEnvironmentVariable("TIDEWICK_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QTimer::singleShot(500, &window, [w = &window, folder] { runManualDemo(*w, folder); });
        return;
    }
    const QString file = qEnvironmentVariable("TIDEWICK_SCREENSHOT");
    if (file.isEmpty())
        return;
    QTimer::singleShot(500, &window, [w = &window, file] { runDemo(*w, file); });
}

} // namespace tw
