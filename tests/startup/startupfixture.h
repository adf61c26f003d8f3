/*
 * Sets up a start-up manager over a throw-away prefix and gives tests short ways to write and read
 * Run values, read and write store files and read the list as text. rebuild() makes MainState and
 * the manager anew; it runs once in the constructor, and tests call it again after prefix.reopen()
 * so the tool works on the reread machine. The manager is given *m_state, which is why the two are
 * reset and made in that order.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "common/machine/environment.h"
#include "common/registry/registry.h"
#include "common/tool/mainstate.h"
#include "startup/startupmanager.h"
#include "support/fakehost.h"
#include "support/tempprefix.h"

namespace tw::test {

// A start-up manager over a throw-away prefix whose program folder is
// "C:\Program Files\Tidewick", with a FakeHost as its window.
class StartupTest : public ::testing::Test {
protected:
    static constexpr std::string_view ProgramFolder = "C:\\Program Files\\Tidewick";

    StartupTest() { rebuild(); }

    // Makes the tool anew over the machine as it is now (after prefix.reopen()).
    void rebuild()
    {
        // The manager goes first, since it was built over the state that is about to be destroyed.
        m_tool.reset();
        m_state.reset();
        prefix.makeFolder(ProgramFolder);
        // The program folder exists before the state and the manager are made over it; the store
        // files live below it.
        m_state = std::make_unique<MainState>(prefix.env().fileSystem());
        m_state->ProgramFolder = std::string(ProgramFolder);
        m_tool = std::make_unique<StartupManager>(prefix.env(), host, *m_state);
    }

    Environment& env() { return prefix.env(); }
    StartupManager& tool() { return *m_tool; }
    MainState& state() { return *m_state; }

    void setText(RegRoot root, std::string_view key, std::string_view name, std::string_view text,
                 uint32_t type = RegType::Sz)
    {
        // Makes the key when it is missing; the dereference expects the creation to succeed.
        RegKey regKey = *env().registry().createKey(root, key);
        if (type == RegType::ExpandSz)
            regKey.writeExpandString(name, text);
        else
            regKey.writeString(name, text);
    }
    std::optional<RegValue> value(RegRoot root, std::string_view key, std::string_view name)
    {
        const std::optional<RegKey> regKey = env().registry().openKey(root, key);
        // Empty when the key is missing, not only when the value is.
        return regKey ? regKey->readValue(name) : std::nullopt;
    }

    std::string startupFolder(bool allUsers)
    {
        return env().shell().SpecialFolderPath(allUsers ? Csidl::CommonStartUp : Csidl::StartUp);
    }
    std::string storeFile(std::string_view name)
    {
        // Example: storeFile("currRun.ini") gives C:\Program Files\Tidewick\config\Disabled
        // Registry\currRun.ini.
        return std::string(ProgramFolder) + "\\config\\Disabled Registry\\" + std::string(name);
    }
    std::vector<std::string> storeLines(std::string_view name)
    {
        // A missing or unreadable store reads as no lines, so an empty result also covers a file
        // never written.
        return env().fileSystem().ReadLines(storeFile(name)).value_or(std::vector<std::string>{});
    }
    void writeStore(std::string_view name, const std::vector<std::string>& lines)
    {
        prefix.makeFolder(std::string(ProgramFolder) + "\\config\\Disabled Registry");
        // A failed write ends only this helper; the test goes on and fails later.
        ASSERT_TRUE(env().fileSystem().WriteLines(storeFile(name), lines));
    }

    // Every row as "Name|Path|Parameters|Section|from|kind|checked".
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        const CheckList& list = m_tool->lvSU();
        for (size_t row = 0; row < list.rowCount(); ++row) {
            std::string text;
            for (size_t column = 0; column < list.columnCount(); ++column) {
                text += list.cell(row, column);
                text += '|';
            }
            // Each cell is followed by '|', so the check state comes last, as in
            // lm-Run|C:\a.exe||HKLM|<key>|key|1.
            text += list.checked(row) ? "1" : "0";
            out.push_back(text);
        }
        return out;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (size_t row = 0; row < m_tool->lvSU().rowCount(); ++row)
            out.emplace_back(m_tool->lvSU().cell(row, StartupManager::NameColumn));
        return out;
    }
    // The row of a name (fails when there is none).
    size_t rowOf(std::string_view name) const
    {
        for (size_t row = 0; row < m_tool->lvSU().rowCount(); ++row)
            if (m_tool->lvSU().cell(row, StartupManager::NameColumn) == name)
                return row;
        ADD_FAILURE() << "no row " << name;
        // Returning row 0 after the reported failure lets the caller go on.
        return 0;
    }
    // A click on a row's check box: the box turns over, then the mouse-up handler runs.
    void clickCheckBox(size_t row)
    {
        m_tool->lvSU().setChecked(row, !m_tool->lvSU().checked(row));
        // true marks the click as landing on the box, so the handler acts on the state just set.
        m_tool->lvSUMouseUp(row, true);
    }

    TempPrefix prefix;
    FakeHost host;

private:
    // These are declared after prefix and host, so they are destroyed first and the manager never
    // outlives the prefix it works on.
    std::unique_ptr<MainState> m_state;
    std::unique_ptr<StartupManager> m_tool;
};

} // namespace tw::test
