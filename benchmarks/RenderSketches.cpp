// Renders a few settings through the engine into 16-bit WAV files and prints level, spectrum and click
// figures for each, for listening checks of the engine alone.

#include "engine/SynthEngine.h"
#include "params/EngineParamsFromTable.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/WavOutput.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace morvel;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;

// One setting to render. setup receives the default parameters and changes only what sets this
// sketch apart; name becomes the file name and the label of the printed figures.
struct Sketch
{
    std::string name;
    std::function<void (EngineParams&)> setup;
};

/** Writes the render as a 16-bit file with the renderer's own WAV writer. Throws RenderError. */
void writeWav (const juce::File& file, const std::vector<float>& interleaved)
{
    // Frame i lies at 2 * i (left) and 2 * i + 1 (right), while the writer takes one array per
    // channel.
    const auto frames = interleaved.size() / 2;
    std::vector<float> left (frames), right (frames);
    for (size_t i = 0; i < frames; ++i)
    {
        left[i] = interleaved[2 * i];
        right[i] = interleaved[2 * i + 1];
    }
    AtomicWavWriter writer (file, sampleRate, SampleFormat::int16);
    writer.write (left.data(), right.data(), (int) frames);
    writer.commit();
}

/** A short phrase: a held chord, then single notes, each released, then a tail. */
std::vector<float> render (const EngineParams& params)
{
    // Decaying tails would otherwise sink into denormal numbers, which are slow to compute with.
    juce::ScopedNoDenormals noDenormals;
    SynthEngine engine;
    engine.prepare (sampleRate, blockSize);
    AcidPattern pattern;
    HostTransport transport;
    juce::AudioBuffer<float> buffer (2, blockSize);
    struct Event
    {
        double time;
        int note;
        bool on;
    };
    const Event phrase[] = {{0.0, 48, true},  {0.0, 55, true},  {0.0, 60, true}, {1.5, 48, false},
                            {1.5, 55, false}, {1.5, 60, false}, {2.0, 36, true}, {2.4, 36, false},
                            {2.5, 43, true},  {2.9, 43, false}, {3.0, 72, true}, {3.6, 72, false},
                            {3.7, 96, true},  {4.2, 96, false}, {4.3, 24, true}, {5.0, 24, false}};
    // 336000 frames, exactly 2625 blocks of 128, so the last block does not run past the total.
    // The last note is released at 5 s, which leaves 2 s of tail.
    const int total = (int) (7.0 * sampleRate);
    std::vector<float> out;
    out.reserve ((size_t) total * 2);
    for (int pos = 0; pos < total; pos += blockSize)
    {
        juce::MidiBuffer midi;
        for (const auto& e : phrase)
        {
            // Event position relative to this block; only the block that contains it gets a value
            // from 0 to 127. The releases at 1.5 s fall on frame 72000: in the block starting at
            // 71936 they land at offset 64.
            const int at = (int) (e.time * sampleRate) - pos;
            if (at >= 0 && at < blockSize)
                midi.addEvent (e.on ? juce::MidiMessage::noteOn (1, e.note, (juce::uint8) 100)
                                    : juce::MidiMessage::noteOff (1, e.note),
                               at);
        }
        buffer.clear();
        engine.render (buffer, midi, params, transport, pattern);
        for (int i = 0; i < blockSize; ++i)
        {
            out.push_back (buffer.getSample (0, i));
            out.push_back (buffer.getSample (1, i));
        }
    }
    return out;
}

