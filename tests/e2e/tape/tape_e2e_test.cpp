#include "core/files/program_locks.h"
#include "platform/drives.h"
#include "platform/file_lock.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "sim/tape/tape_drive_sim.h"
#include "storage/formats/record_files.h"
#include "storage/scsi/scsi_device.h"
#include "support/desktop/desktop.h"
#include "support/harness/test_home.h"
#include "support/harness/tools.h"
#include "support/records/test_records.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <fmt/format.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr int kScsiId = 5;

// The plot, below the bars.
QImage Plot(const QImage& screen)
{
    return screen.copy(0, 120, 1024, 600);
}

// Pixels of the traces: dark, in the middle of the screen, below the bars.
int TracePixels(const QImage& screen)
{
    int count = 0;
    for (int y = 250; y < 650; y += 2)
        for (int x = 100; x < 900; x += 2)
            count += qGray(screen.pixel(x, y)) < 100;
    return count;
}

std::unique_ptr<CSeisData> MakeShot(int number, int channels = 24)
{
    auto shot = MakeTestRecord(channels, 1000, 500'000);
    shot->m_fileType = FileType::Seg2;
    shot->m_nFileNumber = number;
    return shot;
}

// A tape of SEG-2 files 1 to `files`, closed.
void WriteTape(const std::filesystem::path& file, int files)
{
    SimulatedTapeDrive drive(file);
    CScsiDevice device(std::make_unique<TapeCable>(drive), 0, kScsiId);
    for (int number = 1; number <= files; ++number)
        ASSERT_TRUE(WriteToTape(*MakeShot(number, 48), device, number).Ok());
    ASSERT_EQ(device.WriteFileMarks(1), kIoOk);
}

// The simulated drive with that tape, named in the settings as the program's drive.
void StartDrive(Desktop& desktop, const std::filesystem::path& tapeFile, const std::filesystem::path& socket)
{
    KeptProcess& drive =
        desktop.Start({BuiltProgram("tapesim"), "--tape", tapeFile.string(), "--socket", socket.string()});
    ASSERT_TRUE(Eventually([&] { return drive.Output().find("ready") != std::string::npos; }, 10s));
    ASSERT_TRUE(TheSettings().Set("ScsiDevices", "0:" + std::to_string(kScsiId), socket.string()));
    ASSERT_TRUE(TheSettings().Flush());
}

// The newest box of the program's own caption, beside its main window; nothing while the main window is alone.
std::optional<std::string> NewestBox(Desktop& desktop)
{
    const std::string found = desktop.Xdotool({"search", "--onlyvisible", "--name", "^Tape$"});
    const std::vector<std::string_view> windows = Tokens(found);
    if (windows.size() < 2)
        return std::nullopt;
    const auto newest = std::ranges::max(windows, {}, [](std::string_view id) { return std::stoll(std::string(id)); });
    return std::string(newest);
}

// Trace k: 1000 (k + 1) sin(2 pi (10 + k) t) counts, as the transfer tests' judge expects.
float Signal(int trace, int sample)
{
    const double t = sample * 0.0005;
    return static_cast<float>(1000.0 * (trace + 1) * std::sin(2 * std::numbers::pi * (10 + trace) * t));
}

// The program's boxes and the progress windows of its drives, each a new window called "Tape".
class Boxes {
public:
    explicit Boxes(Desktop& desktop) : m_desktop(desktop), m_last(Newest()) {}

    // Gives the keyboard to the next box, one that opened after the last answered, and presses the keys.
    void Answer(const std::string& keys)
    {
        long newest = 0;
        if (!Eventually([&] { return (newest = Newest()) > m_last; }, 60s)) {
            m_desktop.Screenshot("tape_missing_box");
            throw std::runtime_error("No box came for " + keys + " after " + std::to_string(m_answered));
        }
        // A drive's progress window opens just before the question that its command asks.
        std::this_thread::sleep_for(500ms);
        newest = Newest();
        const std::string id = std::to_string(newest);
        const auto open = [&] {
            return m_desktop.Xdotool({"search", "--onlyvisible", "--name", "^Tape$"}).find(id) != std::string::npos;
        };
        // A key that comes before the box has the keyboard is lost: pressed again until the box closes.
        if (!Eventually(
                [&] {
                    if (!open())
                        return true;
                    m_desktop.Xdotool({"windowactivate", "--sync", id});
                    m_desktop.Keys(keys);
                    return Eventually([&] { return !open(); }, 3s);
                },
                30s)) {
            m_desktop.Screenshot("tape_box_left_open");
            throw std::runtime_error("The box stayed open after " + keys + " " + std::to_string(m_answered));
        }
        m_last = newest;
        ++m_answered;
    }

private:
    long Newest()
    {
        long newest = 0;
        std::istringstream ids(m_desktop.Xdotool({"search", "--onlyvisible", "--name", "^Tape$"}));
        for (long id = 0; ids >> id;)
            newest = std::max(newest, id);
        return newest;
    }

    Desktop& m_desktop;
    long m_last;
    int m_answered = 0;
};

// Each trace of each record of the file equal to the signal in counts, within the format's rounding. Gives the
// records.
int ExpectSignal(const std::filesystem::path& file, FileType type)
{
    auto record = MakeTestRecord(1, 16);
    record->m_fileType = type;
    record->m_SegY.headersFollow = true;
    record->m_SegY.readPosition = kSegYFirstRecordOffset;
    int records = 0;
    while (ReadFromDisk(*record, file.string(), {.profile = kTapeProgramProfile}) == kIoOk) {
        ++records;
        EXPECT_EQ(record->m_nChannels, 24) << file;
        for (int trace = 0; trace < record->m_nChannels; ++trace)
            for (int sample = 0; sample < 1000; ++sample)
                EXPECT_NEAR(record->GetTraceData(trace)[static_cast<std::size_t>(sample)], Signal(trace, sample),
                            4e-6 * 1000.0 * (trace + 1))
                    << file << " trace " << trace << " sample " << sample;
        if (type != FileType::SegY)
            break;
    }
    return records;
}

// Tape > Transfer. A menu that opens late on a busy machine loses the key pressed before it: the keys go again until
// the dialog is there.
void OpenTransfer(Desktop& desktop)
{
    const auto shown = [&] {
        return !desktop.Xdotool({"search", "--onlyvisible", "--name", "^File Transfer$"}).empty();
    };
    for (int attempt = 0; attempt < 5 && !shown(); ++attempt) {
        desktop.Activate("Tape");
        desktop.Keys("alt+t");
        std::this_thread::sleep_for(300ms);
        desktop.Keys("t");
        if (Eventually(shown, 10s))
            break;
        desktop.Keys("Escape");
    }
    desktop.Activate("File Transfer");
}

} // namespace

