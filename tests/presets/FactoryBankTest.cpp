#include "presets/FactoryBank.h"
#include "PresetTestSupport.h"
#include "presets/FactoryData.h"

#include <set>

namespace
{
const std::vector<Preset>& bank()
{
    static const auto factory = buildFactoryBank();
    return factory;
}

std::map<std::string, float> withLoudness (std::map<std::string, float> values, float loudness)
{
    values["master_vol"] = loudness;
    return values;
}
} // namespace

TEST (FactoryBank, TemplatesHoldTheirNumberOfEntries)
{
    const std::vector<std::pair<const char*, size_t>> cases{
        {"ACID", 36},  {"BASS", 25}, {"LEAD", 30}, {"PAD", 36},  {"ARP", 33}, {"PLUCK", 28},
        {"BRASS", 27}, {"FUZZ", 26}, {"FX", 31},   {"acid", 31}, {"", 31},
    };
    for (const auto& [tag, count] : cases)
        EXPECT_EQ (categoryBaseValues (tag).size(), count) << tag;
}

TEST (FactoryBank, BankLayoutByCategory)
{
    ASSERT_EQ (bank().size(), 100u);
    const std::vector<std::tuple<const char*, int, int>> ranges{
        {"ACID", 0, 13},   {"BASS", 14, 29},  {"LEAD", 30, 45}, {"PAD", 46, 55}, {"ARP", 56, 71},
        {"PLUCK", 72, 79}, {"BRASS", 80, 87}, {"FUZZ", 88, 93}, {"FX", 94, 99},
    };
    for (const auto& [tag, first, last] : ranges)
        for (int i = first; i <= last; ++i)
            EXPECT_EQ (bank()[(size_t) i].category, tag) << i;

    std::set<juce::String> names;
    for (const auto& preset : bank())
        names.insert (preset.name);
    EXPECT_EQ (names.size(), 100u);
}

TEST (FactoryBank, FirstPresetIsTheAcidTemplateWithItsLoudnessAndPattern)
{
    const auto& preset = bank()[0];
    EXPECT_EQ (preset.name, "ACID LEAD");
    EXPECT_EQ (preset.values, withLoudness (categoryBaseValues ("ACID"), 0.247f));
    EXPECT_EQ (patternText (preset.pattern), stockPattern0Text);
}

TEST (FactoryBank, NoiseSweepIsTheDefaultTemplateWithPatternFive)
{
    const auto& preset = bank()[94];
    EXPECT_EQ (preset.name, "NOISE SWEEP");
    EXPECT_EQ (preset.category, "FX");
    EXPECT_EQ (preset.values, withLoudness (categoryBaseValues ("no such tag"), 0.404f));
    EXPECT_EQ (patternText (preset.pattern), stockPattern5Text);
}

TEST (FactoryBank, StockPatternsAndTheirExceptions)
{
    // Listed numbers of the ACID presets, then the four other presets that name a pattern.
    const std::map<int, int> listed{
        {0, 0}, {1, 1},  {2, 2},  {3, 3},  {4, 4},  {5, 0},  {6, 1},  {7, 4},  {8, 2},
        {9, 3}, {10, 0}, {11, 1}, {12, 4}, {13, 8}, {62, 7}, {67, 1}, {71, 6},
    };
    for (int i = 0; i < 100; ++i)
    {
        const auto found = listed.find (i);
        const int expected = found != listed.end() ? found->second : 5;
        EXPECT_EQ (bank()[(size_t) i].pattern, stockPattern (expected)) << i;
    }

    EXPECT_EQ (patternText (stockPattern (8)),
               "3:0;0:0;0:0;3:0;0:0;0:0;3:0;0:0;0:0;0:0;3:0;0:0;3:0;0:0;0:0;0:0");
    EXPECT_EQ (patternText (stockPattern (4)),
               "3:0;1:3;5:5;2:0;1:7;5:10;3:0;0:12;5:15;3:0;1:12;4:10;3:0;1:7;5:5;2:0");
    for (int outside : {9, -1, 1000})
        EXPECT_EQ (stockPattern (outside), stockPattern (0)) << outside;
}

