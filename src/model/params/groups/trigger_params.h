#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum class TriggerMode : std::int32_t { Standard = 0, Auto = 1, BasicSelf = 2, AdvancedSelf = 3 };
// What the advanced self-trigger does on an event: a manual trigger, or serial output (and an Ethernet command).
enum class SelfTriggerAction : std::int32_t { ManualTrigger = 0, SerialOutput = 1 };
enum class SelfTriggerVoting : std::int32_t { Or = 0, And = 1 };

inline constexpr int kSelfTriggerBlockSamples = 40;
inline constexpr int kSelfTriggerHosts = 6; // this PC, then the connected hosts
inline constexpr int kDefaultTriggerSensitivity = 50;

struct TriggerParams {
    TriggerMode m_triggerMode = TriggerMode::Standard;
    bool m_bAutoArm = true;
    int m_iTriggerHoldoff = 20;                             // hundredths of a second
    int m_nTriggerSensitivity = kDefaultTriggerSensitivity; // 1 to 99
    int m_iMasterTriggerQuarvelLine = 1;                    // both from 1
    int m_iMasterTriggerBrenloId = 1;
    bool m_bExternalTriggerBox = false;
    int m_iAutoTriggerLimit = 20;
    float m_fBasicSelfTriggerThresholdInMilliVolt = 1000;

    bool m_bSelfTrigger = false; // of files older than m_triggerMode
    int m_iSelfTriggerChanl = 1;
    int m_iSelfTriggerWindow1 = 20; // both in blocks of kSelfTriggerBlockSamples
    int m_iSelfTriggerWindow2 = 20;
    float m_fSelfTriggerRatio = 500;
    int m_NumSelfTriggerChanls = 0;
    std::vector<int> m_SelfTriggerChanls; // from 1, ascending
    SelfTriggerAction m_iSelfTriggerTriggerOption = SelfTriggerAction::ManualTrigger;
    SelfTriggerVoting m_iSelfTriggerVotingOption = SelfTriggerVoting::Or;
    int m_nSelfTriggerMinimumAndChanls = 1;
    std::array<bool, kSelfTriggerHosts> m_bSelfTriggerSendEthernetCommand{};
    std::array<std::string, kSelfTriggerHosts> m_SelfTriggerEthernetIPAddress;
};