// Peak and the finite check cover both channels; level, DC, zero crossings and the second
// difference are taken from the left one. The averages divide by the frame count, so x must hold
// at least one frame.
void analyse (const std::string& name, const std::vector<float>& x)
{
    double sum = 0.0, sumSquares = 0.0, crossings = 0.0, maxJump = 0.0, sideSquares = 0.0;
    float peak = 0.0f;
    bool finite = true;
    const size_t frames = x.size() / 2;
    for (size_t i = 0; i < frames; ++i)
    {
        const float l = x[2 * i], r = x[2 * i + 1];
        finite = finite && std::isfinite (l) && std::isfinite (r);
        // std::fmax returns the other argument when one is NaN, so a NaN sample does not show in
        // the peak; the finite flag reports it.
        peak = std::fmax (peak, std::fmax (std::fabs (l), std::fabs (r)));
        sum += l;
        sumSquares += (double) l * l;
        // The side signal is half the channel difference, hence 0.25 once squared: 0.5 and 0.3
        // give a side of 0.1 and add 0.01.
        sideSquares += (double) (l - r) * (l - r) * 0.25;
        if (i > 0)
        {
            // Counts sign changes. A tone changes sign twice per cycle, so the printed rate is
            // halved: 440 Hz over 7 s gives 6160 changes, and 6160 * 0.5 / 7 = 440.
            crossings += (x[2 * i - 2] < 0.0f) != (l < 0.0f) ? 1.0 : 0.0;
            // Second difference: large for a click, small for any band-limited tone.
            if (i > 1)
                maxJump = std::fmax (maxJump, std::fabs ((double) l - 2.0 * x[2 * i - 2] + x[2 * i - 4]));
        }
    }
    // The tiny constants added below keep the logarithms finite for silence, where the level
    // prints as -240 dBFS.
    const double rms = std::sqrt (sumSquares / (double) frames);
    std::printf ("%-22s peak %6.3f  rms %6.1f dBFS  dc %+.5f  side/mid %5.1f dB  zero-x rate %6.0f Hz  "
                 "max 2nd diff %.3f  %s\n",
                 name.c_str(), peak, 20.0 * std::log10 (rms + 1e-12), sum / (double) frames,
                 10.0 * std::log10 ((sideSquares + 1e-20) / (sumSquares + 1e-20)),
                 crossings * 0.5 / ((double) frames / sampleRate), maxJump, finite ? "finite" : "NON-FINITE");
}
} // namespace

int main (int argc, char** argv)
{
    // A relative argument is resolved against the working directory and an absolute one is used as
    // it is; without an argument the files go to the working directory.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : ".");
    const Sketch sketches[] = {
        {"default", [] (EngineParams&) {}},
        {"resonant-800",
         [] (EngineParams& p)
         {
             p.cutoff = 800.0f;
             p.resonance = 0.9f;
         }},
        {"unison-wide", [] (EngineParams& p) { p.uni_detune = 1.0f; }},
        {"hp-mode",
         [] (EngineParams& p)
         {
             p.filter_mode = 3;
             p.cutoff = 600.0f;
         }},
        {"overdrive-fuzz", [] (EngineParams& p) { p.fx_od_on = p.fx_fuzz_on = true; }},
        {"delay-reverb",
         [] (EngineParams& p)
         {
             p.fx_dly_on = p.fx_rev_on = true;
             p.fx_rev_mix = 0.5f;
         }},
        {"everything-max",
         [] (EngineParams& p)
         {
             p.osc3_level = p.sub_level = p.noise_level = 1.0f;
             p.uni_detune = p.resonance = p.filter_drive = p.tube_drive = p.tube_warmth = 1.0f;
             p.fx_od_on = p.fx_fuzz_on = p.fx_dly_on = p.fx_rev_on = true;
             p.fx_dly_fb = 0.92f;
             p.master_vol = 1.0f;
         }},
    };
    for (const auto& sketch : sketches)
    {
        // Starts again from the defaults, so one sketch's changes do not leak into the next.
        EngineParams params = defaultEngineParams();
        sketch.setup (params);
        const auto audio = render (params);
        // The first file that cannot be written ends the run with the error's exit code, before
        // its figures are printed and before later sketches are rendered.
        try
        {
            writeWav (folder.getChildFile (sketch.name + ".wav"), audio);
        }
        catch (const RenderError& error)
        {
            std::fprintf (stderr, "%s\n", error.message.toRawUTF8());
            return error.exitCode;
        }
        analyse (sketch.name, audio);
    }
    return 0;
}
