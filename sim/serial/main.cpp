// Stands in for the serial devices of a recording truck, each on a pseudo-terminal that the controller's port table
// points at:
//
//     serialsim --gps 2 --alarm-box 1        a 5 Hz GPS receiver on COM2 and an alarm box on COM1
//
// --gps PORT[,RATE] --counter PORT --alarm-box PORT --event PORT --test-box PORT[,N]. A chain of N test boxes (1 by
// default) answers at 2400 baud only, or at the rate of --test-box-rate BAUD; --test-box-fault silent, inconsistent,
// never-settles, drifts or refuses-tsrc spoils it. It tells the boards whose control socket BOARDSIM_CONTROL names what
// it feeds into the spread, and fires them on "*TRG". The ports are written into the settings of HALVORN_HOME, so start
// it with the same home as the controller, and before it. It runs until it is interrupted, and says when the alarm box
// sounds, when an event trigger's byte comes, and when a test box changes its id or its mode.

#include "sim/boards/program/control_socket.h"
#include "sim/serial/gps_receiver.h"
#include "sim/serial/serial_boxes.h"
#include "sim/serial/test_boxes.h"

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void Usage()
{
    std::fputs("usage: serialsim [--gps PORT[,RATE]] [--counter PORT] [--alarm-box PORT] [--event PORT]\n"
               "                 [--test-box PORT[,N] [--test-box-rate BAUD] [--test-box-fault KIND]]\n",
               stderr);
    std::exit(2);
}

int PortOf(const std::string& text)
{
    const int port = std::atoi(text.c_str());
    if (port < 1 || port > 255)
        Usage();
    return port;
}

std::optional<sim::TestBoxes::Fault> FaultOf(const std::string& text)
{
    using Fault = sim::TestBoxes::Fault;
    if (text == "silent")
        return Fault::Silent;
    if (text == "inconsistent")
        return Fault::Inconsistent;
    if (text == "never-settles")
        return Fault::NeverSettles;
    if (text == "drifts")
        return Fault::Drifts;
    if (text == "refuses-tsrc")
        return Fault::RefusesTestSource;
    return std::nullopt;
}

// The boards of `boardsim`, if one runs, hear what the test boxes feed into the spread, and take the boxes' trigger
// line. The commands go in their order from a thread of their own, so that the boxes go on answering meanwhile.
class BoardLink {
public:
    BoardLink() : m_thread([this](std::stop_token stop) { Run(stop); }) {}

    void Send(std::vector<std::string> commands)
    {
        if (!std::getenv("BOARDSIM_CONTROL"))
            return;
        const std::lock_guard lock(m_mutex);
        m_queue.insert(m_queue.end(), std::make_move_iterator(commands.begin()),
                       std::make_move_iterator(commands.end()));
        m_queued.notify_one();
    }

private:
    void Run(std::stop_token stop)
    {
        const std::string path = std::getenv("BOARDSIM_CONTROL") ? std::getenv("BOARDSIM_CONTROL") : "";
        for (;;) {
            std::unique_lock lock(m_mutex);
            if (!m_queued.wait(lock, stop, [this] { return !m_queue.empty(); }))
                return;
            const std::string command = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            try {
                sim::SendControlCommand(path, command);
            } catch (const std::exception& error) {
                std::printf("test box: the boards took no %s\n", error.what());
                std::fflush(stdout);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable_any m_queued;
    std::deque<std::string> m_queue;
    std::jthread m_thread;
};

} // namespace

int main(int argc, char** argv)
{
    // Before the devices, which use it until they are gone.
    BoardLink boards;
    std::vector<std::unique_ptr<sim::SerialPeer>> devices;
    sim::AlarmBox* alarmBox = nullptr;
    sim::ByteListener* listener = nullptr;
    sim::TestBoxes::Options boxOptions;
    std::optional<sim::TestBoxes::Fault> boxFault;
    int boxPort = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            Usage();
        const std::string value = argv[++i];
        if (option == "--test-box-rate") {
            boxOptions.baudRate = std::atoi(value.c_str());
            continue;
        }
        if (option == "--test-box-fault") {
            if (!(boxFault = FaultOf(value)))
                Usage();
            continue;
        }
        const int port = PortOf(value);
        if (option == "--gps") {
            const auto comma = value.find(',');
            const double rate = comma == std::string::npos ? 5 : std::atof(value.c_str() + comma + 1);
            devices.push_back(
                std::make_unique<sim::GpsReceiver>(sim::GpsReceiver::Options{.rate = rate > 0 ? rate : 5}));
        } else if (option == "--counter") {
            devices.push_back(std::make_unique<sim::CounterBox>(sim::CounterBox::Options{}));
        } else if (option == "--alarm-box") {
            auto box = std::make_unique<sim::AlarmBox>(15s);
            alarmBox = box.get();
            devices.push_back(std::move(box));
        } else if (option == "--test-box") {
            const auto comma = value.find(',');
            boxOptions.boxes = comma == std::string::npos ? 1 : std::atoi(value.c_str() + comma + 1);
            if (boxOptions.boxes < 1 || boxOptions.boxes > 8)
                Usage();
            boxPort = port;
            continue;
        } else if (option == "--event") {
            auto events = std::make_unique<sim::ByteListener>();
            listener = events.get();
            devices.push_back(std::move(events));
        } else {
            Usage();
        }
        devices.back()->Wire(port);
        std::printf("COM%d: %s on %s\n", port, option.c_str() + 2, devices.back()->Device().c_str());
    }
    sim::TestBoxes* testBoxes = nullptr;
    if (boxPort != 0) {
        auto boxes = std::make_unique<sim::TestBoxes>(boxOptions);
        testBoxes = boxes.get();
        if (boxFault)
            boxes->SetFault(*boxFault);
        boxes->OnSpreadChange([&boards](std::vector<std::string> commands) { boards.Send(std::move(commands)); });
        boxes->OnTrigger([&boards] { boards.Send({"trigger"}); });
        devices.push_back(std::move(boxes));
        devices.back()->Wire(boxPort);
        std::printf("COM%d: %d test box(es) at %d baud on %s\n", boxPort, boxOptions.boxes, boxOptions.baudRate,
                    devices.back()->Device().c_str());
    }
    if (devices.empty())
        Usage();
    std::fflush(stdout);

    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    bool sounding = false;
    std::size_t events = 0;
    std::vector<std::pair<int, int>> boxStates(static_cast<std::size_t>(boxOptions.boxes), {0xFF, 1});
    while (!g_stop) {
        std::this_thread::sleep_for(100ms);
        if (alarmBox && alarmBox->IsSounding() != sounding) {
            sounding = !sounding;
            std::puts(sounding ? "alarm box: sounding" : "alarm box: quiet");
        }
        if (listener && listener->Bytes().size() != events) {
            events = listener->Bytes().size();
            std::printf("event trigger: %zu bytes\n", events);
        }
        for (int box = 0; testBoxes && box < boxOptions.boxes; ++box) {
            const sim::TestBoxes::Box state = testBoxes->State(box);
            auto& told = boxStates[static_cast<std::size_t>(box)];
            if (told != std::pair{state.id, state.prod}) {
                told = {state.id, state.prod};
                std::printf("test box %d: id %02X, production mode %d\n", box + 1, state.id, state.prod);
            }
        }
        std::fflush(stdout);
    }
    return 0;
}
