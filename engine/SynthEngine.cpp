/*
 * Turns a block of MIDI and parameters into sound. MIDI becomes timed NoteEvents, the arpeggiator
 * decides which notes go on, and render sorts its output and walks the block in sub-blocks cut
 * where the next event is due. For each sub-block, dispatch first applies the due events to the
 * voices, then ramps, smoothed filter values and LFOs move on, and the voices add into a mix that
 * fxRack turns into the output. prepare must run before render, because it sets the sample rate
 * and sizes the mix buffers. The voices, the mono note stack and the pedal flag carry over from
 * block to block.
 */
#include "SynthEngine.h"

#include "MathConstants.h"
#include "WrappedPhase.h"
#include "voice/VoiceSetup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morvel
{
namespace
{
// The constructor reserves these sizes, so the lists fill up to them without allocating while
// audio runs. For pending note expressions the reserved capacity is also the limit past which new
// values are dropped.
constexpr size_t eventCapacity = 1024;
constexpr size_t monoStackCapacity = 64;

/** The vibrato's phase step over a sub-block of len samples. */
float vibratoIncrement (int len, float sampleRate) noexcept
{
    // The 16 and the 0.0625 cancel, which leaves len x 5.4 / sampleRate, a 5.4 Hz vibrato in
    // cycles: 48 samples at 48 kHz move the phase by 0.0054.
    return (float) len * (16.0f / sampleRate * 5.4f) * 0.0625f;
}
} // namespace

float noteFrequency (int note) noexcept
{
    // Equal temperament around note 69 at 440 Hz: note 81 lies twelve semitones higher, so 2^1
    // doubles it to 880 Hz.
    return 440.0f * std::pow (2.0f, (float) (note - 69) / 12.0f);
}

float SynthEngine::keyFrequency (int note) const noexcept
{
    // Only the table needs the clamp, since its index must stay in 0..127; the formula takes any
    // note number. A table entry of zero or less marks a key that dispatch does not start.
    return tuning.active ? tuning.hz[(size_t) std::clamp (note, 0, 127)] : noteFrequency (note);
}

// Length of the sub-block at pos, cut at the end of the block and at the next event; a negative
// nextEventOffset means that no event is left. At pos 32 of 100 with an event at 36 the result is
// 4, given a maxSubBlock of at least 4. The floor of 1 keeps render's loop moving even if the
// event is already due.
int subBlockLength (int pos, int n, int nextEventOffset) noexcept
{
    int len = std::min (SynthEngine::maxSubBlock, n - pos);
    if (nextEventOffset >= 0)
        len = std::min (len, std::max (nextEventOffset - pos, 1));
    return len;
}

SynthEngine::SynthEngine()
{
    // A fade that stands at 1 is a finished one, so no mode change is fading at the start.
    filterModeFade.jumpTo (1.0f);
    monoNoteStack.reserve (monoStackCapacity);
    events.reserve (eventCapacity);
    arpEvents.reserve (eventCapacity);
    midiEvents.reserve (eventCapacity);
    pendingNoteExpressions.reserve (eventCapacity);
}

int SynthEngine::activeVoiceCount() const noexcept
{
    return (int) std::count_if (voices.begin(), voices.end(), [] (const Voice& v) { return v.active; });
}

// Sizes the buffers for the new rate and block length and returns voices, keys and modulation to
// rest. The cached blockCoefficients need no reset here: the sample rate is one of their inputs,
// so a new rate makes render compute them again.
void SynthEngine::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    arpeggiator.prepare (sampleRate);

    const auto mixSize = (size_t) std::max (0, maximumBlockSize) + 64;
    mixLeft.assign (mixSize, 0.0f);
    mixRight.assign (mixSize, 0.0f);

    fxRack.prepare (sampleRate);

    for (auto& voice : voices)
        voice.clearSoundState();

    monoNoteStack.clear();
    arpeggiator.reset();
    lastSequencerVoice = -1;
    lfo1 = {};
    lfo2 = {};
    vibratoPhase = 0.0f;
    // A negative value means unset: the next render takes cutoff and resonance straight from the
    // parameters instead of gliding there from an old value.
    smoothedCutoff = -1.0f;
    sustainPedal = false;
    midiPitchBend = 0.0f;
    unisonWasOn = false;
    noteExpressions.reset();
}

