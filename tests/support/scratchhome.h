#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/shell/hosttree.h"

namespace tw::test {

// A throw-away folder with a home of its own, for tests and benchmarks: while it
// lives, HOME, XDG_DATA_HOME and XDG_CONFIG_HOME point below root()/home, so
// nothing can reach the real home, trash or prefix; the end restores them. The
// owner removes the folder with remove() while what it built there still exists.
class ScratchHome {
public:
    // A new folder /tmp/<name>-XXXXXX (canonical, so host paths compare equal).
    explicit ScratchHome(const std::string& name)
    {
        std::string pattern = "/tmp/" + name + "-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder: " + std::string(std::strerror(errno)));
        m_root = std::filesystem::canonical(pattern);
        m_home = m_root / "home";
        std::filesystem::create_directories(m_home / ".local" / "share");
        for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(variable);
            m_saved.push_back({variable, value != nullptr, value ? value : ""});
        }
        ::setenv("HOME", m_home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_home / ".local" / "share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_home / ".config").c_str(), 1);
    }

    ~ScratchHome()
    {
        for (const Saved& saved : m_saved) {
            if (saved.present)
                ::setenv(saved.name, saved.value.c_str(), 1);
            else
                ::unsetenv(saved.name);
        }
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    const std::filesystem::path& home() const { return m_home; }

    // Removes the folder and everything in it (links as links, unreadable folders
    // opened up, never into another file system); false with the reason when
    // something stayed.
    bool remove(std::string* error) const { return removeHostTree(m_root, error); }

private:
    struct Saved {
        const char* name;
        bool present;
        std::string value;
    };
    std::filesystem::path m_root;
    std::filesystem::path m_home;
    std::vector<Saved> m_saved;
};

} // namespace tw::test
