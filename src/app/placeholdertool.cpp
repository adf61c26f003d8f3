/*
 * Opening shows the panel first, then, if asked to, blanks the Details status panel.
 */
#include "app/placeholdertool.h"

#include "common/tool/host.h"

namespace tw {

void PlaceholderTool::open(const std::function<void()>& showPanel)
{
    showPanel();
    if (m_onOpen == OnOpen::ShowPanelAndClearDetails)
        m_host.setStatusText(StatusPanel::Details, "");
}

} // namespace tw
