// The renderer run as a user runs it: long and broken MIDI files, sample formats, progress lines.

#include "../support/UniqueScratchFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct Run
{
    // Stays -1 when the process can't be started, which matches neither the success code 0 nor the
    // refusal code 2 that the tests expect.
    int exitCode = -1;
    juce::String output; ///< stdout and stderr together
};

Run render (const juce::StringArray& args)
{
    juce::StringArray command{MORVEL_RENDER_EXE};
    command.addArray (args);
    juce::ChildProcess process;
    Run run;
    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    // Output is drained before the wait, since a child blocked on a full pipe would never finish.
    // The wait itself is limited to ten minutes.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (600000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

/** In a forked child: becomes the renderer with these arguments. */
[[noreturn]] void execRender (const juce::StringArray& args)
{
    // These strings own the characters that the pointers below refer to, so the vector must not
    // grow or change once the pointers are taken.
    std::vector<std::string> argv{MORVEL_RENDER_EXE};
    for (const auto& arg : args)
        argv.push_back (arg.toStdString());
    std::vector<char*> pointers;
    for (auto& arg : argv)
        pointers.push_back (arg.data());
    // execv finds the end of the arguments by this null. It returns only on failure, and _exit
    // then ends the child without running the exit handlers inherited from the test program.
    pointers.push_back (nullptr);
    ::execv (pointers[0], pointers.data());
    ::_exit (127);
}

using Bytes = std::vector<uint8_t>;

// Encodes a MIDI variable-length number: seven bits a byte, highest group first, with the top bit
// set on each byte but the last. 960 is 7 * 128 + 64 and becomes 0x87 0x40; zero still gives one
// byte.
Bytes variableLength (uint32_t value)
{
    Bytes bytes{(uint8_t) (value & 0x7f)};
    while ((value >>= 7) != 0)
        bytes.insert (bytes.begin(), (uint8_t) (0x80 | (value & 0x7f)));
    return bytes;
}

/** Format 0, 480 ticks per quarter (960 a second at 120 BPM): a note held for the given ticks. */
Bytes heldNote (uint32_t ticks)
{
    // Delta 0, then note 48 on at velocity 100. The held length becomes the delta of the note-off,
    // and End of Track follows at the same tick.
    Bytes body{0x00, 0x90, 48, 100};
    const auto delta = variableLength (ticks);
    body.insert (body.end(), delta.begin(), delta.end());
    body.insert (body.end(), {0x80, 48, 0, 0x00, 0xff, 0x2f, 0x00});
    // The chunk length can be taken only once the body is complete, because the delta has one to
    // four bytes for the lengths used here.
    const auto size = (uint32_t) body.size();
    const uint8_t header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0, 'M', 'T', 'r', 'k'};
    const uint8_t length[] = {(uint8_t) (size >> 24), (uint8_t) (size >> 16), (uint8_t) (size >> 8),
                              (uint8_t) size};
    Bytes file (std::begin (header), std::end (header));
    file.insert (file.end(), std::begin (length), std::end (length));
    file.insert (file.end(), body.begin(), body.end());
    return file;
}

juce::File writeFile (const juce::File& file, const Bytes& bytes)
{
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}

// Adds two separate counts, the visible files and those whose names start with a dot, so that a
// hidden temporary file is noticed too and no file is counted twice.
int filesIn (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*") +
           folder.getNumberOfChildFiles (juce::File::findFiles, ".*");
}

// Release hands the stream over to the reader. The true flag has the stream deleted if the file
// can't be opened as WAV, in which case the result is null.
std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (
        wav.createReaderFor (file.createInputStream().release(), true));
}

// Clears the folder in its destructor, so it also goes when an ASSERT returns early from the test.
// Declare it before readers of files in the folder, so that they close first.
struct ScratchFolder
{
    juce::File folder = uniqueScratchFolder ("morvel-render-test");
    ~ScratchFolder() { folder.deleteRecursively(); }
};
} // namespace

