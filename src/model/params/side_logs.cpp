#include "model/params/side_logs.h"

#include "core/files/file_helpers.h"

void SideLog::Open(std::string_view storedPath, File::Mode mode)
{
    const std::lock_guard lock(m_mutex);
    m_file = CreateFullAccessFile(storedPath, mode);
}

void SideLog::Close()
{
    const std::lock_guard lock(m_mutex);
    m_file = File();
}

bool SideLog::IsOpen() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<bool>(m_file);
}

bool SideLog::Write(std::string_view text)
{
    const std::lock_guard lock(m_mutex);
    return m_file && m_file.Write(text);
}

void SideLogs::ReopenSideLogs(std::string_view surveyLogPath, bool serialTestMode)
{
    CloseSideLogs();
    if (surveyLogPath.empty())
        return;
    const std::string stem = GetPathFolder(surveyLogPath) + GetPathBaseName(surveyLogPath);
    navigation.Open(stem + ".Nav.txt", File::Mode::Append);
    if (serialTestMode)
        serialTest.Open(stem + ".SerialStrInTest.txt", File::Mode::Create);
}

void SideLogs::CloseSideLogs()
{
    navigation.Close();
    serialTest.Close();
}
