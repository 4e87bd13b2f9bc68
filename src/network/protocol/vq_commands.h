#pragma once

#include "network/protocol/vq_packet.h"

#include <span>
#include <string_view>

// Whether the socket layer sends a command as acknowledged DATA or as a bare MSG. `Group` leaves it
// to the command acknowledgement switch of the system configuration.
enum class SocketAck { Off, On, Group };

struct VqCommand {
    std::string_view name;
    VqGroup group;
    std::uint32_t sub;
    bool answered; // every addressed board is to answer, and the sender waits for that
    SocketAck ack;
    std::uint32_t versionMinor;

    constexpr VqCommand WithAnswer(bool wanted = true) const { return {name, group, sub, wanted, ack, versionMinor}; }
    constexpr VqCommand WithAck(SocketAck mode) const { return {name, group, sub, answered, mode, versionMinor}; }

    constexpr int CommandPort() const { return group == VqGroup::PcPilot ? VQ_FILE_PORT : VQ_COMMAND_PORT; }
    constexpr int ResponsePort() const { return ResponsePortOf(group); }

    constexpr std::uint32_t TypeWord() const
    {
        return static_cast<std::uint32_t>(group) | (answered ? kVqResponseWantedBit : 0) |
               static_cast<std::uint32_t>(ResponsePort()) << 20 | versionMinor << 24;
    }
};

