#include "ui/kit/navigationsection.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QScrollArea>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tw {

NavigationSection::NavigationSection(const char* objectName, QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(objectName);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
}

QToolButton* NavigationSection::addButton(const char* objectName, const QString& caption, const QIcon& icon)
{
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFocusPolicy(Qt::StrongFocus);
    // Checkable, but in no button group: Qt takes the Tab stop from the raised
    // buttons of a group, and the window sets every down state itself anyway.
    button->setCheckable(true);
    m_buttons.push_back(button);
    // Before the stretch that keeps the buttons at the top.
    m_layout->insertWidget(m_layout->count() - 1, button);
    return button;
}

void NavigationSection::setDown(QToolButton* button)
{
    for (QToolButton* each : m_buttons)
        each->setChecked(each == button);
}

QToolButton* NavigationSection::downButton() const
{
    for (QToolButton* each : m_buttons)
        if (each->isChecked())
            return each;
    return nullptr;
}

namespace {

// Moves the focus along the bar's headers and buttons with the arrow keys and
// presses the focused one with Enter.
class BarKeys : public QObject {
public:
    explicit BarKeys(QToolBox& bar) : QObject(&bar), m_bar(bar) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            return move(button, -1);
        case Qt::Key_Down:
        case Qt::Key_Right:
            return move(button, +1);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            button->click();
            return true;
        default:
            return false;
        }
    }

private:
    // The headers and buttons that can take the focus now, top to bottom.
    std::vector<QAbstractButton*> stops() const
    {
        std::vector<QAbstractButton*> list;
        for (QAbstractButton* button : m_bar.findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->isEnabled() && button->focusPolicy() & Qt::TabFocus)
                list.push_back(button);
        }
        std::sort(list.begin(), list.end(), [this](QAbstractButton* a, QAbstractButton* b) {
            return a->mapTo(&m_bar, QPoint(0, 0)).y() < b->mapTo(&m_bar, QPoint(0, 0)).y();
        });
        return list;
    }

    bool move(QAbstractButton* from, int step)
    {
        const std::vector<QAbstractButton*> list = stops();
        const auto at = std::find(list.begin(), list.end(), from);
        if (at == list.end())
            return false;
        const auto index = (at - list.begin()) + step;
        if (index >= 0 && index < static_cast<std::ptrdiff_t>(list.size()))
            list[static_cast<size_t>(index)]->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }

    QToolBox& m_bar;
};

} // namespace

void enableKeyboardNavigation(QToolBox& bar)
{
    // The scroll areas that hold the sections are mere frames: Tab would stop
    // on them and show nothing.
    for (QScrollArea* frame : bar.findChildren<QScrollArea*>())
        frame->setFocusPolicy(Qt::NoFocus);
    auto* keys = new BarKeys(bar);
    for (QAbstractButton* button : bar.findChildren<QAbstractButton*>()) {
        // The section headers take no focus of their own by default.
        if (button->inherits("QToolBoxButton"))
            button->setFocusPolicy(Qt::StrongFocus);
        button->installEventFilter(keys);
    }
}

} // namespace tw
