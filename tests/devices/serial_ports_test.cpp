#include "devices/serial/serial_ports.h"
#include "model/config/init_info.h"
#include "model/params/groups/trigger_params.h"
#include "sim/serial/serial_boxes.h"
#include "support/frame/fake_frame.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

struct TwoPorts {
    TwoPorts()
    {
        com1.Wire(1);
        com2.Wire(2);
    }

    sim::ByteListener com1;
    sim::ByteListener com2;
    FakeFrame frame;
    CInitInfo config;
    SerialPorts ports{config};
};

TEST(SerialPorts, TheCounterBoxKeepsItsPortToItself)
{
    TwoPorts rig;
    rig.config.m_SerialOut.m_bEnable = true;
    rig.config.m_SerialOut.m_nPort = 1;
    ASSERT_TRUE(rig.ports.OpenOutput());
    SerialInputSettings input;
    input.m_bEnable = input.m_bEnableDurantCounter = true;
    input.m_nPort = 1;
    EXPECT_FALSE(rig.ports.ReopenInput(input));
    EXPECT_THAT(rig.frame.Boxes(), ElementsAre(HasSubstr("Selected COM port used by Durant Counter is also used by "
                                                         "Serial Output String")));
    EXPECT_FALSE(rig.ports.Connection(PortUse::Input));
    EXPECT_FALSE(rig.config.m_SerialIn.m_bEnable);
    EXPECT_TRUE(rig.ports.Write(PortUse::Output, "still here\n"));
}

TEST(SerialPorts, TheEventTriggerTakesTheInputsPortWhenBothAreOnCom1)
{
    TwoPorts rig;
    ASSERT_TRUE(rig.ports.OpenEventTriggerSerialPort());
    SerialInputSettings input;
    input.m_bEnable = true;
    input.m_nPort = 0;
    EXPECT_TRUE(rig.ports.ReopenInput(input));
    EXPECT_THAT(rig.frame.Boxes(), ElementsAre("Current settings will apply to event trigger Serial Output (COM1) "
                                               "Trigger Option"));
    EXPECT_EQ(rig.ports.Connection(PortUse::EventTrigger), rig.ports.Connection(PortUse::Input));

    // The input moves away: the event trigger keeps COM1 open.
    input.m_nPort = 1;
    EXPECT_TRUE(rig.ports.ReopenInput(input));
    ASSERT_TRUE(rig.ports.Connection(PortUse::EventTrigger));
    EXPECT_NE(rig.ports.Connection(PortUse::EventTrigger), rig.ports.Connection(PortUse::Input));
    EXPECT_TRUE(rig.ports.Write(PortUse::EventTrigger, std::string(1, '\0')));
    const auto deadline = Clock::Now() + 2s;
    while (rig.com1.Bytes().empty() && Clock::Now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_EQ(rig.com1.Bytes(), std::string(1, '\0'));
    EXPECT_EQ(rig.com2.Bytes(), "");
}

TEST(SerialPorts, AConnectionHeldByAWorkerOutlivesTheChangeButIsClosed)
{
    TwoPorts rig;
    rig.config.m_SerialIn.m_bEnable = true;
    rig.config.m_SerialIn.m_nPort = 0;
    ASSERT_TRUE(rig.ports.OpenInput());
    const auto held = rig.ports.Connection(PortUse::Input);
    SerialInputSettings moved = rig.config.m_SerialIn;
    moved.m_nPort = 1;
    ASSERT_TRUE(rig.ports.ReopenInput(moved));
    EXPECT_FALSE(held->port.IsOpen());
    EXPECT_FALSE(held->port.Write("T"));
    EXPECT_FALSE(held->client.ReadTimedLine());
    EXPECT_TRUE(rig.ports.Write(PortUse::Input, "T"));
}

} // namespace

// A test run takes every port, whichever the boxes are on, and gives each use its own back: the input and output that
// shared COM2 share it again, and the event trigger has COM1. A use whose port has gone stays off.
TEST(SerialPorts, ATestRunTakesEveryPortAndGivesEachUseItsOwnBack)
{
    TwoPorts rig;
    rig.config.m_SerialIn.m_bEnable = rig.config.m_SerialOut.m_bEnable = true;
    rig.config.m_SerialIn.m_nPort = rig.config.m_SerialOut.m_nPort = 1;
    ASSERT_TRUE(rig.ports.OpenInput());
    ASSERT_TRUE(rig.ports.OpenOutput());
    ASSERT_TRUE(rig.ports.OpenEventTriggerSerialPort());
    const auto before = rig.ports.Connection(PortUse::Input);

    const TakenPorts taken = rig.ports.TakeAll();
    EXPECT_TRUE(taken.input && taken.output && taken.eventTrigger);
    EXPECT_FALSE(before->port.IsOpen());
    for (const PortUse use : {PortUse::Input, PortUse::Output, PortUse::EventTrigger})
        EXPECT_FALSE(rig.ports.Connection(use));
    EXPECT_TRUE(rig.config.m_SerialIn.m_bEnable) << "the settings stay";

    EXPECT_FALSE(rig.ports.GiveBack(taken).Any());
    ASSERT_TRUE(rig.ports.Connection(PortUse::Input));
    EXPECT_EQ(rig.ports.Connection(PortUse::Output), rig.ports.Connection(PortUse::Input));
    EXPECT_EQ(rig.ports.Connection(PortUse::EventTrigger)->port.PortNumber(), 1);
    EXPECT_TRUE(rig.ports.Write(PortUse::Output, "back\n"));
    EXPECT_TRUE(rig.frame.Boxes().empty());

    // COM3 is nobody's: the output that moved there cannot have it back.
    rig.ports.TakeAll();
    rig.config.m_SerialOut.m_nPort = 2;
    const TakenPorts failed = rig.ports.GiveBack({.input = true, .output = true});
    EXPECT_FALSE(failed.input);
    EXPECT_TRUE(failed.output);
    EXPECT_FALSE(rig.config.m_SerialOut.m_bEnable);
    EXPECT_FALSE(rig.ports.Connection(PortUse::Output));
    EXPECT_TRUE(rig.frame.Boxes().empty()) << "the run tells the operator";
}
