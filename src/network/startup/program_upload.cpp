#include "network/startup/program_upload.h"

#include "core/logging/debug_console.h"
#include "core/operator/messages.h"
#include "model/config/init_info.h"
#include "network/startup/program_image.h"
#include "platform/drives.h"

// The numbers are shown to the operator. Those of ImageError belong here too.
enum class ProgramUpload::Result : int {
    Done = 1,
    SeismicMode = 0,
    WrongChecksum = -1,
    NoMode = -500,
    NoVersion = -501,
    CodeBufferNotSent = -502,
    EndNotSent = -503,
    NoChecksum = -504,
    ExecuteNotSent = -505,
    CompressedChunkNotSent = -506,
    ChunkNotSent = -507,
    Cancelled = -1000,
};

namespace {

constexpr int kAttempts = 4;
constexpr auto kFirstSettleTime = 1000ms;
constexpr auto kMoreSettleTimeEachAttempt = 3000ms;

} // namespace

ProgramUpload::ProgramUpload(CommandSender& sender, StatusCommands& status, BoardPower& power, bool adjustSpeed)
    : m_network(sender.Network()), m_progress(m_network.Progress()), m_init(sender), m_loader(sender), m_status(status),
      m_power(power), m_adjustSpeed(adjustSpeed)
{}

bool ProgramUpload::LoadFirmware(const std::string& path)
{
    m_progress.Line("Firmware File Name To Be Uploaded:");
    m_progress.Line("%s", path);

    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const Result result = UploadFirmware(path);
        if (m_progress.WaitWhilePaused())
            return false;
        if (result == Result::Done)
            return true;
        if (result < Result::Cancelled) {
            const std::string text = fmt::sprintf("DSP code download failed on attempt %d: FILE ERROR %d", attempt,
                                                  static_cast<int>(result));
            m_progress.Status("%s", text);
            ShowMessageBox(text);
            return false;
        }
        ReportFailure(result, attempt);
        Recover(attempt % 2 == 1, kFirstSettleTime + kMoreSettleTimeEachAttempt * (attempt - 1));
    }
    return false;
}

void ProgramUpload::ReportFailure(Result result, int attempt) const
{
    const auto failed = [&](const std::string& reason) {
        m_progress.Status("DSP code download failed After %d attempts: %s", attempt, reason);
    };
    switch (result) {
    case Result::SeismicMode:
        return m_progress.Status("DSP code download attempts %d:  Board are in seismic mode", attempt);
    case Result::WrongChecksum: return failed(" Incorrect checksum result");
    case Result::NoMode: return failed(" Failed to retrieve quarvel mode");
    case Result::NoVersion: return failed(" Failed to retrieve version");
    case Result::CodeBufferNotSent: return failed(" Failed to transmit the code storage address buffer");
    case Result::EndNotSent: return failed("Failed to send EndDownload command");
    case Result::NoChecksum: return failed("Failed to send Checksum command");
    case Result::ExecuteNotSent: return failed(" Failed to send Execute Command");
    case Result::CompressedChunkNotSent: return failed(" Failed to send compress data command");
    default: return failed(fmt::sprintf("Error Code %d", static_cast<int>(result)));
    }
}

void ProgramUpload::Recover(bool reset, Clock::duration settleTime)
{
    if (reset) {
        m_progress.Status("Resetting All Boards");
        const bool done = m_power.ResetAllBoards();
        m_progress.Sleep(settleTime);
        m_progress.Line(done ? "Resetting All Boards Done" : "Resetting All Boards Failed");
        m_progress.Line("Board Settled");
    }
    if (m_adjustSpeed) {
        m_progress.Status("Ajusting Network Speed Again After Boards Reset");
        m_progress.Line(m_init.SetNetworkParameterCmd(m_network.Tuning()) ? "Network Speed Adjusted Successfully"
                                                                          : "Network Speed Could Not Be Adjusted ");
    }
}

// Names the next step, unless the operator cancelled.
bool ProgramUpload::Begin(const char* step) const
{
    if (m_progress.WaitWhilePaused())
        return false;
    m_progress.Status("%s", step);
    return true;
}

ProgramUpload::Result ProgramUpload::Fail(const char* text, Result result) const
{
    m_progress.Line("%s", text);
    return result;
}

