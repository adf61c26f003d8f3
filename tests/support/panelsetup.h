#pragma once

#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <memory>
#include <string>

#include "common/tool/drivelist.h"
#include "common/tool/mainstate.h"
#include "config/checksettings.h"
#include "support/fakehost.h"
#include "support/tempprefix.h"
#include "ui/kit/checklistmodel.h"

namespace tw::test {

// What a panel test does around the common setup: files the tool reads when it
// is made, work on the tool before its panel exists, and the tool's opening work
// once the panel stands.
template <typename ToolT>
struct PanelSetupSteps {
    std::function<void(TempPrefix&, const std::string& programFolder)> beforeTool = {};
    std::function<void(ToolT&)> beforePanel = {};
    std::function<void(ToolT&)> afterPanel = {};
};

// A tool's panel over the real tool on a throw-away prefix with a scripted
// window: drive D:, the program folder with the settings key, the drive list.
template <typename ToolT, typename PanelT>
struct PanelSetup {
    TempPrefix prefix;
    FakeHost host;
    std::unique_ptr<MainState> state;
    std::unique_ptr<ToolT> tool;
    std::unique_ptr<PanelT> panel;

    explicit PanelSetup(const PanelSetupSteps<ToolT>& steps = {})
    {
        prefix.addDrive('D');
        const std::string programFolder = "C:\\Program Files\\Tidewick";
        prefix.makeFolder(programFolder);
        if (steps.beforeTool)
            steps.beforeTool(prefix, programFolder);
        state = std::make_unique<MainState>(prefix.env().fileSystem());
        state->ProgramFolder = programFolder;
        EnsureSettingsKey(prefix.env(), programFolder);
        BuildDriveList(prefix.env().fileSystem(), state->drives);
        tool = std::make_unique<ToolT>(prefix.env(), host, *state);
        if (steps.beforePanel)
            steps.beforePanel(*tool);
        panel = std::make_unique<PanelT>(*tool);
        if (steps.afterPanel)
            steps.afterPanel(*tool);
    }

    // The panel's widget of that objectName (a warning names a missing one).
    template <typename T>
    T* find(const char* name)
    {
        T* widget = panel->template findChild<T*>(name);
        if (!widget)
            qWarning("no widget %s", name);
        return widget;
    }
    void click(const char* name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    // The rows a list view shows once its model took the pending changes.
    int rows(const char* view)
    {
        auto* model = static_cast<CheckListModel*>(find<QTreeView>(view)->model());
        model->flush();
        return model->rowCount();
    }
};

} // namespace tw::test
