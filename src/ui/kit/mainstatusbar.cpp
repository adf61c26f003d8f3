#include "ui/kit/mainstatusbar.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/kit/busyindicator.h"

namespace tw {
namespace {

QLabel* makePanelLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    // A long folder path must not widen the window.
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

MainStatusBar::MainStatusBar(QWidget* parent)
    : QStatusBar(parent), m_state(makePanelLabel("sBarPanel0", this)), m_details(makePanelLabel("sBarPanel2", this))
{
    setObjectName("sBar");
    // A fixed panel: with the Ignored policy of the details panel the bar would
    // give it no room, and the panels after it would be laid over its text.
    m_state->setFixedWidth(150);
    m_state->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* animationPanel = new QWidget(this);
    animationPanel->setObjectName("sBarPanel1");
    animationPanel->setFixedWidth(30);
    auto* layout = new QHBoxLayout(animationPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_animation = new BusyIndicator(animationPanel);
    layout->addWidget(m_animation, 0, Qt::AlignCenter);

    addWidget(m_state);
    addWidget(animationPanel);
    addWidget(m_details, 1);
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
