/*
 * Starts the application in three steps. It makes sure the prefix folder exists, builds the
 * Environment over it and finds the Windows path of the executable's folder through the prefix's
 * drives. It then hands both to the main window and runs Qt's event loop. Either failure shows an
 * error box and exits with EXIT_FAILURE before any window is built.
 */
#include <QApplication>
#include <QMessageBox>

#include <cstdlib>

#include "common/machine/environment.h"
#include "common/machine/prefix.h"
#include "screenshotdemo.h"
#include "app/tfrmmain.h"
#include "common/machine/programfolder.h"

// Start of the program: the prefix, the machine over it, the main window, the message loop.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Brindlewharf Tidewick");
    QApplication::setStyle("Fusion");

    const std::filesystem::path prefix = tw::ChoosePrefixFolder();
    std::string error;
    // On failure EnsurePrefix leaves its reason in error, which the box shows next to the prefix
    // path.
    if (!tw::EnsurePrefix(prefix, &error)) {
        QMessageBox::critical(nullptr, "Error",
                              QString("Cannot create the prefix %1: %2")
                                  .arg(QString::fromStdString(prefix.string()), QString::fromStdString(error)));
        return EXIT_FAILURE;
    }
    tw::Environment env(prefix);

    const std::filesystem::path executableFolder = QCoreApplication::applicationDirPath().toStdString();
    // Empty when no drive of the prefix reaches the executable's folder; the window builds its
    // Skins folder and help file path from this value.
    const std::optional<std::string> programFolder = tw::ProgramFolderOf(env.fileSystem(), executableFolder);
    if (!programFolder) {
        QMessageBox::critical(nullptr, "Error",
                              QString("No drive of the prefix %1 reaches the program folder %2")
                                  .arg(QString::fromStdString(prefix.string()),
                                       QString::fromStdString(executableFolder.string())));
        return EXIT_FAILURE;
    }

    tw::TfrmMain window(env, *programFolder);
    // Does nothing unless a screenshot variable is set; its timer is started before show() and
    // fires once app.exec() runs the loop.
    tw::ScheduleScreenshotDemo(window);
    window.show();
    return app.exec();
}
