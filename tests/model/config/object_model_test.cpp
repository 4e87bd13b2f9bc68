#include "config_fixture.h"
#include "model/config/point_info_array.h"
#include "platform/bytes.h"

namespace {

using testing::ElementsAre;

// One point for each letter, named after it.
CPointInfoArray Points(std::string_view letters)
{
    CPointInfoArray points;
    for (const char letter : letters)
        points.Add(std::make_unique<CPointInfo>(CPointInfo{.m_nId1 = letter, .m_strName = {letter}}));
    return points;
}

std::string Names(const CPointInfoArray& points)
{
    std::string names;
    for (const auto& point : points)
        names += point ? point->GetName() : "-";
    return names;
}

Bytes Stored(CPointInfoArray& points)
{
    Archive ar = Archive::Writer();
    points.Serialize(ar);
    return ar.GetBytes();
}

using ObjectArray = ConfigFixture;

TEST_F(ObjectArray, MarkersFollowTheirElements)
{
    CPointInfoArray points = Points("XYZ");
    points.SeekTo(1);
    points.DeleteAt(0);
    EXPECT_EQ(points.GetCurrent(), points.FindByName("Z"));
    points.InsertCopiesAt(0, Points("AB"));
    EXPECT_EQ(Names(points), "ABYZ");

    points.SeekTo(3);
    EXPECT_FALSE(points.MoveItem(0, 4));
    EXPECT_TRUE(points.MoveItem(2, 0));
    EXPECT_EQ(points.GetAtPosition(), points.FindById1('Z'));
    points.InsertAt(1, nullptr);
    EXPECT_EQ(points.AppendCopies(points), 4);
    EXPECT_EQ(Names(points), "Y-ABZYABZ");
    EXPECT_TRUE(points.RemoveNullItems());
    EXPECT_EQ(points.RemoveAt(points.GetPosition())->GetName(), "Z");
    EXPECT_EQ(points.GetPosition(), -1);
}

TEST_F(ObjectArray, CopiesAreDeepAndCompareByValue)
{
    CPointInfoArray points = Points("AB"), copy = points;
    copy.GetAt(0)->m_nValue1 = 5;
    EXPECT_FALSE(points.CopyIfDifferent(copy));
    EXPECT_FALSE(copy.SetCoordinates('B', 0, 1, 2, 3));
    EXPECT_TRUE(copy.SetCoordinates('B', INT32_MAX, 1, 2, 3));
    EXPECT_TRUE(points.CopyIfDifferent(copy));
    EXPECT_EQ(points.GetAt(1)->m_dPosZ, 3);
}

TEST_F(ObjectArray, LoadsWhatItStored)
{
    CPointInfoArray points = Points("AB"), loaded = Points("Q");
    points.SetName("shots");
    points.GetAt(0)->m_strText3 = "far offset";
    points.InsertAt(1, nullptr);
    points.SeekTo(2);
    const Bytes bytes = Stored(points);
    Archive ar = Archive::Reader(bytes);
    loaded.Serialize(ar);
    EXPECT_EQ(Names(loaded), "A-B");
    EXPECT_TRUE(loaded.IsEqual(points));
    EXPECT_EQ(loaded.GetAt(0)->m_strText3, "far offset");
    EXPECT_EQ(loaded.GetChangeCount(), 2);
}

TEST_F(ObjectArray, ALoadCutAtAnyByteFailsAndLeavesItEmpty)
{
    CPointInfoArray points = Points("AB");
    const Bytes bytes = Stored(points);
    for (auto end = bytes.begin() + sizeof(std::int32_t); end != bytes.end(); ++end) {
        const Bytes cut(bytes.begin(), end);
        Archive ar = Archive::Reader(cut);
        CPointInfoArray loaded = Points("Q");
        boxes.clear();
        EXPECT_THROW(loaded.Serialize(ar), ArchiveError);
        EXPECT_TRUE(loaded.IsEmpty());
        EXPECT_THAT(boxes, ElementsAre("Can Not Open File"));
    }
}

TEST_F(ObjectArray, DamageNeverLeavesAMarkerOutsideTheArray)
{
    CPointInfoArray points = Points("AB");
    const Bytes bytes = Stored(points);
    for (std::size_t offset = 0; offset + 3 <= bytes.size(); ++offset) {
        Bytes damaged = bytes;
        std::fill_n(damaged.begin() + offset, 3, 0xFF);
        Archive ar = Archive::Reader(damaged);
        try {
            points.Serialize(ar);
        } catch (const ArchiveError&) {
        }
        EXPECT_LT(std::max(points.GetCurrentIndex(), points.GetPosition()), points.GetCount());
    }
}

TEST(SeismicObject, WalksALevelAcrossParents)
{
    CSeismicObject lines[2], units[3], boards[2];
    const auto adopt = [](CSeismicObject& parent, CSeismicObject& first, CSeismicObject& last) {
        parent.m_pFirstChild = &first;
        parent.m_pLastChild = &last;
        first.m_pParent = last.m_pParent = &parent;
        if (&first != &last)
            std::tie(first.m_pNextSibling, last.m_pPrevSibling) = std::pair(&last, &first);
    };
    CSeismicObject system;
    adopt(system, lines[0], lines[1]);
    adopt(lines[0], units[0], units[1]);
    adopt(lines[1], units[2], units[2]);
    adopt(units[0], boards[0], boards[0]);
    adopt(units[2], boards[1], boards[1]);

    EXPECT_EQ(boards[0].GetNextAcrossParents(1), nullptr);
    EXPECT_EQ(boards[0].GetNextAcrossParents(2), &boards[1]);
    EXPECT_EQ(boards[1].GetPrevAcrossParents(2), &boards[0]);
    EXPECT_EQ(boards[1].GetAncestor(3), &system);
    EXPECT_EQ(boards[1].GetAncestor(5), nullptr);
}

TEST(BoardInformation, EveryGroupIsReadFromItsOffset)
{
    ByteWriter block;
    for (std::uint32_t offset = 0; offset < BoardInfo::kSize; offset += 4)
        block.U32(offset);
    block.Seek(16).Text("LOADER 1", 8).Seek(40).F32(11.5f).Seek(368 + 112).F32(0.25f);

    const BoardInfo info = ReadBoardInfo(block.Data()).value();
    EXPECT_EQ(info.loaderName, "LOADER 1");
    EXPECT_EQ(info.batteryVoltage, 11.5f);
    EXPECT_EQ(info.numChannels, 68u);
    EXPECT_EQ(info.ethernet[1].sendUnderrun, 288u);
    EXPECT_EQ(info.boardId, 296);
    EXPECT_EQ(info.controllerId[0], 308 % 256);
    EXPECT_EQ(info.running.triggerSensitivity, 368 + 32);
    EXPECT_EQ(info.running.filters[1][8], 0.25f);
    EXPECT_EQ(info.running.stackMode, 368 + 116);
    EXPECT_EQ(info.ports[9].m_uiBadCmdCount, 596u + 9 * 32 + 16);
    EXPECT_EQ(info.tuning.m_nUploadNetworkSpeedInKbPerSec, 952);
    EXPECT_EQ(info.runningGainCodes[7], 1012);
    EXPECT_FALSE(ReadBoardInfo(ByteSpan(block.Data()).first(BoardInfo::kSize - 1)));
}

TEST(BoardInformation, TestBoardsAreCountedOverTheBoardsGiven)
{
    BoardInfo with;
    with.hardwareConfiguration = BoardInfo::kOscillatorTestBoard | BoardInfo::kFlashTableInUse;
    BoardInfo without;
    without.hardwareConfiguration = ~BoardInfo::kOscillatorTestBoard;
    const std::pair<std::vector<BoardInfo>, TestBoardPresence> cases[] = {
        {{}, TestBoardPresence::None},
        {{without, without}, TestBoardPresence::None},
        {{with, with}, TestBoardPresence::All},
        {{without, with}, TestBoardPresence::Some},
    };
    for (const auto& [boards, presence] : cases)
        EXPECT_EQ(GetTestBoardPresence(boards), presence) << boards.size();
}

} // namespace