// The observer writes a folder of SEG-2 records to a blank tape in a format, writes them once more behind them, and
// reads the tape back into a folder: every record comes back as it went, and the judges of the formats agree.
class TapeTransfer : public testing::TestWithParam<FileType> {};

TEST_P(TapeTransfer, WritesAppendsAndReadsBackARecordFolder)
{
    const FileType format = GetParam();
    const int downs = format == FileType::Seg2 ? 0 : format == FileType::SegD ? 1 : 2;
    const std::string arrows = downs == 0 ? "" : downs == 1 ? " Down" : " Down Down";
    const bool segY = format == FileType::SegY;
    std::filesystem::create_directories(ResolvePath("C:\\src"));
    SegYDiskState state;
    for (int number = 1; number <= 3; ++number) {
        auto shot = MakeTestRecord(24, 1000, 500'000, Signal);
        shot->m_fileType = FileType::Seg2;
        shot->m_nFileNumber = number;
        ASSERT_TRUE(SaveToDisk(*shot, "C:\\src", number, state).Ok());
    }

    Desktop desktop; // and a blank tape in the drive
    ASSERT_NO_FATAL_FAILURE(StartDrive(desktop, TestHome() / "tape.bin", TestHome() / "tape.socket"));
    KeptProcess& tape = desktop.Start({BuiltProgram("tape")});
    desktop.Activate("Tape");
    Boxes boxes(desktop);
    desktop.Keys("ctrl+o");
    desktop.Activate("Open");
    desktop.Type(ResolvePath("C:\\src\\1.dat").string() + "\n");
    desktop.Activate("Tape");
    ASSERT_TRUE(Eventually([&] { return TracePixels(desktop.Screen()) > 500; }, 20s));

    // The cautions, and for SEG-Y its fixed scale.
    const auto confirm = [&] {
        boxes.Answer("Return");
        boxes.Answer("Return");
        if (segY)
            boxes.Answer("alt+o");
    };
    for (const bool append : {false, true}) {
        OpenTransfer(desktop);
        // The dialog opens on the drive: from the disk folder, to the tape, in the format.
        desktop.Keys("Up Tab");
        desktop.Type("C:\\src");
        desktop.Keys("Tab Tab Tab Tab Tab Tab Tab Tab Tab" + arrows);
        if (!append)
            desktop.Screenshot(fmt::format("tape_transfer_to_tape{}", downs));
        desktop.Keys("Return");
        confirm();
        if (append) {
            boxes.Answer("Return"); // not blank: NO, the default, appends
            boxes.Answer("Return"); // APPEND TO ... TAPE
        } else {
            boxes.Answer("alt+y"); // blank: go on, which is not the default
        }
        boxes.Answer("Return"); // FILE TRANSFER COMPLETE!
    }

    // Back from the tape, in the same format, into a folder of its own.
    std::filesystem::create_directories(ResolvePath("C:\\back"));
    desktop.Activate("Tape");
    OpenTransfer(desktop);
    desktop.Keys("Tab Tab Tab Tab Up Tab");
    desktop.Type("C:\\back");
    desktop.Keys("Tab Tab" + arrows + " Tab" + arrows);
    desktop.Screenshot(fmt::format("tape_transfer_from_tape{}", downs));
    desktop.Keys("Return");
    confirm();
    boxes.Answer("Return"); // rewind the source
    boxes.Answer("Return"); // names that exist are changed
    // The end of the recorded data is the transfer's end, of which only its own box tells.
    boxes.Answer("Return"); // FILE TRANSFER COMPLETE!
    ASSERT_FALSE(NewestBox(desktop));
    desktop.Activate("Tape");
    desktop.Keys("alt+f x");
    EXPECT_EQ(tape.WaitForExit(), 0);

    int records = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ResolvePath("C:\\back"))) {
        if (entry.path().extension() != FileExtension(format))
            continue;
        const int inFile = ExpectSignal(entry.path(), format);
        records += inFile;
        if (format != FileType::SegD) {
            const ProgramRun judge =
                RunPython("tests/tape/judge_records.py", {entry.path().string(), std::to_string(inFile), "24"});
            EXPECT_EQ(judge.exitCode, 0) << entry.path() << "\n" << judge.output << judge.errors;
        }
    }
    EXPECT_EQ(records, 6);
}

