#include "core/operator/messages.h"
#include "model/params/params.h"
#include "survey/commands/topics.h"
#include "survey/frame/frame_sounds.h"
#include "survey/frame/main_frame.h"
#include "survey/log_doc.h"

#include <QTimer>

namespace {

// Each of the three sounds is switched by its item, which is checked while it is on.
struct SoundSwitch {
    CommandId id;
    bool CParams::*setting;
};

constexpr SoundSwitch kSoundSwitches[] = {
    {CommandId::SoundShotReceived, &CParams::m_bAudibleShot},
    {CommandId::SoundAcquiring, &CParams::m_bAudibleAcquisition},
    {CommandId::SoundSendingShot, &CParams::m_bAudibleShotBeingSend},
};

void ToggleShortSound(CLogDoc& doc)
{
    CParams& p = doc.Params();
    FrameSounds& sounds = doc.Frame().Sounds();
    // Without an output for the wave files there is only the beep.
    p.m_bUseSimpleSound = !sounds.HasWaveDevice() || !p.m_bUseSimpleSound;
    if (p.m_bUseSimpleSound)
        sounds.StopLoop();
    doc.SaveParameterFiles();
}

} // namespace

void AddSystemCommands(CommandTable& table)
{
    for (const SoundSwitch& sound : kSoundSwitches)
        table
            .Add(sound.id,
                 [setting = sound.setting](CLogDoc& doc) {
                     doc.Params().*setting = !(doc.Params().*setting);
                     doc.SaveParameterFiles();
                 })
            .CheckedWhen([setting = sound.setting](CLogDoc& doc) { return doc.Params().*setting; });
    table.Add(CommandId::UseShortSound, ToggleShortSound)
        .EnabledWhen([](CLogDoc& doc) { return doc.Frame().Sounds().HasWaveDevice(); })
        .CheckedWhen(
            [](CLogDoc& doc) { return doc.Params().m_bUseSimpleSound || !doc.Frame().Sounds().HasWaveDevice(); });
    // Closing the survey ends the controller.
    table.Add(CommandId::CloseSurvey, [](CLogDoc& doc) {
        if (doc.CloseSurvey())
            QTimer::singleShot(0, &doc.Frame(), [&frame = doc.Frame()] { frame.close(); });
    });
    table.Add(CommandId::NotImplemented, [](CLogDoc&) { PostMessageBox("Will be implemented"); });
}