TEST (RenderCommand, LengthsAWavCannotHoldAreRefusedBeforeRendering)
{
    ScratchFolder scratch;
    // 4 GiB divided by the bytes per second gives the quoted limits. Stereo 24-bit takes 6 bytes a
    // frame: 288000 bytes a second at 48 kHz is 4.14 hours, and 2304000 at 384 kHz is 31.1
    // minutes. Float takes 8 bytes a frame, hence 3.11 hours, so 3.2 hours is too long there
    // though it would fit in 24 bits. The first case uses the largest four-byte delta: 268435455
    // ticks / 960 is 279620 seconds, or 77.67 hours.
    const struct
    {
        const char* name;
        uint32_t ticks;
        juce::StringArray options;
        const char* says;
    } cases[] = {
        {"77 hours, one delta",
         0x0fffffff,
         {},
         "the render would last 77.67 hours (13421772750 samples at 48000 Hz)"},
        {"93 minutes at 384 kHz", 93 * 60 * 960, {"--rate", "384000"}, "31.1 minutes of 24-bit stereo"},
        {"4.2 hours, 24-bit", (uint32_t) (4.2 * 3600 * 960), {}, "4.14 hours of 24-bit stereo"},
        {"3.2 hours, float",
         (uint32_t) (3.2 * 3600 * 960),
         {"--sample-format", "float32"},
         "3.11 hours of 32-bit float stereo"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto midi = writeFile (scratch.folder.getChildFile ("long.mid"), heldNote (c.ticks));
        const auto wav = scratch.folder.getChildFile ("long.wav");
        // Without a tail the length comes from the note alone, which the exact sample count in the
        // first case depends on: 268435455 ticks at 50 samples each.
        juce::StringArray args{midi.getFullPathName(), "-o", wav.getFullPathName(), "--tail", "0"};
        args.addArray (c.options);
        const auto run = render (args);
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.output.contains ("a WAV file holds at most 4 GiB of audio")) << run.output;
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
        // Neither the WAV nor a temporary file may appear, which is how the test sees that the
        // refusal left nothing on disk.
        EXPECT_EQ (filesIn (scratch.folder), 1) << "only the MIDI file";
    }
}

TEST (RenderCommand, BrokenMidiFilesAreRefusedWithTheReason)
{
    ScratchFolder scratch;
    const Bytes header{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0};
    // Wraps a body in a track chunk with its true length. That length is written in one byte, so a
    // body must stay below 256 bytes.
    const auto withTrack = [&header] (Bytes body)
    {
        Bytes file = header;
        file.insert (file.end(), {'M', 'T', 'r', 'k', 0, 0, 0, (uint8_t) body.size()});
        file.insert (file.end(), body.begin(), body.end());
        return file;
    };
    // Offsets count from the start of the file: 14 bytes of header and 8 of chunk head put the
    // first delta at byte 22 and its event at byte 23. In the last case the closing 0x60 is a
    // delta with nothing after it.
    const struct
    {
        const char* name;
        Bytes file;
        const char* reason;
    } cases[] = {
        {"no tracks", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0, 0x01, 0xe0}, "no tracks"},
        {"running status without a status byte", withTrack ({0x00, 60, 100, 0x00, 0xff, 0x2f, 0x00}),
         "running status without a status byte before it at byte 23"},
        {"tempo 0",
         withTrack ({0x00, 0xff, 0x51, 0x03, 0, 0, 0, 0x00, 0x90, 60, 100, 0x00, 0xff, 0x2f, 0x00}),
         "tempo 0 at byte 23"},
        {"truncated", withTrack ({0x00, 0x90, 60, 100, 0x60}), "a delta time without its event"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto midi = writeFile (scratch.folder.getChildFile ("broken.mid"), c.file);
        const auto run = render (
            {midi.getFullPathName(), "-o", scratch.folder.getChildFile ("out.wav").getFullPathName()});
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.output.startsWith ("morvel-render: error: not a Standard MIDI File: '" +
                                            midi.getFullPathName() + "': "))
            << run.output;
        EXPECT_TRUE (run.output.contains (c.reason)) << run.output;
        // Trimming removes the final line end, so a newline still found would mean a second line
        // of output.
        EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "one line";
        EXPECT_EQ (filesIn (scratch.folder), 1) << "only the MIDI file";
    }
}

