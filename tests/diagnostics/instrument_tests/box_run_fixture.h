#pragma once

// A run of a script without INTERNAL against a chain of simulated boxes on a pty, whose trigger line fires the fake
// boards.

#include "diagnostics/instrument_tests/boxes/test_box_driver.h"
#include "run_fixture.h"
#include "sim/serial/test_boxes.h"

#include <condition_variable>
#include <deque>
#include <thread>

class BoxRunTest : public RunTest {
protected:
    static constexpr int kPortIndex = 2; // COM3

    // Forgets the driver before it goes, and waits for a record that is arriving for it: none arrives afterwards.
    struct ForgetDriver {
        BoxRunTest* test;
        void operator()(CTestBoxDriver* driver) const
        {
            {
                const std::lock_guard lock(test->m_deliveryMutex);
                if (test->host.driver == driver)
                    test->host.driver = nullptr;
            }
            delete driver;
        }
    };
    using BoxDriver = std::unique_ptr<CTestBoxDriver, ForgetDriver>;

    explicit BoxRunTest(sim::TestBoxes::Options options = {.boxes = 1, .baudRate = 4800, .rackMount = false})
        : boxes(options)
    {
        // The boxes keep real time, and so must the waits of the exchanges with them.
        Clock::SetSpeed(1);
        boxes.Wire(kPortIndex + 1);
        host.system.m_nSerialTBPort = kPortIndex;
        boxes.OnTrigger([this] {
            {
                const std::lock_guard lock(m_queueMutex);
                m_pending.push_back(Clock::Now());
            }
            m_arrival.notify_one();
        });
    }

    BoxDriver MakeBoxDriver(const std::string& script)
    {
        const std::filesystem::path path = WriteScript(script);
        const std::optional<ScriptTests> tests = ReadScriptTests(path, TestRunMode::Instrument);
        BoxDriver driver(new CTestBoxDriver(host, TestRunChoice{.mode = TestRunMode::Instrument,
                                                                .script = path,
                                                                .testLines = tests->testLines,
                                                                .selected = tests->listed}),
                         ForgetDriver{this});
        const std::lock_guard lock(m_deliveryMutex);
        host.driver = driver.get();
        return driver;
    }

    // When the record that is arriving, or arrived last, was triggered.
    Clock::time_point TriggeredAt() const { return m_triggeredAt; }

    std::atomic<int> triggers = 0;
    // As a record arrives, after the first box took its trigger and before the record counts as arrived.
    std::function<void()> onTrigger;

private:
    // The record that a trigger starts comes from the boards, not down the boxes' cable: it arrives on a thread of its
    // own, so that the boxes go on answering the controller while it is taken, as they do on a real cable.
    void Arrive(const std::stop_token& stop)
    {
        while (true) {
            std::unique_lock queue(m_queueMutex);
            if (!m_arrival.wait(queue, stop, [this] { return !m_pending.empty(); }))
                return;
            const Clock::time_point triggered = m_pending.front();
            m_pending.pop_front();
            queue.unlock();

            const std::lock_guard delivery(m_deliveryMutex);
            if (!host.driver)
                continue; // nobody waits for it
            m_triggeredAt = triggered;
            ++triggers;
            if (onTrigger)
                onTrigger();
            host.driver->NewDataEvent().Set();
        }
    }

    std::mutex m_queueMutex;
    std::condition_variable_any m_arrival;
    std::deque<Clock::time_point> m_pending;
    // Held while a record arrives, and while the driver that it is for is made or forgotten.
    std::mutex m_deliveryMutex;
    Clock::time_point m_triggeredAt{};
    std::jthread m_arrivals{[this](const std::stop_token& stop) { Arrive(stop); }};

protected:
    // Last, so that its thread has stopped before the records' does.
    sim::TestBoxes boxes;
};
