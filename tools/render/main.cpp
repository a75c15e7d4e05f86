// morvel-render: renders MIDI through the synthesizer's processor, headless, to a WAV file.

#include "../../presets/PresetFile.h"
#include "../../presets/RegularFile.h"
#include "../../processor/MorvelOneAudioProcessor.h"
#include "../../processor/StateBlob.h"
#include "MidiPhrase.h"
#include "OfflineRender.h"
#include "ParameterOverrides.h"
#include "PatternClipFiles.h"
#include "PatternOptions.h"
#include "ProgramsAndParameters.h"
#include "RenderOptions.h"
#include "WavOutput.h"

#include <cmath>
#include <iostream>
#include <unistd.h>

namespace morvel
{
namespace
{
/** Far beyond any state the plug-in writes. */
constexpr size_t maxStateFileBytes = 64 * 1024 * 1024;

// Reads the whole file into memory, up to the size limit, and stops the run with a RenderError if
// it cannot be read or does not hold a state. Restore warnings go to stderr and the run continues.
void restoreState (MorvelOneAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock blob;
    const auto read = readRegularFile (file, maxStateFileBytes, blob);
    if (read.failed())
        throw RenderError{"cannot read state file '" + file.getFullPathName() +
                          "': " + read.getErrorMessage()};
    // A check only: the parsed XML is dropped and setStateInformation gets the raw bytes. That
    // call returns nothing, so a wrong file has to be caught before it.
    if (readStateXml (blob.getData(), (int) blob.getSize()) == nullptr)
        throw RenderError{"not a plug-in state: '" + file.getFullPathName() + "'"};
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    for (const auto& warning : processor.lastRestoreWarnings())
        std::cerr << "morvel-render: warning: " << warning << "\n";
}

// A failed read ends the run with a RenderError, while a notice on a successful read is only
// printed and the preset is still applied.
void playProgramFile (MorvelOneAudioProcessor& processor, const juce::File& file)
{
    const auto read = readPresetFile (file);
    if (!read.ok)
        throw RenderError{"--program-file: '" + file.getFullPathName() + "': " + read.failure};
    if (read.notice.isNotEmpty())
        std::cerr << "morvel-render: note: --program-file '" << file.getFullPathName() << "': " << read.notice
                  << "\n";
    processor.presetManager.applyPreset (read.preset);
}

/** Peak and RMS over both channels, gathered block by block. */
struct Level
{
    float peak = 0.0f;
    // Kept in double because a long render adds very small squares to a large total, where a float
    // would lose them.
    double sumOfSquares = 0.0;
    juce::int64 samples = 0;
    // Once false it stays false, so a single bad sample marks the whole render.
    bool finite = true;

    void add (const float* left, const float* right, int numSamples)
    {
        for (const float* channel : {left, right})
            for (int i = 0; i < numSamples; ++i)
            {
                const float sample = channel[i];
                finite = finite && std::isfinite (sample);
                // A NaN sample compares false here and leaves the peak as it was, so the peak
                // alone cannot reveal it; the finite flag does.
                peak = std::max (peak, std::abs (sample));
                sumOfSquares += (double) sample * sample;
            }
        // Counts both channels, so a block of 512 frames adds 1024.
        samples += 2 * (juce::int64) numSamples;
    }

