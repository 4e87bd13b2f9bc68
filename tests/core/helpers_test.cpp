#include "core/files/drive_info.h"
#include "core/files/file_helpers.h"
#include "core/settings/command_line.h"
#include "core/settings/config_file.h"
#include "core/settings/ini_store.h"
#include "core/settings/registry.h"
#include "core/system/program_version.h"
#include "core/util/string_helpers.h"
#include "core/util/tick_timer.h"
#include "platform/drives.h"

#include <gmock/gmock.h>

using namespace testing;
namespace fs = std::filesystem;

namespace {

TEST(IniStore, RealNumbersComeBackBitForBitWhateverTheLocale)
{
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    const std::locale before = std::locale::global(std::locale(std::locale(), new Comma));
    CIniStore store;
    store.SetFloat("Shot", "f", 0.1f);
    store.SetDouble("Shot", "d", -1.0 / 3);
    std::locale::global(before);

    EXPECT_EQ(store.FindEntry("SHOT", "F")->value, "0.1   F3dcccccd");
    double third = 0;
    EXPECT_TRUE(store.GetDouble("Shot", "d", third));
    EXPECT_EQ(third, -1.0 / 3);

    const std::pair<const char*, float> cases[] = {
        {"9   F3dcccccd", 0.1f}, {"2.5", 2.5f}, {"2.5 Fx", 2.5f}, {"F", -1}, {"", -1}};
    for (const auto& [text, expected] : cases) {
        store.SetString("Shot", "f", text);
        float value = -1;
        EXPECT_EQ(store.GetFloat("Shot", "f", value), expected != -1) << text;
        EXPECT_EQ(value, expected) << text;
    }
}

TEST(IniStore, KeysKeepTheirPlaceAndGoByPrefix)
{
    CIniStore store;
    for (const char* key : {"Script<Size>", "b", "script.m_bEnable", "a"})
        store.SetInt("S", key, 1);
    store.SetUInt("s", "B", 4'000'000'000);
    EXPECT_FALSE(store.RemoveKeysWithPrefix("Other", "Script"));
    EXPECT_TRUE(store.RemoveKeysWithPrefix("S", "SCRIPT"));
    EXPECT_THAT(store.GetSections().at(0).entries,
                ElementsAre(FieldsAre("b", "4000000000", ""), FieldsAre("a", "1", "")));
    unsigned value = 0;
    EXPECT_TRUE(store.GetUInt("S", "b", value));
    EXPECT_EQ(value, 4'000'000'000);
}

TEST(ConfigFile, ReadsWhatAUserWrote)
{
    CreateFullAccessFile("C:\\a.cfg")
        .Write("stray=1\r\n[ File ]\r\n; note\r\n a = 1 \r\nb=\"x y\"\r\na=2\r\n[TIME]\nempty=\n[file]\nc=3\n[None]");
    const CConfigFile file("C:\\a.cfg");
    EXPECT_EQ(file.ReadString("FILE", "A"), "1");
    EXPECT_EQ(file.ReadString("FILE", "b"), "x y");
    EXPECT_EQ(file.ReadString("FILE", "c"), std::nullopt);
    EXPECT_EQ(file.ReadString("TIME", "empty"), std::nullopt);
    EXPECT_THAT(file.ReadSectionNames(), ElementsAre("File", "TIME", "file", "None"));

    std::string text = "kept";
    EXPECT_TRUE(file.ReadSection("file", text, ';'));
    EXPECT_FALSE(file.ReadSection("None", text, ';'));
    EXPECT_FALSE(CConfigFile("C:\\missing.cfg").ReadSection("file", text, ';'));
    EXPECT_EQ(text, "kept a=1; b=\"x y\"; a=2;");
}

TEST(CommandLine, OptionsTakeTheirValues)
{
    const auto parse = [](std::vector<const char*> arguments) { return CMyCommandLineInfo(arguments); };
    EXPECT_TRUE(parse({"-exit"}).m_exit);
    EXPECT_TRUE(parse({"junk", "/E"}).m_exit);
    EXPECT_FALSE(parse({"exit", "-"}).m_exit);
    EXPECT_FALSE(parse({"-a", "-MU"}).m_minimalInterface);

    const auto info = parse({"-AWL", "/srv/one", "two", "-wc", "Class", "-mu", "-CFG_SUBDIR"});
    EXPECT_TRUE(info.m_autoStartWithWarningsAndSameLtu && info.m_minimalInterface && info.m_hasConfigSubFolder);
    EXPECT_THAT(std::tie(info.m_autoStartFile, info.m_windowClass, info.m_configSubFolder),
                FieldsAre("/srv/one", "Class", ""));
}

TEST(Files, PathsSplitIntoTheirParts)
{
    const std::pair<const char*, const char*> cases[] = {{"C:\\a.b\\1.x.dat", "C:|\\a.b\\|1.x|.dat"},
                                                         {"C:\\a.b\\", "C:|\\a.b\\||"},
                                                         {"C:1", "C:||1|"},
                                                         {"/srv/a.b/c", "|/srv/a.b/|c|"},
                                                         {"", "|||"}};
    for (const auto& [path, parts] : cases) {
        EXPECT_EQ(fmt::format("{}|{}|{}|{}", GetPathDrive(path), GetPathDirectory(path), GetPathBaseName(path),
                              GetPathExtension(path)),
                  parts);
        EXPECT_EQ(GetPathFolder(path) + GetPathFileName(path), path);
    }
}

TEST(Files, WhatExistsIsLeftAsItIs)
{
    ASSERT_TRUE(CreateMyDirectory("C:\\1000"));
    fs::permissions(ResolvePath("C:\\1000"), fs::perms::owner_all);
    EXPECT_TRUE(CreateMyDirectory("C:\\1000"));
    EXPECT_EQ(fs::status(ResolvePath("C:\\1000")).permissions(), fs::perms::owner_all);

    ASSERT_TRUE(CreateFullAccessFileIfDidNotExist("C:\\1000\\1.dat").Write("shot"));
    EXPECT_FALSE(CreateFullAccessFileIfDidNotExist("C:\\1000\\1.DAT"));
    EXPECT_FALSE(CreateMyDirectory("C:\\1000\\1.dat"));
    EXPECT_EQ(ReadTextFile(ResolvePath("C:\\1000\\1.dat")), "shot");
}

TEST(Drives, AnswerForRealMissingAndSizelessVolumes)
{
    EXPECT_TRUE(IsUsableDrive('C' - 'A'));
    EXPECT_NEAR(GetDriveSizeMB('C' - 'A'), double(fs::space(ResolvePath("C:\\")).capacity >> 20), 64);
    EXPECT_GT(GetWritableDriveFreeSpaceByLetter('c'), 0);
    EXPECT_TRUE(fs::is_empty(ResolvePath("C:\\")));

    EXPECT_TRUE(IsDriveMissing('Q' - 'A'));
    EXPECT_EQ(GetDriveFreeSpaceMB('Q' - 'A'), -1);
    EXPECT_FALSE(IsDriveWritable('?'));

    ASSERT_TRUE(RegSetStringValue(kDrivesKey, "P", "/proc"));
    EXPECT_FALSE(IsDriveMissing('P' - 'A'));
    EXPECT_EQ(GetDriveFreePercentByLetter('P'), -1);
}

TEST(Strings, CopySkipAndFormat)
{
    char text[6];
    CopyStringReturnEnd(CopyStringReturnEnd(text, "abc"), "defg");
    EXPECT_STREQ(text, "abcde");
    EXPECT_EQ(CopyStringMaxReturnEnd(text, "XYZ", 2).data(), text + 2);
    EXPECT_STREQ(text, "XYcde");

    EXPECT_EQ(SkipToNextToken("DELAY \t 0.5 s"), "0.5 s");
    EXPECT_EQ(SkipToNextToken("DELAY"), "");
    EXPECT_EQ(FormatSecondsHMS(3723.5f), "01:02:03.500");
}

TEST(TickTimer, ExpiresOnlyOnceStarted)
{
    CTickTimer timer;
    timer.Restart();
    EXPECT_FALSE(timer.IsExpired());
    timer.Start(0ms);
    EXPECT_TRUE(timer.IsExpired());
    timer.Start(1h);
    EXPECT_FALSE(timer.IsExpired());
    EXPECT_GT(timer.GetRemaining(), 30min);
}

static_assert(CompareProgramVersion(0x000B0001, 0x00450000) == 0);
static_assert(CompareProgramVersion(0x000B0000, 0xFFFFFFFF) == 1);
static_assert(CompareProgramVersion(0xFFFFFFFF, 0) == -1);

} // namespace
