#pragma once

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/tooltable.h"
#include "cleaner/drivecleaner.h"
#include "common/tool/mainstate.h"
#include "common/tool/tool.h"
#include "ui/kit/qthost.h"
#include "ui/kit/skinengine.h"

class QStackedWidget;
class QToolBox;
class QToolButton;

namespace tw {

class Environment;
class MainStatusBar;
class NavigationSection;

// The main window: the header strip with "Settings", "About", "Help" and "Exit",
// the navigation bar barMenu with its three sections, the ten tool panels (one
// visible at a time) and the status bar sBar. It owns the state the tools share
// and the tools themselves, and is the Host they report to.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // The window over a machine; programFolder is the Windows path of the
    // executable's folder without trailing backslash. Runs FormCreate.
    TfrmMain(Environment& env, std::string programFolder, QWidget* parent = nullptr);
    ~TfrmMain() override;

    QtHost& host() { return m_host; }
    MainState& state() { return m_state; }
    SkinEngine& skinEngine() { return m_skins; }
    // The first tool of type T of the table (the window always has each tool once).
    template <class T>
    T& tool()
    {
        for (Slot& slot : m_tools)
            if (auto* found = dynamic_cast<T*>(slot.tool.get()))
                return *found;
        throw std::logic_error("no such tool");
    }
    DriveCleaner& driveCleaner() { return tool<DriveCleaner>(); }

    // How "Help" opens the help file; the shell's "open" unless replaced.
    void setDocumentOpener(std::function<bool(std::string_view)> opener) { m_openDocument = std::move(opener); }

    // --- handlers of the header buttons ---
    void btnSettingsClick();
    void btnAboutClick();
    void btnHelpClick();
    void btnExitClick();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // One tool of the table with its navigation button and its panel.
    struct Slot {
        std::unique_ptr<Tool> tool;
        NavigationSection* section = nullptr;
        QToolButton* button = nullptr;
        QWidget* panel = nullptr;
    };

    void FormCreate();
    void FormShow();
    void FormClose();

    QWidget* buildHeader();
    QToolBox* buildNavigation();
    QStackedWidget* buildPanels();
    // Creates the tools of ToolTable(), their panels and their buttons.
    void addTools();
    NavigationSection* sectionOf(NavigationGroup group) const;
    // Sets the down states and does the tool's opening work, which shows its panel.
    void chooseTool(const Slot& slot);
    // Shows the button of the shown panel down and every other button up.
    void showChosenTool();
    void applyStoredSkin();
    // The design's minimum size, or more when the controls need more.
    void fitMinimumSize();
    // True while a handler or a long operation of a tool is under way.
    bool busy() const;
    void retryClose();

    Environment& m_env;
    MainState m_state;
    QtHost m_host;
    SkinEngine m_skins;
    // The tools in the order of the table; the first is the one the window opens with.
    std::vector<Slot> m_tools;
    std::function<bool(std::string_view)> m_openDocument;

    MainStatusBar* m_statusBar = nullptr;
    QToolBox* m_barMenu = nullptr;
    QStackedWidget* m_panels = nullptr;
    NavigationSection* m_cleaners = nullptr;
    NavigationSection* m_system = nullptr;
    NavigationSection* m_files = nullptr;

    bool m_shownOnce = false;
    bool m_closeRequested = false;
    QTimer m_closeRetry;
    std::string m_creationError;
};

} // namespace tw
