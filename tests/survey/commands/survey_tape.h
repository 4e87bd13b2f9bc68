#pragma once

#include "sim/tape/tape_drive_sim.h"
#include "storage/media/tape_drive_set.h"
#include "support/harness/test_home.h"
#include "support/records/test_records.h"
#include "survey_fixture.h"

#include <memory>

// One simulated tape drive of the survey, its tape holding files 1 to `files`, whose samples tell their file number.
struct SurveyTape {
    SurveyTape(Survey& survey, int files, FileType type = FileType::Seg2) : m_survey(survey)
    {
        survey.config.m_Tape.m_nDrives = 1;
        survey.config.m_Tape.m_Slots[0] = {0, 0, 100, "HALVORN", "FILE"};
        std::array<std::unique_ptr<CScsiDevice>, TapeDriveSet::kSlots> devices;
        devices[0] = std::make_unique<CScsiDevice>(std::make_unique<TapeCable>(drive), 0, 0);
        tapes = std::make_unique<TapeDriveSet>(std::move(devices), survey.params, survey.config);
        tapes->Init();
        survey.services.tapes = tapes.get();
        EXPECT_EQ(tapes->SelectNextDrive(), TapeDrives::Selection::NewTape);
        for (int file = 1; file <= files; ++file) {
            const auto shot = MakeTestRecord(
                4, 64, 250'000, [file](int trace, int sample) { return float(file * 1000 + trace + sample); });
            shot->m_fileType = type;
            EXPECT_TRUE(tapes->WriteRecord(*shot, file, file == 1));
        }
    }
    ~SurveyTape() { m_survey.services.tapes = nullptr; }

    SimulatedTapeDrive drive{TestHome() / "tape.bin"};
    std::unique_ptr<TapeDriveSet> tapes;

private:
    Survey& m_survey;
};