TEST (FactoryBank, EveryPresetSetsItsLoudnessAndLeavesTheUnnamedParametersOut)
{
    for (size_t i = 0; i < bank().size(); ++i)
    {
        const auto& values = bank()[i].values;
        ASSERT_EQ (values.count ("master_vol"), 1u) << i;
        EXPECT_EQ (values.at ("master_vol"), factoryLoudness[i]) << i;
        for (const char* unnamed : {"vel_sens", "filter_mode", "osc3_fine", "arp_swing", "arp_latch",
                                    "arp_sync", "fx_dly_time", "fx_rev_damp"})
            EXPECT_EQ (values.count (unnamed), 0u) << i << " " << unnamed;
    }
}

TEST (FactoryBank, EveryValueNamesAParameterAndLiesInItsRange)
{
    // The one value outside its range is intended: it is limited when applied.
    for (size_t i = 0; i < bank().size(); ++i)
        for (const auto& [id, value] : bank()[i].values)
        {
            const auto* spec = findParamSpec (id.c_str());
            ASSERT_NE (spec, nullptr) << i << " " << id;
            if (i == 76 && id == "osc3_semi")
                EXPECT_EQ (value, 28.0f);
            else
                EXPECT_TRUE (value >= spec->min && value <= spec->max) << i << " " << id << " " << value;
        }
}

TEST (FactoryBank, OverridesReplaceAndExtendTheTemplate)
{
    const auto& tubeSub = bank()[15].values;
    EXPECT_EQ (tubeSub.at ("fx_rev_on"), 0.0f); // from the BASS template
    EXPECT_EQ (tubeSub.at ("sub_level"), 0.9f); // override replaces 0.7
    EXPECT_EQ (tubeSub.at ("osc1_wave"), 3.0f);

    const auto& vintageMono = bank()[43].values;
    EXPECT_EQ (vintageMono.at ("fx_dly_on"), 0.0f); // switches the LEAD delay off
    EXPECT_EQ (vintageMono.at ("uni_detune"), 0.0f);

    const auto& reese = bank()[17].values; // adds osc3 and LFO entries the BASS template lacks
    EXPECT_EQ (reese.at ("osc3_wave"), 0.0f);
    EXPECT_EQ (reese.at ("lfo1_depth"), 0.25f);
    EXPECT_EQ (reese.size(), categoryBaseValues ("BASS").size() + 7 + 1); // seven new IDs and master_vol
}

#include "presets/LegacyFactoryData.h"

#include <cstring>

namespace
{
uint32_t bitsOf (float value)
{
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

void expectSameBits (const std::map<std::string, float>& read, const std::map<std::string, float>& compiled,
                     const std::string& where)
{
    ASSERT_EQ (read.size(), compiled.size()) << where;
    for (auto r = read.begin(), c = compiled.begin(); r != read.end(); ++r, ++c)
    {
        EXPECT_EQ (r->first, c->first) << where;
        EXPECT_EQ (bitsOf (r->second), bitsOf (c->second)) << where << " " << r->first;
    }
}
} // namespace

TEST (FactoryBankConversion, TheDataFileHoldsExactlyTheCompiledTables)
{
    for (const auto& error : factoryDataErrors())
        ADD_FAILURE() << error;

    for (const char* tag :
         {"ACID", "BASS", "LEAD", "PAD", "ARP", "PLUCK", "BRASS", "FUZZ", "FX", "acid", "", "*"})
        expectSameBits (categoryBaseValues (tag), legacy::categoryBaseValues (tag), tag);

    for (int number = -2; number <= 12; ++number)
        EXPECT_EQ (stockPattern (number), legacy::stockPattern (number)) << number;

    const auto& read = factoryPresetList();
    const auto& compiled = legacy::factoryPresetList();
    ASSERT_EQ (read.size(), compiled.size());
    for (size_t i = 0; i < read.size(); ++i)
    {
        EXPECT_EQ (read[i].name, compiled[i].name) << i;
        EXPECT_EQ (read[i].category, compiled[i].category) << i;
        EXPECT_EQ (read[i].patternNumber, compiled[i].patternNumber) << i;
        EXPECT_EQ (bitsOf (read[i].loudness), bitsOf (legacy::factoryLoudness[i])) << i;
        EXPECT_EQ (bitsOf (factoryLoudness[i]), bitsOf (legacy::factoryLoudness[i])) << i;
        expectSameBits (read[i].overrides, compiled[i].overrides, std::to_string (i));
    }
}
