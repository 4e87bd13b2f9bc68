#include "survey/frame/hot_key_text.h"

#include <gmock/gmock.h>

using testing::HasSubstr;
using testing::Not;

TEST(HotKeyDescription, PutsEveryKeyInColumn56AndLeavesTheLandOnlyKeysOutAtSea)
{
    const std::string land = HotKeyDescription(false);
    const std::string marine = HotKeyDescription(true);
    EXPECT_THAT(land, HasSubstr("\r\n" + std::string(18, ' ') + "WHEN LOG WINDOW ACTIVE\r\n"));
    EXPECT_THAT(land, HasSubstr("\r\nQC Correlate" + std::string(55 - 12, ' ') + "9\r\n"));
    EXPECT_THAT(marine, Not(HasSubstr("QC Correlate")));
    EXPECT_THAT(marine, Not(HasSubstr("WHEN PICK WINDOW ACTIVE")));
    EXPECT_THAT(marine, HasSubstr("Activate Marine geometry and channel setup dialog Box"));
    // At sea the global keys follow two lines of asterisks.
    const std::string stars(69, '*');
    EXPECT_THAT(marine, HasSubstr(stars + "\r\n" + stars + "\r\n" + std::string(18, ' ') + "INDEPENDENT"));
}
