#pragma once

#include <string>
#include <vector>

namespace tw {

// What the settings dialog needs of the skin engine: the skin folder, the names
// of the skins it offers, and the active skin. The window's engine draws with
// Qt style sheets; tests use a plain list.
class SkinCatalog {
public:
    virtual ~SkinCatalog() = default;

    // The folder whose skin files are listed, as a Windows path.
    virtual void setSkinFolder(std::string windowsFolder) = 0;
    virtual std::string currentSkinFolder() const = 0;
    // Names of the built-in skins and of the skins of the folder, sorted by name.
    virtual std::vector<std::string> availableSkins() const = 0;
    // Makes the named skin the active one; false, with the look unchanged, when
    // it does not exist or cannot be used.
    virtual bool setActiveSkin(const std::string& name) = 0;
    virtual std::string activeSkin() const = 0;
};

} // namespace tw