    // Zero before any sample has arrived, which avoids dividing by zero. Four frames with left at
    // 0.5 and right at 0 give a sum of 1.0 over 8 samples, so about 0.3536.
    double rms() const { return samples > 0 ? std::sqrt (sumOfSquares / (double) samples) : 0.0; }
};

/** On a terminal one line rewritten in place; in a log or pipe a line at every tenth. */
void reportProgress (double done)
{
    static const bool terminal = ::isatty (STDERR_FILENO) == 1;
    // For example, 0.29 * 100.0 comes out just under 29 and would be cut to 28 without the small
    // addition.
    const int percent = (int) (done * 100.0 + 1.0e-6); // a tenth reached in floating point reads as such
    if (terminal)
        std::cerr << "\rrendering " << percent << "%" << (done >= 1.0 ? "\n" : "") << std::flush;
    else
        std::cerr << "rendering " << percent << "%\n" << std::flush;
}

OfflineRenderSettings settingsFrom (const RenderOptions& options, const MidiPhrase& phrase)
{
    OfflineRenderSettings settings;
    settings.sampleRate = options.sampleRate;
    settings.blockSize = options.blockSize;
    settings.tailSeconds = options.tailSeconds;
    // With the transport off, the tempo keeps the default that the settings were constructed with.
    if (options.transport)
        settings.tempo = options.tempo;
    settings.startPpq = options.startPpq;
    // A tempo given on the command line wins: the phrase's own tempo map is taken only when none
    // was given and the transport runs.
    if (options.transport && !options.tempoGiven)
        settings.tempoMap = tempoMapOf (phrase, options.startPpq);
    return settings;
}

// The order matters, since later steps act on what earlier ones set: program, state file, program
// file, tuning, single parameters, MPE, patterns, and saving last.
void configure (MorvelOneAudioProcessor& processor, const RenderOptions& options)
{
    if (options.program)
        processor.setCurrentProgram (findProgram (processor, *options.program));
    if (options.stateFile != juce::File())
        restoreState (processor, options.stateFile);
    if (options.programFile != juce::File())
        playProgramFile (processor, options.programFile);
    if (options.tuningFile != juce::File())
    {
        const auto message = processor.tuning.loadFiles (options.tuningFile, options.keymapFile);
        if (message.isNotEmpty())
            throw RenderError{"--tuning: " + message};
    }
    // Applied after the program, state and program file, so that loading those cannot overwrite a
    // value given for a single parameter.
    for (const auto& [id, value] : options.overrides)
        applyParameterOverride (processor.parameters, id, value);
    if (options.mpe)
    {
        // Changes a copy and sets it back, so the other MPE options keep their values, as does the
        // bend range when none was given.
        auto mpe = processor.mpeOptions.get();
        mpe.enabled = true;
        mpe.memberBendRange = options.mpeMemberBend.value_or (mpe.memberBendRange);
        processor.mpeOptions.set (mpe);
    }
    applyPatternOptions (processor, options.patterns);
    if (options.importPatternFile != juce::File())
        withClipSlot (processor, options.patterns,
                      [&] { importPatternClip (processor, options.importPatternFile, options.patternRoot); });
    // Must stay the last step, so that the saved state is taken after every other option has been
    // applied.
    if (options.patterns.saveStateFile != juce::File())
        saveStateFile (processor, options.patterns.saveStateFile);
}

// Configures a processor just as a render does, so an export follows the same program, state and
// pattern options, but no audio is rendered.
int exportPattern (const RenderOptions& options)
{
    MorvelOneAudioProcessor processor;
    configure (processor, options);
    // Empty when the transport is off, so the exporter is told that there is no host tempo.
    const auto hostTempo = options.transport ? std::optional<double> (options.tempo) : std::nullopt;
    withClipSlot (processor, options.patterns,
                  [&]
                  {
                      exportPatternClip (processor, options.exportPatternFile, hostTempo,
                                         options.patternRoot.value_or (48));
                      std::cout << "wrote " << options.exportPatternFile.getFullPathName() << ": pattern "
                                << patternToString (processor.acidPattern) << "\n";
                  });
    return 0;
}

// Renders the phrase once per factory program and returns 1 if any program fails, otherwise 0. It
// does not go through configure(): of the sound options, only the parameter overrides are applied
// on top of each program.
int previewAll (const RenderOptions& options, const MidiPhrase& phrase)
{
    int failures = 0;
    std::cout << "program  name                    peak      rms\n";
    for (int program = 0; program < PresetManager::numFactoryPresets; ++program)
    {
        // A new processor for each program, so no voices or settings carry over from the one
        // before.
        MorvelOneAudioProcessor processor;
        processor.setCurrentProgram (program);
        for (const auto& [id, value] : options.overrides)
            applyParameterOverride (processor.parameters, id, value);
        Level level;
        renderOfflineInBlocks (processor, phrase, settingsFrom (options, phrase),
                               [&level] (const float* left, const float* right, int numSamples)
                               { level.add (left, right, numSamples); });
        // Passes only a peak strictly between 0.0001 and 1.0, so a program that just reaches 1.0
        // fails.
        const bool ok = level.finite && level.peak > 1.0e-4f && level.peak < 1.0f;
        failures += ok ? 0 : 1;
        std::cout << juce::String (program).paddedLeft (' ', 7) << "  "
                  << processor.getProgramName (program).paddedRight (' ', 22) << "  "
                  << juce::String (level.peak, 4) << "  " << juce::String (level.rms(), 4)
                  << (ok ? "" : (level.finite ? "  SILENT OR CLIPPING" : "  NOT FINITE")) << "\n";
    }
    std::cout << (failures == 0 ? "all programs sound, finite and below full scale\n"
                                : juce::String (failures) + " program(s) failed\n");
    return failures == 0 ? 0 : 1;
}

// The first mode that matches wins, in the order tested here, and its return value becomes the
// exit code.
int run (const juce::StringArray& args)
{
    const auto options = parseRenderOptions (args);
    if (options.help)
    {
        std::cout << renderUsage();
        return 0;
    }
    if (options.listParameters)
    {
        std::cout << listParameters();
        return 0;
    }
    if (options.listPrograms)
    {
        MorvelOneAudioProcessor processor;
        std::cout << listPrograms (processor);
        return 0;
    }

    // Handled before the phrase is loaded, so an export never reads the MIDI file.
    if (options.exportPatternFile != juce::File())
        return exportPattern (options);

    const auto phrase = options.midiFile == juce::File() ? demoPhrase() : loadMidiPhrase (options.midiFile);
    if (options.previewAll)
        return previewAll (options, phrase);
    if (options.outputFile == juce::File())
    {
        // --save-state alone: the state is written, nothing is rendered.
        MorvelOneAudioProcessor processor;
        // configure() writes the state file as its final step, so only the message is left to
        // print.
        configure (processor, options);
        std::cout << "wrote " << options.patterns.saveStateFile.getFullPathName() << "\n";
        return 0;
    }

    // The folder and length checks come before the processor is built, so a render that cannot be
    // stored is refused at once.
    checkOutputWritable (options.outputFile);
    const auto settings = settingsFrom (options, phrase);
    const auto frames = renderLength (phrase, settings);
    checkWavCanHold (frames, options.sampleRate, options.sampleFormat);

    MorvelOneAudioProcessor processor;
    configure (processor, options);

    // Opened after configure(), so a bad state, tuning or preset file throws before a temporary
    // file exists.
    AtomicWavWriter wav (options.outputFile, options.sampleRate, options.sampleFormat);
    Level level;
    // Strictly more than 20 seconds: an 18 second phrase with a 2 second tail shows no progress,
    // with a 3 second tail it does.
    const bool showProgress = phrase.getEndTime() + options.tailSeconds > 20.0;
    renderOfflineInBlocks (
        processor, phrase, settings,
        [&wav, &level] (const float* left, const float* right, int numSamples)
        {
            wav.write (left, right, numSamples);
            // Measures the same float samples that are handed to the writer, not what is read back
            // from the file.
            level.add (left, right, numSamples);
        },
        [showProgress] (double done)
        {
            if (showProgress)
                reportProgress (done);
        });
    // Reached only when the whole render has returned. An exception skips it, and the writer's
    // destructor then deletes the temporary file.
    wav.commit();

    std::cout << "wrote " << options.outputFile.getFullPathName() << ": "
              << juce::String ((double) frames / options.sampleRate, 2) << " s, peak "
              << juce::String (level.peak, 4) << ", rms " << juce::String (level.rms(), 4) << ", program "
              << (options.programFile != juce::File()
                      ? "file " + options.programFile.getFileName()
                      : describeProgram (processor, processor.getCurrentProgram()))
              << "\n";
    return 0;
}
} // namespace
} // namespace morvel

int main (int argc, char* argv[])
{
    using namespace morvel;
    // Lives in main so that it outlasts every processor, all of which are local to the functions
    // called from run().
    juce::ScopedJuceInitialiser_GUI framework; // the parameter tree's timers need a message manager
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        return run (args);
    }
    catch (const RenderError& error)
    {
        std::cerr << "morvel-render: error: " << error.message << "\n";
        return error.exitCode;
    }
}
