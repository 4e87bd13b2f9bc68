#include "network/acquisition/pilot/pilot_thread.h"

#include "model/params/live_params.h"
#include "model/record/seis_data.h"
#include "network/acquisition/pilot/pilot_store.h"
#include "network/acquisition/shot_port/shot_state.h"
#include "network/boards/management_commands.h"
#include "processing/trace_operations.h"

bool PilotThread::Start()
{
    const std::lock_guard lock(m_threadLock);
    if (m_stopped || m_running.exchange(true))
        return false;
    if (m_thread.joinable())
        m_thread.join();
    m_thread = std::jthread([this](std::stop_token stop) {
        // A pilot that did not go out is in the network log, and pilotDone lets the shot go on either way.
        static_cast<void>(Run(stop));
        m_running = false;
    });
    return true;
}

void PilotThread::Stop()
{
    std::jthread running;
    {
        const std::lock_guard lock(m_threadLock);
        m_stopped = true;
        running = std::move(m_thread);
    }
}

void PilotThread::BuildPilot()
{
    const ParamsSnapshot params = m_params.Snapshot();
    const auto samples = static_cast<std::size_t>(std::clamp(m_pilot.samples, 0, PilotStore::kSamples));
    const std::span<float> pilot = std::span(m_pilot.pilot).first(samples);
    if (params->m_iAcqCorrelationType == CorrelationType::RandomSource) {
        const CSpike& spike = params->m_SpikeC;
        bool first = true;
        for (std::size_t k = 0; k < PilotStore::kWackers; ++k) {
            const CSpikeParam& setting = spike.m_SpikeParam[k];
            if (!setting.IsUsed())
                continue;
            const std::span<float> wacker = std::span(m_pilot.wackers[k]).first(samples);
            if (spike.m_bSpikeOn) {
                const double threshold =
                    setting.m_fThresholdInMV / GainScaleOf(params->GetChannelGainDb(setting.m_iSpikeChannel - 1));
                const double msPerSample = params->GetSampleIntervalNsForIndex(params->m_nSRateNdx) / 1e6;
                SpikeTrace(wacker, threshold, static_cast<int>(setting.m_fHoldoffTimeInMs / msPerSample));
            }
            if (first)
                std::ranges::copy(wacker, pilot.begin());
            else
                std::ranges::transform(pilot, wacker, pilot.begin(), std::plus<>());
            first = false;
        }
    }
    if (params->m_bAcqEnablePilotFrqFilter) {
        const int interval =
            static_cast<int>(params->m_SampleIntervals.at(static_cast<std::size_t>(params->m_nSRateNdx)));
        CLowPassFilter low = params->m_AcqPilotLowPassFilter;
        CHighPassFilter high = params->m_AcqPilotHighPassFilter;
        CStopBandFilter stop = params->m_AcqPilotStopBandFilter;
        for (CFrequencyFilter* filter : {static_cast<CFrequencyFilter*>(&low), static_cast<CFrequencyFilter*>(&high),
                                         static_cast<CFrequencyFilter*>(&stop)}) {
            if (!filter->m_bCmdEnable)
                continue;
            filter->PrepareForRecord(interval);
            filter->FilterTrace(pilot, pilot);
        }
    }
}

bool PilotThread::Run(std::stop_token stop)
{
    if (m_stopped)
        return false;
    m_state.pilotThread = true;
    m_state.pilotReception = m_state.pilotDone = false;
    BuildPilot();
    const auto samples = static_cast<std::size_t>(std::clamp(m_pilot.samples, 0, PilotStore::kSamples));
    const bool sent = m_commands.SendPilotToBoards(std::span(m_pilot.pilot).first(samples), stop);
    m_state.pilotDone = true;
    m_state.pilotThread = false;
    return sent;
}