void SynthEngine::addNoteExpression (int sampleOffset, int channel, int key, NoteExpressionId id,
                                     float value) noexcept
{
    // Dropping the value when the list is full keeps push_back from ever reallocating in this
    // noexcept method.
    if (pendingNoteExpressions.size() >= pendingNoteExpressions.capacity())
        return;
    NoteEvent event;
    event.kind = NoteEventKind::NoteExpression;
    event.sampleOffset = std::max (0, sampleOffset);
    // A channel or key out of range becomes -1, which stands for any, so a bad number widens the
    // match instead of wrapping in the narrow int8_t.
    event.channel = (int8_t) (channel >= 0 && channel < 16 ? channel : -1);
    event.number = key >= 0 && key < 128 ? key : -1;
    event.expression = (uint8_t) id;
    event.value = value;
    pendingNoteExpressions.push_back (event);
}

void SynthEngine::takePendingNoteExpressions (int numSamples) noexcept
{
    // The values of this render join its events; later ones wait, their offsets counted from its end.
    size_t kept = 0;
    for (auto event : pendingNoteExpressions)
    {
        if (event.sampleOffset < numSamples)
        {
            midiEvents.push_back (event);
            continue;
        }
        // With 512 samples in this render, an event at 700 stays for the next one at offset 188.
        // Writing it back in place is sound because kept never runs ahead of the element being
        // read, and the loop holds its own copy.
        event.sampleOffset -= numSamples;
        pendingNoteExpressions[kept++] = event;
    }
    pendingNoteExpressions.resize (kept);
}

void SynthEngine::translateMidi (const juce::MidiBuffer& midi, int numSamples)
{
    const bool perNote = noteExpressions.mpeOn();
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        NoteEvent event;
        // An event stamped at or past the end moves to the last sample; otherwise render's loop
        // would finish without reaching it. Needs numSamples of at least 1, which render checks
        // first.
        event.sampleOffset = std::min (metadata.samplePosition, numSamples - 1);
        event.channel = (int8_t) std::clamp (message.getChannel() - 1, 0, 15);

        // A note-on with velocity 0 is a note-off by MIDI convention: the false here rejects it
        // and the true below accepts it there.
        if (message.isNoteOn (false))
        {
            event.kind = NoteEventKind::NoteOn;
            event.number = message.getNoteNumber();
            event.value = (float) message.getVelocity() * (1.0f / 127.0f);
        }
        else if (message.isNoteOff (true))
        {
            event.kind = NoteEventKind::NoteOff;
            event.number = message.getNoteNumber();
            event.value = 1.0f;
        }
        else if (message.isController())
        {
            const int controller = message.getControllerNumber();
            // 123 is all notes off and 120 all sound off; both become the same event, which
            // releases the voices through their envelopes rather than cutting them.
            if (controller == 123 || controller == 120)
            {
                event.kind = NoteEventKind::AllNotesOff;
                event.value = 1.0f;
            }
            else if (perNote && RpnReader::isRpnController (controller))
            {
                // The per-note mode reads registered parameters (bend ranges, zones) from these.
                if (!noteExpressions.readRpn (event.channel, controller, message.getControllerValue(), event))
                    continue;
            }
            else
            {
                event.kind = NoteEventKind::Controller;
                event.number = controller;
                event.value = (float) message.getControllerValue() / 127.0f;
            }
        }
        else if (message.isPitchWheel())
        {
            event.kind = NoteEventKind::PitchBend;
            // The centre 8192 gives 0 and the lowest position 0 gives -1; the highest, 16383,
            // stops just short of +1.
            event.value = (float) (message.getPitchWheelValue() - 8192) * (1.0f / 8192.0f);
        }
        else if (perNote && message.isChannelPressure())
        {
            event.kind = NoteEventKind::ChannelPressure;
            event.value = (float) message.getChannelPressureValue() / 127.0f;
        }
        else
        {
            continue;
        }
        midiEvents.push_back (event);
    }
}

