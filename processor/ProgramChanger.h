#pragma once

#include "../engine/EngineParams.h"
#include "../engine/sequencer/PatternMemory.h"
#include "../presets/PresetManager.h"
#include "HeldProgramValues.h"
#include "ProgramRequests.h"
#include "ProgramValueTable.h"
#include "midi/MidiLearn.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

namespace morvel
{
/** The one way in for a program change, wherever it comes from: the host's setCurrentProgram (on any
    thread), a MIDI program change at its sample, the editor's arrows and user-slot box, the program
    browser. It also keeps what hosts and their wrappers need around program changes and restores, each
    in one place: which restored program a host's re-selection leaves alone, and which values the host
    must be told again.

    A program change takes effect once and in order: at once where the caller may lock and allocate, else
    (on the audio thread) as the one waiting request, which the message thread applies, which a newer
    change or a restore drops, and which leaves parameters edited meanwhile alone. A MIDI program change
    plays from its sample out of a table of every program's values; the audio thread keeps playing those
    values until the message thread has written them to the parameter tree and told the host. */
class ProgramChanger : private PresetManager::Observer
{
public:
    ProgramChanger (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters,
                    PresetManager& presets, AcidPattern& livePattern, PatternMemory& patternMemory,
                    MidiLearn& midiLearn);
    ~ProgramChanger() override;

    // Message thread, or a host's thread that may lock and allocate.

    /** The editor's selection (arrows, user-slot box, browser) and the processor's first program: applied
        at once, newer than any request still waiting. */
    void select (int program);
    /** The host's setCurrentProgram (limited to 0..199). Selecting the program the last restored state
        names keeps the restored values. On the audio thread it only leaves the waiting request. */
    void selectForHost (int program, bool callerIsAudioThread);
    /** The panel's SAVE: stores the sound in the user slot, which becomes the program playing; the program
        a restored state named is then no longer the one playing, so selecting it applies it again. */
    PresetManager::SaveResult saveToUserSlot (int slot, const juce::String& name);
    /** Applies the waiting request, if any (the processor's timer, the editor's frames, a state read). */
    void applyWaitingRequest();

    /** Around a state restore: a request made before it never lands after it, and the restore's own
        writes are no edits. Returns what finishRestore needs. */
    [[nodiscard]] uint32_t beginRestore();
    /** The program number the restored state names (limited to 0..199), made current without applying
        it. */
    void restoreProgramNumber (int program);
    /** Tells the host every restored value; after finishRestore the restore is over. */
    void finishRestore (uint32_t droppedRequest);

    /** A parameter (its table row) changed; edits by a program or a restore are none. Any thread. */
    void noteParameterChange (int tableRow) noexcept;

    /** prepareToPlay: the LV2 wrapper starts listening after construction, so it never heard of the
        program applied then; its host would hold the table defaults. */
    void prepare (bool lv2Wrapper);

    // Audio thread (or a host's thread that runs blocks), no lock or allocation in steady state.

    /** First thing in every block. */
    void startBlock() noexcept;
    /** The values of a MIDI program change still to be taken in place of the tree's; read after the
        learned controllers' pending values. */
    const HeldProgramValues& heldValuesForBlock() noexcept;
    /** Whether a MIDI program change to the program changes anything (the program a restored state
        names keeps the restored values, as a host's selection of it does). */
    bool takesMidiProgram (int program) const noexcept;
    /** A MIDI program change at this point of the block: the engine plays params from here. */
    void playFromHere (int program, EngineParams& params) noexcept;

private:
    void programWillApply (int program) override;
    void programApplied (int program) override;
    void programStored (int program) override;
    void announceFromTheBlock();

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    PresetManager& presets;
    AcidPattern& livePattern;
    PatternMemory& patternMemory;
    MidiLearn& midiLearn;

    ProgramRequests requests;       ///< the single waiting request; every thread
    ProgramValueTable programTable; ///< written on the message thread, read by the audio thread
    // Audio thread only.
    HeldProgramValues heldProgram;
    ProgramValues programScratch;

    /** A request the editor's selection dropped, acknowledged once that selection is written. */
    std::atomic<uint32_t> supersededRequest{ProgramRequests::noSerial};
    std::atomic<std::thread::id> applyingThread{}; ///< writing a program or a state: its writes are no edits
    std::atomic<bool> applyingTakenRequest{false};
    // The program the last restored state names: selecting it again keeps the restored values (hosts
    // re-select their last preset after restoring a session), until another program is applied.
    static constexpr int noProgram = -1;
    std::atomic<int> restoredProgram{noProgram};

    // The VST3 wrapper, told of values off the framework's message thread, holds them for the host until
    // the next block's outputs, and ignores what it is told during a restore: a host that applies a
    // program and restores a state with no block between (Ardour loading a session) would end up with
    // the program's values over the restored ones. So a restore that follows such a program has every
    // value told again from the next block, which the wrapper passes on after the program's.
    /** A program was applied off the framework's message thread since the last block. */
    std::atomic<bool> programValuesQueued{false};
    /** Set by such a restore, taken by the next block. */
    std::atomic<bool> announceAtNextBlock{false};

    JUCE_DECLARE_NON_COPYABLE (ProgramChanger)
};
} // namespace morvel
