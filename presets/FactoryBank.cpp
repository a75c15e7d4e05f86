/*
 * Merges each factory entry into a full preset in layers, where the later one wins: category base
 * values, the entry's overrides, then its loudness.
 */
#include "FactoryBank.h"

#include "../params/ParamSpecs.h"
#include "FactoryData.h"

namespace morvel
{
std::vector<Preset> buildFactoryBank()
{
    const auto& entries = factoryPresetList();
    std::vector<Preset> bank;
    bank.reserve (entries.size());

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        Preset preset;
        preset.name = entry.name;
        preset.category = entry.category;
        preset.values = categoryBaseValues (entry.category);
        for (const auto& [id, value] : entry.overrides)
            preset.values[id] = value;
        // Written after the overrides, so an override of this same id has no effect.
        preset.values[paramSpec (Param::master_vol).id] = entry.loudness;

        // A negative number selects the category's default: stock pattern 0 for "ACID", 5 for the
        // others.
        if (entry.patternNumber >= 0)
            preset.pattern = stockPattern (entry.patternNumber);
        else
            preset.pattern = stockPattern (entry.category == "ACID" ? 0 : 5);

        bank.push_back (std::move (preset));
    }
    return bank;
}
} // namespace morvel
