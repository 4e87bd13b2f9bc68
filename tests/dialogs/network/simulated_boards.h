#pragma once

// Simulated boards for the network's dialogs, and what their tests share.

#include "model/params/params.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/tools.h"
#include "support/network/simulated_system.h"

#include <QApplication>
#include <QPointer>
#include <gmock/gmock.h>

// Boards that run their program, with the blocks read once.
class Boards {
public:
    explicit Boards(std::string_view options = "--line 3 --line 2 --running") : system(options)
    {
        EXPECT_TRUE(system.FindBoards());
        EXPECT_TRUE(system.Driver().Status().GetQuarvelExtendedInfo());
        // The survey's parameters; the status lines compare the boards' with them.
        system.Driver().SetStatusSurroundings({.params = [] { return std::make_shared<const CParams>(); }});
    }
    // The dialogs that a test made itself go too, before the driver.
    ~Boards()
    {
        std::vector<QPointer<QWidget>> windows;
        for (QWidget* window : QApplication::topLevelWidgets())
            windows.emplace_back(window);
        for (const QPointer<QWidget>& window : windows)
            delete window.data();
    }

    void Set(const std::string& command) { EXPECT_NO_THROW(system.boards.Command(command)) << command; }
    CSlaveDriver& Driver() { return system.Driver(); }

    SimulatedSystem system;
};

// The one open window of that kind.
template <class Dialog>
inline Dialog* OpenDialog()
{
    Dialog* found = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = dynamic_cast<Dialog*>(window); dialog && dialog->isVisible()) {
            EXPECT_EQ(found, nullptr) << "two at once";
            found = dialog;
        }
    return found;
}

// Waits for the control to show the text.
inline bool Shows(const DialogDriver& ui, const std::string& name, const std::string& part)
{
    return Eventually([&] { return ui.Text(name).find(part) != std::string::npos; });
}
