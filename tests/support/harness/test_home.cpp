#include "support/harness/test_home.h"

#include "platform/clock.h"
#include "platform/process.h"
#include "platform/settings.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace fs = std::filesystem;

TemporaryHome::TemporaryHome()
{
    std::string name = fs::temp_directory_path() / "halvorn-XXXXXX";
    if (!mkdtemp(name.data()))
        throw std::system_error(errno, std::generic_category(), name);
    m_folder = name;
    setenv("HALVORN_HOME", name.c_str(), 1);

    TheSettings().Load(SettingsFile());
    const Settings::Batch batch(TheSettings());
    for (const char* command : {"PowerOff", "Reboot", "SetClock"})
        TheSettings().Set(kCommandsKey, command, "true");
}

TemporaryHome::~TemporaryHome()
{
    Clock::SetSpeed(1);
    Clock::SetWall(std::nullopt);
    std::error_code ignored;
    if (std::getenv("KEEP_TEST_HOMES"))
        std::printf("Kept %s\n", m_folder.c_str());
    else
        fs::remove_all(m_folder, ignored);
}

fs::path TestHome()
{
    return std::getenv("HALVORN_HOME");
}

int RunTests(int& argc, char** argv)
{
    class HomePerTest : public testing::EmptyTestEventListener {
        void OnTestStart(const testing::TestInfo&) override { m_home.emplace(); }
        void OnTestEnd(const testing::TestInfo&) override { m_home.reset(); }
        std::optional<TemporaryHome> m_home;
    };
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new HomePerTest);
    return RUN_ALL_TESTS();
}
