/*
 * Turns the pattern options of a command line into a list of actions, and later carries them out
 * on the processor's pattern memory. parsePatternOption only records, so nothing reaches the
 * processor until applyPatternOptions walks the list in the order given. Generator settings, the
 * clip slot and the state file are kept outside that list, as single values. withClipSlot and
 * saveStateFile serve the steps that work with files.
 */
#include "PatternOptions.h"

#include "../../presets/ReplaceFileSafely.h"
#include "../../processor/MorvelOneAudioProcessor.h"
#include "RenderOptions.h"
#include "WavOutput.h"

namespace morvel
{
namespace
{
constexpr int noSlotYet = -1; // a --generate-pattern that no --pattern has named (yet): the playing slot

// Gives both slot options the same reading and error text; the option's name is passed in for the
// message.
int slotFrom (const juce::String& option, const juce::String& text)
{
    const auto slot = parsePatternSlot (text.toStdString());
    if (!slot)
        throw RenderError{option + ": not a pattern slot: '" + text + "' (A1 to D16)"};
    return *slot;
}

uint64_t seedFrom (const juce::String& text)
{
    const auto digits = text.toStdString();
    // The largest 64-bit value has 20 digits, so longer text is refused outright, even when it
    // only has leading zeros.
    if (digits.empty() || digits.size() > 20 || digits.find_first_not_of ("0123456789") != std::string::npos)
        throw RenderError{"--generate-pattern: the seed is a whole number 0 to 18446744073709551615, not '" +
                          text + "'"};
    uint64_t seed = 0;
    for (const char digit : digits)
    {
        const auto d = (uint64_t) (digit - '0');
        // Tests before multiplying, since unsigned overflow would wrap silently. At the 20th digit
        // of 18446744073709551615, seed equals (UINT64_MAX - 5) / 10 and passes; with a last digit
        // of 6 the limit is one lower and it throws.
        if (seed > (UINT64_MAX - d) / 10)
            throw RenderError{"--generate-pattern: the seed " + text + " is above 18446744073709551615"};
        seed = seed * 10 + d;
    }
    return seed;
}
} // namespace

bool parsePatternOption (const juce::StringArray& args, int& i, PatternRenderOptions& options)
{
    auto& lastPatternSlot = options.patternSlot;
    // Stays bound to the option itself when value() advances i, so the comparisons and messages
    // below still see its name.
    const auto& arg = args[i];
    // Called only inside a matching branch, so i stays put for an argument that belongs to another
    // parser.
    const auto value = [&]() -> juce::String
    {
        if (i + 1 >= args.size())
            throw RenderError{arg + " needs a value"};
        return args[++i];
    };
    using Kind = PatternRenderOptions::Action::Kind;
    PatternRenderOptions::Action action;
    if (arg == "--pattern")
    {
        action.kind = Kind::playSlot;
        action.slot = slotFrom (arg, value());
        // A generator before any --pattern writes into the first one given after it.
        for (auto& earlier : options.actions)
            if (earlier.kind == Kind::generate && earlier.slot == noSlotYet)
                earlier.slot = action.slot;
        // Remembered for later generators. In "--generate-pattern 7 --pattern B2
        // --generate-pattern 9" the first generator is filled in with B2 by the loop above, and
        // the second takes B2 from here.
        lastPatternSlot = action.slot;
    }
    else if (arg == "--chain")
    {
        action.kind = Kind::playChain;
        const auto problem = parsePatternChain (value().toStdString(), action.chain);
        if (!problem.empty())
            throw RenderError{"--chain: " + juce::String (problem)};
    }
    else if (arg == "--generate-pattern")
    {
        action.kind = Kind::generate;
        action.seed = seedFrom (value());
        action.slot = lastPatternSlot.value_or (noSlotYet);
    }
    else if (arg == "--pattern-keys")
    {
        action.kind = Kind::patternKeys;
        const auto text = value();
        if (text != "on" && text != "off")
            throw RenderError{"--pattern-keys: on or off, not '" + text + "'"};
        action.on = text == "on";
    }
    else if (arg == "--generator")
    {
        // Every --generator edits the same settings, and they are read only when the actions run.
        // One given after a --generate-pattern therefore still shapes it.
        const auto problem = parsePatternGeneratorSettings (value().toStdString(), options.generator);
        if (!problem.empty())
            throw RenderError{"--generator: " + juce::String (problem)};
        return true;
    }
    else if (arg == "--pattern-slot")
    {
        options.clipSlot = slotFrom (arg, value());
        return true;
    }
    else if (arg == "--save-state")
    {
        // A relative path is taken from the working directory; getChildFile keeps an absolute one
        // as it is.
        options.saveStateFile = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        return true;
    }
    else
    {
        return false;
    }
    // Only options that change the processor in sequence get here; the others have returned
    // already.
    options.actions.push_back (action);
    return true;
}

juce::String patternOptionsUsage()
{
    return "  --pattern SLOT       play pattern slot A1-D16 (and --generate-pattern writes there)\n"
           "  --chain \"A1 A1 B5\"   play a chain of 1-64 slots in turn, looping, from its first\n"
           "  --generate-pattern SEED  fill the slot of the --pattern before it (else the first after\n"
           "                       it, else the playing one) from the generator\n"
           "  --generator TEXT     its settings: density, accent, slide, octave (0-1), rests (0-8),\n"
           "                       scale (chromatic, minor, phrygian, dorian, blues, major-pentatonic,\n"
           "                       minor-pentatonic, harmonic-minor), low, high (-24-24), chance (0-1)\n"
           "  --pattern-keys on|off  MIDI keys 0-15 select the playing bank's slots instead of playing\n"
           "  --pattern-slot SLOT  the slot --import-pattern and --export-pattern use (default: playing)\n"
           "  --save-state FILE    write the state blob as a host stores it, after every option; without\n"
           "                       -o nothing is rendered\n";
}

void applyPatternOptions (MorvelOneAudioProcessor& processor, const PatternRenderOptions& options)
{
    auto& memory = processor.patternMemory;
    using Kind = PatternRenderOptions::Action::Kind;
    for (const auto& action : options.actions)
    {
        switch (action.kind)
        {
        case Kind::playSlot:
            memory.jumpTo (action.slot);
            break;
        case Kind::playChain:
            // The chain is in place before it is switched on, and the jump makes play begin at its
            // first slot.
            memory.setChain (action.chain);
            memory.setChainOn (true);
            memory.jumpTo (action.chain.slots[0]);
            break;
        case Kind::generate:
        {
            // A negative slot remains only when no --pattern was given at all. The playing slot is
            // asked for now, so an earlier --chain has already had its effect.
            const int slot = action.slot >= 0 ? action.slot : memory.playingSlot();
            const auto generated = generatePattern (action.seed, options.generator);
            // Steps and chances are stored separately, so both must be written or the slot would
            // mix two patterns.
            memory.storeSlotSteps (slot, generated.steps);
            for (int step = 0; step < 16; ++step)
                memory.setStepChance (slot, step, generated.chances[(size_t) step]);
            break;
        }
        case Kind::patternKeys:
        {
            // Changes a copy and hands it back whole, so the other key settings keep their values.
            auto keys = processor.patternKeys.settings();
            keys.enabled = action.on;
            processor.patternKeys.setSettings (keys);
            break;
        }
        }
    }
}

void withClipSlot (MorvelOneAudioProcessor& processor, const PatternRenderOptions& options,
                   const std::function<void()>& work)
{
    auto& memory = processor.patternMemory;
    const int playing = memory.playingSlot();
    // When the wanted slot is already playing, work runs without any jump.
    if (!options.clipSlot || *options.clipSlot == playing)
    {
        work();
        return;
    }
    memory.jumpTo (*options.clipSlot);
    try
    {
        work();
    }
    catch (...)
    {
        // The playing slot comes back on failure too, before the error goes on to the caller.
        memory.jumpTo (playing);
        throw;
    }
    memory.jumpTo (playing);
}

void saveStateFile (MorvelOneAudioProcessor& processor, const juce::File& target)
{
    // Checked first, so a bad path fails before the state is gathered.
    checkOutputWritable (target);
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    if (!replaceFileSafely (target, blob))
        throw RenderError{"writing '" + target.getFullPathName() + "' failed (disk full?)", 1};
}
} // namespace morvel
