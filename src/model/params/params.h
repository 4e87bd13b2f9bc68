#pragma once

#include "model/params/groups/acquisition_params.h"
#include "model/params/groups/alarm_params.h"
#include "model/params/groups/channel_params.h"
#include "model/params/groups/geometry_params.h"
#include "model/params/groups/processing_params.h"
#include "model/params/groups/storage_params.h"
#include "model/params/groups/trigger_params.h"
#include "model/params/groups/window_params.h"
#include "model/params/records/cable_params.h"

#include <optional>
#include <string>
#include <string_view>

class Archive;
class CInitInfo;
class LineWriter;

// Every setting of a survey, as one copyable value. The members are declared by topic in groups/; the operations here
// are those that span topics. LiveParams (live_params.h) holds the set in force and says how threads share it, and
// params_file.h saves and loads it.
class CParams : public AcquisitionParams,
                public ChannelParams,
                public TriggerParams,
                public StorageParams,
                public GeometryParams,
                public ProcessingParams,
                public AlarmParams,
                public WindowParams {
public:
    // Takes the cable set from MW\GEOPHONES.PAR in the program folder, if there is one.
    CParams();

    // Fits a new set to the system, and creates the data folder on the drive of the parameters folder.
    void Initialize(int baseLength, int channels, const CInitInfo& system);
    // Fits a loaded set to the system, telling the operator what had to change; also settles the system's serial input
    // switches that depend on the survey.
    void CheckAgainstSystem(CInitInfo& system, bool alarmDriverExists);

    // The sample, after the delay, at which a gather window starts and ends; inside the acquisition.
    int GetGatherStartSample(int window) const;
    int GetGatherEndSample(int window) const;

    // Gives every channel the gain that the gain style asks for.
    void ComputeChannelGains(const CInitInfo& system);
    void SetGainStyle(GainStyle style, const CInitInfo& system);

    // The next five may change the display's pilot or spike channels: refresh the shot window when they return true.
    // The old pilot becomes a data channel. A negative index changes nothing.
    bool SetPilotChannel(int index);
    bool ClearSpikeChannel(int index);
    // From the acquisition's settings to the display's.
    bool SyncSpikeChannels();
    bool SyncPilotChannel();
    // Moves the pattern of inactive channels by one channel, and with m_bRollWacker the wackers too. False, and no
    // change, when no channel can take part.
    bool RollChannels(bool forward);
    // The entry of m_SpikeC (0 to 3) that listens to the channel.
    std::optional<int> FindSpikeChannel(int index) const;

    [[nodiscard]] bool ComputeMarineChannelLayout() { return m_MarineGeometry.ComputeChannelLayout(m_nChannels); }

    // Takes the trigger channels from the text that belongs to the voting. False after a message to the operator.
    [[nodiscard]] bool SetTriggerChannelsFromText(SelfTriggerVoting voting, std::string_view andText,
                                                  std::string_view orText);

    // The readable summary, and the list of all members. Every line ends in `end`. The summary disables a data drive
    // that it finds missing.
    void DumpSurveyParameters(const CInitInfo& system, const LineWriter& write, std::string_view end);
    void DumpParameterValues(const LineWriter& write, std::string_view end) const;

    // The stored fields, in either direction, in the archive's object schema.
    void Serialize(Archive& ar);

    bool m_bParamsCreated = false; // initialized or loaded
    CGeophoneAndCable m_CableParams;
    int m_iGeophoneTestSel = 1; // 0: line test, 1: bounce test
    bool m_bBackLight = true;
    std::string m_FlashUpdateFilePath;

    // The outside geometry package; not stored.
    std::string m_VistaPath = "C:\\Program Files\\Vista600\\vistageo.exe";
    bool m_bLaunchVista = false;
    bool m_bAutoUpdateVista = false;
    bool m_bCloseVista = false;
};
