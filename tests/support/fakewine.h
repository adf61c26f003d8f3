#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/hostfiles.h"

namespace tw::test {

// A stand-in `wine` first on PATH for one test: it records WINEPREFIX and its
// arguments, one per line, into a log file beside it. Without install() PATH
// holds no `wine` at all (only the standard system folders stay, and those are
// checked to hold none), so a test can see what happens when Wine is missing.
class FakeWine {
public:
    explicit FakeWine(const std::filesystem::path& folder) : m_bin(folder / "fake-bin"), m_log(folder / "wine.log")
    {
        std::filesystem::create_directories(m_bin);
        const char* path = std::getenv("PATH");
        m_savedPath = path ? path : "";
        m_hadPath = path != nullptr;
    }
    ~FakeWine()
    {
        if (m_hadPath)
            ::setenv("PATH", m_savedPath.c_str(), 1);
        else
            ::unsetenv("PATH");
    }
    FakeWine(const FakeWine&) = delete;
    FakeWine& operator=(const FakeWine&) = delete;

    // Puts the recording `wine` (and a recording `xdg-open`, logging to
    // "xdg-open.log") first on PATH.
    void install()
    {
        writeRecorder("wine", m_log);
        writeRecorder("xdg-open", m_log.parent_path() / "xdg-open.log");
        ::setenv("PATH", (m_bin.string() + ":" + m_savedPath).c_str(), 1);
    }
    // PATH with only the fake folder (holding no wine): Wine is not installed.
    void hideWine() { ::setenv("PATH", m_bin.string().c_str(), 1); }

    // The recorded lines, waiting up to five seconds for the started program to
    // write them; empty when it never ran.
    std::vector<std::string> waitForLog(const char* program = "wine") const
    {
        const std::filesystem::path log = m_log.parent_path() / (std::string(program) + ".log");
        for (int i = 0; i < 500 && !std::filesystem::exists(log); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        std::string text = readHostFile(log);
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return lines;
    }
    bool ran() const { return std::filesystem::exists(m_log); }
    const std::filesystem::path& folder() const { return m_bin; }

private:
    void writeRecorder(const char* name, const std::filesystem::path& log)
    {
        const std::filesystem::path script = m_bin / name;
        writeHostFile(script, "#!/bin/sh\n{ printf '%s\\n' \"WINEPREFIX=$WINEPREFIX\"; for a in \"$@\"; do printf 'ARG=%s\\n' \"$a\"; "
                              "done; } > '" + log.string() + ".tmp' && mv '" + log.string() + ".tmp' '" + log.string()
                                  + "'\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    std::filesystem::path m_bin;
    std::filesystem::path m_log;
    std::string m_savedPath;
    bool m_hadPath = false;
};

} // namespace tw::test