INSTANTIATE_TEST_SUITE_P(EachFormat, TapeTransfer, testing::Values(FileType::Seg2, FileType::SegD, FileType::SegY),
                         [](const auto& info) { return std::string(FileExtension(info.param).substr(1)); });

// Starting while the controller runs asks first; No ends the program before any window opens.
TEST(TapeProgram, AsksBeforeRunningBesideTheController)
{
    const auto controller = FileLock::Take(kControllerLock);
    ASSERT_TRUE(controller);
    Desktop desktop;
    KeptProcess& tape = desktop.Start({BuiltProgram("tape")});
    desktop.Activate("Tape");
    desktop.Screenshot("tape_controller_question");
    desktop.Keys("alt+n");
    EXPECT_EQ(tape.WaitForExit(), 0);
}

// The observer opens a record file, looks at its traces and the dialogs, and reads the files of a tape.
TEST(TapeProgram, ShowsARecordOfADiskFileAndOfATape)
{
    std::filesystem::create_directories(ResolvePath("C:\\1000"));
    SegYDiskState segY;
    ASSERT_TRUE(SaveToDisk(*MakeShot(12), "C:\\1000", 12, segY).Ok());
    const std::filesystem::path tapeFile = TestHome() / "tape.bin";
    const std::filesystem::path socket = TestHome() / "tape.socket";
    WriteTape(tapeFile, 3);

    Desktop desktop;
    ASSERT_NO_FATAL_FAILURE(StartDrive(desktop, tapeFile, socket));

    KeptProcess& tape = desktop.Start({BuiltProgram("tape")});
    desktop.Activate("Tape");
    desktop.Keys("ctrl+o");
    desktop.Activate("Open");
    desktop.Type(ResolvePath("C:\\1000\\12.dat").string() + "\n");
    desktop.Activate("Tape");
    EXPECT_TRUE(Eventually([&] { return TracePixels(desktop.Screen()) > 500; }, 20s));
    desktop.Screenshot("tape_record");

    desktop.Keys("alt+f v");
    desktop.Activate("Print Preview");
    // Drawn once the grey around the page shows beside it.
    EXPECT_TRUE(Eventually(
        [&] {
            const QRgb pixel = desktop.Screen().pixel(40, 400);
            return qGray(pixel) > 120 && qGray(pixel) < 200 && std::abs(qRed(pixel) - qBlue(pixel)) < 20;
        },
        10s));
    desktop.Screenshot("tape_print_preview_window");
    desktop.Keys("Escape");
    desktop.WaitUntilClosed("Print Preview");
    desktop.Activate("Tape");

    desktop.Keys("alt+d s");
    desktop.Activate("Display Settings");
    desktop.Screenshot("tape_display_settings");
    desktop.Keys("Escape");
    desktop.WaitUntilClosed("Display Settings");
    desktop.Activate("Tape");

    desktop.Keys("alt+f s");
    desktop.Activate("Export Data Settings");
    desktop.Screenshot("tape_export");
    desktop.Keys("Escape");
    desktop.WaitUntilClosed("Export Data Settings");
    desktop.Activate("Tape");

    OpenTransfer(desktop);
    desktop.Screenshot("tape_transfer");
    desktop.Keys("Escape");
    desktop.WaitUntilClosed("File Transfer");
    desktop.Activate("Tape");

    // Read Tape prepares the drive and senses the tape; file 2 is read and shown.
    const QImage diskRecord = Plot(desktop.Screen());
    desktop.Keys("alt+t r");
    desktop.Activate("Read Tape");
    desktop.Screenshot("tape_read_tape");
    desktop.Keys("alt+n ctrl+a");
    desktop.Type("2");
    desktop.Keys("alt+r");
    desktop.WaitUntilClosed("Read Tape");
    desktop.Activate("Tape");
    EXPECT_TRUE(
        Eventually([&] { return Plot(desktop.Screen()) != diskRecord && TracePixels(desktop.Screen()) > 500; }, 20s));
    desktop.Screenshot("tape_read_from_tape");

    // The optional bars: the tape, gain and parameter bars from the View menu.
    for (const char* downs : {"Down Down", "Down Down Down Down Down", "Down Down Down Down Down Down"}) {
        desktop.Keys(std::string("alt+v ") + downs + " Return");
        desktop.Activate("Tape");
    }
    desktop.Screenshot("tape_bars");
    desktop.Keys("alt+f x");
    EXPECT_EQ(tape.WaitForExit(), 0);
}

