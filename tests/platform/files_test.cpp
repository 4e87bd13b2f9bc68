#include "platform/drives.h"
#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/folder_watch.h"
#include "platform/home.h"
#include "platform/process.h"
#include "platform/settings.h"
#include "support/harness/test_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

TEST(Drives, ResolveStoredPaths)
{
    const fs::path c = TestHome() / "C";
    fs::create_directories(c / "Survey Parameters");
    TheSettings().Set(kDrivesKey, "E", (TestHome() / "disk").native());

    const std::pair<std::string, fs::path> cases[] = {
        {"c:\\SURVEY parameters\\New.prm", c / "Survey Parameters/New.prm"},
        {"C:", c},
        {"\\1000\\", c / "1000"},
        {"C:\\a\\..\\..\\..\\etc", c / "etc"},
        {"E:\\M\xFCller", TestHome() / "disk/M\xC3\xBCller"},
        {"Q:\\1000", ""},
        {c.native() + "\\survey parameters", c / "Survey Parameters"},
        {"FILTERS\\a.pq_", ProgramFolder() / "FILTERS/a.pq_"},
    };
    for (const auto& [stored, real] : cases)
        EXPECT_EQ(ResolvePath(stored), real) << stored;

    EXPECT_EQ(StoredPath(c), "C:\\");
    EXPECT_EQ(StoredPath(TestHome() / "disk/M\xC3\xBCller/1.dat"), "E:\\M\xFCller\\1.dat");
    EXPECT_EQ(StoredPath(TestHome() / "Cx"), TestHome() / "Cx");
}

TEST(Drives, TheWriteTestLeavesNothing)
{
    const fs::path folder = ResolvePath("C:\\");
    EXPECT_TRUE(CanWriteIn(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_FALSE(CanWriteIn(folder / "missing"));
    EXPECT_FALSE(CanWriteIn(ResolvePath("Q:\\")));
}

TEST(File, ReportsAFullDisk)
{
    File full("/dev/full", File::Mode::Append);
    EXPECT_FALSE(full.Write("shot"));
    EXPECT_EQ(full.Error(), std::errc::no_space_on_device);
    const ByteSpan parts[] = {AsBytes("trace"), AsBytes("header")};
    EXPECT_FALSE(full.WriteGathered(parts));
    EXPECT_EQ(full.Error(), std::errc::no_space_on_device);
}

// More parts than one system call takes, empty ones among them, land one after the other.
TEST(File, WritesPartsInOrder)
{
    std::vector<std::string> texts;
    std::vector<ByteSpan> parts;
    std::string expected;
    for (int part = 0; part < 3000; ++part)
        texts.push_back(part % 5 == 0 ? "" : std::to_string(part) + ",");
    for (const std::string& text : texts) {
        parts.push_back(AsBytes(text));
        expected += text;
    }
    const fs::path path = TestHome() / "parts";
    File file(path, File::Mode::Create);
    ASSERT_TRUE(file.Write("head:") && file.WriteGathered(parts) && file.Close());
    EXPECT_EQ(ReadTextFile(path), "head:" + expected);
}

// A FIFO with no writer would hold its reader: it is refused at once, as is anything else that holds no file's bytes.
TEST(File, ReadsOnlyARegularFileWhereAskedTo)
{
    const fs::path folder = TestHome() / "records";
    fs::create_directories(folder);
    ASSERT_TRUE(WriteWholeFile(folder / "1.dat", AsBytes(std::string_view("record"))));
    fs::create_symlink("1.dat", folder / "2.dat");
    ASSERT_EQ(mkfifo((folder / "3.dat").c_str(), 0600), 0);
    fs::create_directory(folder / "4.dat");
    const std::pair<const char*, std::errc> cases[] = {
        {"1.dat", std::errc()},
        {"2.dat", std::errc()},
        {"3.dat", std::errc::no_such_device_or_address},
        {"4.dat", std::errc::is_a_directory},
        {"/dev/null", std::errc::no_such_device_or_address},
        {"5.dat", std::errc::no_such_file_or_directory},
    };
    for (const auto& [name, error] : cases) {
        File file(folder / name, File::Mode::ReadRegular);
        EXPECT_EQ(static_cast<bool>(file), error == std::errc()) << name;
        EXPECT_EQ(file.Error(), error == std::errc() ? std::error_code() : std::make_error_code(error)) << name;
    }
    // A file so opened reads as any other.
    File file(folder / "2.dat", File::Mode::ReadRegular);
    std::array<std::uint8_t, 16> bytes{};
    EXPECT_EQ(file.Read(bytes), 6u);
}

// A link left under the temporary name of a replacement, to a record, is replaced with it and the record stays whole.
TEST(File, AReplacementWritesThroughNoLinkUnderItsTemporaryName)
{
    const fs::path folder = TestHome() / "results";
    fs::create_directories(folder);
    ASSERT_TRUE(WriteWholeFile(folder / "3.dat", AsBytes(std::string_view("record"))));
    fs::create_symlink("3.dat", folder / "spectrum.txt.new");
    EXPECT_FALSE(ReplaceFile(folder / "spectrum.txt", AsBytes(std::string_view("spectrum"))));
    EXPECT_EQ(ReadTextFile(folder / "3.dat"), "record");
    EXPECT_EQ(ReadTextFile(folder / "spectrum.txt"), "spectrum");
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "spectrum.txt.new")));
}

TEST(FileLock, HasOneHolderAtATime)
{
    auto lock = FileLock::Take("Running");
    ASSERT_TRUE(lock);
    EXPECT_TRUE(FileLock::IsHeld("Running"));
    EXPECT_FALSE(FileLock::Take("Running", 30ms));
    lock.reset();
    EXPECT_FALSE(FileLock::IsHeld("Running"));
}

TEST(FolderWatch, RemembersAChangeUntilTheNextWait)
{
    FolderWatch watch(TestHome());
    WriteWholeFile(TestHome() / "STAT.001", AsBytes("1"));
    EXPECT_EQ(watch.Wait(), WaitResult::Ready);
    EXPECT_EQ(watch.Wait(1ms), WaitResult::TimedOut);
    watch.Wake();
    EXPECT_EQ(watch.Wait(), WaitResult::Woken);
}

TEST(HostCommand, RunsWithoutAShellAndReportsFailure)
{
    const fs::path odd = TestHome() / "a b;$(c)";
    TheSettings().Set(kCommandsKey, "SetClock", "touch --");
    EXPECT_TRUE(RunHostCommand(HostCommand::SetClock, {odd}));
    EXPECT_TRUE(fs::exists(odd));

    TheSettings().Set(kCommandsKey, "SetClock", "false");
    EXPECT_FALSE(RunHostCommand(HostCommand::SetClock));
}
