/*
 * Turns the keys held down into timed note events, one audio block at a time. While the
 * arpeggiator is off, process passes the input through and only records which keys are down; while
 * it is on, handleInput first folds the block's events into the key lists, then runSteps walks the
 * step grid across the block's span of beats and appends note-ons and note-offs. A note can
 * outlast its block, so soundingNotes, noteOffBeat and slidePending carry its pending end from one
 * call to the next. prepare has to come before process, because the sample rate divides the tempo.
 */
#include "Arpeggiator.h"

#include <algorithm>
#include <cmath>

namespace morvel
{
namespace
{
constexpr size_t keyCapacity = 128;
constexpr size_t sequenceCapacity = 1024; // 128 keys x 4 octaves, doubled by UpDown
constexpr double stepTolerance = 1.0e-9;  // beats; a step on a block boundary survives rounding
constexpr double gateGuard = 0.001;       // beats; gated notes end this much before their grid end

// A runaway host tempo would put millions of steps into one block, and a position past any song would
// overflow the step numbers: the tempo is limited to maxHostTempo (a non-finite or non-positive one counts
// as absent), and a non-finite position or one beyond maxHostPosition counts as absent.
constexpr double maxHostTempo = 1000.0;
constexpr double maxHostPosition = 1.0e15;

// The generated flag tells these events apart from the input events that are passed on in the same
// output list.
NoteEvent generatedEvent (NoteEventKind kind, int32_t offset, int32_t number, float value) noexcept
{
    NoteEvent event;
    event.sampleOffset = offset;
    event.kind = kind;
    event.number = number;
    event.value = value;
    event.generated = true;
    return event;
}

// C++ remainders keep the sign of the dividend, hence the second modulo: step -1 gives -1, then
// 15, the last pattern step.
int32_t patternStepOf (int64_t globalStep) noexcept
{
    return (int32_t) (((globalStep % 16) + 16) % 16);
}
} // namespace

// Rounds down to the sample at or before the beat, then limits it to the block. At 120 BPM and 48
// kHz a beat is 24000 samples, so a beat 0.25 after start is sample 6000, which a 512-sample block
// limits to 511.
int32_t arpBeatToOffset (double x, double start, double beatsPerSample, int numSamples) noexcept
{
    const double samples = std::floor ((x - start) / beatsPerSample);
    // Converting a double outside the int32 range is undefined, so the range is tested first. NaN
    // fails both comparisons and ends up at sample 0 through the limits below.
    int32_t offset = (samples >= -2147483648.0 && samples <= 2147483647.0) ? (int32_t) samples : INT32_MIN;
    offset = std::min (offset, (int32_t) numSamples - 1);
    return std::max (offset, (int32_t) 0);
}

// Reserving here keeps the later push_backs from allocating during process, as long as the lists
// stay within these capacities.
Arpeggiator::Arpeggiator()
{
    heldNotes.reserve (keyCapacity);
    activeNotes.reserve (keyCapacity);
    sortedNotes.reserve (keyCapacity);
    arpSequence.reserve (sequenceCapacity);
    soundingNotes.reserve (keyCapacity);
}

void Arpeggiator::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

// Forgets the sounding notes without sending note-offs, unlike releaseAll. A negative noteOffBeat
// means that no note end is scheduled.
void Arpeggiator::reset() noexcept
{
    heldNotes.clear();
    activeNotes.clear();
    soundingNotes.clear();
    keysDownFromBefore.reset();
    beatPosition = 0.0;
    noteOffBeat = -1.0;
    stepCounter = 0;
    slidePending = false;
    wasActive = false;
    currentStep.store (-1);
}

// Clears the list after sending, so a second call sends nothing. It leaves noteOffBeat and
// slidePending alone; callers update those themselves.
void Arpeggiator::releaseAll (int32_t sampleOffset, std::vector<NoteEvent>& output)
{
    for (const int32_t note : soundingNotes)
        output.push_back (generatedEvent (NoteEventKind::NoteOff, sampleOffset, note, 0.0f));
    soundingNotes.clear();
}

// Keeps the order of the remaining entries, which is the playing order in Played mode.
void Arpeggiator::removeNote (std::vector<HeldNote>& notes, int32_t note) noexcept
{
    notes.erase (
        std::remove_if (notes.begin(), notes.end(), [note] (const HeldNote& h) { return h.note == note; }),
        notes.end());
}

// Lists the notes of one full cycle from activeNotes, before the pattern offset is added. The
// result is empty only if activeNotes is empty, so runSteps checks that first and can then take a
// modulo by its size.
void Arpeggiator::buildSequence (const EngineParams& params)
{
    const int octaves = std::clamp (params.arp_oct, 1, 4);
    arpSequence.clear();

    if (params.arp_mode == (int32_t) ArpMode::Played)
    {
        // No limit here: the note is limited after the pattern offset is added.
        for (int octave = 0; octave < octaves; ++octave)
            for (const auto& entry : activeNotes)
                arpSequence.push_back ({entry.note + 12 * octave, entry.velocity, entry.channel, entry.key});
        return;
    }

    // Sorts a copy, because activeNotes has to keep the order in which the keys were pressed.
    sortedNotes = activeNotes;
    std::sort (sortedNotes.begin(), sortedNotes.end(),
               [] (const HeldNote& a, const HeldNote& b) { return a.note < b.note; });
    for (int octave = 0; octave < octaves; ++octave)
        for (const auto& entry : sortedNotes)
            arpSequence.push_back (
                {std::min (entry.note + 12 * octave, 127), entry.velocity, entry.channel, entry.key});

    const auto mode = (ArpMode) params.arp_mode;
    if (mode == ArpMode::Down)
    {
        std::reverse (arpSequence.begin(), arpSequence.end());
    }
    else if (mode == ArpMode::UpDown || mode == ArpMode::DownUp)
    {
        // Back down without repeating the top or the bottom note.
        const size_t upLength = arpSequence.size();
        // With a b c d this appends c, then b, giving a b c d c b. One or two entries stay as they
        // are, since the loop needs at least three.
        for (size_t i = upLength; i >= 3; --i)
            arpSequence.push_back (arpSequence[i - 2]);
        if (mode == ArpMode::DownUp)
            std::reverse (arpSequence.begin(), arpSequence.end());
    }
}

// Note-ons are absorbed into two lists: heldNotes has the keys physically down, activeNotes those
// being played, which latch keeps after release. restartAt receives the offset of a key that
// starts a new set while not locked to the host.
void Arpeggiator::handleInput (const EngineParams& params, const std::vector<NoteEvent>& input,
                               std::vector<NoteEvent>& output, bool hostLocked, int32_t& restartAt)
{
    for (const auto& event : input)
    {
        switch (event.kind)
        {
        case NoteEventKind::NoteOn:
        {
            // With latch, the first key while none is down starts a new set.
            if (params.arp_latch && heldNotes.empty())
                activeNotes.clear();
            // Read after the latch clearing above, so a new latched set restarts the steps just
            // like a first key.
            const bool wasEmpty = activeNotes.empty();
            // Removing before adding keeps one entry per key and moves a repeated key to the end
            // of the playing order.
            removeNote (heldNotes, event.number);
            heldNotes.push_back ({event.number, event.value, event.channel, (int16_t) event.number});
            removeNote (activeNotes, event.number);
            activeNotes.push_back ({event.number, event.value, event.channel, (int16_t) event.number});
            if (wasEmpty && !hostLocked)
                restartAt = event.sampleOffset;
            break;
        }
        case NoteEventKind::NoteOff:
            // This key went down while the arpeggiator was off, so its note-on was passed through.
            // Its note-off has to follow, or that note would be left without an end.
            if (event.number >= 0 && event.number < 128 && keysDownFromBefore.test ((size_t) event.number))
            {
                keysDownFromBefore.reset ((size_t) event.number);
                output.push_back (event);
            }
            removeNote (heldNotes, event.number);
            if (!params.arp_latch)
                removeNote (activeNotes, event.number);
            // With no key left to play, the sounding note ends at the key's release instead of
            // waiting for its gate.
            if (activeNotes.empty())
            {
                releaseAll (event.sampleOffset, output);
                slidePending = false;
                noteOffBeat = -1.0;
            }
            break;
        case NoteEventKind::AllNotesOff:
            keysDownFromBefore.reset();
            heldNotes.clear();
            activeNotes.clear();
            releaseAll (event.sampleOffset, output);
            slidePending = false;
            noteOffBeat = -1.0;
            output.push_back (event);
            break;
        case NoteEventKind::PitchBend:
        case NoteEventKind::Controller:
        case NoteEventKind::ChannelPressure:
        case NoteEventKind::NoteExpression:
        case NoteEventKind::MpeSetup:
            output.push_back (event);
            break;
        }
    }
}

void Arpeggiator::runSteps (const EngineParams& params, const AcidPattern& pattern, double start, double end,
                            double beatsPerSample, int numSamples, std::vector<NoteEvent>& output)
{
    const auto offsetOf = [&] (double beat)
    { return arpBeatToOffset (beat, start, beatsPerSample, numSamples); };

    const double stepBeats = kArpRateBeats[std::clamp (params.arp_rate, 0, 5)];
    // Only odd steps are delayed: with a swing of 1 and steps of 0.25 beats, by 0.1125 beats.
    const double swingShift = (double) params.arp_swing * 0.45 * stepBeats;
    const double gate = std::max (std::min ((double) params.arp_gate, 1.0), 0.02);
    const auto mode = (ArpMode) params.arp_mode;

    // One step early, so that a swung step whose grid slot began before the block is not missed.
    for (int64_t o = (int64_t) std::floor (start / stepBeats) - 1;; ++o)
    {
        const double w = (double) o * stepBeats + ((o & 1) != 0 ? swingShift : 0.0);
        // The window is shifted by the tolerance at both ends, so a step within it of a block boundary
        // falls into exactly one block.
        if (w >= end - stepTolerance)
            break;
        if (w < start - stepTolerance)
            continue;

        // The memory's pattern changes at its pattern ends, also while no key is down.
        const auto played = patternPlayer.attached() ? patternPlayer.step (o, w)
                                                     : PatternPlayer::Step{&pattern, patternStepOf (o)};

        // An end due at or before this step is sent first, so that the later code sees only notes
        // still sounding here.
        if (noteOffBeat >= 0.0 && noteOffBeat <= w)
        {
            releaseAll (offsetOf (noteOffBeat), output);
            noteOffBeat = -1.0;
        }

        // Skips the step rather than leaving the loop, so the pattern player still receives the
        // remaining steps. stepCounter stands still meanwhile.
        if (activeNotes.empty())
            continue;

        const int32_t patternStep = played.patternStep;
        currentStep.store (patternStep);
        const int32_t s = offsetOf (w);

        // Without the pattern, each step is a plain gated note with no accent, slide or offset.
        uint8_t flags = StepFlag::Gate;
        int32_t semis = 0;
        if (params.arp_pattern)
        {
            flags = played.steps->stepFlags[(size_t) patternStep].load();
            semis = played.steps->stepSemis[(size_t) patternStep].load();
            // A step refused by chance becomes a rest, which also drops its slide.
            if (!PatternPlayer::chanceAllows (o, played.chance))
                flags = 0;
        }

        buildSequence (params);

        // The chosen notes: a range of activeNotes (Chord) or one entry of the sequence.
        const HeldNote* chosen = nullptr;
        size_t chosenCount = 1;
        if (mode == ArpMode::Chord)
        {
            chosen = activeNotes.data();
            chosenCount = std::min (activeNotes.size(), maxChordNotes);
        }
        else if (mode == ArpMode::Random)
        {
            // A xorshift generator: its state must never be 0, since 0 would map to itself
            // forever.
            rngState ^= rngState << 13;
            rngState ^= rngState >> 17;
            rngState ^= rngState << 5;
            chosen = &arpSequence[rngState % (uint32_t) arpSequence.size()];
        }
        else
        {
            chosen = &arpSequence[(size_t) (stepCounter % (int64_t) arpSequence.size())];
        }

        // Rests count too, so a rest uses up its entry of the sequence.
        ++stepCounter;

        if ((flags & StepFlag::Gate) == 0)
        {
            // An ordinary note ends by noteOffBeat, but a sliding one has no scheduled end and
            // must be released at the rest.
            if (slidePending)
            {
                releaseAll (s, output);
                slidePending = false;
            }
            continue;
        }

        bool slide = false;
        // Only a single note can slide. The old note gets no note-off; the new note-on carries the
        // slide flag in its place.
        if (slidePending && !soundingNotes.empty() && chosenCount == 1)
        {
            // The held note is retuned by the engine instead of being ended.
            soundingNotes.clear();
            slide = true;
        }
        else
        {
            // The note-offs go out before the note-ons at the same offset, so a repeated pitch is
            // ended before it starts again.
            releaseAll (s, output);
        }

        for (size_t i = 0; i < chosenCount; ++i)
        {
            const int32_t note = std::clamp (chosen[i].note + semis, 0, 127);
            auto event = generatedEvent (NoteEventKind::NoteOn, s, note, chosen[i].velocity);
            event.accent = (flags & StepFlag::Accent) != 0;
            event.slide = slide;
            event.channel = chosen[i].channel;
            // The key as pressed, without octave or pattern offset, while number holds the pitch
            // played.
            event.sourceKey = chosen[i].key;
            output.push_back (event);
            soundingNotes.push_back (note);
        }

        slidePending = (flags & StepFlag::Slide) != 0;
        // A sliding note stays open until the next step decides. Otherwise, with steps of 0.25
        // beats, a gate of 0.5 ends the note 0.125 beats after its start, and a full gate after
        // 0.249.
        noteOffBeat = slidePending ? -1.0 : std::min (w + stepBeats - gateGuard, w + stepBeats * gate);
    }

    // Sends an end that falls after the last step of the block; a later one stays in noteOffBeat
    // for a following block.
    if (noteOffBeat >= 0.0 && noteOffBeat < end)
    {
        releaseAll (offsetOf (noteOffBeat), output);
        noteOffBeat = -1.0;
    }
}

void Arpeggiator::process (const EngineParams& params, const HostTransport& transport, int numSamples,
                           const std::vector<NoteEvent>& input, std::vector<NoteEvent>& output,
                           const AcidPattern& pattern) noexcept
{
    if (!params.arp_on)
    {
        // Runs once on switching off: the arpeggiator's own notes end at sample 0, ahead of the
        // input appended below.
        if (wasActive)
        {
            releaseAll (0, output);
            heldNotes.clear();
            activeNotes.clear();
            slidePending = false;
            wasActive = false;
            noteOffBeat = -1.0;
            currentStep.store (-1);
        }
        // Remembers which keys the engine has received directly, so that handleInput can pass on
        // their note-offs if the arpeggiator is switched on while they are down.
        for (const auto& event : input)
            if (event.kind == NoteEventKind::AllNotesOff)
                keysDownFromBefore.reset();
            else if ((event.kind == NoteEventKind::NoteOn || event.kind == NoteEventKind::NoteOff) &&
                     event.number >= 0 && event.number < 128)
                keysDownFromBefore.set ((size_t) event.number, event.kind == NoteEventKind::NoteOn);
        output.insert (output.end(), input.begin(), input.end());
        patternPlayer.idleBlock();
        return;
    }

    wasActive = true;

    const bool hostTempoUsable = transport.hasTempo && std::isfinite (transport.bpm) && transport.bpm > 0.0;
    const double tempo =
        params.arp_sync && hostTempoUsable ? std::min (transport.bpm, maxHostTempo) : (double) params.arp_bpm;
    const double beatsPerSample = tempo / 60.0 / sampleRate;

    const bool hostPositionUsable = transport.hasPosition && std::isfinite (transport.ppqPosition) &&
                                    std::abs (transport.ppqPosition) < maxHostPosition;
    // Without sync, a playing host and a usable position, the steps run on beatPosition, which
    // advances by itself from block to block.
    const bool hostLocked = params.arp_sync && transport.isPlaying && hostPositionUsable;

    // When latch has just been switched off, keys that only latch was keeping drop out before this
    // block's events are applied.
    if (!params.arp_latch && lastLatch)
        activeNotes = heldNotes;
    lastLatch = params.arp_latch;

    int32_t restartAt = -1;
    handleInput (params, input, output, hostLocked, restartAt);

    double start = 0.0;
    if (hostLocked)
    {
        start = transport.ppqPosition;
    }
    else
    {
        if (restartAt >= 0)
        {
            // Beat 0 falls on the restarting key's sample.
            stepCounter = 0;
            // A key at sample 100 puts the block's start 100 samples before beat 0, so step 0
            // lands on that key.
            beatPosition = -((double) restartAt * beatsPerSample);
            patternPlayer.restart();
        }
        start = beatPosition;
    }
    const double end = start + (double) numSamples * beatsPerSample;
    if (!hostLocked)
        beatPosition = end;

    // The player's step calls happen inside runSteps, between beginBlock and endBlock.
    patternPlayer.beginBlock (start, beatsPerSample);
    runSteps (params, pattern, start, end, beatsPerSample, numSamples, output);
    patternPlayer.endBlock();
}
} // namespace morvel
