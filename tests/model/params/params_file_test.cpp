#include "model/params/params_file.h"

#include "core/files/file_helpers.h"
#include "core/files/folders.h"
#include "params_fixture.h"
#include "params_layout.h"
#include "platform/drives.h"
#include "platform/text.h"
#include "support/harness/test_home.h"

#include <random>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Builds a file of any schema from the layout table, with a random value in every field that `given` does not name.
class FileBuilder {
public:
    FileBuilder(int schema, unsigned seed, std::map<std::string, int> given = {})
        : numbers(std::move(given)), m_random(seed)
    {
        out.U16(0xFFFF).U16(schema).U16(7).Text("CParams", 7);
        bool present = true;
        for (const std::string_view word : Tokens(kParamsLayout)) {
            const auto parts = Split(word, std::isdigit(word[0]) ? '-' : '@');
            if (std::isdigit(word[0]))
                present = schema >= LeadingInt(parts[0]) && (parts[1].empty() || schema <= LeadingInt(parts[1]));
            else if (present && (parts.size() == 1 || schema >= LeadingInt(parts[1])))
                Field(parts[0]);
        }
    }

    ByteWriter out;
    std::map<std::string, int> numbers;
    std::map<std::string, std::string> texts;
    std::map<std::string, std::size_t> offsets;

private:
    static bool HasPrefix(std::string_view name, char prefix)
    {
        name = TrimLeft(name.substr(name.rfind('.') + 1), "m");
        name = TrimLeft(name, "_");
        return name.size() > 1 && name[0] == prefix && std::isupper(name[1]);
    }

    int Number(const std::string& name, int lowest, int highest)
    {
        return numbers.try_emplace(name, lowest + m_random() % (highest - lowest + 1)).first->second;
    }

    std::string Text(const std::string& name) { return texts[name] = "t" + std::to_string(m_random() % 100000); }

    template <class Object>
    void Embedded()
    {
        Archive ar = Archive::Writer();
        Object().Serialize(ar);
        out.Append(ar.GetBytes());
    }

    void Traces(const std::string& name)
    {
        out.I32(1);
        for (const auto member : Tokens("m_bDisplaySoftAux m_bDisplayWacker m_bDisplayPilot m_bDisplayData "
                                        "m_bDisplayOddTrace m_bDisplayEvenTrace m_iDisplayEveryNthTrace "
                                        "m_iStartPlotChannelAt selection:selection m_iPlotOrder m_iMinDisplayLine "
                                        "m_iMaxDisplayLine m_iMinDisplayReceiver m_iMaxDisplayReceiver m_bFilterByLine "
                                        "m_bFilterByPoint m_bDisplaySelectedHardware"))
            Field(name + '.' + std::string(member));
    }

    void WordArray(const std::string& name, int usualCount)
    {
        const int count = Number(name + ".count", usualCount, usualCount);
        out.U16(count);
        for (int i = 0; i < count; ++i)
            out.I32(Number(fmt::format("{}[{}]", name, i), 0, name == "m_iFreeze" ? 1 : 9999));
    }

    void Field(std::string_view field)
    {
        const auto parts = Split(field, ':');
        const std::string name(parts[0]);
        const std::string_view type = parts.size() > 1 ? parts[1] : HasPrefix(name, 'f') ? "float" : "";
        const std::map<std::string_view, std::function<void()>> writers{
            {"", [&] { out.I32(HasPrefix(name, 'b') ? Number(name, 0, 1) : Number(name, 2, 9999)); }},
            {"byte", [&] { out.U8(Number(name, 0, 1)); }},
            {"float", [&] { out.F32(Number(name, 2, 9999)); }},
            {"double", [&] { out.F64(Number(name, 2, 99)); }},
            {"text", [&] { out.U8(Text(name).size()).Append(AsBytes(texts[name])); }},
            {"printer", [&] { out.Text(Text(name), 32).Fill(124 + 8, m_random()); }},
            {"channels", [&] { WordArray(name, 1056); }},
            {"list", [&] { WordArray(name, 5); }},
            {"traces", [&] { Traces(name); }},
            {"selection", [&] { Embedded<CChannelSelect>(); }},
            {"highpass", [&] { Embedded<CHighPassFilter>(); }},
            {"lowpass", [&] { Embedded<CLowPassFilter>(); }},
            {"stopband", [&] { Embedded<CStopBandFilter>(); }},
            {"suppression", [&] { Embedded<CNoiseSuppressionFilter>(); }},
            {"script", [&] { Embedded<CCmdScript>(); }},
            {"scripts", [&] { Embedded<CCmdScriptArray>(); }},
        };
        offsets[name] = out.Size();
        if (name.starts_with('='))
            out.I32(LeadingInt(name.substr(1)));
        else
            writers.at(type)();
    }

