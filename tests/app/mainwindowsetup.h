#pragma once

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "app/tfrmmain.h"
#include "support/tempprefix.h"

namespace tw::test {

// The main window over a throw-away prefix, shown and active, whose message
// boxes are recorded and answered "Yes" / "OK" without being shown.
struct MainWindowSetup {
    static constexpr const char* ProgramFolder = "C:\\Program Files\\Tidewick";

    TempPrefix prefix;
    std::vector<std::string> boxes;
    std::unique_ptr<TfrmMain> window;

    MainWindowSetup() { prefix.makeFolder(ProgramFolder); }
    ~MainWindowSetup()
    {
        window.reset();
        qApp->setStyleSheet({});
    }

    TfrmMain& open()
    {
        window = std::make_unique<TfrmMain>(prefix.env(), ProgramFolder);
        QtHost::Replacements replacements;
        replacements.messageBox = [this](MessageKind, std::string_view text, MessageButtons buttons) {
            boxes.emplace_back(text);
            return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
        };
        window->host().setReplacements(std::move(replacements));
        window->show();
        QApplication::setActiveWindow(window.get());
        (void)QTest::qWaitForWindowActive(window.get());
        settle();
        return *window;
    }

    // Lets the lists announce their rows to the views (they do so in batches).
    static void settle() { QTest::qWait(120); }

    template <typename T = QWidget>
    T* find(const char* name) const
    {
        return window->findChild<T*>(name);
    }
    QToolButton* navigationButton(const char* section, const char* button) const
    {
        QWidget* frame = find(section);
        return frame ? frame->findChild<QToolButton*>(button) : nullptr;
    }
    bool shown(std::string_view text) const
    {
        for (const std::string& box : boxes)
            if (box == text)
                return true;
        return false;
    }
};

} // namespace tw::test
