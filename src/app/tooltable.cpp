/*
 * Lists the ten tools the main window creates. Each entry gives the tool's navigation section,
 * button object name, caption and glyph, plus a factory for the tool over the shared context and
 * one for its panel. The window walks the list in order, so the order here is the order of buttons
 * within each section and of panels in the stack. The first entry is the tool the window opens
 * with. Button names repeat across sections, since each section numbers its own buttons from 1.
 */
#include "app/tooltable.h"

#include "cleaner/drivecleaner.h"
#include "common/tool/mainstate.h"
#include "filetools/attributemanager.h"
#include "filetools/duplicatefinder.h"
#include "filetools/filewiper.h"
#include "filetools/shortcutdoctor.h"
#include "startup/startupmanager.h"
#include "startup/uninstaller.h"
#include "system/internetclean.h"
#include "system/registrycleaner.h"
#include "system/systemclean.h"
#include "ui/cleaner/drivecleanerpanel.h"
#include "ui/filetools/attributemanagerpanel.h"
#include "ui/filetools/duplicatefinderpanel.h"
#include "ui/filetools/filewiperpanel.h"
#include "ui/filetools/shortcutdoctorpanel.h"
#include "ui/startup/startupmanagerpanel.h"
#include "ui/startup/uninstallerpanel.h"
#include "ui/system/internetcleanpanel.h"
#include "ui/system/registrycleanerpanel.h"
#include "ui/system/systemcleanpanel.h"

namespace tw {
std::vector<ToolEntry> ToolTable()
{
    using G = NavigationGroup;
    // Built anew on each call; every call's factories make new tools, and each tool goes to its
    // caller through the unique_ptr it returns.
    std::vector<ToolEntry> tools;
    // The Cleaners section numbers its buttons 1 Disk, 2 System, 3 Duplicate,
    // 4 Internet, 5 Registry; they show in the order below.
    tools.push_back({G::Cleaners, "sSpeedButton1", "Disk clean", ToolGlyph::DiskClean,
                     [](const ToolContext& c) { return std::make_unique<DriveCleaner>(c.env, c.host, c.state); },
                     [](Tool& tool, QWidget* parent) -> QWidget* {
                         // Only this panel gets an object name in the table, pnlDC; the other
                         // panel factories set none.
                         auto* panel = new DriveCleanerPanel(static_cast<DriveCleaner&>(tool), parent);
                         panel->setObjectName("pnlDC");
                         return panel;
                     }});
    tools.push_back({G::Cleaners, "sSpeedButton2", "System clean", ToolGlyph::SystemClean,
                     [](const ToolContext& c) { return std::make_unique<SystemClean>(c.env, c.host, c.state); },
                     [](Tool& tool, QWidget* parent) -> QWidget* {
                         // The static_cast relies on the panel factory getting the tool made by
                         // its own entry's factory; addTools passes that entry's slot.tool, so the
                         // types match.
                         return new SystemCleanPanel(static_cast<SystemClean&>(tool), parent);
                     }});
    // Button 4 is placed third and button 3 fourth, so name order and shown order differ only for
    // this pair.
    tools.push_back({G::Cleaners, "sSpeedButton4", "Internet clean", ToolGlyph::InternetClean,
                     [](const ToolContext& c) { return std::make_unique<InternetClean>(c.env, c.host, c.state); },
                     [](Tool& tool, QWidget* parent) -> QWidget* {
                         return new InternetCleanPanel(static_cast<InternetClean&>(tool), parent);
                     }});
    tools.push_back({G::Cleaners, "sSpeedButton3", "Duplicate clean", ToolGlyph::DuplicateClean,
                     [](const ToolContext& c) { return std::make_unique<DuplicateFinder>(c.env, c.host, c.state); },
                     [](Tool& tool, QWidget* parent) -> QWidget* {
                         return new DuplicateFinderPanel(static_cast<DuplicateFinder&>(tool), parent);
                     }});
    tools.push_back({G::Cleaners, "sSpeedButton5", "Registry clean", ToolGlyph::RegistryClean,
                     [](const ToolContext& c) { return std::make_unique<RegistryCleaner>(c.env, c.host, c.state); },
                     [](Tool& tool, QWidget* parent) -> QWidget* {
                         return new RegistryCleanerPanel(static_cast<RegistryCleaner&>(tool), parent);
                     }});

    // The System section starts again at sSpeedButton1; a button name is unique only within its
    // section.
    tools.push_back({G::System, "sSpeedButton1", "Startup manager", ToolGlyph::StartupManager,
                     [](const ToolContext& c) { return std::make_unique<StartupManager>(c.env, c.host, c.state); },
                     [](Tool& tool, QWidget* parent) -> QWidget* {
                         return new StartupManagerPanel(static_cast<StartupManager&>(tool), parent);
                     }});
    tools.push_back({G::System, "sSpeedButton2", "Uninstaller", ToolGlyph::Uninstaller,
                     [](const ToolContext& c) { return std::make_unique<Uninstaller>(c.env, c.host, c.state); },
                     [](Tool& tool, QWidget* parent) -> QWidget* {
                         return new UninstallerPanel(static_cast<Uninstaller&>(tool), parent);
                     }});
    tools.push_back({G::System, "sSpeedButton3", "Shortcut doctor", ToolGlyph::ShortcutDoctor,
                     [](const ToolContext& c) { return std::make_unique<ShortcutDoctor>(c.env, c.host, c.state); },
                     [](Tool& tool, QWidget* parent) -> QWidget* {
                         return new ShortcutDoctorPanel(static_cast<ShortcutDoctor&>(tool), parent);
                     }});

    // AttributeManager is the only tool built without the shared MainState; it gets the
    // environment and the host alone.
    tools.push_back({G::Files, "sSpeedButton1", "File attribute", ToolGlyph::FileAttribute,
                     [](const ToolContext& c) { return std::make_unique<AttributeManager>(c.env, c.host); },
                     [](Tool& tool, QWidget* parent) -> QWidget* {
                         return new AttributeManagerPanel(static_cast<AttributeManager&>(tool), parent);
                     }});
    // As the last entry, File wiper's panel is the last in the stack and its button is the second
    // in Files&Folders.
    tools.push_back({G::Files, "sSpeedButton2", "File wiper", ToolGlyph::FileWiper,
                     [](const ToolContext& c) { return std::make_unique<FileWiper>(c.env, c.host, c.state); },
                     [](Tool& tool, QWidget* parent) -> QWidget* {
                         return new FileWiperPanel(static_cast<FileWiper&>(tool), parent);
                     }});
    // Returned by value; the window keeps each created tool in its slot for the window's lifetime.
    return tools;
}

} // namespace tw