    std::mt19937 m_random;
};

class ParamsFile : public ParamsTest {
protected:
    // As the file has it, before the check against the system.
    static CParams Read(const Bytes& bytes)
    {
        CParams set;
        Archive ar = Archive::Reader(bytes);
        ar.ExpectClassHeader("CParams");
        set.Serialize(ar);
        EXPECT_EQ(ar.GetBytesLeft(), 0u);
        return set;
    }

    ParamsLoadResult Load(ByteSpan bytes)
    {
        WriteWholeFile(path, bytes);
        return LoadParameterFile(params, path, system, true);
    }

    void SaveAndLoad(CParams saved)
    {
        ASSERT_FALSE(SaveParameterFile(saved, path));
        ASSERT_EQ(LoadParameterFile(params, path, system, true), ParamsLoadResult::Loaded);
    }

    const std::filesystem::path path = TestHome() / "survey.prm";
};

TEST_F(ParamsFile, EveryFieldOfEverySchemaReachesTheMemberOfItsName)
{
    for (const int schema :
         {700, 715, 717, 801, 802, 812, 817, 820, 821, 823, 905, 915, 917, 930, 931, 1100, 1101, 1102, 1103}) {
        SCOPED_TRACE(schema);
        const FileBuilder file(schema, schema,
                               {{"m_nChannels", 24}, {"m_bSelfTrigger", 0}, {"m_nTriggerSensitivity", 7}});
        const std::string list = MemberList(Read(file.out.Data()));
        int compared = 0;
        for (const std::string_view line : Split(list, '\n')) {
            const std::string name(Trim(line.substr(0, line.find('='))));
            const std::string_view value = Trim(line.substr(line.rfind('=') + 1));
            if (const auto text = file.texts.find(name); text != file.texts.end()) {
                EXPECT_EQ(value, text->second) << name;
            } else if (const auto number = file.numbers.find(name); number != file.numbers.end()) {
                EXPECT_NEAR(LeadingDouble(value) * (name.starts_with("m_iPhoneLocation") ? 100 : 1), number->second,
                            1e-6)
                    << name;
                ++compared;
            }
        }
        EXPECT_GT(compared, 400);
    }
}

TEST_F(ParamsFile, ASetFarFromTheDefaultsIsSavedByteForByteAsTheLayoutSays)
{
    const FileBuilder file(kParamsSchema, 1);
    CParams set = Read(file.out.Data());
    ASSERT_FALSE(SaveParameterFile(set, path));
    EXPECT_TRUE(ReadWholeFile(path) == file.out.Data());

    // Some of what the member list does not show.
    EXPECT_EQ(set.m_GeophonesLocation.m_iReferenceStationNumber, file.numbers.at("location.station"));
    EXPECT_EQ(set.m_GeometrySetting.m_iShotType, file.numbers.at("drawing.shot"));
    EXPECT_EQ(set.m_SpikeB.m_SpikeParam[2].m_fHoldoffTimeInMs, file.numbers.at("spikeB.fHoldoff2"));
    EXPECT_EQ(set.m_MarineGeometry.shotToReceiverOffset, file.numbers.at("marine.fSlot15"));
    EXPECT_EQ(set.m_MarineGeometry.previousFirstAux, file.numbers.at("marine.Slot23"));
    EXPECT_EQ(set.m_TopMuteFunction[9].TimeMs, file.numbers.at("topMute.time9"));
}

TEST_F(ParamsFile, GatherWindowsAreSavedInTheOrderOfTheirUse)
{
    params.m_nGatherWindow = 2;
    params.m_GatherWindowNdx = {2, 0, 1};
    params.m_GatherGain = {10, 20, 30};
    SaveAndLoad(params);
    EXPECT_THAT(params.m_GatherGain, ElementsAre(30, 10, 60));
    EXPECT_THAT(params.m_GatherWindowNdx, ElementsAre(0, 1, 2));
}

