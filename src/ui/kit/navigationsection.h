#pragma once

#include <QWidget>

#include <vector>

class QToolBox;
class QToolButton;
class QVBoxLayout;

namespace tw {

// One frame of the navigation bar: large buttons from top to bottom, at most
// one of them down (the button of the tool shown).
class NavigationSection : public QWidget {
    Q_OBJECT
public:
    explicit NavigationSection(const char* objectName, QWidget* parent = nullptr);

    // Appends a button with its caption and icon below the others.
    QToolButton* addButton(const char* objectName, const QString& caption, const QIcon& icon);

    // Shows the button down and raises the others; nullptr raises them all.
    void setDown(QToolButton* button);
    // The button shown down, if any.
    QToolButton* downButton() const;

private:
    std::vector<QToolButton*> m_buttons;
    QVBoxLayout* m_layout;
};

// Lets the keyboard reach the bar: Tab stops at the section headers and the
// buttons, the Up and Down arrows go from one to the next in the order they are
// shown (a header, the buttons of its open section, the next header), and Enter
// presses what has the focus, as Space does.
void enableKeyboardNavigation(QToolBox& bar);

} // namespace tw
