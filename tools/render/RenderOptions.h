#pragma once

#include "PatternOptions.h"
#include "SampleFormat.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace morvel
{
/** What one invocation of the renderer asks for. */
struct RenderOptions
{
    juce::File midiFile;   ///< empty: the built-in demo phrase
    juce::File outputFile; ///< required unless previewing
    juce::File stateFile;
    juce::File programFile;         ///< a .morvelpreset played after program and state, before --set
    juce::File tuningFile;          ///< a Scala scale; empty: 12-TET (or the state's tuning)
    juce::File keymapFile;          ///< its keyboard mapping; only with tuningFile
    juce::File importPatternFile;   ///< a MIDI clip read into the pattern after program, state and --set
    juce::File exportPatternFile;   ///< set: write the pattern as a MIDI clip and exit, without rendering
    std::optional<int> patternRoot; ///< the clip's root key; without it export uses 48, import the clip's
    std::optional<juce::String> program; ///< number or name
    std::vector<std::pair<juce::String, juce::String>> overrides;
    double sampleRate = 48000.0;
    int blockSize = 256;
    double tailSeconds = 3.0;
    double tempo = 120.0;
    bool tempoGiven = false; ///< --tempo: a fixed tempo instead of the MIDI file's tempo map
    double startPpq = 0.0;
    SampleFormat sampleFormat = SampleFormat::int24;
    PatternRenderOptions patterns; ///< pattern memory options, in the order given
    bool transport = true;
    bool mpe = false;                   ///< --mpe: the per-note expression mode on
    std::optional<float> mpeMemberBend; ///< --mpe-bend: the member channels' bend range, semitones
    bool previewAll = false;
    bool help = false;
    bool listParameters = false; ///< --list-params: print the parameters and exit
    bool listPrograms = false;   ///< --list-programs: print the programs and exit
};

/** Thrown for a bad command line or bad input; the message is the one line shown to the user. */
struct RenderError
{
    juce::String message;
    int exitCode = 2;
};

/** Parses argv (without the program name). Throws RenderError. */
RenderOptions parseRenderOptions (const juce::StringArray& args);

/** The --help text. */
juce::String renderUsage();
} // namespace morvel