TEST_F(ParamsFile, OldFilesGetTheirTriggerModeFromTheSwitchAndTheSensitivity)
{
    const std::tuple<int, int, TriggerMode, int> cases[] = {
        {1, 100, TriggerMode::AdvancedSelf, 20}, {0, 100, TriggerMode::Auto, 0}, {0, 50, TriggerMode::Standard, 20}};
    for (const auto& [selfTrigger, sensitivity, mode, limit] : cases) {
        Load(FileBuilder(820, 1, {{"m_bSelfTrigger", selfTrigger}, {"m_nTriggerSensitivity", sensitivity}}).out.Data());
        EXPECT_EQ(params.m_triggerMode, mode);
        EXPECT_EQ(params.m_iAutoTriggerLimit, limit);
        EXPECT_EQ(params.m_nTriggerSensitivity, 50);
    }
}

TEST_F(ParamsFile, AnOldFileWithShortTablesAndBadIndexesLoadsUsable)
{
    const FileBuilder file(700, 1,
                           {{"m_nSRateNdx", 11},
                            {"m_nFilt1Ndx", -1},
                            {"m_nFilt2Ndx", 1},
                            {"m_nRecordLen", 4000},
                            {"m_nAcqLen", 4000},
                            {"m_iPhoneLocation.count", 2},
                            {"m_iChanlMode.count", 2000},
                            {"m_NumSelfTriggerChanls", 1000000},
                            {"m_SelfTriggerChanls.count", 2},
                            {"m_SelfTriggerChanls[0]", 3},
                            {"m_SelfTriggerChanls[1]", 25}});
    ASSERT_EQ(Load(file.out.Data()), ParamsLoadResult::Loaded);
    EXPECT_EQ(params.GetRecordLengthSec(), 1.0);
    EXPECT_EQ(params.m_nFilt1Ndx + params.m_nFilt2Ndx, 0);
    EXPECT_EQ(params.m_iPhoneLocation[23], 23000);
    EXPECT_THAT(params.m_SelfTriggerChanls, ElementsAre(3));
    EXPECT_EQ(params.m_NumSelfTriggerChanls, 1);
    std::string summary;
    params.DumpSurveyParameters(system, LineWriter::Into(summary), "\n");
    EXPECT_THAT(summary, HasSubstr("Phone   24:"));
}

TEST_F(ParamsFile, AFileCutAtAnyByteIsRefused)
{
    const FileBuilder file(kParamsSchema, 1,
                           {{"m_iPhoneLocation.count", 2},
                            {"m_iGainNdx.count", 2},
                            {"m_iChanlMode.count", 2},
                            {"m_iFreeze.count", 2},
                            {"m_DeadChanls.count", 2}});
    for (std::size_t size = 0; size < file.out.Size(); ++size) {
        Archive ar = Archive::Reader(ByteSpan(file.out.Data()).first(size));
        ASSERT_THROW((ar.ExpectClassHeader("CParams"), params.Serialize(ar)), ArchiveError) << size;
    }
}

TEST_F(ParamsFile, DamageLeavesTheSetInForceAndTellsTheOperatorOnce)
{
    params.m_nNextFileNum = 77;
    const std::string before = MemberList(params);
    const FileBuilder file(kParamsSchema, 1);
    const std::size_t gatherCount = file.offsets.at("m_fGatherStartTime[1]") - 4;
    for (const std::size_t offset : {std::size_t{6}, file.offsets.at("m_DiskPath"), file.offsets.at("m_iGainNdx"),
                                     file.offsets.at("m_SelfTriggerChanls"), gatherCount - 2}) {
        ByteWriter damaged = file.out;
        damaged.Seek(offset).Fill(3, 0xFF).Fill(3, 0x7F);
        frame.Clear();
        EXPECT_EQ(Load(damaged.Data()), ParamsLoadResult::Damaged) << offset;
        EXPECT_EQ(frame.Boxes().size(), 1u);
    }
    EXPECT_EQ(LoadParameterFile(params, TestHome() / "none.prm", system, true), ParamsLoadResult::NoFile);
    EXPECT_EQ(MemberList(params), before);
}

