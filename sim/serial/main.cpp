// Stands in for the serial devices of a recording truck, each on a pseudo-terminal that the controller's port table
// points at:
//
//     serialsim --gps 2 --alarm-box 1        a 5 Hz GPS receiver on COM2 and an alarm box on COM1
//
// --gps PORT[,RATE] --counter PORT --alarm-box PORT --event PORT. The ports are written into the settings of
// HALVORN_HOME, so start it with the same home as the controller, and before it. It runs until it is interrupted, and
// says when the alarm box sounds and when an event trigger's byte comes.

#include "sim/serial/gps_receiver.h"
#include "sim/serial/serial_boxes.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void Usage()
{
    std::fputs("usage: serialsim [--gps PORT[,RATE]] [--counter PORT] [--alarm-box PORT] [--event PORT]\n", stderr);
    std::exit(2);
}

int PortOf(const std::string& text)
{
    const int port = std::atoi(text.c_str());
    if (port < 1 || port > 255)
        Usage();
    return port;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::unique_ptr<sim::SerialPeer>> devices;
    sim::AlarmBox* alarmBox = nullptr;
    sim::ByteListener* listener = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            Usage();
        const std::string value = argv[++i];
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
    if (devices.empty())
        Usage();
    std::fflush(stdout);

    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    bool sounding = false;
    std::size_t events = 0;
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
        std::fflush(stdout);
    }
    return 0;
}
