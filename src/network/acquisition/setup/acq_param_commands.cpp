#include "network/acquisition/setup/acq_param_commands.h"

#include "core/logging/error_log.h"
#include "core/operator/messages.h"
#include "model/config/init_info.h"
#include "model/params/live_params.h"
#include "network/acquisition/shot_port/trigger_log.h"
#include "network/link/layer_log.h"

// The protocol log's words for a command: before it is sent, after it succeeded and after it failed.
struct AcqParamCommands::Texts {
    const char* before;
    const char* success;
    const char* failure;
};

namespace {

constexpr std::size_t kAcqParamWords = 52;
constexpr std::uint32_t kNoParameters = 0xFFFFFFFF;
constexpr float kUnusedThreshold = 716.4542f;

std::uint32_t TriggerSensitivityWord(const CParams& params)
{
    return params.m_triggerMode == TriggerMode::Auto ? 100u : static_cast<std::uint32_t>(params.m_nTriggerSensitivity);
}

std::uint32_t StackModeWord(StackMode mode)
{
    switch (mode) {
    case StackMode::Replace: return 0;
    case StackMode::StackOnly: return 1;
    case StackMode::AfterCorrelation: return 4;
    case StackMode::BeforeCorrelation: return 5;
    }
    return 0;
}

// How long the boards take to put new parameters into effect.
Clock::duration SettlingTime(float rate, int channels)
{
    Clock::duration wait{};
    if (rate > 1000 || channels > 24)
        wait += 500ms;
    if (rate > 250 || channels > 60)
        wait += 1000ms;
    return wait;
}

const CQuarvel& BoardAt(const CInitInfo& config, int line, int board)
{
    return config.m_Lines.at(static_cast<std::size_t>(line)).m_Boards.at(static_cast<std::size_t>(board));
}

// The parameter entry of a channel slot, or nothing for a slot without parameters.
std::optional<int> EntryOfSlot(const CInitInfo& config, int slot)
{
    const int entry = config.m_bEnableChannelMapping ? config.GetBoardChannelAtPosition(slot + 1) - 1 : slot;
    if (entry < 0)
        return std::nullopt;
    if (entry >= kMaxChannels)
        throw std::invalid_argument("channel slot beyond the parameters");
    return entry;
}

} // namespace

AcqParamCommands::AcqParamCommands(CommandSender& sender, LiveParams& params)
    : m_sender(sender), m_network(sender.Network()), m_params(params)
{}

bool AcqParamCommands::Simple(const VqCommand& command, const Texts& texts, ByteSpan data)
{
    const auto lock = m_sender.Lock(VqGroup::AcqParam);
    const LayerLog& log = m_network.Log();
    if (texts.before)
        log.Basic("%s", texts.before);
    if (!m_sender.SendCmdToAll(command, data)) {
        log.Error("%s", texts.failure);
        return false;
    }
    log.Basic("%s", texts.success);
    return true;
}

bool AcqParamCommands::ToAddressed(const VqCommand& command, const Texts& texts, int line, int board, ByteSpan data)
{
    if (line < 0 || board < 0)
        return Simple(command, texts, data);
    const auto lock = m_sender.Lock(VqGroup::AcqParam);
    m_network.Log().Basic("%s", texts.before);
    if (!m_sender.SendCmdToOne(command, line, board, data)) {
        m_network.Log().Error("%s", texts.failure);
        return false;
    }
    m_network.Log().Basic("%s", texts.success);
    return true;
}

bool AcqParamCommands::Triggering(const VqCommand& command, const Texts& texts, const char* errorLogBefore,
                                  const char* errorLogSuccess, const char* errorLogFailure)
{
    TriggerLog(DebugTrace::TriggerLevel2, "%s", errorLogBefore);
    const bool sent = Simple(command, texts);
    TriggerLog(sent ? DebugTrace::TriggerLevel3 : DebugTrace::TriggerLevel1, "%s",
               sent ? errorLogSuccess : errorLogFailure);
    return sent;
}

