/*
 * Finds programs from what a user types and prints the program and parameter tables. findProgram
 * tries a plain number, then the panel form, then the name, and the first form that fits decides.
 * When nothing fits, nearestOf ranks the known names by editDistance to offer a likely one.
 * panelFormOfProgram and programOfPanelForm are inverses over the 200 panel numbers, so a form
 * printed in a list can be typed back.
 */
#include "ProgramsAndParameters.h"

#include "../../params/ParamSpecs.h"
#include "../../params/ValueText.h"
#include "../../processor/MorvelOneAudioProcessor.h"
#include "RenderOptions.h"

#include <algorithm>
#include <vector>

namespace morvel
{
namespace
{
// Counts the fewest single-character insertions, deletions and replacements, ignoring case:
// "cutof" to "cutoff" is 1. Two rows are enough, as each cell needs only its left, upper and
// upper-left neighbours.
int editDistance (const juce::String& a, const juce::String& b)
{
    const auto x = a.toLowerCase(), y = b.toLowerCase();
    std::vector<int> previous ((size_t) y.length() + 1), current (previous.size());
    // Row zero: reaching the first j characters of y from nothing takes j insertions.
    for (size_t j = 0; j < previous.size(); ++j)
        previous[j] = (int) j;
    for (int i = 1; i <= x.length(); ++i)
    {
        current[0] = i;
        for (int j = 1; j <= y.length(); ++j)
            current[(size_t) j] = std::min ({previous[(size_t) j] + 1, current[(size_t) j - 1] + 1,
                                             previous[(size_t) j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1)});
        // The finished row becomes previous, so the result is read from there. That also holds for
        // an empty x, where the loop never runs and the answer is y's length.
        std::swap (previous, current);
    }
    return previous.back();
}

/** "F021" or "U001" (any case, one to three digits) as a program number, or -1. */
int programOfPanelForm (const juce::String& text)
{
    if (text.length() < 2 || text.length() > 4)
        return -1;
    const auto digits = text.substring (1);
    if (!digits.containsOnly ("0123456789"))
        return -1;
    const int n = digits.getIntValue();
    // Panel numbers start at 1, so "F000" is refused, and so is "F101".
    if (n < 1 || n > 100)
        return -1;
    const auto letter = juce::CharacterFunctions::toUpperCase (text[0]);
    // Programs count from 0 with the U bank after the F bank: "F021" is 20 and "U001" is 1 + 99 =
    // 100.
    return letter == 'F' ? n - 1 : letter == 'U' ? n + 99 : -1;
}

juce::String unitOf (ValueFormat format)
{
    switch (format)
    {
    case ValueFormat::percent:
    case ValueFormat::signedPercent:
        return "fraction";
    case ValueFormat::cutoffHertz:
    case ValueFormat::rateHertz:
        return "Hz";
    case ValueFormat::seconds:
        return "s";
    case ValueFormat::semitones:
        return "st";
    case ValueFormat::octaves:
        return "oct";
    case ValueFormat::cents:
        return "ct";
    case ValueFormat::tempo:
        return "bpm";
    case ValueFormat::wholeNumber:
        return "";
    case ValueFormat::choiceLabel:
        return "choice";
    case ValueFormat::onOff:
        return "on/off";
    }
    // Reached only by a value outside the cases above; the text is then empty, as for a whole
    // number.
    return {};
}
} // namespace

int findProgram (MorvelOneAudioProcessor& processor, const juce::String& text)
{
    const auto trimmed = text.trim();
    // Text made only of digits is settled here: it is a program number or an error, never looked
    // up as a name.
    if (trimmed.containsOnly ("0123456789") && trimmed.isNotEmpty())
    {
        const int number = trimmed.getIntValue();
        // The length limit also stops digit strings too long for an int, whose converted value
        // could look valid. It refuses "0005" as well.
        if (number < 0 || number >= processor.getNumPrograms() || trimmed.length() > 3)
            throw RenderError{"program " + trimmed + " does not exist (0 to " +
                              juce::String (processor.getNumPrograms() - 1) + ", or F001-F100, U001-U100)"};
        return number;
    }
    if (const int program = programOfPanelForm (trimmed); program >= 0)
        return program;
    juce::StringArray names;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        // The names are collected during the search, so a miss has the full list ready for
        // nearestOf. Of two equal names, the lower number wins.
        names.add (processor.getProgramName (i));
        if (names[i].equalsIgnoreCase (trimmed))
            return i;
    }
    const auto nearest = nearestOf (trimmed, names);
    throw RenderError{"no program named '" + trimmed + "'" +
                      (nearest.isNotEmpty() ? " (did you mean '" + nearest + "'?)" : juce::String())};
}

juce::String panelFormOfProgram (int program)
{
    // The reverse mapping: 20 gives "F021" and 100 gives "U001".
    return program >= 100 ? "U" + juce::String (program - 99).paddedLeft ('0', 3)
                          : "F" + juce::String (program + 1).paddedLeft ('0', 3);
}

juce::String describeProgram (MorvelOneAudioProcessor& processor, int program)
{
    const auto category = processor.presetManager.getPreset (program).category;
    return juce::String (program) + " = " + panelFormOfProgram (program) + " " +
           processor.getProgramName (program) +
           (category.isNotEmpty() ? " (" + category + ")" : juce::String());
}

juce::String listPrograms (MorvelOneAudioProcessor& processor)
{
    juce::String list = "number  panel  name                    category\n";
    for (int program = 0; program < processor.getNumPrograms(); ++program)
        list << juce::String (program).paddedLeft (' ', 6) << "  " << panelFormOfProgram (program) << "   "
             << processor.getProgramName (program).paddedRight (' ', 22) << "  "
             << processor.presetManager.getPreset (program).category << "\n";
    return list;
}

juce::String listParameters()
{
    juce::String list =
        "id                name                range                        default      choices\n";
    for (const auto& spec : paramSpecs())
    {
        const auto unit = unitOf (spec.format);
        // The limits go through the same formatting as the default, so a row can be compared at a
        // glance; the brackets are left out when there is no unit.
        const auto range = formatParamValue (spec, spec.min) + " to " + formatParamValue (spec, spec.max) +
                           (unit.isNotEmpty() ? " [" + unit + "]" : juce::String());
        list << juce::String (spec.id).paddedRight (' ', 16) << "  "
             << juce::String (spec.name).paddedRight (' ', 18) << "  " << range.paddedRight (' ', 27) << "  "
             << formatParamValue (spec, spec.def).paddedRight (' ', 11) << "  "
             << spec.labels.toStringArray().joinIntoString (" ") << "\n";
    }
    return list;
}

juce::String nearestOf (const juce::String& text, const juce::StringArray& candidates)
{
    juce::String best;
    // With no candidates this value stays, fails the limit below and gives an empty string.
    int bestDistance = std::numeric_limits<int>::max();
    for (const auto& candidate : candidates)
        if (const int d = editDistance (text, candidate); d < bestDistance)
        {
            // Only a strictly smaller distance replaces the best, so the first of equally close
            // candidates is kept. The limit then grows with the typed text: 1 edit for 4
            // characters, 2 for 6, and 3 from 9 on.
            bestDistance = d;
            best = candidate;
        }
    // A slip is a few characters of a name, not another name.
    return bestDistance > 0 && bestDistance <= std::max (1, std::min (3, text.length() / 3)) ? best
                                                                                             : juce::String();
}
} // namespace morvel
