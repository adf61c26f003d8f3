/*
 * Implements the TempPrefix test machine. The scratch home supplies the folder and the environment
 * variables, EnsurePrefix lays down the prefix skeleton, and an Environment is opened over it on
 * first use. Calls that change drives or registry files retire the current Environment so the next
 * use reloads. cleanUp drops every machine before removing the folder.
 */
#include "support/tempprefix.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/machine/prefix.h"
#include "common/shell/hosttree.h"

namespace tw::test {

namespace fs = std::filesystem;

TempPrefix::TempPrefix()
    : m_scratch("tidewick-test"), m_root(m_scratch.root()), m_home(m_scratch.home()), m_prefix(m_root / "prefix")
{
    std::string error;
    // A constructor that throws runs no destructor, so the folder is removed here before the
    // exception leaves.
    if (!EnsurePrefix(m_prefix, &error)) {
        cleanUp();
        throw std::runtime_error("cannot create the test prefix: " + error);
    }
    // Drive Z: would show the host's root to the test: drive C: only.
    fs::remove(m_prefix / "dosdevices" / "z:");
}

TempPrefix::~TempPrefix() { cleanUp(); }

void TempPrefix::cleanUp()
{
    // Every machine, retired ones included, is dropped before the folder it was opened over is
    // removed.
    m_env.reset();
    m_retired.clear();
    std::string error;
    // Failures are reported rather than thrown, because this also runs from the destructor.
    if (!m_scratch.remove(&error))
        ADD_FAILURE() << "the test folder was not removed completely: " << error;
}

Environment& TempPrefix::env()
{
    if (!m_env)
        m_env = std::make_unique<Environment>(m_prefix, Trash(homeTrash(), {m_root}));
    return *m_env;
}

void TempPrefix::reopen()
{
    // Before the first env() call there is nothing to retire. Either way, the next env() builds a
    // fresh machine.
    if (m_env)
        m_retired.push_back(std::move(m_env));
}

fs::path TempPrefix::homeTrash() const { return m_home / ".local" / "share" / "Trash"; }

fs::path TempPrefix::addDrive(char letter, fs::path target)
{
    // 'D' gives the host folder drive_d and the link d:.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (target.empty())
        target = m_root / (std::string("drive_") + lower);
    fs::create_directories(target);
    const fs::path link = m_prefix / "dosdevices" / (std::string(1, lower) + ":");
    // A letter that is already linked is relinked, because create_symlink fails on an existing
    // name.
    fs::remove(link);
    fs::create_symlink(target, link);
    reopen();
    return target;
}

void TempPrefix::useFixtureHives()
{
    for (const char* name : {"system.reg", "user.reg", "userdef.reg"})
        fs::copy_file(FixtureFolder() / name, m_prefix / name, fs::copy_options::overwrite_existing);
    reopen();
}

fs::path TempPrefix::host(std::string_view windowsPath)
{
    const std::optional<fs::path> path = env().fileSystem().hostPath(windowsPath);
    // An empty path is the failure answer; writeFile and makeFolder check for it and then touch
    // nothing.
    if (!path) {
        ADD_FAILURE() << "no host path for " << windowsPath;
        return {};
    }
    return *path;
}

fs::path TempPrefix::writeFile(std::string_view windowsPath, std::string_view bytes)
{
    const fs::path path = host(windowsPath);
    if (path.empty())
        return path;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream is checked after close, so a failed final flush also counts as a failure.
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
    return path;
}

fs::path TempPrefix::makeFolder(std::string_view windowsPath)
{
    const fs::path path = host(windowsPath);
    if (!path.empty())
        fs::create_directories(path);
    return path;
}

fs::path FixtureFolder() { return fs::path(TIDEWICK_FIXTURE_DIR) / "wine-prefix"; }

} // namespace tw::test