Bytes AcqParamCommands::AcqParamBlock(const CParams& params, const CInitInfo& system)
{
    std::array<std::uint32_t, kAcqParamWords> words{};
    const auto asWord = [](float value) { return std::bit_cast<std::uint32_t>(value); };
    words[1] = params.m_nAcqLen;
    words[2] = params.m_nRecordLen;
    words[3] = params.m_nPilotLen;
    words[4] = asWord(params.GetSampleRateHzForIndex(params.m_nSRateNdx));
    words[5] = static_cast<std::uint32_t>(params.m_nDelay);
    words[8] = TriggerSensitivityWord(params);
    words[9] = params.m_iTriggerHoldoff;
    words[10] = params.m_nClateMode == StackMode::StackOnly ? params.m_bStackPolarityPositive : 1;
    for (int k = 0; k < 9; ++k) {
        words[11 + k] = asWord(system.GetFilterCoefficient(params.m_nFilt1Ndx, params.m_nSRateNdx, k));
        words[20 + k] = asWord(system.GetFilterCoefficient(params.m_nFilt2Ndx, params.m_nSRateNdx, k));
    }
    words[29] = StackModeWord(params.m_nClateMode);
    words[32] = params.m_bContinuousAcquisition;
    words[33] = params.m_bSubSampleTiming;
    words[34] = params.m_bUseADC_HPFilter;
    if (params.m_iAcqCorrelationType == CorrelationType::RandomSource)
        words[35] =
            static_cast<std::uint32_t>(std::ranges::count_if(params.m_SpikeC.m_SpikeParam, &CSpikeParam::IsUsed));
    ByteWriter out;
    for (const std::uint32_t word : words)
        out.U32(word);
    return out.Release();
}

std::vector<std::pair<int, int>> AcqParamCommands::Silent() const
{
    return m_sender.Silent(VqGroup::AcqParam);
}

bool AcqParamCommands::SetAcqs()
{
    const CInitInfo& system = m_network.Config();
    {
        // A filter that does not suit the sample rate goes off before the parameters go out.
        const ParamsSnapshot params = m_params.Snapshot();
        const int rate = params->m_nSRateNdx;
        const std::array filters{std::pair{params->m_nFilt1Ndx, 1}, std::pair{params->m_nFilt2Ndx, 2}};
        for (const auto& [filter, number] : filters) {
            if (filter == 0 || system.IsFilterValidForSampleRate(rate, filter))
                continue;
            ShowMessageBox(fmt::sprintf("ACQUISITION FILTER %d (%s) \nIS NOT VALID FOR SELECTED SAMPLE INTERVAL - "
                                        "\nACQUISITION FILTER %d DISABLED",
                                        number, system.GetFilterDisplayName(filter), number));
            m_params.Change([number, &system](CParams& changed) {
                number == 1 ? changed.SetFilter1Index(0, system) : changed.SetFilter2Index(0, system);
            });
        }
    }
    const ParamsSnapshot params = m_params.Snapshot();
    const Bytes block = AcqParamBlock(*params, system);
    if (!Simple(VQ_ACQPARAM_SET_ACQPARAMS_CMD,
                {"VQ_ACQPARAM_SET_ACQPARAMS_CMD SetAcqs()\r\n", "VQ_ACQPARAM_SET_ACQPARAMS_CMD SetAcqs() Succeed\r\n",
                 "*** VQ_ACQPARAM_SET_ACQPARAMS_CMD SetAcqs() Failed\r\n"},
                block))
        return false;
    Clock::Sleep(SettlingTime(params->GetSampleRateHzForIndex(params->m_nSRateNdx), system.GetTotalChannels()));
    // The boards keep their last auto-save mode unless this is taken, so SetAcqs has not succeeded without it.
    if (!SetAutoSave())
        return false;
    m_network.Log().Basic("SetAcqs Succeed \r\n");
    return true;
}

bool AcqParamCommands::ClearAcqMemory()
{
    {
        const ParamsSnapshot params = m_params.Snapshot();
        params->m_iStackCount = 0;
        if (params->m_bSendPreviewData)
            params->m_iFileCounter = 0;
    }
    if (m_onMemoryCleared)
        m_onMemoryCleared();
    return Simple(VQ_ACQPARAM_CLEAR_MEMORY_CMD, {"VQ_ACQPARAM_CLEAR_MEMORY_CMD ClearAcqMemory()\r\n",
                                                 "VQ_ACQPARAM_CLEAR_MEMORY_CMD ClearAcqMemory() Succeed\r\n",
                                                 "*** VQ_ACQPARAM_CLEAR_MEMORY_CMD ClearAcqMemory() Failed\r\n"});
}

