/*
 * Moves the live pattern to and from MIDI clip files. Both directions take the step rate from the
 * arpeggiator parameter, so a clip should be imported at the rate it was exported with to keep its
 * steps.
 */
#include "PatternClipFiles.h"

#include "../../patterns/PatternMidiClip.h"
#include "../../presets/RegularFile.h"
#include "../../presets/ReplaceFileSafely.h"
#include "RenderOptions.h"
#include "WavOutput.h"

namespace morvel
{
void exportPatternClip (MorvelOneAudioProcessor& processor, const juce::File& target,
                        std::optional<double> hostTempo, int rootNote)
{
    // An unwritable target is reported before the clip is built.
    checkOutputWritable (target);
    PatternClipSettings settings;
    // Raw parameter values are floats; the rate is used as a whole number, so it is rounded, not
    // cut.
    settings.rate = juce::roundToInt (processor.rawValueOf (Param::arp_rate));
    settings.gate = processor.rawValueOf (Param::arp_gate);
    settings.swing = processor.rawValueOf (Param::arp_swing);
    settings.bpm = hostTempo.value_or ((double) processor.rawValueOf (Param::arp_bpm));
    settings.rootNote = rootNote;
    if (!replaceFileSafely (target, writePatternClip (processor.acidPattern.load(), settings)))
        throw RenderError{"writing '" + target.getFullPathName() + "' failed (disk full?)", 1};
}

void importPatternClip (MorvelOneAudioProcessor& processor, const juce::File& clip,
                        std::optional<int> rootNote)
{
    juce::MemoryBlock data;
    const auto read = readRegularFile (clip, maxPatternClipFileBytes, data);
    if (read.failed())
        throw RenderError{"cannot read MIDI clip '" + clip.getFullPathName() +
                          "': " + read.getErrorMessage()};
    const auto reading = readPatternClip (
        data.getData(), data.getSize(), juce::roundToInt (processor.rawValueOf (Param::arp_rate)), rootNote);
    // A refused clip throws here, ahead of the only store, which is why the live pattern survives
    // it.
    if (!reading.pattern)
        throw RenderError{"cannot import '" + clip.getFullPathName() + "': " + reading.refusal};
    processor.acidPattern.store (*reading.pattern);
}
} // namespace morvel
