#include "platform/settings.h"

#include "platform/file.h"
#include "support/harness/test_home.h"

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>

using testing::ElementsAre;
using testing::HasSubstr;

TEST(Settings, SurviveAKilledProcessWhateverTheyHold)
{
    const std::string awkward = " \"a=b\" %41\r\n[\xB5] " + std::string(300, 'p');
    if (fork() == 0) {
        TheSettings().Set("Layout/QMLine1", "[odd=name]", awkward);
        TheSettings().Set("", "Count", -7);
        TheSettings().Set("Debug", "Switches", Bytes{0, 255, 16});
        raise(SIGKILL);
    }
    wait(nullptr);

    Settings next;
    ASSERT_TRUE(next.Load(SettingsFile()));
    EXPECT_EQ(next.GetText("LAYOUT/qmline1", "[ODD=name]"), awkward);
    EXPECT_EQ(next.GetInt("", "count"), -7);
    EXPECT_EQ(next.GetText("", "count"), std::nullopt);
    EXPECT_EQ(next.GetBytes("Debug", "Switches"), (Bytes{0, 255, 16}));
    EXPECT_THAT(next.SubKeys("Layout"), ElementsAre("QMLine1"));
}

TEST(Settings, ABatchCostsOneWriteAndNoChangeCostsNone)
{
    Settings settings;
    settings.Load(TestHome() / "batch.conf");
    {
        const Settings::Batch batch(settings);
        for (int i = 0; i < 20'000; ++i)
            settings.Set("Line" + std::to_string(i % 17), std::to_string(i), i);
    }
    settings.Set("Line0", "0", 0);
    EXPECT_EQ(settings.FileWrites(), 1);

    settings.Set("Line1/Below", "x", 1);
    settings.RemoveKey("line1");
    EXPECT_FALSE(settings.HasKey("Line1/Below"));
    EXPECT_TRUE(settings.HasKey("Line10"));
}

TEST(Settings, ADamagedFileIsReportedAndKept)
{
    const auto file = TestHome() / "damaged.conf";
    const std::string contents = "Good=1\nBad=\"cut off";
    WriteWholeFile(file, AsBytes(contents));

    Settings settings;
    EXPECT_FALSE(settings.Load(file));
    EXPECT_THAT(settings.Problem(), HasSubstr("damaged.conf is damaged in line 2"));
    EXPECT_FALSE(settings.Set("", "Good", 2));
    EXPECT_EQ(ReadTextFile(file), contents);
}

TEST(Settings, AFailingWriteIsReportedOnce)
{
    Settings settings;
    settings.Load(TestHome() / "blocked.conf");
    std::filesystem::create_directory(TestHome() / "blocked.conf.new");
    std::vector<std::string> reports;
    settings.OnWriteFailure([&](const std::string& problem) { reports.push_back(problem); });

    EXPECT_FALSE(settings.Set("", "A", 1));
    EXPECT_FALSE(settings.Set("", "A", 2));
    EXPECT_THAT(reports, ElementsAre(HasSubstr("blocked.conf cannot be written")));
}

// The settings hold the service unlock codes: the file and its folder are made for their owner alone, whatever the
// umask, and a file that others could read is narrowed at its next write.
TEST(Settings, TheFileAndItsFolderAreTheOwnersAlone)
{
    namespace fs = std::filesystem;
    const mode_t before = umask(0);
    const fs::path folder = TestHome() / "open" / "halvorn";
    Settings settings;
    settings.Load(folder / "QV.conf");
    settings.Set("", "ServiceCode", 1234);
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(folder / "QV.conf").permissions(), fs::perms::owner_read | fs::perms::owner_write);

    fs::permissions(folder / "QV.conf", fs::perms::all);
    fs::permissions(folder, fs::perms::all);
    settings.Set("", "ServiceCode", 5678);
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(folder / "QV.conf").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    umask(before);
}