bool AcqParamCommands::Arm(bool arm, bool* busy)
{
    if (busy)
        *busy = true;
    if (m_onTriggerInputSwitched)
        m_onTriggerInputSwitched();
    m_lastArm = arm;
    const auto lock = m_sender.Lock(VqGroup::AcqParam);
    const LayerLog& log = m_network.Log();
    const char* name = arm ? "VQ_ACQPARAM_ARM_CMD" : "VQ_ACQPARAM_DISARM_CMD";
    log.Basic("CSlaveDriver::Arm\r\n");
    log.Basic("%s Arm()\r\n", name);
    if (!m_sender.SendCmdToAll(arm ? VQ_ACQPARAM_ARM_CMD : VQ_ACQPARAM_DISARM_CMD)) {
        log.Error("*** %s Arm() Failed \r\n", name);
        return false;
    }
    log.Basic("%s Arm() Succeed \r\n", name);
    bool ready = true;
    m_network.ForEachBoard([&](int line, int board) {
        if (!ready)
            return;
        const auto answer = m_sender.GetResponse(VqGroup::AcqParam, line, board);
        ready = answer && answer->data.size() == 4 && ByteReader(answer->data).U32() != 0;
    });
    if (busy && (ready || m_sender.ExpectsNothing(VqGroup::AcqParam)))
        *busy = false;
    return true;
}

std::pair<int, int> AcqParamCommands::MasterTriggerBoard(const CParams& params) const
{
    const int line = params.m_iMasterTriggerQuarvelLine - 1;
    const auto board =
        m_network.Config().BrenloToBoardNumber(params.m_iMasterTriggerQuarvelLine, params.m_iMasterTriggerBrenloId);
    if (!board) {
        FormatLogMessage("*** Invalid Brenlo # for Master Trigger\n");
        return {std::max(line, 0), 0};
    }
    return {line, *board - 1};
}

bool AcqParamCommands::ManualTrigger()
{
    const auto [line, board] = MasterTriggerBoard(*m_params.Snapshot());
    const auto lock = m_sender.Lock(VqGroup::AcqParam);
    const LayerLog& log = m_network.Log();
    log.Basic("VQ_ACQPARAM_MANUAL_TRIGGER_CMD ManualTrigger\r\n");
    const auto fail = [&] {
        log.Error("*** VQ_ACQPARAM_MANUAL_TRIGGER_CMD ManualTrigger response failed\r\n");
        return false;
    };
    m_triggerSent = Clock::Now();
    if (!m_sender.SendCmdToOne(VQ_ACQPARAM_MANUAL_TRIGGER_CMD, line, board))
        return fail();
    if (m_sender.ExpectsNothing(VqGroup::AcqParam)) {
        log.Basic("VQ_ACQPARAM_MANUAL_TRIGGER_CMD ManualTrigger succeed\r\n");
        return true;
    }
    const auto answer = m_sender.GetResponse(VqGroup::AcqParam, line, board);
    if (!answer || answer->data.size() != 4 || ByteReader(answer->data).U32() == 0)
        return fail();
    log.Basic("VQ_ACQPARAM_MANUAL_TRIGGER_CMD ManualTrigger response succeed\r\n");
    return true;
}

bool AcqParamCommands::SetTriggerInput(bool enable)
{
    if (m_onTriggerInputSwitched)
        m_onTriggerInputSwitched();
    return Simple(enable ? VQ_ACQPARAM_ENABLE_TRIGGER_IN_CMD : VQ_ACQPARAM_DISABLE_TRIGGER_IN_CMD,
                  {enable ? "VQ_ACQPARAM_ENABLE_TRIGGER_IN_CMD SetTriggerInput()\r\n"
                          : "VQ_ACQPARAM_DISABLE_TRIGGER_IN_CMD SetTriggerInput()\r\n",
                   "SetTriggerInput Succeed\r\n", "*** SetTriggerInput Failed\r\n"});
}

bool AcqParamCommands::SetTriggerSensitivity()
{
    const auto data = VqWords(TriggerSensitivityWord(*m_params.Snapshot()));
    return Simple(VQ_ACQPARAM_TRIG_SENSITIVITY_CMD,
                  {"VQ_ACQPARAM_TRIG_SENSITIVITY_CMD SetTriggerSensitivity()\r\n",
                   "VQ_ACQPARAM_TRIG_SENSITIVITY_CMD SetTriggerSensitivity Succeed\r\n",
                   "*** VQ_ACQPARAM_TRIG_SENSITIVITY_CMD SetTriggerSensitivity Failed\r\n"},
                  data);
}

bool AcqParamCommands::SetTriggerHoldoff()
{
    const auto data = VqWords(static_cast<std::int32_t>(m_params.Snapshot()->m_iTriggerHoldoff));
    return Simple(VQ_ACQPARAM_TRIG_HOLDOFF_CMD,
                  {"VQ_ACQPARAM_TRIG_HOLDOFF_CMD SetTriggerHoldoff()\r\n",
                   "VQ_ACQPARAM_TRIG_HOLDOFF_CMD SetTriggerHoldoff Succeed\r\n",
                   "*** VQ_ACQPARAM_TRIG_HOLDOFF_CMD SetTriggerHoldoff Failed\r\n"},
                  data);
}

