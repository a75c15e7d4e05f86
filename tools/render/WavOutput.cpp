#include "WavOutput.h"

#include "RenderOptions.h"

void checkOutputWritable (const juce::File& target)
{
    if (target.isDirectory())
        throw RenderError{"output is a folder: '" + target.getFullPathName() + "'", 1};
    const auto folder = target.getParentDirectory();
    if (!folder.isDirectory() || !folder.hasWriteAccess())
        throw RenderError{"cannot write to folder '" + folder.getFullPathName() + "'", 1};
    if (target.exists() && !target.hasWriteAccess())
        throw RenderError{"cannot overwrite '" + target.getFullPathName() + "'", 1};
}

void writeWavAtomically (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    checkOutputWritable (target);
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            throw RenderError{"cannot write '" + target.getFullPathName() + "'", 1};

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, (unsigned) audio.getNumChannels(), 24, {}, 0));
        if (writer == nullptr)
            throw RenderError{"cannot write a WAV file at " + juce::String (sampleRate) + " Hz", 1};
        stream.release(); // the writer owns it now

        if (!writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || !writer->flush())
            throw RenderError{"writing '" + target.getFullPathName() + "' failed (disk full?)", 1};
    }

    if (!temporary.overwriteTargetFileWithTemporary())
        throw RenderError{"cannot replace '" + target.getFullPathName() + "'", 1};
}
