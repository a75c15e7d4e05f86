#pragma once

#include "../../engine/sequencer/PatternGenerator.h"
#include "../../engine/sequencer/PatternMemory.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace morvel
{
class MorvelOneAudioProcessor;

/** The renderer's pattern-memory options, applied after program, state and --set in the order given. */
struct PatternRenderOptions
{
    struct Action
    {
        enum class Kind
        {
            playSlot,
            playChain,
            generate,
            patternKeys
        };
        Kind kind = Kind::playSlot;
        int slot = 0;
        PatternChain chain;
        uint64_t seed = 0;
        bool on = false;
    };
    std::vector<Action> actions;
    PatternGeneratorSettings generator; ///< every --generator, one over the other
    std::optional<int> patternSlot;     ///< the last --pattern read so far
    std::optional<int> clipSlot;        ///< --pattern-slot: what --import-pattern and --export-pattern use
    juce::File saveStateFile;
};

/** Takes args[i] (and its value, advancing i) when it is a pattern option; false for any other argument.
    Throws RenderError with one line for a malformed value. */
bool parsePatternOption (const juce::StringArray& args, int& i, PatternRenderOptions& options);

/** The options' lines for --help. */
juce::String patternOptionsUsage();

/** Applies the actions in order. Throws RenderError. */
void applyPatternOptions (MorvelOneAudioProcessor& processor, const PatternRenderOptions& options);

/** Runs work with the --pattern-slot slot (if any) in the live pattern, then puts the playing one back. */
void withClipSlot (MorvelOneAudioProcessor& processor, const PatternRenderOptions& options,
                   const std::function<void()>& work);

/** Writes the state blob as a host would store it. Throws RenderError. */
void saveStateFile (MorvelOneAudioProcessor& processor, const juce::File& target);
} // namespace morvel