bool AcqParamCommands::SetAutoArm()
{
    const auto data = VqWords(static_cast<std::uint32_t>(m_params.Snapshot()->m_bAutoArm ? 1 : 0));
    return Simple(VQ_ACQPARAM_AUTO_ARM_CMD,
                  {"VQ_ACQPARAM_AUTO_ARM_CMD SetAutoArm()\r\n", "VQ_ACQPARAM_AUTO_ARM_CMD SetAutoArm Succeed\r\n",
                   "*** VQ_ACQPARAM_AUTO_ARM_CMD SetAutoArm Failed\r\n"},
                  data);
}

bool AcqParamCommands::SetAutoSave()
{
    const ParamsSnapshot params = m_params.Snapshot();
    std::uint32_t mode = 0;
    if (params->m_bAutoSave) {
        const bool stacking =
            params->m_nClateMode == StackMode::AfterCorrelation || params->m_nClateMode == StackMode::StackOnly;
        mode = stacking && params->m_bSendEveryShots ? 2 : 1;
    }
    return Simple(VQ_ACQPARAM_AUTO_SAVE_CMD,
                  {"VQ_ACQPARAM_AUTO_SAVE_CMD SetAutoSave()\r\n", "VQ_ACQPARAM_AUTO_SAVE_CMD SetAutoSave() Succeed\r\n",
                   "*** VQ_ACQPARAM_AUTO_SAVE_CMD SetAutoSave() Failed\r\n"},
                  VqWords(mode, static_cast<std::uint32_t>(params->m_nStackLim)));
}

bool AcqParamCommands::SetNoiseRate()
{
    const ParamsSnapshot params = m_params.Snapshot();
    return Simple(VQ_ACQPARAM_NOISE_RATE_CMD,
                  {nullptr, "VQ_ACQPARAM_NOISE_RATE_CMD SetNoiseRate Succeed\r\n",
                   "*** VQ_ACQPARAM_NOISE_RATE_CMD SetNoiseRate Failed\r\n"},
                  VqWords(params->m_iNoiseUpdateIntervalMs, params->m_iNoiseMaxSamples));
}

bool AcqParamCommands::Calibrate()
{
    return Simple(VQ_ACQPARAM_CALIBRATE_CMD,
                  {"VQ_ACQPARAM_CALIBRATE_CMD Calibrate()\r\n", "VQ_ACQPARAM_CALIBRATE_CMD Calibrate Succeed\r\n",
                   "*** VQ_ACQPARAM_CALIBRATE_CMD Calibrate Failed\r\n"});
}

bool AcqParamCommands::SetCalibrationMode()
{
    const bool everyShot = m_params.Snapshot()->m_iCalibrationMode == CalibrationMode::EveryShot;
    return Simple(VQ_ACQPARAM_AUTO_CAL_CMD,
                  {"VQ_ACQPARAM_AUTO_CAL_CMD SetCalibrationMode()\r\n",
                   "VQ_ACQPARAM_AUTO_CAL_CMD SetCalibrationMode Succeed\r\n",
                   "*** VQ_ACQPARAM_AUTO_CAL_CMD SetCalibrationMode Failed\r\n"},
                  VqWords(static_cast<std::uint32_t>(everyShot ? 1 : 0)));
}

bool AcqParamCommands::SetTestRelay(std::uint32_t word)
{
    return Simple(VQ_ACQPARAM_SET_TEST_RELAYS_CMD,
                  {"VQ_ACQPARAM_SET_TEST_RELAYS_CMD SetTestRelay()\r\n",
                   "VQ_ACQPARAM_SET_TEST_RELAYS_CMD SetTestRelay Succeed\r\n",
                   "*** VQ_ACQPARAM_SET_TEST_RELAYS_CMD SetTestRelay Failed\r\n"},
                  VqWords(word));
}

bool AcqParamCommands::ToggleTestRelay(bool invert)
{
    if (invert)
        m_testRelays = ~m_testRelays.load();
    return SetTestRelay(m_testRelays);
}

bool AcqParamCommands::RunLineTest(int line, int board)
{
    return ToAddressed(VQ_ACQPARAM_PHONE_TEST_CMD,
                       {"VQ_ACQPARAM_PHONE_TEST_CMD RunLineTest\r\n",
                        "VQ_ACQPARAM_PHONE_TEST_CMD RunLineTest Succeed\r\n",
                        "*** VQ_ACQPARAM_PHONE_TEST_CMD RunLineTest Failed\r\n"},
                       line, board, VqWords(std::uint32_t{1}));
}

