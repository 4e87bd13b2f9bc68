#include "support/harness/tools.h"

#include <QCoreApplication>
#include <QProcess>

#include <thread>

std::filesystem::path SourceFolder()
{
    return QV_SOURCE_FOLDER;
}

std::filesystem::path BuildFolder()
{
    return QV_BUILD_FOLDER;
}

ProgramRun RunProgram(const std::vector<std::string>& command, const std::filesystem::path& folder,
                      const std::string& input)
{
    QStringList words;
    for (const std::string& word : command)
        words << QString::fromStdString(word);
    const QString program = words.takeFirst();

    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder));
    process.start(program, words);
    process.write(input.data(), static_cast<qint64>(input.size()));
    process.closeWriteChannel();
    const bool ended = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit;
    return {ended ? process.exitCode() : -1, process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

ProgramRun RunPython(const std::filesystem::path& script, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {"/usr/bin/python3", "-B", SourceFolder() / script});
    return RunProgram(arguments);
}

bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