void SynthEngine::render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                          const EngineParams& blockParams, const HostTransport& transport,
                          const AcidPattern& pattern)
{
    // A learned controller changes a parameter from its own sample on, for the rest of the block.
    EngineParams params = blockParams;
    const int n = buffer.getNumSamples();
    skippedOutputSection = false;
    if ((int) mixLeft.size() < n)
    {
        // Only a block longer than the prepared size gets here.
        mixLeft.resize ((size_t) n + 64);
        mixRight.resize ((size_t) n + 64);
    }
    midiEvents.clear();
    events.clear();
    arpEvents.clear();

    sharedTuning.refresh (tuning);
    if (n > 0)
    {
        translateMidi (midi, n);
        if (!pendingNoteExpressions.empty())
            takePendingNoteExpressions (n);
        // The arpeggiator swallows the keys: a key's values by note start at none when it goes down.
        if (params.arp_on)
            for (const auto& event : midiEvents)
                if (event.kind == NoteEventKind::NoteOn)
                    noteExpressions.newKey (event.channel, event.number);
    }

    // The voices' events are built from arpEvents alone, so played keys, bends and controllers
    // also reach dispatch only through this call.
    arpeggiator.process (params, transport, n, midiEvents, arpEvents, pattern);

    events.insert (events.end(), arpEvents.begin(), arpEvents.end());
    // Insertion sort is stable, allocation-free and fast for the short, mostly ordered lists of a block.
    for (size_t i = 1; i < events.size(); ++i)
    {
        // Only a strictly later neighbour moves up, so events on one sample keep their order:
        // offsets 0, 40a, 40b, 10 become 0, 10, 40a, 40b. A note-off followed by a note-on at the
        // same sample depends on this.
        const NoteEvent moving = events[i];
        size_t j = i;
        while (j > 0 && events[j - 1].sampleOffset > moving.sampleOffset)
        {
            events[j] = events[j - 1];
            --j;
        }
        events[j] = moving;
    }

    const float sr = (float) sampleRate;
    // No active voice is not enough: a bend, pedal or controller event alone must still go through
    // dispatch, or the state it sets would be lost.
    if (useSilenceShortcut && events.empty() && activeVoiceCount() == 0 && n > 0)
    {
        // Nothing sounds and nothing starts: only the global modulation moves on.
        if (smoothedCutoff < 0.0f)
        {
            smoothedCutoff = params.cutoff;
            smoothedResonance = params.resonance;
        }
        advanceModulationWithoutVoices (n, params, sr);
        // When the rack cannot skip the block, it gets a mix of zeros through the normal path, so
        // that what still sounds in the effects can go on.
        skippedOutputSection = fxRack.processSilence (buffer, n, params, transport);
        if (skippedOutputSection)
            return;
        std::fill_n (mixLeft.begin(), n, 0.0f);
        std::fill_n (mixRight.begin(), n, 0.0f);
        fxRack.process (mixLeft.data(), mixRight.data(), buffer, n, params, transport);
        return;
    }
    std::fill_n (mixLeft.begin(), n, 0.0f);
    std::fill_n (mixRight.begin(), n, 0.0f);
    VoiceRenderContext ctx;
    ctx.params = &voiceParams; // filled at the first sub-block
    const int rampSamples = std::max (1, (int) std::lround (rampMilliseconds * 0.001f * sr));
    ctx.sampleRate = sr;
    // The exponentials only when a time or the rate changed: the same inputs give the same coefficients.
    const std::array<float, BlockCoefficients::numInputs> inputs{
        params.a_attack, params.a_decay,   params.a_release, params.f_attack,
        params.f_decay,  params.f_release, params.glide,     sr};
    if (!blockCoefficients.valid ||
        std::memcmp (inputs.data(), blockCoefficients.inputs.data(), sizeof inputs) != 0)
    {
        auto& c = blockCoefficients;
        c.inputs = inputs;
        c.valid = true;
        c.ampAttack = envelopeCoeff (params.a_attack, sr);
        c.ampDecay = envelopeCoeff (params.a_decay, sr);
        c.ampRelease = envelopeCoeff (params.a_release, sr);
        c.filterAttack = envelopeCoeff (params.f_attack, sr);
        c.filterDecay = envelopeCoeff (params.f_decay, sr);
        c.filterRelease = envelopeCoeff (params.f_release, sr);
        // Time constants in samples: the glide's glide^2 x 1.2 x 0.35 s, the slide's 19.25 ms.
        const float glideSeconds = params.glide * params.glide * 1.2f;
        // A glide of 0.5 gives 0.3 s, then a time constant of 0.105 s, or 5040 samples at 48 kHz.
        // Below a setting of about 0.02 the steps are none().
        c.glide = glideSeconds > 0.0005f ? SubBlockSteps::withTimeConstant (glideSeconds * 0.35f * sr)
                                         : SubBlockSteps::none();
        c.slide = SubBlockSteps::withTimeConstant (sr * 0.01925f);
        // A moved sustain level reaches held notes with a 2 ms time constant instead of a step.
        c.sustainFollow = 1.0f - std::exp (-1.0f / (0.002f * sr));
    }
    ctx.ampAttackCoeff = blockCoefficients.ampAttack;
    ctx.ampDecayCoeff = blockCoefficients.ampDecay;
    ctx.ampReleaseCoeff = blockCoefficients.ampRelease;
    ctx.filterAttackCoeff = blockCoefficients.filterAttack;
    ctx.filterDecayCoeff = blockCoefficients.filterDecay;
    ctx.filterReleaseCoeff = blockCoefficients.filterRelease;
    ctx.sustainFollowCoeff = blockCoefficients.sustainFollow;
    // What a voice that slides carries as its mark: the step of a full sub-block.
    const float slideCoefficient = blockCoefficients.slide.forLength (maxSubBlock);

    if (smoothedCutoff < 0.0f)
    {
        smoothedCutoff = params.cutoff;
        smoothedResonance = params.resonance;
    }

    int pos = 0;
    size_t next = 0;
    while (pos < n)
    {
        // Voices that start now have nothing to click against.
        const bool sounding = activeVoiceCount() > 0;
        const size_t firstEvent = next;
        // Events due at pos are applied before the length is chosen, so the next one lies past pos
        // and a note starts on its own sample.
        while (next < events.size() && events[next].sampleOffset <= pos)
            dispatch (events[next++], params, slideCoefficient);

        const int len = subBlockLength (pos, n, next < events.size() ? events[next].sampleOffset : -1);

        // Outside these cases params is unchanged and the ramps rest, so voiceParams still holds.
        // A dispatched event counts because a learned controller may have written to params.
        if (pos == 0 || next != firstEvent || rampsMoving)
        {
            voiceParams = params; // what a learned controller moved
            rampVoiceParams (params, len, sounding, rampSamples);
        }
        // Unison switching on continues the right channel from the left one, which it has been until now.
        const bool unisonOn = voiceParams.uni_detune > voice_setup::unisonOnDetune;
        if (unisonOn && !unisonWasOn)
            for (auto& voice : voices)
                if (voice.active)
                    voice.filterRight = voice.filterLeft;
        unisonWasOn = unisonOn;

        // Every step covers its sub-block's samples, so the moves in time do not depend on the split.
        const float smoothing = smoothingSteps.forLength (len);
        // Moves a share of the remaining distance: with a smoothing of 0.1, going from 1000 to
        // 2000 passes 1100, then 1190. It aims at params, so a learned controller is followed from
        // its own sub-block on.
        smoothedCutoff += (params.cutoff - smoothedCutoff) * smoothing;
        smoothedResonance += (params.resonance - smoothedResonance) * smoothing;

        // The two bends add up and are limited together, so 0.7 and 0.6 give 1, two semitones up.
        // The two modulation wheels do not add: the larger one counts.
        const float bend = juce::jlimit (-1.0f, 1.0f, midiPitchBend + uiPitchWheel);
        const float mod = std::max (uiModWheel, midiModWheel);

        vibratoPhase = stepWrappedPhase (vibratoPhase, vibratoIncrement (len, sr));

        const float lfo1Value =
            advanceLfoFor (lfo1, params.lfo1_shape, params.lfo1_rate, voiceParams.lfo1_depth, len, sr);
        const float lfo2Value =
            advanceLfoFor (lfo2, params.lfo2_shape, params.lfo2_rate, voiceParams.lfo2_depth, len, sr);

        ModulationValues modulation;
        // Without the wheel the vibrato's product is a zero (the phase is finite): only the pitch ratio
        // reads the semitones, and a zero of either sign gives it 1.
        modulation.semitones =
            (mod == 0.0f ? 0.0f : std::sin (twoPi * vibratoPhase) * mod * 0.55f) + 2.0f * bend;
        addLfoContribution (modulation, lfo1Value, params.lfo1_dest, voiceParams.lfo1_depth);
        addLfoContribution (modulation, lfo2Value, params.lfo2_dest, voiceParams.lfo2_depth);

        const float semitones = modulation.semitones;
        // The power is computed again only when the semitones change in their bits; 2 semitones
        // give a ratio of about 1.122.
        ctx.pitchRatio =
            pitchRatio.get ({semitones}, [semitones] { return std::pow (2.0f, semitones / 12.0f); });
        noteExpressions.prepareSubBlock (voices.data(), numVoices, semitones, ctx.pitchRatio, len);
        ctx.cutoffModOctaves = modulation.cutoffModOctaves;
        ctx.ampMod = modulation.ampMod;
        ctx.resonanceMod = modulation.resonanceMod;
        ctx.cutoff = smoothedCutoff;
        ctx.resonance = smoothedResonance;
        ctx.filterModeFadingFrom = filterModeFadingFrom;
        // The table holds the fade for this sub-block only, and a null pointer says that no mode
        // change is fading.
        ctx.filterModeFadeIn = filterModeFading ? filterModeFadeBySample.data() : nullptr;
        ctx.glideCoeff = blockCoefficients.glide.forLength (len);
        ctx.slideCoeff = blockCoefficients.slide.forLength (len);
        ctx.numSamples = len;

        // Both paths write to the same place in the mix and draw on the same noiseSeed; only the
        // way the voices are gone through differs.
        if (useReferenceVoices)
        {
            for (auto& voice : voices)
                if (voice.active)
                    voice.render (mixLeft.data() + pos, mixRight.data() + pos, ctx, noiseSeed);
        }
        else
        {
            voiceLanes.render (voices.data(), numVoices, mixLeft.data() + pos, mixRight.data() + pos, ctx,
                               noiseSeed);
        }

        pos += len;
    }

    fxRack.process (mixLeft.data(), mixRight.data(), buffer, n, params, transport);
}

