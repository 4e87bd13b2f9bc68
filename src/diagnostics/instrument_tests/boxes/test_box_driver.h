#pragma once

// The driver of scripts without an INTERNAL line: a chain of external test boxes on the test box serial port gives the
// test signal, and the first box's trigger line fires the boards.

#include "diagnostics/instrument_tests/boxes/test_box_chain.h"
#include "diagnostics/instrument_tests/test_driver.h"

class CTestBoxDriver : public CTestDriver {
public:
    CTestBoxDriver(TestRunHost& host, TestRunChoice choice);
    ~CTestBoxDriver() override;

    // Whenever the boxes were put in test mode, however the run ended, they go back to production mode first.
    void EndTest() override;

protected:
    bool SetSineSignal(std::string_view line, std::string& out) override;
    bool SetPulseSignal(std::string_view line, std::string& out) override;
    bool SetDrivenChannels(std::string_view line, std::string& out) override;
    bool AcquireTestRecord(std::string_view line, std::string& out) override;
    bool InitTestSystems() override;

private:
    // The boxes settle, then trigger; false after a failure. Gives true after an abort too.
    bool AcquireShot(std::string_view analysis);

    // The other uses of the serial ports get theirs back, after the boxes have let go of theirs.
    void GiveBackSerialPorts();

    std::unique_ptr<TestBoxChain> m_chain;
    bool m_signalOn = false;
    bool m_portsTaken = false;
};