// Damage that still reads as a file must leave a set that every part of the program can work with.
TEST_F(ParamsFile, WhateverADamagedFileHoldsTheSetThatLoadsCanBeUsed)
{
    const Bytes good = FileBuilder(kParamsSchema, 2).out.Data();
    std::mt19937 random(7);
    int loaded = 0;
    for (int round = 0; round < 400; ++round) {
        Bytes bytes = good;
        for (int edit = 0; edit < 3; ++edit)
            bytes[random() % bytes.size()] = random() % 2 ? 0xFF : static_cast<std::uint8_t>(random());
        CParams set = params;
        WriteWholeFile(path, bytes);
        if (LoadParameterFile(set, path, system, true) != ParamsLoadResult::Loaded)
            continue;
        ++loaded;
        std::string text;
        set.DumpSurveyParameters(system, LineWriter::Into(text), "\n");
        set.DumpParameterValues(LineWriter::Into(text), "\n");
        set.ComputeChannelGains(system);
        for (int window = 0; window < kMaxGatherWindows; ++window)
            (void)set.GetGatherEndSample(window);
        ASSERT_FALSE(SaveParameterFile(set, path)) << round;
        CParams again;
        ASSERT_EQ(LoadParameterFile(again, path, system, true), ParamsLoadResult::Loaded) << round;
        EXPECT_EQ(MemberList(again), MemberList(set)) << round;
    }
    EXPECT_GT(loaded, 10);
}

TEST_F(ParamsFile, AFileOfALargerSystemIsCorrectedWithMessages)
{
    SetUpBoards(6);
    params.m_nRecordLen = params.m_nAcqLen = 16000;
    params.m_iMasterTriggerQuarvelLine = 3;
    params.m_iMasterTriggerBrenloId = 5;
    params.m_GainStyle = GainStyle::Roll;
    params.m_iGainNdx[4] = kHighGainNdx;
    params.SetPilotChannel(29);
    params.DeactivateChannels({2, 40});
    const CParams larger = params;

    SetUpBoards(3);
    system.m_nMaxAcqLen = 8000;
    system.m_nFirstAuxChanl = 21;
    SaveAndLoad(larger);

    EXPECT_THAT(
        frame.Boxes(),
        ElementsAre("Record len not available anymore. Reset to default value",
                    "Master Trigger Brenlo 5 on Line 3 is not available anymore. Reset to default Line 1 Brenlo 1",
                    "Pilot channel is not available anymore. Reset to default channel 1"));
    EXPECT_EQ(Modes(), "PD.DDDDDDDDDxxxxxxxxAAAA");
    EXPECT_THAT(params.GetDeadChannels(), ElementsAre(3));
    EXPECT_EQ(params.m_nRecordLen, 8000);
    EXPECT_EQ(params.m_iMasterTriggerBrenloId, 1);
    EXPECT_EQ(params.m_CorrelationA.m_iPilotChannel, 1);
    EXPECT_EQ(params.m_GainStyle, GainStyle::AllLow);
    EXPECT_FALSE(params.IsHighGain(4));
}

