#include "core/logging/line_writer.h"
#include "core/settings/ini_store.h"
#include "processing/commands/correlation_filter.h"
#include "processing/commands/frequency_filters.h"
#include "processing/commands/noise_suppression_filter.h"
#include "processing/commands/simple_filters.h"
#include "processing/commands/spike_filter.h"
#include "processing/script_editing.h"
#include "test_block.h"

#include <gmock/gmock.h>

namespace {

using testing::_;
using testing::Return;

template <class Filter>
Filter& Append(CCmdScript& script, const char* selection)
{
    auto& filter = static_cast<Filter&>(*script.Add(std::make_unique<Filter>(OnChannels<Filter>(selection))));
    filter.m_sName = filter.GetDisplayName();
    filter.SetEnable(true);
    return filter;
}

CCmdScript EveryKindOfCommand()
{
    CCmdScript script;
    script.SetName("all");
    auto& lowCut = Append<CHighPassFilter>(script, "1-3");
    lowCut.SetCutFrequency(20.1);
    lowCut.SetRollOffDb(48);
    Append<CLowPassFilter>(script, "2").SetCutFrequency(90.0 / 7);
    Append<CStopBandFilter>(script, "3").SetCutFrequency(50);
    auto& noise = Append<CNoiseSuppressionFilter>(script, "4");
    noise.m_lfThresholdFunctionCoefA = 0.5;
    noise.m_iTaperWindowInSample = 30;
    auto& correlation = Append<CCorrelationFilter>(script, "*");
    correlation.m_iPilotChannel = 1;
    correlation.m_fPilotLenInSec = 1.1f;
    Append<CScaleFilter>(script, "2-6").m_lfScaleFactor = 1.0 / 3;
    Append<CSpikeFilter>(script, "5").m_lfHoldoffTimeInMs = 12;
    Append<CMaximizeFilter>(script, "5");
    Append<CSumChannel>(script, "2,3").m_iDestinationChannel = 6;
    Append<CTimeShiftFilter>(script, "1");
    Append<CZeroFilter>(script, "3");
    script.Add(std::make_unique<CSaveCmd>())->m_sName = "save";
    return script;
}

std::vector<Trace> SamplesAfter(CCmdScript script)
{
    TestBlock block(std::vector(6, Sweep(2000, 1e4)));
    block.save = [] { return true; };
    EXPECT_EQ(script.Apply(block), (ScriptResult{.applied = 12}));
    EXPECT_EQ(block.appliedFlags, 0x7FFu);
    EXPECT_EQ(block.outputSampleCount, 900);
    EXPECT_EQ(block.sampleCount, 2000);
    EXPECT_TRUE(block.in == std::vector(6, Sweep(2000, 1e4)));
    return block.out;
}

TEST(Script, SurvivesTheArchive)
{
    CCmdScriptArray list, loaded;
    list.Add(EveryKindOfCommand().Clone());
    Archive writer = Archive::Writer();
    list.Serialize(writer);
    Archive reader = Archive::Reader(writer.GetBytes());
    loaded.Serialize(reader);

    ASSERT_TRUE(loaded.IsEqual(list));
    EXPECT_TRUE(SamplesAfter(*loaded.GetAt(0)) == SamplesAfter(EveryKindOfCommand()));
}

TEST(Script, SurvivesTheConfigurationStore)
{
    const CCmdScript script = EveryKindOfCommand();
    CCmdScript loaded;
    for (const auto& command : script) {
        CIniStore store;
        ASSERT_TRUE(command->SaveParams(store, "Display", "cmd"));
        for (const auto& entry : CGenericCmd::ArchiveClasses()) {
            if (*entry.type == typeid(*command)) {
                EXPECT_TRUE(loaded.Add(entry.create())->LoadParams(store, "Display", "cmd"));
            }
        }
        EXPECT_TRUE(loaded.GetCurrent()->IsEqual(*command));
    }
    EXPECT_TRUE(SamplesAfter(loaded) == SamplesAfter(script));
}

TEST(Script, ACommandKeepsItsStoredLayoutAndKeys)
{
    auto filter = OnChannels<CHighPassFilter>("7");
    filter.m_sName = "a";
    filter.SetCutFrequency(2);
    filter.SetRollOffDb(48);
    Archive writer = Archive::Writer();
    filter.Serialize(writer);
    std::vector<std::uint8_t> bytes = {1, 0, 0, 0,   1, 0,   0, 0, 1, 0, 0, 0, 1, 0,    0, 0, 1, 0,
                                       0, 0, 1, 'a', 1, '7', 0, 0, 0, 0, 0, 0, 0, 0x40, 1, 0, 0, 0};
    EXPECT_EQ(writer.GetBytes(), bytes);
    bytes[12] = 2;
    Archive reader = Archive::Reader(bytes);
    EXPECT_THROW(filter.Serialize(reader), ArchiveError);

    CIniStore store;
    store.SetString("S", "f.m_ChannelSelect.m_sChannelsSelected", "8-9");
    EXPECT_FALSE(filter.LoadParams(store, "S", "f"));
    EXPECT_FALSE(filter.m_ChannelSelect.IsSelected(7));
    std::string dump;
    filter.Dump("f.", LineWriter::Into(dump), ";");
    EXPECT_EQ(dump, "f.m_sName =  a;f.m_bCmdEnable =  1;f.m_sChannelsSelected =  8-9;f.m_bAllChannelSelected =  0;"
                    "f.m_bChannelSelectionComputed =  1;f.m_iMaxChannelNumber =  2049;f.m_iTotalChannelToFilter =  2;"
                    "f.m_lfCutFrq=  2.000000;f.m_iRollOffNdx =  1;f.m_iCutOrderNdx =  4;");
}

TEST(Script, StopsAtTheFirstFailure)
{
    CCmdScript script;
    TestBlock block({Trace{1}});
    EXPECT_EQ(script.Apply(block), ScriptResult{});
    EXPECT_EQ(block.out, block.in);

    Append<CScaleFilter>(script, "*").m_lfScaleFactor = 2;
    script.Add(std::make_unique<CSaveCmd>())->SetEnable(false);
    Append<CHighPassFilter>(script, "*");
    Append<CZeroFilter>(script, "*");
    EXPECT_EQ(script.Apply(block), (ScriptResult{.applied = 1, .failed = true}));
    EXPECT_EQ(block.out[0], Trace{2});
    EXPECT_EQ(script.GetSummaryText(5), "Script   5:   (Total Filters= 4: 3 Enable , 1 Disable)");
}

TEST(Script, ExchangingALowCutForAHighCutIsAChange)
{
    EXPECT_TRUE(CHighPassFilter().IsDifferent(CLowPassFilter()));
}

struct MockDialogs : ScriptDialogs {
    MOCK_METHOD(bool, EditCommand, (CGenericCmd&, bool, CCmdScript*, const ScriptEditContext&), (override));
    MOCK_METHOD(bool, EditScript, (CCmdScript&, const CCmdScriptArray*, const ScriptEditContext&), (override));
    MOCK_METHOD(CCmdScript*, ChooseScript, (CCmdScriptArray&, const ScriptEditContext&), (override));
    MOCK_METHOD(void, ShowHotKeyMessage, (const std::string&, int), (override));
};

TEST(ScriptHotKeys, ChooseStepAndEditTheScriptInForce)
{
    using Key = ScriptHotKey::Key;
    testing::StrictMock<MockDialogs> dialogs;
    CCmdScriptArray list;
    list.Add(EveryKindOfCommand().Clone());
    CCmdScript target;
    int runs = 0;
    ScriptSelector selector(dialogs, list, target, {ScriptMode::Display, [&](auto...) { return ++runs; }});
    EXPECT_FALSE(selector.HandleHotKey({.key = Key::Up}));
    EXPECT_FALSE(selector.HandleHotKey({.functionKey = 0}));

    EXPECT_CALL(dialogs, ChooseScript).WillOnce([&] { return list.SeekTo(0); });
    EXPECT_TRUE(selector.HandleHotKey({.functionKey = 0, .ctrl = true}));
    EXPECT_EQ(target.GetUserValue(), 1);

    EXPECT_CALL(dialogs, ShowHotKeyMessage("Notch Filter: Cut Frequency: 40", 2));
    EXPECT_CALL(dialogs, ShowHotKeyMessage("Low Cut Filter: Roll Off: 24DB", 0));
    selector.HandleHotKey({.key = Key::Down, .functionKey = 2, .shift = true});
    selector.HandleHotKey({.key = Key::Right, .functionKey = 0});
    EXPECT_EQ(target.GetAt(2)->GetParam1Text(), "Cut Frequency: 40");

    for (const bool ok : {false, true}) {
        EXPECT_CALL(dialogs, EditCommand).WillOnce([ok](CGenericCmd& copy, auto&&...) {
            copy.SetEnable(false);
            return ok;
        });
        EXPECT_EQ(selector.EditSelectedCommand(1), ok);
        EXPECT_EQ(list.GetAt(0)->GetAt(1)->GetEnable(), !ok);
        EXPECT_EQ(target.GetAt(1)->GetEnable(), !ok);
    }
    EXPECT_EQ(runs, 4);

    EXPECT_CALL(dialogs, ChooseScript(_, _)).WillOnce(Return(nullptr));
    selector.SelectScript();
    EXPECT_TRUE(target.IsEqual(CCmdScript()));
}

} // namespace
