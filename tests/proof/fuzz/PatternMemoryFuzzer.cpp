// The pattern memory's outside texts: a chain text (first line), generator settings (second line) and the
// state's pattern memory element (the rest). A refused text changes nothing and says why in one line; an
// accepted one gives legal slots, lengths and chances that survive a round trip through the text form,
// and generated patterns inside their scale and range.

#include "FuzzCheck.h"
#include "engine/sequencer/PatternGenerator.h"
#include "presets/UntrustedXml.h"
#include "processor/patterns/PatternMemoryState.h"

#include <string>

using namespace morvel;

namespace
{
// Returns the text from at up to the next newline and moves at past it. For "ab\ncd" the calls
// give "ab" (at becomes 3), then "cd" (at becomes 5, the size). Both clamps keep at within the
// text, so further calls, and substr (at), give an empty string instead of throwing.
std::string nextLine (const std::string& text, size_t& at)
{
    const size_t end = std::min (text.find ('\n', at), text.size());
    const auto line = text.substr (at, end - at);
    at = std::min (end + 1, text.size());
    return line;
}

// Sets a step, a length and the chain to distinct values, so a refused element that resets or
// half-fills them shows up in the comparison.
PatternMemoryContent startingContent()
{
    PatternMemoryContent content;
    content.steps.fill (PatternBytes{});
    content.steps[3].stepFlags[2] = StepFlag::Gate;
    content.lengths[9] = 4;
    content.chain.count = 2;
    content.chain.slots = {1, 2};
    return content;
}

void checkChain (const std::string& text)
{
    // Filled with the single entry 7 beforehand, so that a refusal which clears or partly fills
    // the chain is caught.
    PatternChain chain;
    chain.count = 1;
    chain.slots[0] = 7;
    const auto before = chain;
    const auto problem = parsePatternChain (text, chain);
    if (!problem.empty())
    {
        MORVEL_FUZZ_CHECK (chain == before);
        MORVEL_FUZZ_CHECK (problem.find ('\n') == std::string::npos);
        return;
    }
    MORVEL_FUZZ_CHECK (chain.count >= 1 && chain.count <= PatternChain::maxEntries);
    for (int i = 0; i < chain.count; ++i)
        MORVEL_FUZZ_CHECK (chain.slots[(size_t) i] < numPatternSlots);
    PatternChain again;
    MORVEL_FUZZ_CHECK (parsePatternChain (patternChainToString (chain), again).empty());
    MORVEL_FUZZ_CHECK (again == chain);
}

void checkGenerator (const std::string& text)
{
    PatternGeneratorSettings settings;
    const auto problem = parsePatternGeneratorSettings (text, settings);
    if (!problem.empty())
    {
        MORVEL_FUZZ_CHECK (problem.find ('\n') == std::string::npos);
        return;
    }
    // The text length is the number passed in, so a given input always asks for the same pattern.
    const auto generated = generatePattern (text.size(), settings);
    // Only gated steps are held to the range and the scale; the offsets of the others are not
    // looked at.
    for (size_t k = 0; k < 16; ++k)
        if ((generated.steps.stepFlags[k] & StepFlag::Gate) != 0)
        {
            const int offset = generated.steps.stepSemis[k];
            MORVEL_FUZZ_CHECK (offset >= settings.lowest && offset <= settings.highest);
            MORVEL_FUZZ_CHECK (offsetInScale (offset, settings.scale));
        }
}

void checkElement (const std::string& text)
{
    const auto xml = parseUntrustedXml (juce::String::fromUTF8 (text.data(), (int) text.size()));
    if (xml == nullptr)
        return;
    auto content = startingContent();
    PatternKeySettings keys;
    const auto problem = patternMemoryFromXml (*xml, content, keys);
    if (problem.isNotEmpty())
    {
        MORVEL_FUZZ_CHECK (content == startingContent());
        MORVEL_FUZZ_CHECK (keys == PatternKeySettings{});
        MORVEL_FUZZ_CHECK (!problem.containsChar ('\n'));
        return;
    }
    MORVEL_FUZZ_CHECK (content.playing >= 0 && content.playing < numPatternSlots);
    for (int s = 0; s < numPatternSlots; ++s)
    {
        MORVEL_FUZZ_CHECK (content.lengths[(size_t) s] >= 1 && content.lengths[(size_t) s] <= 16);
        for (const auto chance : content.chances[(size_t) s])
            MORVEL_FUZZ_CHECK (chance <= 100);
        for (size_t k = 0; k < 16; ++k)
            MORVEL_FUZZ_CHECK (content.steps[(size_t) s].stepFlags[k] <= 7);
    }
    MORVEL_FUZZ_CHECK (keys.lowestKey >= 0 && keys.lowestKey <= 112);
    MORVEL_FUZZ_CHECK (keys.bankController >= 0 && keys.bankController <= 127);

    // What was accepted is written and read back the same (the element is absent only for defaults).
    const auto written = patternMemoryToXml (content, keys);
    if (written == nullptr)
    {
        MORVEL_FUZZ_CHECK (content.isDefault() && keys.isDefault());
        return;
    }
    // Reading starts from other content, so values that match the accepted ones must come from the
    // element: slot 9 starts at length 4 and has to become 16 if that was accepted. The playing
    // slot's steps are copied in first, so the comparison does not rely on the element carrying
    // them.
    auto reread = startingContent();
    reread.steps[(size_t) content.playing] = content.steps[(size_t) content.playing];
    PatternKeySettings rereadKeys;
    MORVEL_FUZZ_CHECK (patternMemoryFromXml (*written, reread, rereadKeys).isEmpty());
    MORVEL_FUZZ_CHECK (reread == content);
    MORVEL_FUZZ_CHECK (rereadKeys == keys);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string text (reinterpret_cast<const char*> (data), size);
    size_t at = 0;
    // The position is shared by the three steps, so their order decides which text each one gets;
    // the last takes all that remains, newlines included. Each check runs even if an earlier text
    // was refused.
    checkChain (nextLine (text, at));
    checkGenerator (nextLine (text, at));
    checkElement (text.substr (at));
    return 0;
}
