#include "survey/commands/storage_commands.h"

#include "core/settings/registry.h"
#include "dialogs/storage/storage_params_dlg.h"
#include "model/config/init_info.h"
#include "model/params/params.h"
#include "storage/media/tape_drive_set.h"
#include "survey/commands/setting_sequence.h"
#include "survey/commands/topics.h"
#include "survey/frame/main_frame.h"
#include "survey/log/setup_writers.h"
#include "survey/log_doc.h"
#include "widgets/message_dialog.h"

namespace {

// SEG-D and SEG-Y hold at most this many samples a trace.
constexpr int kLongestSegDySamples = 16000;

StorageChoices ChoicesOf(const CParams& p, const CInitInfo& system)
{
    StorageChoices choices;
    choices.nextFileNumber = p.m_nNextFileNum;
    choices.autoSave = p.m_bAutoSave;
    choices.stackLimit = p.m_nStackLim;
    choices.fileType = p.m_fileType;
    choices.saveToDisk = p.m_bSaveToDisk;
    choices.driveSwitching = p.m_bDiskDriveSwitching;
    choices.dataDirectory = p.m_DiskPath;
    choices.saveToTape = p.m_bSaveToTape;
    choices.disableTapeDrivers = GetRegSectionInt("Program", "TapeDisable", system.m_bTapeDisabled) != 0;
    choices.nextTapeNumber = p.m_nTapeLabel;
    choices.diskDrives = p.m_DiskDrive;
    choices.diskDriveIndex = std::max(0, static_cast<int>(p.m_iDiskDriveNdx));
    return choices;
}

} // namespace

bool ClipRecordLengths(CParams& p, int boardsLongest)
{
    bool clipped = false;
    const bool correlating = p.m_nClateMode == StackMode::BeforeCorrelation;
    // The record keeps what the acquisition leaves for it after the sweep, or an eighth when it would leave none.
    const auto fit = [&p](int longest) {
        p.m_nAcqLen = longest;
        if (p.m_nRecordLen >= longest)
            p.m_nRecordLen = longest / 8;
        p.m_nPilotLen = longest - p.m_nRecordLen;
    };
    if (p.m_fileType != FileType::Seg2) {
        if (p.m_nRecordLen > kLongestSegDySamples) {
            p.m_nRecordLen = kLongestSegDySamples;
            if (p.m_nClateMode >= StackMode::StackOnly)
                p.m_nAcqLen = kLongestSegDySamples;
            clipped = true;
        }
        if (correlating && p.m_nAcqLen > kLongestSegDySamples) {
            fit(kLongestSegDySamples);
            clipped = true;
        }
    }
    if (correlating && p.m_nAcqLen > boardsLongest) {
        fit(boardsLongest);
        clipped = true;
    }
    return clipped;
}

bool EditStorageParameters(CLogDoc& doc)
{
    const DisarmedScope disarmed(doc);
    CParams& p = doc.Params();
    CInitInfo& system = doc.Config();
    StorageChoices choices = ChoicesOf(p, system);
    const StorageChoices before = choices;
    TapeDriveSet* tapes = doc.GetServices().tapes;
    // The tape that the next file would go to may not take files of another type.
    std::optional<TapeFormat> tapeFormat;
    if (tapes)
        tapeFormat = tapes->TapeFormatToRead();
    const StorageContext context{.stackingMode = p.m_nClateMode,
                                 .autoRollOnAutoSave = p.m_iChannelAutoRollOnAutoSave != AutoRoll::Off,
                                 .sampleIntervalNs = p.GetSampleIntervalNs(),
                                 .tapeFormat = tapeFormat};
    CStorageParamsDlg dialog(choices, context, system, doc.GetServices().tapeDriveHost, &doc.Frame());
    // Cancel changes nothing, and so tells the survey log nothing.
    if (!dialog.DoModal())
        return false;

    if (choices.disableTapeDrivers != before.disableTapeDrivers) {
        WriteRegSectionInt("Program", "TapeDisable", choices.disableTapeDrivers);
        ShowMessage(&doc.Frame(), choices.disableTapeDrivers
                                      ? "Tape Drivers will be disable next time you restart the program"
                                      : "Tape Drivers will be reenable next time you restart the program");
    }
    p.m_fileType = choices.fileType;
    p.m_iSegDFormat = 8058;
    p.m_iSegDRevision = 1;
    p.m_bAuxAsData = false;
    const bool clipped = ClipRecordLengths(p, system.m_nMaxAcqLen);
    if (clipped) {
        Send(doc, {&BoardCommands::SetAcqs});
        ShowMessage(&doc.Frame(), "RECORD/ACQUISITION LENGTH HAS BEEN CLIPPED TO FIT ALLOWED LENGTH");
    }

    // The dialog may have changed the first drive's size.
    if (tapes)
        tapes->TakeConfiguredCapacities();
    p.m_nFileIncr = 1;
    p.m_nNextFileNum = choices.nextFileNumber;
    p.m_nTapeLabel = choices.nextTapeNumber;
    p.m_bSaveToTape = choices.saveToTape;
    p.m_bSaveToDisk = choices.saveToDisk;
    p.m_bDiskDriveSwitching = choices.driveSwitching;
    p.m_DiskDrive = choices.diskDrives;
    p.m_nDiskFileSaveInterval = 1;
    if (const std::optional<std::string> folder = dialog.GetDataDirectory())
        p.m_DiskPath = *folder;
    const bool autoSaveChanged =
        choices.autoSave != before.autoSave || (choices.autoSave && choices.stackLimit != before.stackLimit);
    if (autoSaveChanged) {
        p.m_nStackLim = choices.stackLimit;
        p.m_bAutoSave = choices.autoSave;
        // The boards take the saving mode with the acquisition parameters.
        Send(doc, {&BoardCommands::SetAcqs});
    }
    if (p.m_fileType == FileType::SegY &&
        (clipped || choices.nextFileNumber != before.nextFileNumber || choices.saveToDisk != before.saveToDisk ||
         choices.saveToTape != before.saveToTape || p.m_DiskPath != before.dataDirectory ||
         choices.fileType != before.fileType || autoSaveChanged))
        p.m_bDoSegYReelHeader = true;

    doc.SaveParameterFiles();
    doc.ApplyStorageSettings();
    LogStorageSettings(doc);
    return true;
}

void AddStorageCommands(CommandTable& table)
{
    table.Add(CommandId::StorageParameters, [](CLogDoc& doc) { EditStorageParameters(doc); })
        .Guard("CANNOT SET STORAGE PARAMETERS WHILE ACQUIRING OR BUSY");
    table
        .Add(CommandId::ConfigureTapeDrives,
             [](CLogDoc& doc) {
                 // It stores what the operator chose.
                 doc.Config().ConfigureTapeDrives(*doc.GetServices().tapeDriveHost);
             })
        .Guard("CANNOT SET STORAGE PARAMETERS WHILE ACQUIRING OR BUSY")
        .EnabledWhen([](CLogDoc& doc) { return doc.GetServices().tapeDriveHost != nullptr; });
}
