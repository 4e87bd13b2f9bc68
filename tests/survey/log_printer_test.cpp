#include "support/devices/pty_printer.h"
#include "support/dialogs/dialog_driver.h"
#include "support/harness/test_home.h"
#include "survey/dialogs/log_printer_dlg.h"
#include "survey/log/log_printer.h"

#include <gtest/gtest.h>

namespace {

std::string Feeds(int count)
{
    std::string feeds;
    for (int i = 0; i < count; ++i)
        feeds += "\r\n";
    return feeds;
}

} // namespace

TEST(LogPrinter, PrintsFromTheLastRestartWithoutTheLinesLeftOut)
{
    PtyPrinter pty;
    pty.printer.device = "FTP-441 roll";
    pty.WriteLog("New Survey A\nshot 1\nRestarting B\n--- noisy 3\n*** error\nshot 2\n\nlast\n");
    LogPrinter printer;
    ASSERT_TRUE(printer.PrintFile(pty.log, {false, false, false, true}, pty.printer));
    printer.Flush();
    EXPECT_EQ(pty.Printed(), "Restarting B\r\nshot 2\r\n\nlast\r\n" + Feeds(16));

    // With both kinds asked for, and from the start.
    ASSERT_TRUE(printer.PrintFile(pty.log, {false, true, true, false}, pty.printer));
    printer.Flush();
    EXPECT_EQ(pty.Printed(),
              "New Survey A\r\nshot 1\r\nRestarting B\r\n--- noisy 3\r\n*** error\r\nshot 2\r\n\nlast\r\n" + Feeds(16));

    // A new file, even of the same name, is searched again: this one has no restart and prints from its start.
    pty.WriteLog("line 1\nline 2\n");
    ASSERT_TRUE(printer.PrintFile(pty.log, {false, false, false, true}, pty.printer));
    printer.Flush();
    EXPECT_EQ(pty.Printed(), "line 1\r\nline 2\r\n" + Feeds(16));
}

TEST(LogPrinter, LiveLinesPrintInOrderAndSwitchingOffFeedsAThermalPrinter)
{
    PtyPrinter pty;
    pty.printer.device = "Printer FTP642";
    LogPrinter printer;
    printer.PrintLine("before\n");
    printer.SetLive(true, pty.printer);
    for (const char* line : {"one\n", "two\n", "\n", "part"})
        printer.PrintLine(line);
    printer.SetLive(false, pty.printer);
    printer.PrintLine("after\n");
    printer.Flush();
    EXPECT_EQ(pty.Printed(), "one\r\ntwo\r\n\npart" + Feeds(20));
}

TEST(LogPrinter, APrintOfTheFileKeepsItsRequestAndLiveLinesWaitForIt)
{
    PtyPrinter pty;
    pty.printer.device = "Dot matrix";
    pty.WriteLog("logged\n");
    LogPrinter printer;
    ASSERT_TRUE(printer.PrintFile(pty.log, {true, false, false, false}, pty.printer));
    // A second request while the first waits or runs is dropped, and does not change the first.
    EXPECT_FALSE(printer.PrintFile(pty.log, {false, true, true, true}, pty.printer));
    printer.PrintLine("live\n");
    printer.Flush();
    EXPECT_TRUE(printer.IsLive());
    EXPECT_EQ(pty.Printed(), "logged\r\nlive\r\n");
}

TEST(LogPrinter, OpensNothingButAPortOfTheTable)
{
    PtyPrinter pty;
    pty.WriteLog("logged\n");
    const auto named = TestHome() / "not-a-port";
    std::filesystem::remove(named);
    LogPrinter printer;
    ASSERT_TRUE(printer.PrintFile(pty.log, {}, {{}, {}, {}, named.string(), named.string()}));
    printer.Flush();
    EXPECT_FALSE(std::filesystem::exists(named));
    EXPECT_EQ(pty.Printed(), "");
}

TEST(LogPrinterDlg, TakesOnlyAPortOfTheTable)
{
    PrinterSetup printer;
    CLogPrinterDlg dialog(printer);
    DialogDriver ui(dialog);
    ui.Screenshot("log_printer");
    ui.Type("device", "FTP-441 roll");
    ui.Type("port", "/dev/sda");
    EXPECT_EQ(ui.Refusal(), "Please choose a port such as LPT1:");
    EXPECT_TRUE(printer.port.empty());
    ui.Type("port", "lpt2:");
    EXPECT_TRUE(ui.Ok());
    EXPECT_EQ(printer.port, "lpt2:");
    EXPECT_EQ(printer.DeviceName(), "FTP-441 roll");
}