bool AcqParamCommands::StopLineTest(int line, int board)
{
    return ToAddressed(VQ_ACQPARAM_PHONE_TEST_CMD,
                       {"VQ_ACQPARAM_PHONE_TEST_CMD StopLineTest\r\n",
                        "VQ_ACQPARAM_PHONE_TEST_CMD StopLineTest Succeed\r\n",
                        "*** VQ_ACQPARAM_PHONE_TEST_CMD StopLineTest Failed\r\n"},
                       line, board, VqWords(std::uint32_t{0}));
}

bool AcqParamCommands::SetTestBoardParam(ByteSpan block, int line, int board)
{
    return ToAddressed(VQ_ACQPARAM_TESTBOARD_PARAMETER_CMD,
                       {"VQ_ACQPARAM_TESTBOARD_PARAMETER_CMD SetTestBoardParam()\r\n",
                        "VQ_ACQPARAM_TESTBOARD_PARAMETER_CMD SetTestBoardParam Succeed\r\n",
                        "*** VQ_ACQPARAM_TESTBOARD_PARAMETER_CMD SetTestBoardParam Failed\r\n"},
                       line, board, block);
}

bool AcqParamCommands::ProcessAllDataDone(int value)
{
    TriggerLog(DebugTrace::TriggerLevel2, "VQ_ACQPARAM_PROCESS_ALL_DATA_DONE_CMD: Tell Brenlos to resume acquisition");
    const auto lock = m_sender.Lock(VqGroup::AcqParam);
    m_network.Log().Basic("VQ_ACQPARAM_PROCESS_ALL_DATA_DONE_CMD: Tell Brenlos to resume the acquisition\r\n");
    // Nothing else ends the boards' hold on their record, and nothing answers this: sent once, a lost frame would keep
    // the next trigger waiting until the boards give up by themselves. So the socket layer repeats it until each line
    // has acknowledged it, whatever the acknowledgement switch of the other commands says.
    const bool sent =
        m_sender.SendCmdToAll(VQ_ACQPARAM_PROCESS_ALL_DATA_DONE_CMD.WithAck(SocketAck::On), VqWords(value));
    m_network.Log().Write(sent ? LogClass::Basic : LogClass::Error, "%s",
                          sent ? "VQ_ACQPARAM_PROCESS_ALL_DATA_DONE_CMD Succeed\r\n"
                               : "*** VQ_ACQPARAM_PROCESS_ALL_DATA_DONE_CMD Failed\r\n");
    TriggerLog(sent ? DebugTrace::TriggerLevel3 : DebugTrace::TriggerLevel1, "%s",
               sent ? "VQ_ACQPARAM_PROCESS_ALL_DATA_DONE_CMD Succeed"
                    : "***  VQ_ACQPARAM_PROCESS_ALL_DATA_DONE_CMD Failed");
    return sent;
}

bool AcqParamCommands::GiveMeDataAgain()
{
    return Triggering(VQ_ACQPARAM_GIVE_ME_DATA_AGAIN_CMD,
                      {"VQ_ACQPARAM_GIVE_ME_DATA_AGAIN_CMD: Tell Brenlos to resend data\r\n",
                       "VQ_ACQPARAM_GIVE_ME_DATA_AGAIN_CMD Succeed\r\n",
                       "*** VQ_ACQPARAM_GIVE_ME_DATA_AGAIN_CMD Failed\r\n"},
                      "VQ_ACQPARAM_GIVE_ME_DATA_AGAIN_CMD: Tell Brenlos to resend data",
                      "VQ_ACQPARAM_GIVE_ME_DATA_AGAIN_CMD Succeed", "*** VQ_ACQPARAM_GIVE_ME_DATA_AGAIN_CMD Failed");
}

bool AcqParamCommands::AbortAcquisition()
{
    return Triggering(VQ_ACQPARAM_ABORT_ACQUISITION_CMD,
                      {"VQ_ACQPARAM_ABORT_ACQUISITION_CMD()\r\n", "VQ_ACQPARAM_ABORT_ACQUISITION_CMD Succeed\r\n",
                       "*** VQ_ACQPARAM_ABORT_ACQUISITION_CMD Failed\r\n"},
                      "VQ_ACQPARAM_ABORT_ACQUISITION_CMD", "VQ_ACQPARAM_ABORT_ACQUISITION_CMD Succeed",
                      "*** VQ_ACQPARAM_ABORT_ACQUISITION_CMD Failed");
}

