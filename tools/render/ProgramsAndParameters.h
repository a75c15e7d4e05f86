#pragma once

#include <juce_core/juce_core.h>

namespace morvel
{
class MorvelOneAudioProcessor;

/** The program a --program text names: a number 0-199, the panel's form ("F021" is factory program 21 on
    the panel, number 20; "U001" is user slot 1, number 100) or a name. Throws RenderError. */
int findProgram (MorvelOneAudioProcessor& processor, const juce::String& text);

/** The panel's form of a program number: "F021" for 20, "U001" for 100. */
juce::String panelFormOfProgram (int program);

/** "20 = F021 SAW LEAD (LEAD)": the number, the panel's form, the name and the category. */
juce::String describeProgram (MorvelOneAudioProcessor& processor, int program);

/** One line per program: number, panel form, name, category. */
juce::String listPrograms (MorvelOneAudioProcessor& processor);

/** One line per parameter: ID, name, range with its unit, default, and a choice's labels. */
juce::String listParameters();

/** The candidate nearest to text (fewest single-character edits, case ignored) when it is near enough to
    be a slip, else empty. */
juce::String nearestOf (const juce::String& text, const juce::StringArray& candidates);
} // namespace morvel
