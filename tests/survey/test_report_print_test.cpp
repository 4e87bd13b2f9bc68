#include "diagnostics/line_test/line_test_dlg.h"
#include "diagnostics/line_test/line_test_survey.h"
#include "support/devices/pty_printer.h"
#include "support/dialogs/dialog_driver.h"
#include "survey/log/log_printer.h"

#include <gtest/gtest.h>

// A test report that the observer adds to the survey log at the end of the interactive test goes to the log printer
// whole and in order. With "Auto Print Log" off, live printing is on for the report's lines alone and off again after;
// with it on, the lines print as every log line does; No prints nothing and switches nothing.
TEST(InteractiveTestReport, IsPrintedWithTheLogWhenAdded)
{
    const std::vector<std::string> report = {
        "REPORT FOR LINE TEST:\n\n",
        "(MATCH,DEV MATCH) AND (NOISE,DEV NOISE) ARE:\n",
        "CH.#1 : ( 12.00, 3.00 ), ( 1.00, 0.50 )\n",
        "CH.#2 : * THIS IS AN OPEN CHANNEL *\n",
        "CH.#3 : ( 140.00, 3.00 ), ( 1.00, 0.50 ) *\n",
    };
    std::string printedReport;
    for (const std::string& line : report)
        printedReport += line.substr(0, line.size() - 1) + "\r\n";

    struct Case {
        bool autoPrint;
        bool yes;
        std::vector<bool> switched;
        bool printed;
    };
    for (const Case& c : {Case{false, true, {true, false}, true}, Case{true, true, {}, true},
                          Case{false, false, {}, false}, Case{true, false, {}, false}}) {
        SCOPED_TRACE(::testing::Message() << "auto print " << c.autoPrint << ", yes " << c.yes);
        PtyPrinter pty;
        LogPrinter printer;
        bool autoPrint = c.autoPrint;
        printer.SetLive(autoPrint, pty.printer);
        std::vector<bool> switched;
        std::vector<std::string> logged;
        Survey survey;
        Told told;
        {
            CLineTestDlg dialog({.run = ServicesOf(survey, told),
                                 .openWindow = [](std::function<void()>) { return true; },
                                 .closeWindow = [] {},
                                 .moveCursor = [](int) {},
                                 .report = [&] { return report; },
                                 .ask = [&](const std::string&) { return c.yes; },
                                 .log =
                                     [&](const std::string& line) {
                                         logged.push_back(line);
                                         printer.PrintLine(line);
                                     },
                                 .autoPrint = [&] { return autoPrint; },
                                 .setAutoPrint =
                                     [&](bool on) {
                                         switched.push_back(on);
                                         autoPrint = on;
                                         printer.SetLive(on, pty.printer);
                                     }});
            DialogDriver ui(dialog);
            ui.Click("cancel");
        }
        printer.Flush();
        EXPECT_EQ(switched, c.switched);
        EXPECT_EQ(autoPrint, c.autoPrint);
        EXPECT_EQ(printer.IsLive(), c.autoPrint);
        EXPECT_EQ(logged, c.yes ? report : std::vector<std::string>{});
        EXPECT_EQ(pty.Printed(), c.printed ? printedReport : "");
    }
}