TEST (RenderCommand, SampleFormatsAndTheDefault)
{
    ScratchFolder scratch;
    // No MIDI file is passed here; the renderer is expected to succeed without one.
    const struct
    {
        const char* format;
        unsigned bits;
        bool floating;
    } cases[] = {{"int16", 16, false}, {"int24", 24, false}, {"float32", 32, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.format);
        const auto wav = scratch.folder.getChildFile (juce::String (c.format) + ".wav");
        const auto run = render ({"-o", wav.getFullPathName(), "--tail", "0", "--sample-format", c.format});
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto reader = openWav (wav);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->bitsPerSample, c.bits);
        EXPECT_EQ (reader->usesFloatingPointData, c.floating);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->sampleRate, 48000.0);
    }

    // Compared byte for byte with the int24.wav left by the loop above, so this needs both that
    // 24-bit is the default and that two equal runs give identical files.
    const auto byDefault = scratch.folder.getChildFile ("default.wav");
    ASSERT_EQ (render ({"-o", byDefault.getFullPathName(), "--tail", "0"}).exitCode, 0);
    EXPECT_TRUE (byDefault.hasIdenticalContentTo (scratch.folder.getChildFile ("int24.wav")));

    const auto refused = render ({"-o", byDefault.getFullPathName(), "--sample-format", "int32"});
    EXPECT_EQ (refused.exitCode, 2);
    EXPECT_TRUE (refused.output.contains ("--sample-format: 'int32' is not one of int16, int24, float32"));
}

TEST (RenderCommand, AFloatFileShowsWhatTheLimiterReallyGave)
{
    // Driven hard, the limiter sits a hair below full scale; 24-bit rounding turns its negative ceiling
    // into exactly -1.0, a float file keeps it below.
    ScratchFolder scratch;
    const juce::StringArray extreme{"--tail", "0",
                                    "--set",  "master_vol=1",
                                    "--set",  "tube_drive=1",
                                    "--set",  "fx_dly_on=on",
                                    "--set",  "fx_dly_fb=0.92",
                                    "--set",  "fx_dly_mix=1",
                                    "--set",  "fx_rev_on=on",
                                    "--set",  "fx_rev_mix=1",
                                    "--set",  "fx_rev_size=1",
                                    "--set",  "osc2_level=1",
                                    "--set",  "osc3_level=1",
                                    "--set",  "sub_level=1"};
    // Filled in the order of the formats below: index 0 is the 24-bit file, index 1 the float
    // file. Both runs get the same settings, so the sample format is what differs between them.
    float lowest[2] = {};
    const char* formats[] = {"int24", "float32"};
    for (int i = 0; i < 2; ++i)
    {
        const auto wav = scratch.folder.getChildFile (juce::String (formats[i]) + ".wav");
        juce::StringArray args{"-o", wav.getFullPathName(), "--sample-format", formats[i]};
        args.addArray (extreme);
        ASSERT_EQ (render (args).exitCode, 0);
        const auto reader = openWav (wav);
        ASSERT_NE (reader, nullptr);
        juce::Range<float> ranges[2];
        // Gives the lowest and highest sample of each channel; the start of a range is its lowest,
        // and the lower of the two channels is kept.
        reader->readMaxLevels (0, reader->lengthInSamples, ranges, 2);
        lowest[i] = std::min (ranges[0].getStart(), ranges[1].getStart());
    }
    EXPECT_EQ (lowest[0], -1.0f);
    EXPECT_GT (lowest[1], -1.0f);
    // In single precision this bound rounds to two steps of 2^-24 above -1. Together with the
    // check above it leaves room for one value, the float right next to -1.
    EXPECT_LT (lowest[1], -1.0f + 1.0e-7f);
}