bool AcqParamCommands::StartEnablingMasterTriggerOut()
{
    const auto [line, board] = MasterTriggerBoard(*m_params.Snapshot());
    const auto lock = m_sender.Lock(VqGroup::AcqParam);
    const char* name = "VQ_ACQPARAM_START_ENABLING_MASTER_TRIGGER_OUT_CMD";
    TriggerLog(DebugTrace::TriggerLevel2, "%s: Permission To Reenable Master Trigger Output", name);
    m_network.Log().Basic("%s: Permission To Reenable Master Trigger Output\r\n", name);
    if (!m_sender.SendCmdToOne(VQ_ACQPARAM_START_ENABLING_MASTER_TRIGGER_OUT_CMD, line, board)) {
        TriggerLog(DebugTrace::TriggerLevel1, "*** %s Failed", name);
        m_network.Log().Error("*** %s Failed: No response\r\n", name);
        return false;
    }
    TriggerLog(DebugTrace::TriggerLevel3, "%s Succeed", name);
    m_network.Log().Basic("%s Succeed\r\n", name);
    return true;
}

// Boards without channels take no slots, repeaters included: the slots of a board are its channels' places in the
// system, and a repeater has none.
bool AcqParamCommands::PerBoard(const VqCommand& command, const Texts& texts,
                                const std::function<Bytes(const CParams&, int line, int board, int firstSlot)>& data)
{
    const ParamsSnapshot params = m_params.Snapshot();
    const CInitInfo& system = m_network.Config();
    std::vector<AddressedData> packets;
    int slot = 0;
    m_network.ForEachBoard([&](int line, int board) {
        packets.push_back({line, board, board, data(*params, line, board, slot)});
        if (BoardAt(system, line, board).m_nChannels > 0)
            slot += kChannelsPerBoard;
    });
    const auto lock = m_sender.Lock(VqGroup::AcqParam);
    m_network.Log().Basic("%s", texts.before);
    if (!m_sender.SendCmdToEach(command, packets)) {
        m_network.Log().Error("%s", texts.failure);
        return false;
    }
    m_network.Log().Basic("%s", texts.success);
    return true;
}

// The kill, gain, freeze and active commands differ only in the word that each channel's entry holds.
bool AcqParamCommands::PerBoardChannelWords(const VqCommand& command, const Texts& texts)
{
    return PerBoard(command, texts, [this, &command](const CParams& params, int line, int board, int slot) {
        return BoardChannelWords(command.sub, params, line, board, slot);
    });
}

Bytes AcqParamCommands::BoardChannelWords(std::uint32_t sub, const CParams& params, int line, int board,
                                          int firstSlot) const
{
    const CInitInfo& system = m_network.Config();
    const CQuarvel& unit = BoardAt(system, line, board);
    const bool hasChannels = unit.m_nChannels > 0;
    std::uint32_t bits = 0, modes = 0, active = 0;
    std::array<std::uint32_t, kChannelsPerBoard> entries;
    entries.fill(kNoParameters);
    for (int k = 0; k < kChannelsPerBoard && hasChannels; ++k) {
        const auto entry = EntryOfSlot(system, firstSlot + k);
        if (!entry)
            continue;
        const ChannelMode mode = params.m_iChanlMode[*entry];
        entries[k] = static_cast<std::uint32_t>(*entry + 1);
        if (sub == VQ_ACQPARAM_SET_GAINS_CMD.sub && params.IsHighGain(*entry))
            bits |= 1u << k;
        if (sub == VQ_ACQPARAM_SET_FREEZE_CMD.sub && params.m_iFreeze[*entry])
            bits |= 1u << k;
        modes |= (mode == ChannelMode::Pilot ? 1u << k : 0) | (mode == ChannelMode::Aux ? 1u << (8 + k) : 0) |
                 (mode == ChannelMode::Wacker ? 1u << (16 + k) : 0);
        if (mode != ChannelMode::Inactive)
            active |= 1u << k;
    }
    if (sub == VQ_ACQPARAM_SET_GAINS_CMD.sub)
        return VqWords(bits);
    if (sub == VQ_ACQPARAM_SET_FREEZE_CMD.sub)
        return VqWords(hasChannels ? bits : kNoParameters);
    if (sub == VQ_ACQPARAM_KILL_CHANNEL_CMD.sub) {
        std::uint32_t killed = 0;
        const bool routed = system.m_bEnableRouter && unit.m_bRepeater;
        for (int k = 0; k < kChannelsPerBoard; ++k)
            if (routed || unit.m_nChannelNumber[k] < 0 || !hasChannels)
                killed |= 1u << k;
        return VqWords(killed);
    }
    ByteWriter out;
    out.U32(hasChannels ? modes : kNoParameters);
    for (const std::uint32_t entry : entries)
        out.U32(entry);
    out.U32(active);
    return out.Release();
}

