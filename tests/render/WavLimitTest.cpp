// How long a render a WAV file can hold: the RIFF size field is 32 bits and counts the framework writer's
// 96 header bytes after it besides the audio data.

#include "tools/render/RenderOptions.h"
#include "tools/render/WavOutput.h"

#include <gtest/gtest.h>

using namespace morvel;

TEST (WavLimit, StereoFramesThatFitInEachFormat)
{
    // Integer division drops a started frame: stereo takes 4, 6 or 8 bytes a frame, so int24 gives
    // 4294967199 / 6 = 715827866.5, that is 715827866 whole frames.
    const struct
    {
        SampleFormat format;
        juce::int64 frames;
    } cases[] = {
        {SampleFormat::int16, (0xffffffffLL - 96) / 4},
        {SampleFormat::int24, (0xffffffffLL - 96) / 6},
        {SampleFormat::float32, (0xffffffffLL - 96) / 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (bitsPerSample (c.format));
        EXPECT_EQ (maxWavFrames (c.format, 2), c.frames);
        EXPECT_NO_THROW (checkWavCanHold (c.frames, 48000.0, c.format));
        // The limit is tested from both sides: c.frames must pass and one frame more must throw.
        // ADD_FAILURE reports a missing exception without leaving the loop, so the remaining
        // formats are still checked.
        try
        {
            checkWavCanHold (c.frames + 1, 48000.0, c.format);
            ADD_FAILURE() << "one frame more was accepted";
        }
        catch (const RenderError& error)
        {
            EXPECT_EQ (error.exitCode, 2);
            EXPECT_TRUE (error.message.contains ("a WAV file holds at most 4 GiB of audio")) << error.message;
        }
    }
}

TEST (WavLimit, TheRefusalSaysHowLongAndWhatFits)
{
    try
    {
        // 13421772800 / 48000 / 3600 gives the 77.67 hours of the message. The 4.14 hours come
        // from the 24-bit limit of 715827866 stereo frames at the same rate.
        checkWavCanHold (13421772800LL, 48000.0, SampleFormat::int24); // 77.7 hours
        FAIL();
    }
    catch (const RenderError& error)
    {
        EXPECT_EQ (error.message,
                   "the render would last 77.67 hours (13421772800 samples at 48000 Hz); a WAV "
                   "file holds at most 4 GiB of audio, 4.14 hours of 24-bit stereo at this rate");
    }
}
