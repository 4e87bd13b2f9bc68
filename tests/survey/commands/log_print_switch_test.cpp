#include "core/operator/frame_messages.h"
#include "core/operator/messages.h"
#include "support/devices/pty_printer.h"
#include "survey_fixture.h"

#include <QCoreApplication>

// A switch of "Auto Print Log" posted among the survey log's lines takes its turn: the lines between switching it on
// and off again print whole and in order, those around them do not, and the survey's switch ends as it began.
TEST(SurveyLogPrinting, ASwitchPostedAmongLogLinesTakesItsTurn)
{
    PtyPrinter pty;
    Survey survey;
    survey.Params().m_bAutoPrintLog = false;
    survey.Params().m_LogPrinter = pty.printer;

    PostLogLine("before\n");
    PostToFrame(FrameMsg::LogPrint{LogPrintCommand::ApplyLivePrint, {}, true});
    PostLogLine("REPORT FOR LINE TEST:\n\n");
    PostLogLine("CH.#1 : ( 12.00, 3.00 ), ( 1.00, 0.50 )\n");
    PostLogLine("CH.#2 : * THIS IS AN OPEN CHANNEL *\n");
    PostToFrame(FrameMsg::LogPrint{LogPrintCommand::ApplyLivePrint, {}, false});
    PostLogLine("after\n");
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();

    const std::string expected =
        "REPORT FOR LINE TEST:\n\r\nCH.#1 : ( 12.00, 3.00 ), ( 1.00, 0.50 )\r\nCH.#2 : * THIS IS AN OPEN CHANNEL *\r\n";
    std::string printed;
    Eventually(
        [&] {
            printed += pty.Printed();
            return printed.size() >= expected.size();
        },
        std::chrono::seconds(5));
    printed += pty.Printed();
    EXPECT_EQ(printed, expected);
    EXPECT_FALSE(survey.Params().m_bAutoPrintLog);
}
