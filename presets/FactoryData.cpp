#include "FactoryData.h"

#include "FactoryBankData.h"
#include "FactoryBankText.h"

namespace morvel
{
std::string_view embeddedFactoryBankText()
{
    return {FactoryBankData::FactoryBank_txt, (size_t) FactoryBankData::FactoryBank_txtSize};
}

namespace
{
/** Read once, on first use (the processor's constructor, on the message thread). */
const FactoryBankContent& content()
{
    static const FactoryBankContent bank = []
    {
        auto read = readFactoryBankText (embeddedFactoryBankText());
        // A broken build still gives a full bank of silent placeholders instead of a short one.
        jassert (read.errors.empty());
        read.presets.resize (factoryPresetCount, {"", "INIT", {}, -1, 0.0f});
        return read;
    }();
    return bank;
}
} // namespace

const std::vector<FactoryPresetEntry>& factoryPresetList()
{
    return content().presets;
}

const std::map<std::string, float>& categoryBaseValues (const juce::String& tag)
{
    static const std::map<std::string, float> none;
    const auto& templates = content().templates;
    auto found = templates.find (tag.toStdString());
    if (found == templates.end())
        found = templates.find ("*");
    return found != templates.end() ? found->second : none;
}

PatternBytes stockPattern (int number)
{
    return content().stockPatterns[number >= 1 && number < (int) numStockPatterns ? (size_t) number : 0];
}

float FactoryLoudness::operator[] (size_t program) const
{
    const auto& presets = factoryPresetList();
    return program < presets.size() ? presets[program].loudness : 0.0f;
}

const FactoryLoudness factoryLoudness{};

const std::vector<std::string>& factoryDataErrors()
{
    return content().errors;
}
} // namespace morvel