ProgramUpload::Result ProgramUpload::UploadFirmware(const std::string& path)
{
    if (const Result result = CheckLoaders(); result != Result::Done)
        return result;

    if (!Begin("Sending Address where To Store Firmware Program"))
        return Result::Cancelled;
    if (!m_loader.SendInitCodeBufferCommand()) {
        constexpr const char* kText = "Failed to transmit the code storage address buffer to the quarvel";
        DebugConsolePrintf("%s\n", kText);
        return Fail(kText, Result::CodeBufferNotSent);
    }
    m_progress.Line("Sending Address where To Store Firmware Program Done");

    if (!Begin("Uploading Firmware Program To Each Board"))
        return Result::Cancelled;
    std::uint32_t checksum = 0;
    if (const Result result = SendFirmwareImage(path, checksum); result != Result::Done)
        return result;
    m_progress.Line("Uploading Firmware Program To Each Board Succeed");
    return StartProgram(checksum);
}

ProgramUpload::Result ProgramUpload::CheckLoaders()
{
    if (!Begin("Getting Board Current Mode"))
        return Result::Cancelled;
    const auto inLoader = m_status.GetLoaderMode();
    if (!inLoader)
        return Fail("Failed to retrieve quarvel mode", Result::NoMode);
    if (!*inLoader)
        return Fail("Some boards are still in seismic mode", Result::SeismicMode);
    m_progress.Line("Getting Board Current Mode Done");

    if (!Begin("Getting Board Boot Loader Firmware Version"))
        return Result::Cancelled;
    if (!m_status.GetVersion()) {
        DebugConsolePrintf("GetVersion() Failed \n");
        return Fail("Could Not Get Board Boot Loader Firmware Version", Result::NoVersion);
    }
    for (int line = 0; line < m_network.LinesInUse(); ++line) {
        const FirmwareVersion loader = m_status.Records().Firmware(line, 0).loaderVersion;
        m_progress.Line("Segment %d Board %d Boot Loader Version: %d.%d", line + 1, 1, loader.major, loader.minor);
    }
    m_progress.Line("Getting Board Boot Loader Firmware Version Done");
    return Result::Done;
}

ProgramUpload::Result ProgramUpload::SendFirmwareImage(const std::string& path, std::uint32_t& checksum)
{
    const auto file = ReadProgramImage(ResolvePath(path));
    if (const auto* error = std::get_if<ImageError>(&file))
        return static_cast<Result>(*error);
    const std::vector<ProgramChunk> chunks = CutIntoChunks(std::get<ProgramImage>(file));
    checksum = ChecksumOf(chunks);

    const std::size_t boards = m_network.Config().GetTotalQuarvels();
    std::size_t total = 0;
    for (const ProgramChunk& chunk : chunks)
        total += chunk.size;

    std::size_t sent = 0;
    for (const ProgramChunk& chunk : chunks) {
        if (m_progress.IsCancelled())
            return Result::Cancelled;
        sent += chunk.size;
        m_progress.StatusOnly("Loading Seismic DSP File To %d Acquisition Boards:  Send %d of %d KB", boards,
                              sent * boards / 1024, total * boards / 1024);
        if (chunk.compressed) {
            if (!m_loader.SendCompressDataCommand(chunk.memoryCode, chunk.firstAddress, chunk.lastAddress, chunk.bytes))
                return Result::CompressedChunkNotSent;
        } else if (!m_loader.SendNormalDataCommand(chunk.memoryCode, chunk.firstAddress, chunk.bytes)) {
            return Result::ChunkNotSent;
        }
    }
    return Result::Done;
}

ProgramUpload::Result ProgramUpload::StartProgram(std::uint32_t checksum)
{
    if (!Begin("Sending End Command"))
        return Result::Cancelled;
    if (!m_loader.SendDownloadEndCommand(checksum))
        return Fail("Failed to send EndDownload command", Result::EndNotSent);
    m_progress.Line("Sending End Command Done");

    if (!Begin("Getting Checksum Of Firmware Program Loaded Into Each Board"))
        return Result::Cancelled;
    const auto agreed = m_status.GetLoaderChecksumResult();
    if (!agreed)
        return Fail("Could Not Get Checksum", Result::NoChecksum);
    if (!*agreed)
        return Fail("Invalid Checksum", Result::WrongChecksum);
    m_progress.Line("Good Checksum for Each Board");

    if (!Begin("Sending Command To Start Executing Firmware Program"))
        return Result::Cancelled;
    if (!m_loader.ExecuteNewCode())
        return Fail("Could Not Execute New Code", Result::ExecuteNotSent);
    m_progress.Line("Executing New Firmware Program");
    return Result::Done;
}