// Moves voiceParams towards params by len samples, so it must get the length of the sub-block
// about to be rendered. While nothing sounds, values jump to their targets, as a ramp would only
// delay the first note's setting. rampsMoving tells render whether to call again for the next
// sub-block.
void SynthEngine::rampVoiceParams (const EngineParams& params, int len, bool sounding,
                                   int rampSamples) noexcept
{
    rampsMoving = false;
    for (auto& ramped : rampedValues)
    {
        const float target = params.*ramped.field;
        voiceParams.*ramped.field = sounding ? ramped.ramp.advance (target, len, rampSamples * ramped.lengths)
                                             : ramped.ramp.jumpTo (target);
        rampsMoving = rampsMoving || ramped.ramp.isMoving();
    }
    if (params.filter_mode != filterModeHeard)
    {
        // A change during a fade starts the next one from the mode it was fading into.
        if (sounding && filterModeHeard >= 0)
        {
            filterModeFadingFrom = filterModeHeard;
            filterModeFade.jumpTo (0.0f);
        }
        filterModeHeard = params.filter_mode;
    }
    // The fade moves sample by sample along the line of its sub-block steps.
    const float fadeBefore = filterModeFade.current();
    const float fadeAfter =
        sounding ? filterModeFade.advance (1.0f, len, rampSamples) : filterModeFade.jumpTo (1.0f);
    filterModeFading = fadeBefore < 1.0f || fadeAfter < 1.0f;
    // The last sample lands on fadeAfter, where the next sub-block carries on: from 0 to 0.2 over
    // 4 samples the values are 0.05, 0.1, 0.15 and 0.2.
    if (filterModeFading)
        for (int i = 0; i < len; ++i)
            filterModeFadeBySample[(size_t) i] =
                fadeBefore + (fadeAfter - fadeBefore) * ((float) (i + 1) / (float) len);
    // A fade that ended in this sub-block still clears in the next.
    rampsMoving = rampsMoving || filterModeFade.isMoving() || filterModeFading;
}

