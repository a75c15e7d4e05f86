// morvel-render: renders MIDI through the synthesizer's processor, headless, to a WAV file.

#include "../../processor/MorvelOneAudioProcessor.h"
#include "../../processor/StateBlob.h"
#include "MidiPhrase.h"
#include "OfflineRender.h"
#include "ParameterOverrides.h"
#include "RenderOptions.h"
#include "WavOutput.h"

#include <cmath>
#include <iostream>

namespace
{
int findProgram (MorvelOneAudioProcessor& processor, const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.containsOnly ("0123456789") && trimmed.isNotEmpty())
    {
        const int number = trimmed.getIntValue();
        if (number < 0 || number >= processor.getNumPrograms() || trimmed.length() > 3)
            throw RenderError{"program " + trimmed + " does not exist (0 to " +
                              juce::String (processor.getNumPrograms() - 1) + ")"};
        return number;
    }
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        if (processor.getProgramName (i).equalsIgnoreCase (trimmed))
            return i;
    throw RenderError{"no program named '" + trimmed + "'"};
}

void restoreState (MorvelOneAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock blob;
    if (!file.existsAsFile() || !file.loadFileAsData (blob))
        throw RenderError{"cannot read state file '" + file.getFullPathName() + "'"};
    if (readStateXml (blob.getData(), (int) blob.getSize()) == nullptr)
        throw RenderError{"not a plug-in state: '" + file.getFullPathName() + "'"};
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

struct Level
{
    float peak = 0.0f;
    double rms = 0.0;
    bool finite = true;
};

Level measure (const juce::AudioBuffer<float>& audio)
{
    Level level;
    double sum = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const float sample = audio.getSample (channel, i);
            level.finite = level.finite && std::isfinite (sample);
            level.peak = std::max (level.peak, std::abs (sample));
            sum += (double) sample * sample;
        }
    const auto count = (double) audio.getNumChannels() * audio.getNumSamples();
    level.rms = count > 0 ? std::sqrt (sum / count) : 0.0;
    return level;
}

OfflineRenderSettings settingsFrom (const RenderOptions& options)
{
    OfflineRenderSettings settings;
    settings.sampleRate = options.sampleRate;
    settings.blockSize = options.blockSize;
    settings.tailSeconds = options.tailSeconds;
    if (options.transport)
        settings.tempo = options.tempo;
    settings.startPpq = options.startPpq;
    return settings;
}

void configure (MorvelOneAudioProcessor& processor, const RenderOptions& options)
{
    if (options.program)
        processor.setCurrentProgram (findProgram (processor, *options.program));
    if (options.stateFile != juce::File())
        restoreState (processor, options.stateFile);
    for (const auto& [id, value] : options.overrides)
        applyParameterOverride (processor.parameters, id, value);
}

int previewAll (const RenderOptions& options, const MidiPhrase& phrase)
{
    int failures = 0;
    std::cout << "program  name                    peak      rms\n";
    for (int program = 0; program < PresetManager::numFactoryPresets; ++program)
    {
        MorvelOneAudioProcessor processor;
        processor.setCurrentProgram (program);
        for (const auto& [id, value] : options.overrides)
            applyParameterOverride (processor.parameters, id, value);
        const auto level = measure (renderOffline (processor, phrase, settingsFrom (options)));
        const bool ok = level.finite && level.peak > 1.0e-4f && level.peak < 1.0f;
        failures += ok ? 0 : 1;
        std::cout << juce::String (program).paddedLeft (' ', 7) << "  "
                  << processor.getProgramName (program).paddedRight (' ', 22) << "  "
                  << juce::String (level.peak, 4) << "  " << juce::String (level.rms, 4)
                  << (ok ? "" : (level.finite ? "  SILENT OR CLIPPING" : "  NOT FINITE")) << "\n";
    }
    std::cout << (failures == 0 ? "all programs sound, finite and below full scale\n"
                                : juce::String (failures) + " program(s) failed\n");
    return failures == 0 ? 0 : 1;
}

int run (const juce::StringArray& args)
{
    const auto options = parseRenderOptions (args);
    if (options.help)
    {
        std::cout << renderUsage();
        return 0;
    }

    const auto phrase = options.midiFile == juce::File() ? demoPhrase() : loadMidiPhrase (options.midiFile);
    if (options.previewAll)
        return previewAll (options, phrase);

    checkOutputWritable (options.outputFile);
    MorvelOneAudioProcessor processor;
    configure (processor, options);

    const bool showProgress = phrase.getEndTime() + options.tailSeconds > 20.0;
    const auto audio = renderOffline (processor, phrase, settingsFrom (options),
                                      [showProgress] (double done)
                                      {
                                          if (showProgress)
                                              std::cerr << "\rrendering " << (int) (done * 100.0) << "%"
                                                        << (done >= 1.0 ? "\n" : "") << std::flush;
                                      });
    writeWavAtomically (options.outputFile, audio, options.sampleRate);

    const auto level = measure (audio);
    std::cout << "wrote " << options.outputFile.getFullPathName() << ": "
              << juce::String ((double) audio.getNumSamples() / options.sampleRate, 2) << " s, peak "
              << juce::String (level.peak, 4) << ", rms " << juce::String (level.rms, 4) << "\n";
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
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
