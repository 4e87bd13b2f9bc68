#include "survey/frame/spread_bridge.h"

#include "model/config/init_info.h"
#include "model/params/params.h"
#include "model/record/seis_data.h"
#include "network/boards/board_records.h"
#include "network/slave_driver.h"
#include "survey/commands/acquisition_commands.h"
#include "survey/commands/geometry_commands.h"
#include "survey/current_record.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"

namespace {

constexpr auto kSourcesAge = std::chrono::milliseconds(100);

} // namespace

const ReportSources& DriverSpreadStatus::Sources() const
{
    const auto now = std::chrono::steady_clock::now();
    if (!m_sources.records || now - m_taken > kSourcesAge) {
        m_sources = m_driver.StatusSources();
        m_taken = now;
    }
    return m_sources;
}

StatusLevel DriverSpreadStatus::BoardLevel(int line, int board) const
{
    const StatusAlarmState& state = m_driver.StatusState();
    if (state.failure)
        return StatusLevel::Error;
    if (!state.alarm)
        return StatusLevel::Ok;
    return CheckBoardStatus(Sources(), line, board).level;
}

std::optional<float> DriverSpreadStatus::BatteryVolts(int line, int board) const
{
    const ReportSources& sources = Sources();
    if (!sources.records)
        return std::nullopt;
    return sources.records->Info(line, board).batteryVoltage;
}

bool DriverSpreadStatus::CommunicationFailed() const
{
    return m_driver.StatusState().failure;
}

bool DriverSpreadStatus::AnyFinding() const
{
    if (!m_driver.StatusState().alarm)
        return false;
    return CheckAllBoardsStatus(Sources()).level != StatusLevel::Ok;
}

CParams* FrameSpreadDocument::Params()
{
    CLogDoc* survey = m_frame.Survey();
    return survey ? &survey->Params() : nullptr;
}

const CInitInfo* FrameSpreadDocument::Config()
{
    return m_frame.GetServices() ? &m_frame.Config() : nullptr;
}

const SpreadStatus* FrameSpreadDocument::Status()
{
    Services* services = m_frame.GetServices();
    if (!services || m_frame.Run().noBoards || m_frame.Config().m_bNoBoards) {
        m_status.reset();
        return nullptr;
    }
    if (!m_status)
        m_status = std::make_unique<DriverSpreadStatus>(services->driver);
    return m_status.get();
}

SpreadRecord FrameSpreadDocument::CurrentRecord()
{
    SpreadRecord current;
    CLogDoc* survey = m_frame.Survey();
    CSeisData* record = survey ? GetCurrentRecord(*survey) : nullptr;
    if (!record)
        return current;
    current.lock = record->Lock();
    current.record = record;
    if (GetCurrentSeg2FileRecord(*survey)) {
        current.kind = SpreadRecord::Kind::Seg2File;
        return current;
    }
    switch (record->GetDataState()) {
    case DataState::ReadFromDisk:
    case DataState::ReadFromTape:
    case DataState::SavedAfterDiskRead:
    case DataState::SavedAfterTapeRead: current.kind = SpreadRecord::Kind::OtherFile; break;
    default: current.kind = SpreadRecord::Kind::Acquired; break;
    }
    return current;
}

bool FrameSpreadDocument::IsArmed()
{
    CLogDoc* survey = m_frame.Survey();
    return survey && survey->IsArmed();
}

bool FrameSpreadDocument::WaitWhileAcquisitionBusy(const std::string& refusal)
{
    return m_frame.WaitWhileAcquisitionBusy(refusal);
}

bool FrameSpreadDocument::SetShotLocation(float location)
{
    CLogDoc* survey = m_frame.Survey();
    if (!survey)
        return false;
    const bool set = ::SetShotLocation(*survey, location);
    survey->PublishParams();
    return set;
}

bool FrameSpreadDocument::SetNoiseSuppressionOffset(float percent)
{
    CLogDoc* survey = m_frame.Survey();
    if (!survey)
        return false;
    const bool set = ::SetNoiseSuppressionOffset(*survey, percent);
    survey->PublishParams();
    return set;
}

void FrameSpreadDocument::SaveParameterFiles()
{
    if (CLogDoc* survey = m_frame.Survey())
        survey->SaveParameterFiles();
}

void FrameSpreadDocument::RunCommand(CommandId id)
{
    m_frame.RunCommand(id);
}

SpreadDocument::CommandState FrameSpreadDocument::StateOf(CommandId id)
{
    return {m_frame.IsEnabled(id), m_frame.IsChecked(id)};
}
