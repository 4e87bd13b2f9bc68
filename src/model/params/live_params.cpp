#include "model/params/live_params.h"

LiveParams::LiveParams(const CParams& initial) : m_live(initial), m_snapshot(TiedCopyOf(m_live)) {}

CParams& LiveParams::Live()
{
    const std::lock_guard lock(m_mutex);
    ApplyPendingChanges();
    return m_live;
}

void LiveParams::Publish()
{
    const std::lock_guard lock(m_mutex);
    ApplyPendingChanges();
    m_snapshot = TiedCopyOf(m_live);
}

ParamsSnapshot LiveParams::Snapshot() const
{
    const std::lock_guard lock(m_mutex);
    return m_snapshot;
}

void LiveParams::Change(Changer change)
{
    std::unique_lock lock(m_mutex);
    auto changed = TiedCopyOf(*m_snapshot);
    change(*changed);
    m_snapshot = std::move(changed);
    m_pending.push_back(std::move(change));
    const auto listener = m_listener;
    lock.unlock();
    if (listener)
        listener();
}

void LiveParams::SetChangeListener(std::function<void()> listener)
{
    const std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

void LiveParams::ApplyPendingChanges()
{
    for (const Changer& change : std::exchange(m_pending, {}))
        change(m_live);
}

std::shared_ptr<CParams> LiveParams::TiedCopyOf(const CParams& params)
{
    auto copy = std::make_shared<CParams>(params);
    const auto tie = [&](auto... members) { (((*copy).*members).TieTo(params.*members), ...); };
    tie(&CParams::m_iStackCount, &CParams::m_iPreviousStackedDataNdx, &CParams::m_iCurDataNdx, &CParams::m_bIsNoiseTest,
        &CParams::m_bIsLineTest, &CParams::m_nNextFileNum, &CParams::m_iFileCounter, &CParams::m_nTapeLabel,
        &CParams::m_iDiskDriveNdx, &CParams::m_iCurrentHardDiskFullInPercent, &CParams::m_bDoSegYReelHeader,
        &CParams::m_SegYReelName, &CParams::m_iTraceSeqenceNum, &CParams::m_iShotNum);
    for (std::size_t i = 0; i < params.m_DiskDrive.size(); ++i)
        copy->m_DiskDrive[i].fDiskSizeLeft.TieTo(params.m_DiskDrive[i].fDiskSizeLeft);
    return copy;
}
