#include "network/acquisition/delivery/window_mailboxes.h"

#include "model/record/record_types.h"

std::uint32_t InUseBitOf(WindowKind kind)
{
    switch (kind) {
    case WindowKind::Shot: return InUse::kShotWindow;
    case WindowKind::Spectral: return InUse::kSpectralWindow;
    case WindowKind::Noise: return InUse::kNoiseWindow;
    case WindowKind::Trigger: return InUse::kTriggerWindow;
    case WindowKind::Gather1: return InUse::kGatherWindow1;
    case WindowKind::Gather2: return InUse::kGatherWindow2;
    case WindowKind::Gather3: return InUse::kGatherWindow3;
    case WindowKind::Aux: return InUse::kAuxWindow;
    case WindowKind::LineTest: return InUse::kLineTestWindow;
    case WindowKind::Document: return InUse::kDocument;
    case WindowKind::Pilot:
    case WindowKind::NoiseMonitor: return 0;
    }
    return 0;
}

std::optional<RecordNotice> WindowMailboxes::NoticeFor(WindowKind kind, DataElementPool& pool, int index,
                                                       int fileNumber)
{
    if (kind == WindowKind::NoiseMonitor || !IsOpen(kind))
        return std::nullopt;
    RecordHold hold = pool.Hold(index, InUseBitOf(kind));
    if (!hold)
        return std::nullopt;
    return RecordNotice{std::move(hold), fileNumber};
}

bool WindowMailboxes::Post(WindowKind kind, DataElementPool& pool, int index, int fileNumber)
{
    auto notice = NoticeFor(kind, pool, index, fileNumber);
    return notice && Of(kind).Post(std::move(*notice));
}

bool WindowMailboxes::Send(WindowKind kind, DataElementPool& pool, int index, int fileNumber)
{
    auto notice = NoticeFor(kind, pool, index, fileNumber);
    return notice && Of(kind).Send(std::move(*notice)).has_value();
}
