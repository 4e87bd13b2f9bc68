#include "widgets/continue_flag.h"

#include <atomic>

namespace {

std::atomic<bool> g_goOn = true;
std::atomic<int> g_progress = 0;

} // namespace

bool SetContinueFlag(bool goOn)
{
    return g_goOn.exchange(goOn);
}

bool ContinueFlag()
{
    return g_goOn;
}

bool ReportProgressAndCheckCancel(int progress)
{
    SetReportedProgress(progress);
    return SetContinueFlag(true);
}

int ReportedProgress()
{
    return g_progress;
}

void SetReportedProgress(int progress)
{
    g_progress = progress;
}