// Expects a smoothed cutoff already set and a block without events, as render ensures; only then
// is the split the plain one of full sub-blocks and one shorter rest. If maxSubBlock were 16, 100
// samples would be 6 full steps and a rest of 4.
void SynthEngine::advanceModulationWithoutVoices (int numSamples, const EngineParams& params,
                                                  float sr) noexcept
{
    // The sub-block steps of render over numSamples without what only voices read (vibrato and LFO
    // values, pitch ratio): the same bits, with the steps of equal sub-blocks taken together.
    const int wholeSubBlocks = numSamples / maxSubBlock;
    const int rest = numSamples % maxSubBlock;
    for (int step = 0; step < wholeSubBlocks + (rest > 0 ? 1 : 0); ++step)
    {
        const float smoothing = smoothingSteps.forLength (step < wholeSubBlocks ? maxSubBlock : rest);
        const float cutoff = smoothedCutoff + (params.cutoff - smoothedCutoff) * smoothing;
        const float resonance = smoothedResonance + (params.resonance - smoothedResonance) * smoothing;
        // Once a step leaves both as they are, so does every later one (the last, shorter step moves less).
        if (sameBits (cutoff, smoothedCutoff) && sameBits (resonance, smoothedResonance))
            break;
        smoothedCutoff = cutoff;
        smoothedResonance = resonance;
    }
    vibratoPhase = skipWrappedPhase (vibratoPhase, vibratoIncrement (maxSubBlock, sr), wholeSubBlocks);
    skipLfoPhase (lfo1, params.lfo1_rate, maxSubBlock, wholeSubBlocks, sr);
    skipLfoPhase (lfo2, params.lfo2_rate, maxSubBlock, wholeSubBlocks, sr);
    if (rest > 0)
    {
        vibratoPhase = stepWrappedPhase (vibratoPhase, vibratoIncrement (rest, sr));
        advanceLfoPhase (lfo1, params.lfo1_rate, rest, sr);
        advanceLfoPhase (lfo2, params.lfo2_rate, rest, sr);
    }
}

