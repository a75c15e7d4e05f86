#include "WavOutput.h"

#include "RenderOptions.h"

#include <algorithm>
#include <csignal>
#include <string>
#include <unistd.h>

namespace morvel
{
namespace
{
// The framework's writer always reserves room for a 64-bit header: RIFF, WAVE, JUNK (8 + 28), an
// extensible fmt chunk (8 + 40) and the data chunk's header.
constexpr juce::int64 wavHeaderBytes = 12 + 8 + 28 + 8 + 40 + 8;

// The temporary file of the render in progress, so that Ctrl-C or a kill during a long render leaves
// no hidden partial file behind. Only async-signal-safe calls in the handler.
char pendingTemporary[4096] = {};
volatile std::sig_atomic_t hasPendingTemporary = 0;

extern "C" void removePendingTemporaryAndStop (int signalNumber);
extern "C" void removePendingTemporaryAndStop (int signalNumber)
{
    if (hasPendingTemporary != 0)
        ::unlink (pendingTemporary);
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

void watchForInterruption (const juce::File& temporaryFile)
{
    const auto path = temporaryFile.getFullPathName().toStdString();
    if (path.size() >= sizeof (pendingTemporary))
        return;
    std::copy (path.begin(), path.end(), pendingTemporary);
    pendingTemporary[path.size()] = '\0';
    hasPendingTemporary = 1;
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        std::signal (signalNumber, removePendingTemporaryAndStop);
}
} // namespace

int bitsPerSample (SampleFormat format) noexcept
{
    switch (format)
    {
    case SampleFormat::int16:
        return 16;
    case SampleFormat::int24:
        return 24;
    case SampleFormat::float32:
        return 32;
    }
    return 24;
}

juce::int64 maxWavFrames (SampleFormat format, int numChannels) noexcept
{
    // The RIFF size field counts everything after its own 8 bytes.
    constexpr juce::int64 riffSizeField = 0xffffffffLL;
    constexpr juce::int64 headerBytesCounted = wavHeaderBytes - 8;
    const juce::int64 bytesPerFrame = (juce::int64) numChannels * bitsPerSample (format) / 8;
    return (riffSizeField - headerBytesCounted) / bytesPerFrame;
}

void checkWavCanHold (juce::int64 numFrames, double sampleRate, SampleFormat format)
{
    const auto limit = maxWavFrames (format, 2);
    if (numFrames <= limit)
        return;
    const auto hours = [sampleRate] (juce::int64 frames)
    {
        const double seconds = (double) frames / sampleRate;
        return seconds >= 3600.0 ? juce::String (seconds / 3600.0, 2) + " hours"
                                 : juce::String (seconds / 60.0, 1) + " minutes";
    };
    const juce::String formatName =
        format == SampleFormat::float32 ? "32-bit float" : juce::String (bitsPerSample (format)) + "-bit";
    throw RenderError{"the render would last " + hours (numFrames) + " (" + juce::String (numFrames) +
                      " samples at " + juce::String (sampleRate) +
                      " Hz); a WAV file holds at most 4 GiB of audio, " + hours (limit) + " of " +
                      formatName + " stereo at this rate"};
}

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

AtomicWavWriter::AtomicWavWriter (const juce::File& targetFile, double sampleRate, SampleFormat format)
    : target (targetFile), temporary (targetFile, juce::TemporaryFile::useHiddenFile)
{
    checkOutputWritable (target);
    watchForInterruption (temporary.getFile());
    auto stream = temporary.getFile().createOutputStream();
    if (stream == nullptr)
        throw RenderError{"cannot write '" + target.getFullPathName() + "'", 1};

    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, 2, bitsPerSample (format), {}, 0));
    if (writer == nullptr)
        throw RenderError{"cannot write a WAV file at " + juce::String (sampleRate) + " Hz", 1};
    stream.release(); // the writer owns it now
}

AtomicWavWriter::~AtomicWavWriter()
{
    hasPendingTemporary = 0;
    writer.reset(); // closes the temporary file before the TemporaryFile member deletes it
}

void AtomicWavWriter::write (const float* left, const float* right, int numSamples)
{
    const float* channels[] = {left, right, nullptr};
    if (!writer->writeFromFloatArrays (channels, 2, numSamples))
        throw RenderError{"writing '" + target.getFullPathName() + "' failed (disk full?)", 1};
    framesWritten += numSamples;
}

void AtomicWavWriter::commit()
{
    if (!writer->flush())
        throw RenderError{"writing '" + target.getFullPathName() + "' failed (disk full?)", 1};
    const auto bytesPerFrame = (juce::int64) writer->getNumChannels() * writer->getBitsPerSample() / 8;
    writer.reset(); // writes the final header and closes the file
    // The last buffered bytes go out when the file closes: a short file means they did not fit.
    const auto dataBytes = framesWritten * bytesPerFrame;
    if (temporary.getFile().getSize() < wavHeaderBytes + dataBytes + (dataBytes & 1))
        throw RenderError{"writing '" + target.getFullPathName() + "' failed (disk full?)", 1};
    if (!temporary.overwriteTargetFileWithTemporary())
        throw RenderError{"cannot replace '" + target.getFullPathName() + "'", 1};
}
} // namespace morvel
