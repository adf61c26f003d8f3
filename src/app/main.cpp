#include <QApplication>
#include <QMessageBox>

#include <cstdlib>
#include <system_error>

#include "app/screenshotdemo.h"
#include "app/tfrmmain.h"
#include "common/machine/environment.h"
#include "common/machine/prefix.h"
#include "common/machine/programfolder.h"

namespace {

namespace fs = std::filesystem;

// The skins and the manual an installation or the source tree brings, as
// Windows paths of the machine (drive Z: reaches every host path).
tw::InstalledFiles installedFiles(const tw::FileSystem& fileSystem, const fs::path& executableFolder)
{
    tw::InstalledFiles installed;
    std::vector<fs::path> manuals;
    if (const std::optional<fs::path> data = tw::InstalledDataFolder(executableFolder)) {
        if (auto skins = fileSystem.windowsPath(*data / "skins"))
            installed.skinFolders.push_back(*skins);
        manuals.push_back(executableFolder.parent_path() / "share" / "doc" / "brindlewharf-tidewick" / "manual" /
                          "index.html");
    }
#ifdef TIDEWICK_SOURCE_MANUAL
    // A build run from its build tree opens the manual of its sources.
    manuals.emplace_back(TIDEWICK_SOURCE_MANUAL);
#endif
    for (const fs::path& manual : manuals) {
        std::error_code error;
        if (!fs::is_regular_file(manual, error))
            continue;
        if (auto path = fileSystem.windowsPath(manual)) {
            installed.manual = *path;
            break;
        }
    }
    return installed;
}

} // namespace

// Start of the program: the prefix, the machine over it, the main window, the message loop.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Brindlewharf Tidewick");
    QApplication::setDesktopFileName("brindlewharf-tidewick");
    QApplication::setStyle("Fusion");

    const fs::path prefix = tw::ChoosePrefixFolder();
    std::string error;
    if (!tw::EnsurePrefix(prefix, &error)) {
        QMessageBox::critical(nullptr, "Error",
                              QString("Cannot create the prefix %1: %2")
                                  .arg(QString::fromStdString(prefix.string()), QString::fromStdString(error)));
        return EXIT_FAILURE;
    }
    tw::Environment env(prefix);

    const fs::path executableFolder = QCoreApplication::applicationDirPath().toStdString();
    const fs::path programHostFolder = tw::ChooseProgramHostFolder(executableFolder);
    const std::optional<std::string> programFolder = tw::ProgramFolderOf(env.fileSystem(), programHostFolder);
    if (!programFolder) {
        QMessageBox::critical(nullptr, "Error",
                              QString("No drive of the prefix %1 reaches the program folder %2")
                                  .arg(QString::fromStdString(prefix.string()),
                                       QString::fromStdString(programHostFolder.string())));
        return EXIT_FAILURE;
    }

    tw::TfrmMain window(env, *programFolder, nullptr, installedFiles(env.fileSystem(), executableFolder));
    tw::ScheduleScreenshotDemo(window);
    window.show();
    return app.exec();
}