// Copying a folder's records onto a blank tape: the drive's thread asks whether to go on, the operator's answer
// reaches it, and the records are on the tape afterwards.
TEST(TapeProgram, CopiesTheRecordsOfAFolderOntoABlankTape)
{
    std::filesystem::create_directories(ResolvePath("C:\\1000"));
    for (int number = 1; number <= 2; ++number) {
        SegYDiskState segY;
        ASSERT_TRUE(SaveToDisk(*MakeShot(number), "C:\\1000", number, segY).Ok());
    }
    const std::filesystem::path tapeFile = TestHome() / "tape.bin";
    const std::filesystem::path socket = TestHome() / "tape.socket";
    {
        Desktop desktop;
        ASSERT_NO_FATAL_FAILURE(StartDrive(desktop, tapeFile, socket));

        KeptProcess& tape = desktop.Start({BuiltProgram("tape")});
        desktop.Activate("Tape");
        OpenTransfer(desktop);
        // From the disk's folder to the drive: the source's kind, its folder, then past the file numbers and the
        // destination's kind to its drive; SEG-2 in and out.
        desktop.Keys("Up Tab");
        desktop.Type("C:\\1000");
        desktop.Keys("Tab Tab Tab Tab Tab Tab Down");
        desktop.Click("File Transfer", 30, 274);
        desktop.Click("File Transfer", 492, 274);
        desktop.Screenshot("tape_copy_to_tape");
        desktop.Keys("Return");
        desktop.WaitUntilClosed("File Transfer");

        // The questions of the conversion, the backup and the blank tape take Yes; the end is told in a box with OK.
        std::string told;
        for (int box = 0; box < 6 && told.empty(); ++box) {
            std::optional<std::string> id;
            ASSERT_TRUE(Eventually([&] { return (id = NewestBox(desktop)).has_value(); }, 30s))
                << "no question came from the drive's thread, see " << desktop.Screenshot("failed_tape_copy").string();
            desktop.Xdotool({"windowactivate", "--sync", *id});
            desktop.Keys("alt+y");
            if (Eventually([&] { return NewestBox(desktop) != id; }, 2s))
                continue;
            // A box with OK alone, the last one.
            desktop.Keys("space");
            told = *id;
        }
        ASSERT_FALSE(told.empty());
        desktop.Activate("Tape");
        desktop.Keys("alt+f x");
        EXPECT_EQ(tape.WaitForExit(), 0);
    }

    SimulatedTapeDrive drive(tapeFile);
    CScsiDevice device(std::make_unique<TapeCable>(drive), 0, kScsiId);
    for (int number = 1; number <= 2; ++number) {
        auto record = MakeShot(0);
        EXPECT_EQ(ReadTapeFileByNumber(*record, device, number, number == 1), kIoOk) << number;
        EXPECT_EQ(record->m_nFileNumber, number);
    }
}