bool AcqParamCommands::SetKillChannels()
{
    return PerBoardChannelWords(VQ_ACQPARAM_KILL_CHANNEL_CMD,
                                {"VQ_ACQPARAM_KILL_CHANNEL_CMD SetKillChannels()\r\n",
                                 "VQ_ACQPARAM_KILL_CHANNEL_CMD SetKillChannels Succeed\r\n",
                                 "*** VQ_ACQPARAM_KILL_CHANNEL_CMD SetKillChannels Failed\r\n"});
}

bool AcqParamCommands::SetPreampGains()
{
    return PerBoardChannelWords(VQ_ACQPARAM_SET_GAINS_CMD, {"VQ_ACQPARAM_SET_GAINS_CMD SetPreampGains()\r\n",
                                                            "VQ_ACQPARAM_SET_GAINS_CMD PreampGains Succeed\r\n",
                                                            "*** VQ_ACQPARAM_SET_GAINS_CMD PreampGains Failed\r\n"});
}

bool AcqParamCommands::SetFreezeChanls()
{
    return PerBoardChannelWords(VQ_ACQPARAM_SET_FREEZE_CMD,
                                {"VQ_ACQPARAM_SET_FREEZE_CMD SetFreezeChanls()\r\n",
                                 "VQ_ACQPARAM_SET_FREEZE_CMD SetFreezeChanls Succeed\r\n",
                                 "*** VQ_ACQPARAM_SET_FREEZE_CMD SetFreezeChanls Failed\r\n"});
}

bool AcqParamCommands::SetActiveChanls()
{
    return PerBoardChannelWords(VQ_ACQPARAM_SET_ACTIVE_CMD, {"VQ_ACQPARAM_SET_ACTIVE_CMD SetActiveChanls()\r\n",
                                                             "VQ_ACQPARAM_SET_ACTIVE_CMD Succeed\r\n",
                                                             "*** VQ_ACQPARAM_SET_ACTIVE_CMD Failed\r\n"});
}

bool AcqParamCommands::SetNoiseSuppression()
{
    const ParamsSnapshot params = m_params.Snapshot();
    const CNoiseSuppressionFilter& filter = params->m_NoiseSuppressionFilter;
    const Texts texts{"VQ_ACQPARAM_NOISE_SUPPRESSION_CMD SetNoiseSuppression()\r\n",
                      "VQ_ACQPARAM_NOISE_SUPPRESSION_CMD Succeed\r\n",
                      "*** VQ_ACQPARAM_NOISE_SUPPRESSION_CMD Failed\r\n"};
    if (!filter.m_bCmdEnable)
        return Simple(VQ_ACQPARAM_NOISE_SUPPRESSION_CMD, texts, VqWords(std::uint32_t{0}));

    const CGeophonesLocation& units = params->m_GeophonesLocation;
    const float source = units.StationToCoordinate(params->m_fShotLocation);
    return PerBoard(
        VQ_ACQPARAM_NOISE_SUPPRESSION_CMD, texts, [&, source](const CParams& p, int line, int board, int slot) {
            const CQuarvel& unit = BoardAt(m_network.Config(), line, board);
            ByteWriter out;
            if (unit.m_nChannels <= 0)
                return out.U32(0).U32(filter.m_iMuteWindowInSample).U32(filter.m_iTaperWindowInSample).Release();
            out.U32(1).U32(filter.m_iMuteWindowInSample).U32(filter.m_iTaperWindowInSample);
            for (int k = 0; k < kChannelsPerBoard; ++k) {
                const auto entry = EntryOfSlot(m_network.Config(), slot + k);
                float threshold = kUnusedThreshold;
                if (entry && p.m_iChanlMode[*entry] == ChannelMode::Data) {
                    float at = static_cast<float>(p.m_iPhoneLocation[*entry]) / 100.0f;
                    if (p.m_iRollType == kRollTypeWithGaps)
                        at = p.m_fShotLocation > at ? at - units.m_fGeophoneInterval * p.m_fLowGap
                                                    : at + units.m_fGeophoneInterval * p.m_fHighGap;
                    threshold = static_cast<float>(filter.GetAdjustedThreshold(units.StationToCoordinate(at), source));
                }
                out.F32(threshold);
            }
            return out.Release();
        });
}