// Applies one event to the engine's state. params is render's own copy for the block, so what a
// learned controller changes here lasts to the block's end.
void SynthEngine::dispatch (const NoteEvent& event, EngineParams& params, float slideCoefficient)
{
    // Per-note expression sees the event first and may use it up; what it leaves goes on to the
    // switch.
    if (noteExpressions.dispatch (event, voices.data(), numVoices))
        return;
    switch (event.kind)
    {
    case NoteEventKind::NoteOn:
        // Leaving here keeps the key off the mono stack too, so releasing another key cannot fall
        // back to a silent one.
        if (tuning.active && keyFrequency (event.number) <= 0.0f)
            break; // a key the keyboard mapping leaves silent
        noteOn (event, params, slideCoefficient);
        break;
    case NoteEventKind::NoteOff:
        noteOff (event, params);
        break;
    case NoteEventKind::AllNotesOff:
        allNotesOff();
        break;
    case NoteEventKind::PitchBend:
        midiPitchBend = event.value;
        break;
    case NoteEventKind::Controller:
        // Learned controllers come before the fixed meanings, so one that takes number 1 or 64
        // replaces the wheel or the pedal. Rounding brings back the MIDI value: 64 / 127 x 127
        // gives 64 again.
        if (learnedControllers != nullptr &&
            learnedControllers->applyController (event.number, (int) std::lround (event.value * 127.0f),
                                                 params))
            break;
        if (event.number == 1)
        {
            midiModWheel = event.value;
        }
        else if (event.number == 64)
        {
            const bool down = event.value >= 0.5f;
            // Only the change from down to up releases, and only voices whose key has already gone
            // up; keys still held play on. A pedal value of 64 gives 0.504 and counts as down, 63
            // gives 0.496 and counts as up.
            if (sustainPedal && !down)
                for (auto& voice : voices)
                    if (voice.active && voice.sustained)
                        releaseVoice (voice);
            sustainPedal = down;
        }
        break;
    case NoteEventKind::ChannelPressure:
    case NoteEventKind::NoteExpression:
    case NoteEventKind::MpeSetup:
        break; // without the per-note mode: nothing
    }
}

