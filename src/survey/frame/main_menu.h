#pragma once

#include "core/operator/command_id.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class CLogDoc;
class CMainFrame;
class QAction;
class QMenu;

// The main menu as data: popups of items, each item a command with its text.
struct MenuItem {
    CommandId id;
    std::string text;
};
struct MenuSeparator {};
struct MenuPopup;
using MenuEntry = std::variant<MenuItem, MenuSeparator, MenuPopup>;
struct MenuPopup {
    std::string title;
    std::vector<MenuEntry> entries;
};

const std::vector<MenuPopup>& MainMenuLayout();

// The text that an item shows for the survey, with the setting after the tab; nothing keeps the text of the layout.
std::optional<std::string> LiveMenuText(CommandId id, const CLogDoc& survey);
// Items that the survey has no use for are left out of the menu.
bool IsMenuItemRemoved(CommandId id, const CLogDoc& survey);

// The frame's menu bar. Before a popup opens its items take their live texts, and are enabled as the command table
// and the survey say.
class MainMenu {
public:
    explicit MainMenu(CMainFrame& frame);

    // Null for a command that is not in the menu.
    QAction* Action(CommandId id) const;
    // What the operator would see if the popup that holds the item opened now.
    void Update(QMenu& popup);
    void UpdateAll();

private:
    void Fill(QMenu& menu, const std::vector<MenuEntry>& entries);

    CMainFrame& m_frame;
    std::multimap<CommandId, QAction*> m_actions;
    std::vector<QMenu*> m_popups;
};