bool AcqParamCommands::SetMasterTrigger()
{
    const LayerLog& log = m_network.Log();
    log.Basic("SetMasterTrigger()\r\n");
    if (!SetTriggerInput(false)) {
        log.Error("*** Aborting SetMasterTrigger Because SetTriggerInput Failed\r\n");
        return false;
    }
    const int lines = m_network.LinesInUse();
    if (lines == 0)
        return false;
    const ParamsSnapshot params = m_params.Snapshot();
    const auto [masterLine, masterBoard] = MasterTriggerBoard(*params);
    log.Basic("Sending VQ_ACQPARAM_SET_MASTER_TRIGGER_CMD to each board\r\n");

    std::vector<AddressedData> packets;
    for (int line = 0; line < lines; ++line) {
        const int boards = m_network.BoardsOn(line);
        const bool eachBoard = params->m_bExternalTriggerBox || line == masterLine || line == 0 || line == lines - 1;
        if (!eachBoard) {
            if (boards > 0)
                packets.push_back({line, 0, boards - 1, VqWords(1u, 0u, 0u)});
            continue;
        }
        for (int board = 0; board < boards; ++board) {
            std::uint32_t first = 0, last = 0;
            const bool lastBoard = board == boards - 1;
            if (params->m_bExternalTriggerBox) {
                last = lastBoard;
            } else if (lines % 2 == 0) {
                last = lastBoard && (line == 0 || line == lines - 1);
            } else {
                last = lastBoard && line == 0;
                first = board == 0 && line == lines - 1;
            }
            const std::uint32_t role = line == masterLine && board == masterBoard ? 2 : 1;
            packets.push_back({line, board, board, VqWords(role, first, last)});
        }
    }
    const auto lock = m_sender.Lock(VqGroup::AcqParam);
    const EachResult result = m_sender.SendCmdToEach(VQ_ACQPARAM_SET_MASTER_TRIGGER_CMD, packets);
    if (!result) {
        if (result.unsent && params->m_bExternalTriggerBox)
            log.Error("*** SetMasterTrigger Failed for segment Ndx %d board Ndx=%d\r\n", result.unsent->line,
                      result.unsent->firstBoard);
        else if (result.unsent)
            log.Error("*** SetMasterTrigger Failed at segment index %d\r\n", result.unsent->line);
        else
            log.Error("*** SetMasterTrigger Failed Got no response\r\n");
        return false;
    }
    if (!SetTriggerInput(true)) {
        log.Error("*** Aborting SetMasterTrigger Because SetTriggerInput Failed\r\n");
        return false;
    }
    log.Basic("SetMasterTrigger Succeed\r\n");
    return true;
}

std::vector<std::pair<int, int>> AcqParamCommands::GetBoardsWithActiveChannels() const
{
    const ParamsSnapshot params = m_params.Snapshot();
    const CInitInfo& system = m_network.Config();
    std::vector<std::pair<int, int>> boards;
    int slot = 0;
    m_network.ForEachBoard([&](int line, int board) {
        if (BoardAt(system, line, board).m_nChannels <= 0)
            return;
        bool active = false;
        for (int k = 0; k < kChannelsPerBoard; ++k)
            if (const auto entry = EntryOfSlot(system, slot + k))
                active |= params->m_iChanlMode[*entry] != ChannelMode::Inactive;
        if (active)
            boards.emplace_back(line, board);
        slot += kChannelsPerBoard;
    });
    return boards;
}

bool AcqParamCommands::FreezeOneBoard(int line, int board, bool value)
{
    const CInitInfo& system = m_network.Config();
    std::vector<std::pair<int, bool>> changes;
    int slot = 0;
    m_network.ForEachBoard([&](int eachLine, int eachBoard) {
        if (BoardAt(system, eachLine, eachBoard).m_nChannels <= 0)
            return;
        const bool chosen = eachLine == line && eachBoard == board;
        for (int k = 0; k < kChannelsPerBoard; ++k)
            if (const auto entry = EntryOfSlot(system, slot + k))
                changes.emplace_back(*entry, chosen ? value : !value);
        slot += kChannelsPerBoard;
    });
    m_params.Change([changes](CParams& params) {
        for (const auto& [entry, frozen] : changes)
            params.m_iFreeze[entry] = frozen;
    });
    if (SetFreezeChanls())
        return true;
    fmt::print(stderr, "Can not freeze line {} board {}\n", line, board);
    return false;
}

bool AcqParamCommands::FreezeAllBoards(bool value)
{
    m_params.Change([value](CParams& params) { std::ranges::fill(params.m_iFreeze, value); });
    if (SetFreezeChanls())
        return true;
    fmt::print(stderr, "Can not unfreeze all boards\n");
    return false;
}
