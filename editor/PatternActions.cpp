/*
 * Carries out the pattern commands on the processor's live acid pattern without touching any
 * window. Commands that change the pattern first work out a complete new one from a snapshot, a
 * clip, a text or a library entry, then hand it to the edit history together with a name for the
 * edit. Commands that can be refused return a juce::Result whose message the caller can show.
 * Export and import share clipSettings(), so both use the arpeggiator's current rate, and the
 * library commands share libraryFile().
 */
#include "PatternActions.h"

#include "../patterns/PatternTransforms.h"
#include "../presets/FactoryData.h"
#include "../presets/RegularFile.h"
#include "../presets/ReplaceFileSafely.h"
#include "../processor/MorvelOneAudioProcessor.h"

namespace morvel
{
PatternActions::PatternActions (MorvelOneAudioProcessor& p, EditHistory& h) : processor (p), history (h) {}

juce::String PatternActions::transformName (Transform transform)
{
    switch (transform)
    {
    case Transform::rotateLeft:
        return "Rotate left";
    case Transform::rotateRight:
        return "Rotate right";
    case Transform::reverse:
        return "Reverse";
    case Transform::transposeUp:
        return "Transpose +1";
    case Transform::transposeDown:
        return "Transpose -1";
    case Transform::octaveUp:
        return "Transpose +12";
    case Transform::octaveDown:
        return "Transpose -12";
    case Transform::invertAccents:
        return "Invert accents";
    case Transform::doubleFirstHalf:
        return "Double (steps 1-8 to 9-16)";
    }
    // Reached only by a value outside the enum. The switch has no default case, which lets a
    // compiler warn when a new transform lacks a name.
    return {};
}

void PatternActions::apply (Transform transform)
{
    using namespace PatternTransforms;
    // One snapshot feeds the whole transform, so a step edited meanwhile cannot end up half in the
    // result.
    const auto p = processor.acidPattern.load();
    // Starting from the unchanged pattern means that a transform without a case below leaves the
    // steps as they were.
    PatternBytes after = p;
    switch (transform)
    {
    case Transform::rotateLeft:
        after = rotateLeft (p);
        break;
    case Transform::rotateRight:
        after = rotateRight (p);
        break;
    case Transform::reverse:
        after = reverse (p);
        break;
    case Transform::transposeUp:
        after = transpose (p, 1);
        break;
    case Transform::transposeDown:
        after = transpose (p, -1);
        break;
    case Transform::octaveUp:
        after = transpose (p, 12);
        break;
    case Transform::octaveDown:
        after = transpose (p, -12);
        break;
    case Transform::invertAccents:
        after = invertAccents (p);
        break;
    case Transform::doubleFirstHalf:
        after = doubleFirstHalf (p);
        break;
    }
    history.changePattern (after, transformName (transform));
}

PatternClipSettings PatternActions::clipSettings() const
{
    PatternClipSettings settings;
    // The parameter's raw value is a float, while the clip code takes the rate as a whole choice
    // index.
    settings.rate = juce::roundToInt (processor.rawValueOf (Param::arp_rate));
    settings.gate = processor.rawValueOf (Param::arp_gate);
    settings.swing = processor.rawValueOf (Param::arp_swing);
    const double hostTempo = processor.playingHostTempo.load();
    // A tempo of 0 or less counts as no playing host, so the clip falls back to arp_bpm. A host
    // playing at 128 gives 128 whatever the knob says.
    settings.bpm = hostTempo > 0.0 ? hostTempo : (double) processor.rawValueOf (Param::arp_bpm);
    settings.rootNote = exportRoot();
    return settings;
}

juce::MemoryBlock PatternActions::clip() const
{
    return writePatternClip (processor.acidPattern.load(), clipSettings());
}

juce::Result PatternActions::exportClip (const juce::File& target) const
{
    // Refuses an empty path or a folder before the clip is built or anything is written.
    if (target == juce::File() || target.isDirectory())
        return juce::Result::fail ("CANNOT WRITE THE CLIP THERE");
    if (!replaceFileSafely (target, clip()))
        return juce::Result::fail ("WRITING THE CLIP FAILED");
    return juce::Result::ok();
}

juce::File PatternActions::clipForDragging() const
{
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("morvel-one-clips");
    folder.createDirectory();
    // The name is fixed, so each drag replaces the file of the drag before it. An empty File tells
    // the caller that the write failed.
    const auto file = folder.getChildFile ("morvel one pattern.mid");
    return exportClip (file).wasOk() ? file : juce::File();
}

juce::Result PatternActions::importClip (const juce::File& file)
{
    juce::MemoryBlock data;
    // The size limit is passed to the reader, and a failed read returns here, before the history
    // is touched.
    const auto read = readRegularFile (file, maxPatternClipFileBytes, data);
    if (read.failed())
        return juce::Result::fail ("CANNOT READ " + file.getFileName().toUpperCase() + ": " +
                                   read.getErrorMessage().toUpperCase());
    return importClip (data);
}

juce::Result PatternActions::importClip (const juce::MemoryBlock& data)
{
    // Passes chosenRoot itself and not exportRoot(), so that the reader can tell an unset root
    // from a chosen 48. Only the rate is taken from the clip settings here.
    const auto reading = readPatternClip (data.getData(), data.getSize(), clipSettings().rate, chosenRoot);
    if (!reading.pattern)
        return juce::Result::fail (reading.refusal.toUpperCase());
    history.changePattern (*reading.pattern, "Import clip");
    return juce::Result::ok();
}

juce::String PatternActions::copyText() const
{
    return juce::String (patternToString (processor.acidPattern));
}

juce::Result PatternActions::pasteText (const juce::String& text)
{
    // Parses into a local pattern, so text that fails to parse never reaches the live one.
    // Trimming drops the spaces or line ends that often come along with copied text.
    AcidPattern parsed;
    if (!patternFromString (parsed, text.trim().toStdString()))
        return juce::Result::fail ("THE CLIPBOARD HOLDS NO PATTERN");
    history.changePattern (parsed.load(), "Paste pattern");
    return juce::Result::ok();
}

juce::File PatternActions::libraryFile() const
{
    const auto folder = processor.presetManager.getBankFolder();
    // Without a bank folder the result is an empty File, which the library commands below receive
    // as it is.
    return folder == juce::File() ? juce::File() : userPatternLibraryFile (folder);
}

std::vector<NamedPattern> PatternActions::library() const
{
    std::vector<PatternBytes> stock;
    // Stock patterns are numbered 0 to 8, so the bound is inclusive and yields nine.
    for (int number = 0; number <= 8; ++number)
        stock.push_back (stockPattern (number));
    return patternLibraryList (stock, libraryFile());
}

juce::Result PatternActions::load (const NamedPattern& entry)
{
    // Cannot fail, but returns a Result so that the menu reports it in the same way as the other
    // commands.
    history.changePattern (entry.pattern, "Load " + entry.name);
    return juce::Result::ok();
}

juce::Result PatternActions::saveToLibrary (const juce::String& name) const
{
    return saveUserPattern (libraryFile(), name, processor.acidPattern.load());
}

juce::Result PatternActions::renameInLibrary (const juce::String& from, const juce::String& to) const
{
    return renameUserPattern (libraryFile(), from, to);
}

juce::Result PatternActions::deleteFromLibrary (const juce::String& name) const
{
    return deleteUserPattern (libraryFile(), name);
}
} // namespace morvel
