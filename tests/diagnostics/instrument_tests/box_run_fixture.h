#pragma once

// A run of a script without INTERNAL against a chain of simulated boxes on a pty, whose trigger line fires the fake
// boards.

#include "diagnostics/instrument_tests/boxes/test_box_driver.h"
#include "run_fixture.h"
#include "sim/serial/test_boxes.h"

class BoxRunTest : public RunTest {
protected:
    static constexpr int kPortIndex = 2; // COM3

    explicit BoxRunTest(sim::TestBoxes::Options options = {.boxes = 1, .baudRate = 4800, .rackMount = false})
        : boxes(options)
    {
        // The boxes keep real time, and so must the waits of the exchanges with them.
        Clock::SetSpeed(1);
        boxes.Wire(kPortIndex + 1);
        host.system.m_nSerialTBPort = kPortIndex;
        boxes.OnTrigger([this] {
            ++triggers;
            if (onTrigger)
                onTrigger();
            if (host.driver)
                host.driver->NewDataEvent().Set();
        });
    }

    std::unique_ptr<CTestBoxDriver> MakeBoxDriver(const std::string& script)
    {
        const std::filesystem::path path = WriteScript(script);
        const std::optional<ScriptTests> tests = ReadScriptTests(path, TestRunMode::Instrument);
        auto driver = std::make_unique<CTestBoxDriver>(host, TestRunChoice{.mode = TestRunMode::Instrument,
                                                                           .script = path,
                                                                           .testLines = tests->testLines,
                                                                           .selected = tests->listed});
        host.driver = driver.get();
        return driver;
    }

    sim::TestBoxes boxes;
    std::atomic<int> triggers = 0;
    // On the boxes' thread, as the first box takes the trigger, before the record counts as arrived.
    std::function<void()> onTrigger;
};