// The dialogs refuse a format with an interval that it cannot carry; a file that pairs them is given the same check.
TEST_F(ParamsFile, AFormatThatCannotCarryTheIntervalGivesWayToSeg2WithALogLine)
{
    const struct {
        FileType type;
        int intervalNs;
        FileType loaded;
        const char* line;
    } cases[] = {
        {FileType::SegD, 20'833, FileType::Seg2, "*** SEG-D CANNOT CARRY A SAMPLE INTERVAL OF 20.833 us"},
        {FileType::SegD, 31'250, FileType::Seg2, "*** SEG-D CANNOT CARRY A SAMPLE INTERVAL OF 31.25 us"},
        {FileType::SegD, 16'000'000, FileType::Seg2, "*** SEG-D CANNOT CARRY A SAMPLE INTERVAL OF 16 ms"},
        {FileType::SegY, 62'500, FileType::Seg2, "*** SEG-Y CANNOT CARRY A SAMPLE INTERVAL OF 62.5 us"},
        {FileType::SegD, 62'500, FileType::SegD, nullptr},
        {FileType::SegY, 125'000, FileType::SegY, nullptr},
    };
    for (const auto& c : cases) {
        CParams saved = params;
        saved.m_fileType = c.type;
        saved.m_nSRateNdx =
            static_cast<int>(std::ranges::find(kSampleIntervalsNs, c.intervalNs) - kSampleIntervalsNs.begin());
        ASSERT_LT(saved.m_nSRateNdx, kNumSampleRates) << c.intervalNs;
        frame.Clear();
        SaveAndLoad(saved);
        EXPECT_EQ(params.m_fileType, c.loaded) << c.intervalNs;
        const std::vector<std::string> lines = frame.LogLines();
        if (c.line) {
            EXPECT_THAT(lines, ElementsAre(HasSubstr(c.line)));
        } else {
            EXPECT_THAT(lines, testing::IsEmpty());
        }
    }
}

TEST_F(ParamsFile, ASystemWithoutBoardsKeepsTheSetUpAndASmallOneKeepsItsAuxChannelsInside)
{
    params.m_nClateMode = StackMode::AfterCorrelation;
    params.SetPilotChannel(19);
    const CParams saved = params;
    SetUpBoards(0);
    SaveAndLoad(saved);
    EXPECT_THAT(frame.Boxes(), ElementsAre());
    EXPECT_EQ(params.m_PilotChanl, 20);

    SetUpBoards(1);
    system.m_nFirstAuxChanl = 5;
    SaveAndLoad(saved);
    EXPECT_EQ(frame.Boxes().at(0), "Can not have pilot len set to 0 and correlation mode. Reset to default value");
    EXPECT_EQ(params.m_nClateMode, StackMode::Replace);
    EXPECT_EQ(Modes(), "xxxxAAAA");
}

// Boards added since the survey was laid out bring channels that stand behind its last one, at its own interval.
TEST_F(ParamsFile, ChannelsAddedToTheSystemContinueTheSpreadAtItsInterval)
{
    SetUpBoards(3);
    params.m_GeophonesLocation.m_fGeophoneInterval = 2.5f;
    for (int i = 0; i < params.m_nChannels; ++i)
        params.m_iPhoneLocation[i] = 10'000 + i * 250;
    const CParams saved = params;

    SetUpBoards(4);
    SaveAndLoad(saved);
    ASSERT_EQ(params.m_nChannels, 32);
    EXPECT_EQ(params.GetPhoneLocation(23), 157.5);
    for (int i = 24; i < 32; ++i)
        EXPECT_EQ(params.GetPhoneLocation(i), 100 + i * 2.5) << i;

    // Fewer boards leave the places of the channels as they were.
    SetUpBoards(2);
    SaveAndLoad(saved);
    EXPECT_EQ(params.GetPhoneLocation(23), 157.5);
}

TEST_F(ParamsFile, TheCableFileIsReadFromItsOwnFolderOnly)
{
    ASSERT_TRUE(AssignLogDrive() && CreateMyDirectory(MakeParamsFilePath("CableParams")));
    for (const char* name : {"CableParams\\ours.cbl", "outside.cbl"})
        EXPECT_TRUE(CGeophoneAndCable().WriteDefaultCableFile(ResolvePath(MakeParamsFilePath(name))));

    params.m_CableParams.m_FileName = "..\\outside.cbl";
    SaveAndLoad(params);
    EXPECT_THAT(frame.Boxes(), ElementsAre(HasSubstr("CAN NOT LOAD GEOPHONE PARAMETER FILE")));
    EXPECT_EQ(params.m_CableParams.m_FileName, "");
    EXPECT_EQ(params.m_CableParams.m_Entries.size(), 3u);

    // A set of its own: the script lines of the tests take its limits, not the built-in ones.
    CGeophoneAndCable ours;
    ours.m_CableName = "h3phone";
    for (CableParamEntry& entry : ours.m_Entries)
        if (entry.name == "totalres")
            std::tie(entry.value, entry.minimum, entry.maximum) = std::tuple("700", "650", "750");
    ASSERT_TRUE(ours.WriteCableFile(ResolvePath(MakeParamsFilePath("CableParams\\ours.cbl"))));
    params.m_CableParams.m_FileName = "ours.cbl";
    SaveAndLoad(params);
    EXPECT_EQ(params.m_CableParams.m_Entries.size(), 64u);
    EXPECT_TRUE(params.m_CableParams.m_bLocked);
    EXPECT_EQ(params.m_CableParams.SubstituteNames("ANALYSIS BOUNCEFIT totalres totalres_min totalres_max"),
              "ANALYSIS BOUNCEFIT 700 650 750\n");
}

TEST_F(ParamsFile, TheCounterBoxTakesTheSerialInputOnLandAndLosesItAtSea)
{
    SerialInputSettings& serial = system.m_SerialIn;
    serial.m_bEnableDurantCounter = serial.m_bAlarmBox = serial.m_bCompareShotAndFileId = true;
    SaveAndLoad(params);
    EXPECT_EQ(serial.m_nStringTypeToStore, std::numeric_limits<int>::min());
    EXPECT_FALSE(serial.m_bAlarmBox || serial.m_bCompareShotAndFileId || serial.m_bUseGpsTime);

    params.m_SurveyType = SurveyType::Marine;
    serial.m_bCompareShotAndFileId = true;
    SaveAndLoad(params);
    EXPECT_FALSE(serial.m_bEnableDurantCounter);
    EXPECT_TRUE(serial.m_bCompareShotAndFileId);
}

} // namespace
