#pragma once

#include "BitwiseMemo.h"
#include "EngineParams.h"
#include "HostTransport.h"
#include "NoteEvent.h"
#include "control/LearnedControllers.h"
#include "fx/FxRack.h"
#include "mpe/NoteExpressions.h"
#include "sequencer/AcidPattern.h"
#include "sequencer/Arpeggiator.h"
#include "simd/LaneIsa.h"
#include "tuning/SharedNoteTuning.h"
#include "voice/Lfo.h"
#include "voice/LinearRamp.h"
#include "voice/SubBlockSteps.h"
#include "voice/Voice.h"
#include "voice/VoiceLanes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace morvel
{
/** The DSP core: MIDI to timed events, voice allocation, sub-block rendering, output section. */
class SynthEngine
{
public:
    static constexpr int numVoices = 8;
    static constexpr int maxSubBlock = 16;
    static_assert (SubBlockSteps::maxLength == maxSubBlock);

    SynthEngine();

    /** Sizes the mix buffers and delay lines and silences every voice. May allocate. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Renders one block into the cleared buffer (channel 0 left, channel 1 right when present). */
    void render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                 const EngineParams& blockParams, const HostTransport& transport, const AcidPattern& pattern);

    // Written by the processor just before render (copied from its atomics).
    float uiPitchWheel = 0.0f;
    float uiModWheel = 0.0f;

    const std::array<Voice, numVoices>& getVoices() const noexcept { return voices; }
    const Arpeggiator& getArpeggiator() const noexcept { return arpeggiator; }
    const FxRack& getFxRack() const noexcept { return fxRack; }
    int activeVoiceCount() const noexcept;
    double getSampleRate() const noexcept { return sampleRate; }
    /** The cutoff (Hz) and resonance the voices' filters follow, as of the last sub-block. */
    float getSmoothedCutoff() const noexcept { return smoothedCutoff; }
    float getSmoothedResonance() const noexcept { return smoothedResonance; }

    /** Renders the voices one by one with Voice::render instead of in vector lanes (the same samples; the
        straightforward form, kept as the reference the lanes are checked against). */
    void setUseReferenceVoices (bool useReference) noexcept { useReferenceVoices = useReference; }
    /** Narrows the lanes' instruction set (a wider one than this build and processor run falls back to the
     * widest they do). */
    void setLaneIsa (LaneIsa isa) noexcept { voiceLanes.setIsa (isa); }

    /** Runs the output section sample by sample, stage after stage (the same samples; the reference its
        staged, vector form is checked against). */
    void setUseReferenceOutputSection (bool useReference) noexcept { fxRack.setUseReference (useReference); }

    /** Off: blocks in which nothing sounds run the full path too (the same samples; for proving that). */
    void setUseSilenceShortcut (bool use) noexcept { useSilenceShortcut = use; }

    /** True when the last block found every tail at rest and skipped the output section's sample loop. */
    bool lastBlockSkippedOutputSection() const noexcept { return skippedOutputSection; }

    /** Learned controllers are offered each controller event first; nullptr (the default): none. */
    void setLearnedControllers (LearnedControllers* learned) noexcept { learnedControllers = learned; }

    /** The arpeggiator plays this memory's slots and chain; nullptr (the default): the pattern render gets.
     */
    void setPatternMemory (PatternMemory* memory) noexcept { arpeggiator.setPatternMemory (memory); }

    /** Where the message thread hands a tuning to the audio thread; unused, the engine plays 12-TET. */
    SharedNoteTuning& getSharedTuning() noexcept { return sharedTuning; }

    /** The per-note expression settings from the next block on (the processor copies them in). */
    void setMpeSettings (const MpeSettings& settings) noexcept { noteExpressions.setSettings (settings); }
    const NoteExpressions& getNoteExpressions() const noexcept { return noteExpressions; }

    /** A value by note (a host's note expression) for the next render, at its sample offset in it; a
        render shorter than the offset leaves it, moved back by its length, to the next. Audio thread;
        a full list drops the value. */
    void addNoteExpression (int sampleOffset, int channel, int key, NoteExpressionId id,
                            float value) noexcept;

    /** Events of the last block after sorting, as they were dispatched. */
    const std::vector<NoteEvent>& lastBlockEvents() const noexcept { return events; }

private:
    void advanceModulationWithoutVoices (int numSamples, const EngineParams& params,
                                         float sampleRate) noexcept;
    void rampVoiceParams (const EngineParams& params, int len, bool sounding, int rampSamples) noexcept;
    void translateMidi (const juce::MidiBuffer& midi, int numSamples);
    void dispatch (const NoteEvent& event, EngineParams& params, float slideCoefficient);
    void noteOn (const NoteEvent& event, const EngineParams& params, float slideCoefficient);
    void noteOff (const NoteEvent& event, const EngineParams& params);
    void releaseVoice (Voice& voice) noexcept;
    void allNotesOff() noexcept;
    int chooseVoiceToSteal() const noexcept;
    void removeFromMonoStack (int note) noexcept;
    /** A held key in monoNoteStack: its note, in the per-note mode with its channel above the note. */
    int32_t monoStackEntry (const NoteEvent& event) const noexcept;
    static constexpr int monoStackChannelShift = 8;
    static constexpr int32_t monoStackNoteMask = 0xff;
    float keyFrequency (int note) const noexcept;

    double sampleRate = 44100.0;
    std::array<Voice, numVoices> voices{};
    uint64_t noteCounter = 1;
    int32_t lastSequencerVoice = -1;
    std::vector<int32_t> monoNoteStack;
    bool sustainPedal = false;
    float midiPitchBend = 0.0f;
    float midiModWheel = 0.0f;
    float vibratoPhase = 0.0f;
    float smoothedCutoff = -1.0f;
    float smoothedResonance = 0.0f;
    uint32_t noiseSeed = 1;
    Arpeggiator arpeggiator;
    std::vector<NoteEvent> events;
    std::vector<NoteEvent> arpEvents;
    std::vector<NoteEvent> midiEvents;
    NoteExpressions noteExpressions;
    std::vector<NoteEvent> pendingNoteExpressions; ///< for the next render, capacity reserved
    void takePendingNoteExpressions (int numSamples) noexcept;
    LfoState lfo1, lfo2;
    std::vector<float> mixLeft, mixRight;
    FxRack fxRack;
    VoiceLanes voiceLanes;
    /** The per-block coefficients with the values they were made from (bitwise: a NaN time still hits). */
    struct BlockCoefficients
    {
        static constexpr size_t numInputs = 8;
        std::array<float, numInputs> inputs{};
        bool valid = false;
        float ampAttack = 0.0f, ampDecay = 0.0f, ampRelease = 0.0f;
        float filterAttack = 0.0f, filterDecay = 0.0f, filterRelease = 0.0f;
        SubBlockSteps glide, slide; ///< per sub-block length; glide none() when it is off
        float sustainFollow = 1.0f;
    };
    BlockCoefficients blockCoefficients;
    /** Cutoff and resonance move a quarter of the way to the parameter every 16 samples. */
    const SubBlockSteps smoothingSteps = SubBlockSteps::fromFullStep (0.25f);
    BitwiseMemo<1, float> pitchRatio; ///< 2^(semitones / 12) of the last sub-block's semitones
    /** Values that scale or switch a voice's signal: a change under sounding voices moves there in a line
        over rampMilliseconds (the unison mix, whose copies fade out or in, over twice that) instead of
        stepping (a step clicks). */
    static constexpr float rampMilliseconds = 10.0f;
    struct RampedValue
    {
        float EngineParams::*field;
        int lengths; ///< of rampMilliseconds
        LinearRamp ramp;
    };
    std::array<RampedValue, 12> rampedValues{{{&EngineParams::osc1_level, 1, {}},
                                              {&EngineParams::osc2_level, 1, {}},
                                              {&EngineParams::osc3_level, 1, {}},
                                              {&EngineParams::sub_level, 1, {}},
                                              {&EngineParams::noise_level, 1, {}},
                                              {&EngineParams::uni_detune, 2, {}},
                                              {&EngineParams::vel_sens, 1, {}},
                                              {&EngineParams::filter_drive, 1, {}},
                                              {&EngineParams::env_amt, 1, {}},
                                              {&EngineParams::a_sustain, 1, {}},
                                              {&EngineParams::lfo1_depth, 1, {}},
                                              {&EngineParams::lfo2_depth, 1, {}}}};
    /** A change of filter_mode fades from the mode heard before over the same time. */
    int32_t filterModeHeard = -1;
    int32_t filterModeFadingFrom = 0;
    LinearRamp filterModeFade;
    std::array<float, maxSubBlock> filterModeFadeBySample{};
    bool filterModeFading = false; ///< this sub-block
    bool rampsMoving = false;
    EngineParams voiceParams; ///< the block's parameters with the ramped values where they stand
    bool unisonWasOn = false; ///< in the last rendered sub-block
    bool useReferenceVoices = false;
    bool useSilenceShortcut = true;
    bool skippedOutputSection = false;
    LearnedControllers* learnedControllers = nullptr;
    SharedNoteTuning sharedTuning;
    NoteTuningCopy tuning;
};

/** Length of the sub-block starting at pos of an n-sample block: at most maxSubBlock, ending at the next
    event's offset when one remains (nextEventOffset < 0: none), never shorter than one sample. */
int subBlockLength (int pos, int n, int nextEventOffset) noexcept;

/** f(n) = 440 * 2^((n - 69) / 12), in float. */
float noteFrequency (int note) noexcept;
} // namespace morvel
