#pragma once

#include <functional>
#include <string>

#include "common/tool/tool.h"

namespace tw {

class Host;

// A tool whose controls are not part of this build: never busy; its opening
// work shows the panel and, when asked to, clears status panel 2.
class PlaceholderTool final : public Tool {
public:
    enum class OnOpen { ShowPanel, ShowPanelAndClearDetails };
    PlaceholderTool(Host& host, OnOpen onOpen) : m_host(host), m_onOpen(onOpen) {}

    bool busy() const override { return false; }
    void stop() override {}
    void open(const std::function<void()>& showPanel) override;

private:
    Host& m_host;
    OnOpen m_onOpen;
};

} // namespace tw
