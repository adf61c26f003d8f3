#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "ui/kit/artwork.h"

class QWidget;

namespace tw {

class Environment;
class Host;
class Tool;
struct MainState;

// The three sections of the navigation bar, top to bottom.
enum class NavigationGroup { Cleaners, System, Files };

// What a tool is created from: the machine, the window and the shared state.
struct ToolContext {
    Environment& env;
    Host& host;
    MainState& state;
};

// One tool of the window: its navigation button, its core and its panel.
// Adding a tool is one entry in ToolTable() plus the tool's folder and panel.
struct ToolEntry {
    NavigationGroup group;
    const char* buttonName;
    QString caption;
    ToolGlyph glyph;
    // Creates the tool's core; it lives as long as the window.
    std::function<std::unique_ptr<Tool>(const ToolContext&)> createTool;
    // Creates the panel over the tool created above.
    std::function<QWidget*(Tool& tool, QWidget* parent)> createPanel;
};

// Every tool of the window in the order of its navigation buttons.
std::vector<ToolEntry> ToolTable();

} // namespace tw
