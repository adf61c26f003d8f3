#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/tool/mainstate.h"
#include "filetools/duplicatefinder.h"
#include "support/fakehost.h"
#include "support/tempprefix.h"

namespace tw::test {

// A duplicate finder over a throw-away prefix: drive C: holds the program folder
// "C:\Program Files\Tidewick", drive D: is an empty drive for the files a test
// searches, the group file holds one group "All" with the wildcard "*", and the
// window is a FakeHost.
class DuplicateFinderTest : public ::testing::Test {
protected:
    static constexpr std::string_view ProgramFolder = "C:\\Program Files\\Tidewick";

    DuplicateFinderTest();
    ~DuplicateFinderTest() override;

    Environment& env() { return prefix.env(); }
    DuplicateFinder& tool() { return *m_tool; }
    MainState& state() { return *m_state; }

    // Writes a file at a Windows path with these bytes.
    void file(std::string_view windowsPath, std::string_view bytes);
    // Replaces "\config\dfext.ini" with these lines and refills the group list.
    void useGroupLines(const std::vector<std::string>& lines);
    // "Add path" answered with this folder.
    void addPath(std::string_view windowsPath);
    // Adds the folders (each checked) and runs "Search"; the "Complete." box needs no script.
    void search(const std::vector<std::string>& folders);
    // The files of the result rows ("D:\a\x.bin") in list order.
    std::vector<std::string> rows() const;
    // Index of the row naming this file (fails when there is none).
    size_t row(std::string_view file) const;
    // The texts of the path list in order, with "+" before checked entries.
    std::vector<std::string> pathEntries() const;

    TempPrefix prefix;
    FakeHost host;

private:
    std::unique_ptr<MainState> m_state;
    std::unique_ptr<DuplicateFinder> m_tool;
};

} // namespace tw::test