// Sends both envelopes into release but leaves the voice active, so it sounds on while it fades.
// An envelope already idle stays idle and does not start again.
void SynthEngine::releaseVoice (Voice& voice) noexcept
{
    voice.keyDown = false;
    voice.sustained = false;
    if (voice.ampStage != EnvStage::Idle)
        voice.ampStage = EnvStage::Release;
    if (voice.filterStage != EnvStage::Idle)
        voice.filterStage = EnvStage::Release;
}

// Releases held voices whatever the pedal says. The stack must be emptied too, or a later mono
// note-off would bring back a key from before.
void SynthEngine::allNotesOff() noexcept
{
    for (auto& voice : voices)
        if (voice.active)
            releaseVoice (voice);
    monoNoteStack.clear();
    lastSequencerVoice = -1;
}

// With the per-note mode on, the channel sits above the note bits, so the same note on two
// channels gives two entries. noteOff takes the parts back out with monoStackNoteMask and
// monoStackChannelShift.
int32_t SynthEngine::monoStackEntry (const NoteEvent& event) const noexcept
{
    // The per-note mode tells keys apart by channel too; without it an entry is the note itself.
    return noteExpressions.mpeOn() ? event.number | ((int32_t) (event.channel & 15) << monoStackChannelShift)
                                   : event.number;
}

// The argument is a whole entry from monoStackEntry, channel bits included, and not always a bare
// note number.
void SynthEngine::removeFromMonoStack (int note) noexcept
{
    monoNoteStack.erase (std::remove (monoNoteStack.begin(), monoNoteStack.end(), note), monoNoteStack.end());
}

// Picks the voice with the lowest priority. A released voice counts by its envelope level, a held
// one by 10 plus a small share of its start order. Released voices at 0.3 and 0.05 lose the one at
// 0.05; if all are held, the oldest goes.
int SynthEngine::chooseVoiceToSteal() const noexcept
{
    int best = 0;
    float bestPriority = 0.0f;
    for (int i = 0; i < numVoices; ++i)
    {
        const auto& voice = voices[(size_t) i];
        const float priority =
            voice.keyDown ? 10.0f + (float) ((double) voice.startOrder * 1.0e-6) : voice.ampLevel;
        if (i == 0 || priority < bestPriority)
        {
            best = i;
            bestPriority = priority;
        }
    }
    return best;
}

