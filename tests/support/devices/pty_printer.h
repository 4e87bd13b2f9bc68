#pragma once

#include "model/params/records/printer_setup.h"
#include "platform/settings.h"
#include "support/harness/test_home.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

// A log printer on a pseudo-terminal that the port table names LPT1.
struct PtyPrinter {
    PtyPrinter() : master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        EXPECT_GE(master, 0);
        grantpt(master);
        unlockpt(master);
        TheSettings().Set("Ports", "LPT1", std::string(ptsname(master)));
        printer.port = "LPT1:";
        log = TestHome() / "printed.log";
    }
    ~PtyPrinter() { close(master); }
    PtyPrinter(const PtyPrinter&) = delete;
    PtyPrinter& operator=(const PtyPrinter&) = delete;

    // What reached the printer so far.
    std::string Printed()
    {
        std::string printed;
        char buffer[4096];
        pollfd ready{master, POLLIN, 0};
        while (poll(&ready, 1, 100) > 0) {
            const ssize_t count = read(master, buffer, sizeof buffer);
            if (count <= 0)
                break;
            printed.append(buffer, static_cast<std::size_t>(count));
        }
        return printed;
    }

    void WriteLog(const std::string& text) const
    {
        std::filesystem::remove(log);
        std::ofstream(log, std::ios::binary) << text;
    }

    int master;
    PrinterSetup printer;
    std::filesystem::path log;
};