TEST (RenderCommand, ProgressLinesOutsideATerminalAndInOne)
{
    ScratchFolder scratch;
    const auto wav = scratch.folder.getChildFile ("progress.wav").getFullPathName();
    const juce::StringArray args{"-o", wav, "--tail", "16"}; // past 20 s: progress is shown

    const auto piped = render (args);
    ASSERT_EQ (piped.exitCode, 0) << piped.output;
    // A carriage return is for rewriting a line on a terminal and would only clutter a log or
    // pipe.
    EXPECT_FALSE (piped.output.containsChar ('\r'));
    // Eleven lines, from 0% to 100% in tens. Comparing the joined text also catches a missing,
    // repeated or misplaced line.
    juce::StringArray expected;
    for (int percent = 0; percent <= 100; percent += 10)
        expected.add ("rendering " + juce::String (percent) + "%");
    juce::StringArray lines;
    lines.addLines (piped.output);
    lines.removeEmptyStrings();
    lines.removeRange (lines.size() - 1, 1); // the closing "wrote ..." line
    EXPECT_EQ (lines.joinIntoString ("|"), expected.joinIntoString ("|"));

    // On a terminal: one line rewritten in place.
    int terminal = -1;
    // The child gets a new terminal as its standard input and output, so the renderer finds itself
    // on one; the parent reads what is shown there through the other end.
    const pid_t child = ::forkpty (&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE (child, 0);
    if (child == 0)
        execRender (args);
    std::string seen;
    char buffer[256];
    // Reads until the child has closed its side. On Linux that ends with an error, not with 0, so
    // the loop stops on both. Reading comes before waitpid because the child would block once the
    // terminal's buffer was full.
    for (ssize_t got; (got = ::read (terminal, buffer, sizeof (buffer))) > 0;)
        seen.append (buffer, (size_t) got);
    int status = 0;
    ::waitpid (child, &status, 0);
    ::close (terminal);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << seen;
    // The carriage return directly before the text shows that the line is started again from its
    // left edge.
    EXPECT_NE (seen.find ("\rrendering 50%"), std::string::npos) << seen;
    EXPECT_NE (seen.find ("\rrendering 100%"), std::string::npos) << seen;
}

TEST (RenderCommand, AnInterruptedRenderLeavesNoFileBehind)
{
    ScratchFolder scratch;
    const auto midi = writeFile (scratch.folder.getChildFile ("hour.mid"), heldNote (3600 * 960));
    const auto wav = scratch.folder.getChildFile ("hour.wav");
    // Both rounds use the same paths, so the second also relies on the first having left nothing
    // but the MIDI file.
    for (const int signalNumber : {SIGINT, SIGTERM})
    {
        SCOPED_TRACE (signalNumber);
        // A plain fork gives the test the process id to signal and the raw wait status, which
        // tells a death by signal from an ordinary exit.
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            // Redirected before the exec, since open standard streams carry over into the
            // renderer.
            if (std::freopen ("/dev/null", "w", stdout) == nullptr ||
                std::freopen ("/dev/null", "w", stderr) == nullptr)
                std::_Exit (127);
            execRender ({midi.getFullPathName(), "-o", wav.getFullPathName()});
        }
        // Interrupt once the render is writing its temporary file (an hour of audio takes far longer).
        for (int wait = 0; wait < 2000 && filesIn (scratch.folder) < 2; ++wait)
            juce::Thread::sleep (10);
        // The wait above gives up after 2000 sleeps of 10 ms, about 20 seconds. Two files are the
        // MIDI file and the one being written.
        EXPECT_EQ (filesIn (scratch.folder), 2) << "the temporary file appeared";
        ::kill (child, signalNumber);
        int status = 0;
        ::waitpid (child, &status, 0);
        // The renderer has to clean up and still die of the signal itself, so whoever started it
        // can see that it was interrupted; leaving with an error code would fail here.
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signalNumber);
        EXPECT_EQ (filesIn (scratch.folder), 1) << "only the MIDI file";
    }
}