void SynthEngine::noteOn (const NoteEvent& event, const EngineParams& params, float slideCoefficient)
{
    // A slide moves the sounding voice to a new pitch without restarting its envelopes. Since the
    // voice's note changes, a later note-off for the old note no longer matches it: after 48
    // slides to 55, only the off for 55 releases it.
    if (event.generated && event.slide && lastSequencerVoice >= 0)
    {
        auto& target = voices[(size_t) lastSequencerVoice];
        if (target.active && target.keyDown)
        {
            target.note = event.number;
            target.targetFrequency = keyFrequency (event.number);
            target.slideCoeff = slideCoefficient;
            target.accent = event.accent;
            target.velocity = event.value;
            noteExpressions.startVoice (target, event, false);
            return;
        }
    }

    int index = 0;
    bool legato = false;
    if (params.mono)
    {
        if (!event.generated)
        {
            // The stack must be asked before the new key goes on it. It also tells a real held key
            // from one kept by the pedal, whose voice still has keyDown set although the stack is
            // empty. Removing the entry before pushing avoids duplicates.
            legato = voices[0].active && voices[0].keyDown && !monoNoteStack.empty();
            removeFromMonoStack (monoStackEntry (event));
            monoNoteStack.push_back (monoStackEntry (event));
        }
        // Mono plays on voice 0 alone; voices left over from polyphonic playing fade out here.
        for (int i = 1; i < numVoices; ++i)
            if (voices[(size_t) i].active)
                releaseVoice (voices[(size_t) i]);
        if (!(voices[0].active && voices[0].keyDown))
            legato = false;
    }
    else
    {
        index = -1;
        for (int i = 0; i < numVoices; ++i)
            if (!voices[(size_t) i].active)
            {
                index = i;
                break;
            }
        if (index < 0)
            index = chooseVoiceToSteal();
    }

    auto& voice = voices[(size_t) index];
    const bool wasActive = voice.active;
    voice.slideCoeff = 0.0f;
    voice.startOrder = noteCounter++;
    // Only a silent voice gets a fresh filter; clearing the state of one that sounds would make
    // its output jump.
    if (!wasActive)
    {
        voice.filterLeft = {};
        voice.filterRight = {};
    }

    // A voice that was silent holds no useful pitch to glide from, so it starts on the target. A
    // legato note goes to the target through the glide steps, whatever the glide setting.
    const bool glide = params.mono && (legato || (wasActive && params.glide > 0.001f));

    voice.note = event.number;
    voice.velocity = event.value;
    voice.accent = event.accent;
    voice.targetFrequency = keyFrequency (event.number);
    voice.generated = event.generated;
    voice.keyDown = true;
    voice.sustained = false;
    voice.active = true;
    if (!glide)
        voice.frequency = voice.targetFrequency;
    noteExpressions.startVoice (voice, event, !legato);

    if (!legato)
    {
        voice.ampStage = EnvStage::Attack;
        voice.filterStage = EnvStage::Attack;
        // A voice retriggered or stolen while it sounds starts its attack from the level it has,
        // which avoids a drop to zero and the click that would follow.
        if (!wasActive)
        {
            voice.ampLevel = 0.0f;
            voice.filterLevel = 0.0f;
        }
    }

    if (event.generated)
        lastSequencerVoice = index;
}

void SynthEngine::noteOff (const NoteEvent& event, const EngineParams& params)
{
    // Generated notes ignore the pedal and the mono stack, which noteOn never put them on.
    if (event.generated)
    {
        for (auto& voice : voices)
            if (voice.active && voice.keyDown && voice.generated && voice.note == event.number)
                releaseVoice (voice);
        return;
    }

    if (params.mono)
    {
        removeFromMonoStack (monoStackEntry (event));
        auto& voice = voices[0];
        if (voice.active)
        {
            if (!monoNoteStack.empty())
            {
                // Falls back to the key pressed last among those still held: with 60, 64 and 67
                // down, letting go of 67 returns to 64, while letting go of 60 leaves 67 sounding.
                // The envelopes are not touched, so the note does not start again.
                voice.note = monoNoteStack.back() & monoStackNoteMask;
                voice.targetFrequency = keyFrequency (voice.note);
                if (noteExpressions.mpeOn())
                {
                    // The note held before plays on with its own channel's expression.
                    NoteEvent heldKey;
                    heldKey.number = voice.note;
                    heldKey.channel = (int8_t) (monoNoteStack.back() >> monoStackChannelShift);
                    noteExpressions.startVoice (voice, heldKey, false);
                }
            }
            else if (sustainPedal)
            {
                voice.sustained = true;
            }
            else
            {
                releaseVoice (voice);
            }
        }
        return;
    }

    // The pedal only marks the voice and leaves keyDown set, so chooseVoiceToSteal still ranks it
    // as held until the pedal goes up and dispatch releases it.
    for (auto& voice : voices)
        if (voice.active && voice.keyDown && !voice.generated && voice.note == event.number &&
            noteExpressions.sameChannel (voice, event))
        {
            if (sustainPedal)
                voice.sustained = true;
            else
                releaseVoice (voice);
        }
}
} // namespace morvel