// Every command of the protocol, those that only boards send and those that nobody sends included.
// clang-format off
//      name                                               group     sub   answer ack    version 0.x
#define VQ_COMMAND_TABLE(ROW) \
    ROW(VQ_INIT_SET_ADDRESS_CMD,                           Init,     1,    false, Off,   0) \
    ROW(VQ_INIT_RESET_CMD,                                 Init,     2,    false, On,    0) \
    ROW(VQ_INIT_PACKET_INFO_CMD,                           Init,     3,    false, Off,   0) \
    ROW(VQ_INIT_LINK_PULSE_INFO_CMD,                       Init,     4,    false, Off,   0) \
    ROW(VQ_INIT_POWER_UP_CMD,                              Init,     5,    false, Off,   0) \
    ROW(VQ_INIT_POWER_DOWN_CMD,                            Init,     6,    false, On,    0) \
    ROW(VQ_INIT_POWER_UP_SIGNAL_CMD,                       Init,     7,    false, On,    0) \
    ROW(VQ_INIT_SET_TOTAL_QUARVEL_CMD,                     Init,     8,    true,  On,    0) \
    ROW(VQ_INIT_BLINK_POWER_LED_CMD,                       Init,     9,    true,  Off,   0) \
    ROW(VQ_INIT_NETWORK_PARAMETER_CMD,                     Init,     10,   false, On,    1) \
    ROW(VQ_ACQPARAM_SET_SLAVE_ID_CMD,                      AcqParam, 1,    false, Off,   0) \
    ROW(VQ_ACQPARAM_SET_ACQPARAMS_CMD,                     AcqParam, 2,    true,  Group, 0) \
    ROW(VQ_ACQPARAM_CLEAR_MEMORY_CMD,                      AcqParam, 3,    true,  Group, 0) \
    ROW(VQ_ACQPARAM_ARM_CMD,                               AcqParam, 4,    true,  Group, 0) \
    ROW(VQ_ACQPARAM_DISARM_CMD,                            AcqParam, 5,    true,  Group, 0) \
    ROW(VQ_ACQPARAM_SET_ACTIVE_CMD,                        AcqParam, 6,    true,  On,    0) \
    ROW(VQ_ACQPARAM_SET_FREEZE_CMD,                        AcqParam, 7,    true,  On,    0) \
    ROW(VQ_ACQPARAM_SET_GAINS_CMD,                         AcqParam, 8,    true,  On,    0) \
    ROW(VQ_ACQPARAM_TRIG_SENSITIVITY_CMD,                  AcqParam, 9,    true,  Group, 0) \
    ROW(VQ_ACQPARAM_TRIG_HOLDOFF_CMD,                      AcqParam, 10,   true,  Off,   0) \
    ROW(VQ_ACQPARAM_MANUAL_TRIGGER_CMD,                    AcqParam, 11,   true,  Group, 0) \
    ROW(VQ_ACQPARAM_PHONE_TEST_CMD,                        AcqParam, 12,   true,  Group, 0) \
    ROW(VQ_ACQPARAM_UNSTACK_CMD,                           AcqParam, 13,   false, Off,   0) \
    ROW(VQ_ACQPARAM_INIT_DATA_CMD,                         AcqParam, 14,   false, Off,   0) \
    ROW(VQ_ACQPARAM_STACK_POLARITY_CMD,                    AcqParam, 15,   false, Off,   0) \
    ROW(VQ_ACQPARAM_SELF_TRIGGER_CMD,                      AcqParam, 16,   false, Off,   0) \
    ROW(VQ_ACQPARAM_NOISE_SUPPRESSION_CMD,                 AcqParam, 17,   true,  Group, 0) \
    ROW(VQ_ACQPARAM_SPIKE_FILTER_CMD,                      AcqParam, 18,   false, Off,   0) \
    ROW(VQ_ACQPARAM_SURVEY_MODE_CMD,                       AcqParam, 19,   false, Off,   0) \
    ROW(VQ_ACQPARAM_AUTO_ARM_CMD,                          AcqParam, 20,   true,  Group, 0) \
    ROW(VQ_ACQPARAM_PROCESS_ALL_DATA_DONE_CMD,             AcqParam, 21,   false, Group, 0) \
    ROW(VQ_ACQPARAM_START_ENABLING_MASTER_TRIGGER_OUT_CMD, AcqParam, 22,   false, Group, 0) \
    ROW(VQ_ACQPARAM_GIVE_ME_DATA_AGAIN_CMD,                AcqParam, 23,   false, Group, 0) \
    ROW(VQ_ACQPARAM_SET_MASTER_TRIGGER_CMD,                AcqParam, 24,   true,  On,    0) \
    ROW(VQ_ACQPARAM_ENABLE_TRIGGER_IN_CMD,                 AcqParam, 25,   true,  Group, 0) \
    ROW(VQ_ACQPARAM_DISABLE_TRIGGER_IN_CMD,                AcqParam, 26,   true,  Group, 0) \
    ROW(VQ_ACQPARAM_AUTO_SAVE_CMD,                         AcqParam, 27,   true,  Group, 0) \
    ROW(VQ_ACQPARAM_ABORT_ACQUISITION_CMD,                 AcqParam, 28,   true,  Group, 0) \
    ROW(VQ_ACQPARAM_KILL_CHANNEL_CMD,                      AcqParam, 29,   true,  On,    0) \
    ROW(VQ_ACQPARAM_CALIBRATE_CMD,                         AcqParam, 30,   true,  Group, 0) \
    ROW(VQ_ACQPARAM_SET_TEST_RELAYS_CMD,                   AcqParam, 31,   true,  Group, 0) \
    ROW(VQ_ACQPARAM_AUTO_CAL_CMD,                          AcqParam, 32,   true,  Group, 0) \
    ROW(VQ_ACQPARAM_TESTBOARD_PARAMETER_CMD,               AcqParam, 33,   true,  Group, 0) \
    ROW(VQ_ACQPARAM_NOISE_RATE_CMD,                        AcqParam, 34,   true,  Group, 0) \
    ROW(VQ_LOADER_INIT_CODE_BUFFER_CMD,                    Loader,   1,    true,  Group, 0) \
    ROW(VQ_LOADER_NORMAL_DATA_CMD,                         Loader,   2,    true,  Group, 0) \
    ROW(VQ_LOADER_COMPRESS_DATA_CMD,                       Loader,   3,    true,  Group, 0) \
    ROW(VQ_LOADER_END_DOWNLOAD_CMD,                        Loader,   4,    true,  Group, 0) \
    ROW(VQ_LOADER_EXECUTE_NEW_CODE_CMD,                    Loader,   5,    false, On,    0) \
    ROW(VQ_STATUS_GET_FIRMWARE_INFO_CMD,                   Status,   1,    true,  Group, 0) \
    ROW(VQ_STATUS_GET_BATTERY_INFO_CMD,                    Status,   2,    false, Off,   0) \
    ROW(VQ_STATUS_GET_POWER_INFO_CMD,                      Status,   3,    false, Off,   0) \
    ROW(VQ_STATUS_GET_LINK_PULSE_INFO_CMD,                 Status,   4,    true,  Group, 0) \
    ROW(VQ_STATUS_GET_PACKET_INFO_CMD,                     Status,   5,    true,  Group, 0) \
    ROW(VQ_STATUS_GET_ETHERNET_INFO_CMD,                   Status,   6,    false, Off,   0) \
    ROW(VQ_STATUS_GET_HARDWARE_INFO_CMD,                   Status,   7,    false, Off,   0) \
    ROW(VQ_STATUS_GET_CURRENT_PARAM_INFO_CMD,              Status,   8,    false, Off,   0) \
    ROW(VQ_STATUS_READ_MEMORY_CMD,                         Status,   9,    true,  Group, 0) \
    ROW(VQ_STATUS_READ_REGISTER_CMD,                       Status,   10,   true,  Group, 0) \
    ROW(VQ_STATUS_GET_MODE_CMD,                            Status,   11,   true,  Group, 0) \
    ROW(VQ_STATUS_GET_CHECKSUM_RESULT_CMD,                 Status,   12,   true,  Group, 0) \
    ROW(VQ_STATUS_GET_ROUTER_INFO_CMD,                     Status,   13,   false, Off,   0) \
    ROW(VQ_STATUS_GET_TASK_INFO_CMD,                       Status,   14,   true,  Group, 0) \
    ROW(VQ_STATUS_GET_EXTENDED_INFO_CMD,                   Status,   1000, true,  Group, 3) \
    ROW(VQ_PC_PILOT_BEGIN_TRANSFER_CMD,                    PcPilot,  1,    true,  Group, 0) \
    ROW(VQ_PC_PILOT_DATA_TRANSFER_CMD,                     PcPilot,  2,    true,  Group, 0) \
    ROW(VQ_PC_PILOT_END_TRANSFER_CMD,                      PcPilot,  3,    true,  Group, 0) \
    ROW(VQ_ACQSHOT_DATA_CMD,                               AcqShot,  1,    false, Off,   0) \
    ROW(VQ_ACQSHOT_HEADER_CMD,                             AcqShot,  2,    false, Off,   0) \
    ROW(VQ_ACQSHOT_NOISE_CMD,                              AcqShot,  3,    false, Off,   0) \
    ROW(VQ_ACQSHOT_STATUS_CMD,                             AcqShot,  4,    false, Off,   0) \
    ROW(VQ_ACQSHOT_TRIGGER_ENABLE_CMD,                     AcqShot,  5,    false, Off,   0) \
    ROW(VQ_ACQSHOT_BOARD_TRIGGERED_CMD,                    AcqShot,  6,    false, Off,   0) \
    ROW(VQ_ACQSHOT_ACQUIRE_ABORTED_CMD,                    AcqShot,  7,    false, Off,   0) \
    ROW(VQ_ACQSHOT_PILOT_DATA_CMD,                         AcqShot,  8,    false, Off,   0) \
    ROW(VQ_ACQSHOT_ACQUISITION_RESUMING_CMD,               AcqShot,  9,    false, Off,   0) \
    ROW(VQ_ACQSHOT_WHACKER_HEADER_CMD,                     AcqShot,  10,   false, Off,   0) \
    ROW(VQ_ACQSHOT_WHACKER_DATA_CMD,                       AcqShot,  11,   false, Off,   0) \
    ROW(VQ_ACQNOISE_DATA_CMD,                              AcqNoise, 1,    false, Off,   0) \
    ROW(VQ_ACQNOISE_PUSHBUTTON_CMD,                        AcqNoise, 2,    false, Off,   0)
// clang-format on

#define VQ_DEFINE_COMMAND(name, group, sub, answered, ack, version)                                                    \
    inline constexpr VqCommand name{#name, VqGroup::group, sub, answered, SocketAck::ack, version};
VQ_COMMAND_TABLE(VQ_DEFINE_COMMAND)
#undef VQ_DEFINE_COMMAND

std::span<const VqCommand> AllVqCommands();

// Null for a command that the protocol does not know.
const VqCommand* FindVqCommand(VqGroup group, std::uint32_t sub);
