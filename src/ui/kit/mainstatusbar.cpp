#include "ui/kit/mainstatusbar.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/kit/busyindicator.h"
#include "ui/kit/elidedlabel.h"

namespace tw {
namespace {

constexpr int StatePanelWidth = 150;
constexpr int AnimationPanelWidth = 30;

} // namespace

MainStatusBar::MainStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName("sBar");
    setSizeGripEnabled(false);

    // The three panels sit side by side in one strip of their own, so that each
    // keeps its place whatever the texts: panel 0 and the animation have fixed
    // widths, panel 2 takes the rest and shortens a long path in its middle
    // instead of growing over its neighbours (or widening the window).
    auto* strip = new QWidget(this);
    strip->setObjectName("sBarPanels");
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);

    m_state = new ElidedLabel(Qt::ElideRight, strip);
    m_state->setObjectName("sBarPanel0");
    // Fixed, not ignored: a layout gives an ignored size policy no room of its
    // own, and the neighbours were then drawn over this panel.
    m_state->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_state->setFixedWidth(StatePanelWidth);

    auto* animationPanel = new QWidget(strip);
    animationPanel->setObjectName("sBarPanel1");
    animationPanel->setFixedWidth(AnimationPanelWidth);
    auto* animationLayout = new QHBoxLayout(animationPanel);
    animationLayout->setContentsMargins(0, 0, 0, 0);
    m_animation = new BusyIndicator(animationPanel);
    animationLayout->addWidget(m_animation, 0, Qt::AlignCenter);

    m_details = new ElidedLabel(Qt::ElideMiddle, strip);
    m_details->setObjectName("sBarPanel2");

    layout->addWidget(m_state);
    layout->addWidget(animationPanel);
    layout->addWidget(m_details, 1);
    addWidget(strip, 1);
}

QWidget* MainStatusBar::panelWidget(int index) const
{
    switch (index) {
    case 0:
        return m_state;
    case 1:
        return m_animation->parentWidget();
    case 2:
        return m_details;
    default:
        return nullptr;
    }
}

QLabel* MainStatusBar::panel(int index) const
{
    switch (index) {
    case 0:
        return m_state;
    case 2:
        return m_details;
    default:
        return nullptr;
    }
}

} // namespace tw
