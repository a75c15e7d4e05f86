#pragma once

#include "FactoryData.h"

#include <string_view>

namespace morvel
{
/** Everything the factory bank is assembled from, as read from its text form. */
struct FactoryBankContent
{
    /** Base values by category tag; "*" is the template of every tag without its own. */
    std::map<std::string, std::map<std::string, float>> templates;
    std::array<PatternBytes, numStockPatterns> stockPatterns{};
    /** In bank order. */
    std::vector<FactoryPresetEntry> presets;
    /** One text per refused line or missing piece ("line 12: ..."); empty when the text is complete. */
    std::vector<std::string> errors;
};

/** Reads the text form of the factory bank (the file presets/factory/FactoryBank.txt). Every line is
    checked: a line that is not exactly one well-formed record is reported in errors and left out, and so
    is a missing section, template, pattern or preset. Never throws. */
FactoryBankContent readFactoryBankText (std::string_view text);
} // namespace morvel
