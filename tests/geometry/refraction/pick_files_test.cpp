#include "geometry/refraction/pick_files.h"
#include "platform/drives.h"
#include "platform/file.h"
#include "support/harness/test_home.h"

#include <fmt/printf.h>
#include <gtest/gtest.h>

namespace {

struct Answers {
    bool yes = true;
    std::vector<std::string> asked;
    std::vector<std::string> told;

    RefractionPrompts Prompts()
    {
        return {[this](const std::string& q) {
                    asked.push_back(q);
                    return yes;
                },
                [this](const std::string& m) { told.push_back(m); }};
    }
};

std::string Stored(const std::string& name)
{
    return StoredPath(TestHome() / name);
}

void Put(const std::string& stored, const std::string& text)
{
    ASSERT_TRUE(WriteWholeFile(ResolvePath(stored), AsBytes(text)));
}

// A spread file laid out column by column: stations (number, location) and each shot's location and picks.
std::string SpreadText(const std::vector<float>& shots, const std::vector<std::pair<int, float>>& stations,
                       const std::function<float(int shot, int station)>& pick, int spreads = 1, int layer = 0)
{
    std::string text = "FILE x.lpk\n";
    text += fmt::sprintf("%d 6 0 0  20. 10.0  1.0\n", spreads);
    text += fmt::sprintf("A  %d %2d        0.0 0\n", shots.size(), stations.size());
    for (std::size_t k = 0; k < shots.size(); ++k)
        text += fmt::sprintf("A  %c    0.0%7.1f    0.0  0.0  0.0  0.0 \n", char('A' + k), shots[k]);
    for (std::size_t i = 0; i < stations.size(); ++i) {
        text += fmt::sprintf("A%3d    0.0%7.1f    0.0", stations[i].first, stations[i].second);
        for (std::size_t k = 0; k < shots.size(); ++k)
            text += fmt::sprintf("%5.1f %d", pick(int(k), int(i)), layer);
        text += "\n";
    }
    return text;
}

std::vector<std::pair<int, float>> Stations(int count, float first = 0, float step = 2)
{
    std::vector<std::pair<int, float>> stations;
    for (int i = 0; i < count; ++i)
        stations.emplace_back(i + 1, first + step * i);
    return stations;
}

} // namespace

TEST(BreakFile, KeepsEachPickOnItsOwnChannelAndReadsBackAsOneShot)
{
    // Channels out of order, one trace without a channel, and channel 30 beyond the 24 traces.
    BreakRecord record{.lineId = "7", .metric = true, .sourceLocation = -2};
    std::vector<float> picks(30, kNoPick);
    for (int i = 0; i < 24; ++i) {
        const int channel = i == 5 ? 0 : i == 7 ? 30 : 24 - i;
        record.traces.push_back({channel, 2.0f * i});
        if (channel > 0)
            picks[static_cast<std::size_t>(channel - 1)] = 3.5f + 1.25f * i;
    }
    picks[29] = 123.4567f; // channel 30
    Answers answers;
    const std::string path = Stored("7.BPK");
    ASSERT_TRUE(WriteBreakFile(path, record, picks, answers.Prompts()));

    std::vector<float> back(30, kNoPick);
    ASSERT_TRUE(ReadBreakFile(path, back));
    for (std::size_t c = 0; c < 30; ++c)
        EXPECT_NEAR(back[c], picks[c], 1e-4) << c + 1;
    // A file of more channels than the picks keeps within them.
    std::vector<float> few(10, kNoPick);
    EXPECT_TRUE(ReadBreakFile(path, few));

    // Read as a pick set, picks of 10 ms and more keep their digits and no layer; the trace without a pick has none.
    RefractionPickSet set;
    ASSERT_TRUE(ReadRefractionFile(path, set, answers.Prompts()));
    ASSERT_EQ(set.shotCount, 1);
    EXPECT_TRUE(set.metric);
    const RefractionShot& shot = set.shots[0];
    EXPECT_EQ(shot.stationCount, 24);
    EXPECT_FLOAT_EQ(shot.location, -2);
    for (int i = 0; i < 24; ++i) {
        const RefractionStation& station = shot.Slot(i + 1);
        EXPECT_EQ(station.number, i + 1);
        EXPECT_FLOAT_EQ(station.location, 2.0f * i);
        EXPECT_EQ(station.layer, 0);
        const float expected = i == 5 ? 0 : i == 7 ? 123.4567f : 3.5f + 1.25f * i;
        EXPECT_NEAR(station.timeMs, expected, 1e-4) << i;
        EXPECT_EQ(station.picked, i != 5);
    }
}

