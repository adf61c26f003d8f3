/*
 * Builds the duplicate finder fixture on a temporary prefix and drives the tool through the fake
 * host. Helpers queue the host's folder answer before pressing the tool's add-path button, and
 * rewrite the group file before refilling the group list. Results are read back from the tool's
 * result list and path list.
 */
#include "filetools/duplicatefinderfixture.h"

#include "common/base/text.h"
#include "config/checksettings.h"
#include "config/configpaths.h"

namespace tw::test {

DuplicateFinderTest::DuplicateFinderTest()
{
    prefix.addDrive('D');
    prefix.makeFolder(ProgramFolder);
    m_state = std::make_unique<MainState>(env().fileSystem());
    m_state->ProgramFolder = std::string(ProgramFolder);
    EnsureSettingsKey(env(), ProgramFolder);
    // The tool must exist before the group lines are written, because useGroupLines ends by
    // calling FillGroup on it.
    m_tool = std::make_unique<DuplicateFinder>(env(), host, *m_state);
    useGroupLines({"[All]", "1=*"});
}

DuplicateFinderTest::~DuplicateFinderTest() = default;

void DuplicateFinderTest::file(std::string_view windowsPath, std::string_view bytes)
{
    prefix.writeFile(windowsPath, bytes);
}

void DuplicateFinderTest::useGroupLines(const std::vector<std::string>& lines)
{
    prefix.writeFile(ConfigPath::configFile(ProgramFolder, ConfigPath::FileGroupFile), joinLinesCrLf(lines));
    tool().FillGroup();
}

void DuplicateFinderTest::addPath(std::string_view windowsPath)
{
    // The answer is queued first so that the folder dialog opened by the click receives it.
    host.answerFolder(std::string(windowsPath));
    tool().sBitBtn9Click();
}

void DuplicateFinderTest::search(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders)
        addPath(folder);
    tool().btnDFSearchClick();
}

std::vector<std::string> DuplicateFinderTest::rows() const
{
    std::vector<std::string> files;
    for (size_t r = 0; r < m_tool->lvDFRes().rowCount(); ++r)
        files.push_back(m_tool->rowFile(r));
    return files;
}

size_t DuplicateFinderTest::row(std::string_view file) const
{
    for (size_t r = 0; r < m_tool->lvDFRes().rowCount(); ++r) {
        if (m_tool->rowFile(r) == file)
            return r;
    }
    // ADD_FAILURE marks the test as failed without stopping it, so an index is still returned to
    // the caller.
    ADD_FAILURE() << "no result row for " << file;
    return 0;
}

std::vector<std::string> DuplicateFinderTest::pathEntries() const
{
    std::vector<std::string> entries;
    CheckList& paths = m_tool->lvDFPath();
    for (size_t r = 0; r < paths.rowCount(); ++r)
        entries.push_back((paths.checked(r) ? "+" : "") + std::string(paths.cell(r, 0)));
    return entries;
}

} // namespace tw::test
