#include "dialogs/network/network_commands.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/tools.h"
#include "survey_fixture.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

std::vector<std::string> MessagesSoon(ModalWindows& windows)
{
    std::vector<std::string> messages;
    Eventually(
        [&] {
            std::ranges::move(windows.TakeMessages(), std::back_inserter(messages));
            return !messages.empty();
        },
        std::chrono::seconds(2));
    return messages;
}

} // namespace

// The picks of a spread are read by a controller with its boards; the picker needs a shown record.
TEST(PickingCommands, AreRefusedWithoutBoardsAndPickingWithoutAShownRecord)
{
    struct Case {
        CommandId command;
        bool boards;
        std::string message;
    };
    const Case cases[] = {
        {CommandId::PickBreaks, false, std::string(kNeedsBoards)},
        {CommandId::SolveRefractionWithDelqa, false, std::string(kNeedsBoards)},
        {CommandId::LaunchTomography, false, std::string(kNeedsBoards)},
        {CommandId::PickBreaks, true, "No data to perform first break pick"},
    };
    for (const Case& c : cases) {
        Survey survey;
        if (!c.boards)
            survey.services.boards = nullptr;
        ModalWindows windows;
        survey.frame.Commands().Find(c.command)->run(survey.doc);
        EXPECT_THAT(MessagesSoon(windows), ElementsAre(c.message)) << static_cast<int>(c.command);
    }
}
