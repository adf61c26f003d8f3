#pragma once

#include <string>
#include <vector>

#include "common/tool/host.h"

namespace tw {

// A window without a screen, for the report and the benchmarks: it never asks
// the user (every question is answered No or Cancel, so nothing is changed on
// the user's behalf), records the message boxes, and runs posted work at once.
class HeadlessHost : public Host {
public:
    void setStatusText(StatusPanel panel, std::string_view text) override;
    void repaintStatusBar() override {}
    void setAnimationActive(bool) override {}
    void setNavigationEnabled(bool) override {}
    void pumpEvents() override { ++m_pumps; }
    MessageAnswer messageBox(MessageKind kind, std::string_view text, MessageButtons buttons) override;
    std::string inputBox(std::string_view, std::string_view, std::string_view defaultText) override
    {
        return std::string(defaultText);
    }
    std::optional<std::string> pickFolder(std::string_view) override { return std::nullopt; }
    std::optional<std::string> pickFileOrFolder(std::string_view) override { return std::nullopt; }
    void post(std::function<void()> work) override { work(); }

    // The texts of the message boxes shown, in order.
    const std::vector<std::string>& messages() const { return m_messages; }
    // The last text of each status panel.
    const std::string& statusText(StatusPanel panel) const { return m_status[static_cast<int>(panel)]; }
    long statusTexts() const { return m_statusTexts; }
    long pumps() const { return m_pumps; }

private:
    std::vector<std::string> m_messages;
    std::string m_status[3];
    long m_statusTexts = 0;
    long m_pumps = 0;
};

} // namespace tw
