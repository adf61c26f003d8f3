#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "config/skincatalog.h"

namespace tw {

class FileSystem;

// The look of every window: a skin is a Qt style sheet, either built into the
// program ("Neutral", the plain look, "Harbour" and the dark "Midnight") or read from a "<name>.qss"
// file of the skin folder. Applying one restyles the whole application.
class SkinEngine : public SkinCatalog {
public:
    // The skin that stands for the plain look.
    static constexpr const char* DefaultSkin = "Neutral";

    // An engine that reads skin files through the machine's file system; the
    // plain look is active until a skin is applied.
    explicit SkinEngine(const FileSystem& fileSystem);

    // The folder whose skin files are listed, as a Windows path ("" for none).
    const std::string& skinFolder() const { return m_folder; }

    // Names of the built-in skins and of the skin files of the folder, sorted by
    // name without regard to case; a file named like a built-in skin is not listed.
    std::vector<std::string> skinNames() const;

    // Makes the named skin (compared without regard to case) the active one; false,
    // with the look unchanged, when no such skin exists, its file cannot be read
    // or Qt rejects its style sheet.
    bool applySkin(const std::string& name);
    // The active skin's name as listed.
    const std::string& activeSkinName() const { return m_active; }

    // SkinCatalog: the same operations for the settings dialog.
    void setSkinFolder(std::string windowsFolder) override { m_folder = std::move(windowsFolder); }
    std::string currentSkinFolder() const override { return m_folder; }
    std::vector<std::string> availableSkins() const override { return skinNames(); }
    bool setActiveSkin(const std::string& name) override { return applySkin(name); }
    std::string activeSkin() const override { return m_active; }

    // Folders searched after the skin folder, such as the skins installed with
    // the program (share/brindlewharf-tidewick/skins); Windows paths.
    void setInstalledSkinFolders(std::vector<std::string> folders) { m_installedFolders = std::move(folders); }

private:
    struct SkinFile {
        std::string name;
        std::string path;
    };
    // The skin files of the skin folder and then of the installed folders; a
    // name listed once (a built-in skin or an earlier file wins).
    std::vector<SkinFile> skinFiles() const;
    std::optional<QString> readSkinFile(const std::string& path) const;

    const FileSystem& m_fileSystem;
    std::string m_folder;
    std::vector<std::string> m_installedFolders;
    std::string m_active = DefaultSkin;
};

} // namespace tw