TEST(RefractionFile, AsksAtItsLimitsAndPassesOverFilesCutShort)
{
    const auto flat = [](int, int) { return 5.0f; };
    struct Case {
        const char* name;
        std::string text;
        bool yes;
        bool loaded;
        int shots;
        int stations;
        std::size_t questions;
    };
    std::string cut = SpreadText({0}, Stations(10), flat);
    cut.resize(cut.rfind("A 10"));
    std::string noShots = SpreadText({0}, Stations(10), flat);
    noShots.replace(noShots.find("A  1 10"), 7, "A  0 10");
    const std::vector<Case> cases{
        {"two spreads, yes", SpreadText({0, 50}, Stations(12), flat, 2), true, true, 2, 12, 1},
        {"two spreads, no", SpreadText({0, 50}, Stations(12), flat, 2), false, false, 0, 0, 1},
        {"60 stations, yes", SpreadText({0}, Stations(60), flat), true, true, 1, 50, 1},
        {"60 stations, no", SpreadText({0}, Stations(60), flat), false, false, 0, 0, 1},
        {"cut short", cut, true, false, 0, 0, 0},
        {"no shots", noShots, true, false, 0, 0, 0},
        {"one station", SpreadText({0}, Stations(1), flat), true, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(Stored("case.lpk"), c.text);
        Answers answers{.yes = c.yes};
        RefractionPickSet set;
        EXPECT_EQ(ReadRefractionFile(Stored("case.lpk"), set, answers.Prompts()), c.loaded);
        EXPECT_EQ(set.shotCount, c.shots);
        if (c.shots > 0) {
            EXPECT_EQ(set.shots[0].stationCount, c.stations);
        }
        EXPECT_EQ(answers.asked.size(), c.questions);
    }

    // A missing file is told and passed over.
    Answers answers;
    RefractionPickSet set;
    EXPECT_FALSE(ReadRefractionFile(Stored("none.lpk"), set, answers.Prompts()));
    ASSERT_EQ(answers.told.size(), 1u);
    EXPECT_NE(answers.told[0].find("file skipped"), std::string::npos);
}

TEST(RefractionFile, KeepsSevenShotsOrGoesBackOnNo)
{
    const auto flat = [](int, int) { return 5.0f; };
    for (const std::string name : {"a.lpk", "b.lpk", "c.lpk"})
        Put(Stored(name), SpreadText({0, 10, 20}, Stations(12), flat));
    for (const bool yes : {true, false}) {
        Answers answers{.yes = yes};
        RefractionPickSet set;
        for (const std::string name : {"a.lpk", "b.lpk", "c.lpk"})
            ReadRefractionFile(Stored(name), set, answers.Prompts());
        EXPECT_EQ(set.shotCount, yes ? 7 : 6);
        EXPECT_EQ(answers.asked.size(), 1u);
    }
}

TEST(RefractionFile, ReversesFarToNearAndTakesThePseudoStationPairs)
{
    // From far to near, with a pair at the near end once reversed: (-p, p) read backwards is (p, -p).
    std::vector<std::pair<int, float>> stations;
    for (int i = 0; i < 10; ++i)
        stations.emplace_back(i + 1, 40.0f - 4 * i);
    stations.emplace_back(-11, 2.0f);
    stations.emplace_back(11, 1.0f);
    Put(Stored("far.lpk"), SpreadText({-2}, stations, [](int, int i) { return 10.0f + i; }));
    Answers answers;
    RefractionPickSet set;
    ASSERT_TRUE(ReadRefractionFile(Stored("far.lpk"), set, answers.Prompts()));
    const RefractionShot& shot = set.shots[0];
    EXPECT_TRUE(shot.startPseudo);
    EXPECT_FALSE(shot.endPseudo);
    ASSERT_EQ(shot.FirstSlot(), 0);
    EXPECT_EQ(shot.Slot(0).number, 1);
    EXPECT_EQ(shot.Slot(1).number, -1);
    EXPECT_FLOAT_EQ(shot.Slot(0).location, 1.0f);
    for (int slot = 1; slot < 12; ++slot)
        EXPECT_GT(shot.Slot(slot).location, shot.Slot(slot - 1).location);
    EXPECT_FLOAT_EQ(shot.Slot(11).timeMs, 10.0f);
}

TEST(SpreadFile, JoinsShotsThatStartApartAndReadsBackTheSame)
{
    // Two shots, one spread that starts a station earlier than the other's.
    const auto time = [](int shot, int i) { return 3.0f + 1.5f * i + 10.0f * shot; };
    Put(Stored("a.lpk"), SpreadText({-2}, Stations(24, 0), time));
    std::vector<std::pair<int, float>> later = Stations(24, 0);
    later[0].second = 1;
    Put(Stored("b.lpk"), SpreadText({48}, later, time));
    Answers answers;
    RefractionPickSet set;
    ASSERT_TRUE(ReadRefractionFile(Stored("a.lpk"), set, answers.Prompts()));
    ASSERT_TRUE(ReadRefractionFile(Stored("b.lpk"), set, answers.Prompts()));
    ASSERT_TRUE(set.BuildSpread(answers.Prompts()));
    const RefractionSpread& spread = set.spread;
    EXPECT_EQ(spread.stationCount, 25);
    EXPECT_TRUE(spread.startPseudo);
    EXPECT_EQ(spread.Slot(0).number, 1);
    EXPECT_EQ(spread.Slot(1).number, -1);
    EXPECT_FLOAT_EQ(spread.Slot(0).location, 0);
    EXPECT_FLOAT_EQ(spread.Slot(1).location, 1);
    for (int k = 0; k < 2; ++k)
        EXPECT_TRUE(spread.shots[k]->startPseudo);
    set.shots[0].Slot(3).layer = 2;

    const std::string path = Stored("joined.lpk");
    ASSERT_TRUE(WriteSpreadFile(path, set, answers.Prompts()));
    RefractionPickSet back;
    ASSERT_TRUE(ReadRefractionFile(path, back, answers.Prompts()));
    ASSERT_EQ(back.shotCount, 2);
    for (int k = 0; k < 2; ++k) {
        const RefractionShot& ours = *spread.shots[k];
        const RefractionShot& theirs = back.shots[k];
        EXPECT_EQ(theirs.stationCount, ours.stationCount);
        EXPECT_EQ(theirs.startPseudo, ours.startPseudo);
        for (int slot = 0; slot < ours.stationCount; ++slot) {
            EXPECT_EQ(theirs.Slot(slot).number, ours.Slot(slot).number) << slot;
            EXPECT_FLOAT_EQ(theirs.Slot(slot).location, ours.Slot(slot).location) << slot;
            EXPECT_NEAR(theirs.Slot(slot).timeMs, ours.Slot(slot).timeMs, 0.05) << slot;
            EXPECT_EQ(theirs.Slot(slot).layer, ours.Slot(slot).layer) << slot;
        }
    }
    const std::string text = *ReadTextFile(ResolvePath(path));
    EXPECT_EQ(text[text.find('\n') + 5], '2') << "the highest layer code";
}

TEST(SpreadFile, HoldsFiftyStationsWithBothPairsAndCountsTheLastStationsLayer)
{
    std::vector<std::pair<int, float>> stations{{1, 0}, {-1, 1}};
    for (int i = 2; i <= 49; ++i)
        stations.emplace_back(i, 2.0f * i);
    stations.emplace_back(-50, 100);
    stations.emplace_back(50, 101);
    ASSERT_EQ(stations.size(), 52u); // 50 real stations
    Put(Stored("full.lpk"), SpreadText({-2}, stations, [](int, int i) { return 1.0f + i; }));
    Answers answers;
    RefractionPickSet set;
    ASSERT_TRUE(ReadRefractionFile(Stored("full.lpk"), set, answers.Prompts()));
    EXPECT_TRUE(answers.asked.empty());
    const RefractionShot& shot = set.shots[0];
    EXPECT_EQ(shot.stationCount, 52);
    EXPECT_TRUE(shot.startPseudo && shot.endPseudo);
    EXPECT_FLOAT_EQ(shot.Slot(51).location, 101);

    ASSERT_TRUE(set.BuildSpread(answers.Prompts()));
    set.shots[0].Slot(51).layer = 3;
    const std::string path = Stored("full-back.lpk");
    ASSERT_TRUE(WriteSpreadFile(path, set, answers.Prompts()));
    const std::string text = *ReadTextFile(ResolvePath(path));
    EXPECT_EQ(text[text.find('\n') + 5], '3');
    RefractionPickSet back;
    ASSERT_TRUE(ReadRefractionFile(path, back, answers.Prompts()));
    EXPECT_EQ(back.shots[0].stationCount, 52);
    EXPECT_EQ(back.shots[0].Slot(51).layer, 3);
}

TEST(SpreadFile, RefusesValuesThatWouldShiftTheColumnsAndTellsFailedWrites)
{
    Put(Stored("a.lpk"), SpreadText({-2}, Stations(12), [](int, int) { return 20.0f; }));
    Answers answers;
    RefractionPickSet set;
    ASSERT_TRUE(ReadRefractionFile(Stored("a.lpk"), set, answers.Prompts()));
    ASSERT_TRUE(set.BuildSpread(answers.Prompts()));
    set.shots[0].Slot(4).timeMs = 1000.0f;
    EXPECT_FALSE(WriteSpreadFile(Stored("big.lpk"), set, answers.Prompts()));
    ASSERT_EQ(answers.told.size(), 1u);
    EXPECT_NE(answers.told[0].find("Station 4"), std::string::npos) << answers.told[0];

    set.shots[0].Slot(4).timeMs = 20.0f;
    EXPECT_FALSE(WriteSpreadFile(Stored("missing/x.lpk"), set, answers.Prompts()));
    // A disk that fills up while the file is written.
    EXPECT_FALSE(WriteSpreadFile("/dev/full", set, answers.Prompts()));
    EXPECT_EQ(answers.told.size(), 3u);
}
