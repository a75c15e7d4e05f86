#include "ProgramChanger.h"

#include "HostParameterSync.h"

namespace morvel
{
namespace
{
/** True on a thread while it re-tells values from a block: those are no edits. */
thread_local bool retellingValues = false;
} // namespace

ProgramChanger::ProgramChanger (juce::AudioProcessor& owner, juce::AudioProcessorValueTreeState& tree,
                                PresetManager& manager, AcidPattern& pattern, PatternMemory& memory,
                                MidiLearn& learn)
    : processor (owner), parameters (tree), presets (manager), livePattern (pattern), patternMemory (memory),
      midiLearn (learn)
{
    for (int program = 0; program < PresetManager::numPrograms; ++program)
        programTable.store (program, programValuesOf (presets.getPreset (program), parameters));
    presets.setObserver (this);
}

ProgramChanger::~ProgramChanger()
{
    presets.setObserver (nullptr);
}

void ProgramChanger::select (int program)
{
    // The observer's calls around the application drop and acknowledge a waiting request.
    presets.selectProgram (program);
}

void ProgramChanger::selectForHost (int index, bool callerIsAudioThread)
{
    const int program = juce::jlimit (0, PresetManager::numPrograms - 1, index);
    if (program == restoredProgram.load())
        return;
    // Applying a program locks, allocates and notifies every parameter: never on the audio thread.
    if (callerIsAudioThread)
    {
        requests.request (program);
        return;
    }
    select (program);
}

void ProgramChanger::applyWaitingRequest()
{
    if (const auto request = requests.take())
    {
        // A request made after this one was taken stays waiting.
        applyingTakenRequest.store (true);
        presets.selectProgram (request->program, request->editedSince,
                               request->kind == ProgramRequests::Kind::tellOfProgram
                                   ? PresetManager::PatternWrite::alreadyPlaying
                                   : PresetManager::PatternWrite::install);
        applyingTakenRequest.store (false);
        requests.acknowledge (request->serial);
    }
}

uint32_t ProgramChanger::beginRestore()
{
    const auto dropped = requests.cancel();
    applyingThread.store (std::this_thread::get_id());
    return dropped;
}

void ProgramChanger::restoreProgramNumber (int program)
{
    presets.setCurrentIndex (program);
    restoredProgram.store (presets.getCurrentIndex());
}

void ProgramChanger::finishRestore (uint32_t droppedRequest)
{
    // The LV2 wrapper sends its host only values it hears change, and the tree skips a value equal to
    // its own: told every value, the host ends up with the restored ones.
    announceEveryParameter (processor);
    if (programValuesQueued.load())
        announceAtNextBlock.store (true);
    // The restored values replace a program the audio thread played and the tree had not been told of.
    requests.acknowledge (droppedRequest);
    applyingThread.store (std::thread::id{});
}

void ProgramChanger::noteParameterChange (int tableRow) noexcept
{
    if (retellingValues || applyingThread.load() == std::this_thread::get_id())
        return;
    requests.noteEdit (tableRow);
}

void ProgramChanger::prepare (bool lv2Wrapper)
{
    if (lv2Wrapper)
        announceEveryParameter (processor);
}

void ProgramChanger::startBlock() noexcept
{
    // Once after a restore that followed a program applied off the message thread (not in steady state),
    // every value is told again from here: the wrapper passes it to its host with this block's outputs,
    // over the program's values it still had queued.
    if (announceAtNextBlock.exchange (false))
        announceFromTheBlock();
    programValuesQueued.store (false);
}

void ProgramChanger::announceFromTheBlock()
{
    retellingValues = true;
    announceEveryParameter (processor);
    retellingValues = false;
}

const HeldProgramValues& ProgramChanger::heldValuesForBlock() noexcept
{
    heldProgram.update (requests);
    return heldProgram;
}

bool ProgramChanger::takesMidiProgram (int program) const noexcept
{
    return program >= 0 && program < PresetManager::numPrograms && program != restoredProgram.load();
}

void ProgramChanger::playFromHere (int program, EngineParams& params) noexcept
{
    programTable.read (program, programScratch);
    params = programScratch.engineParams();
    if (!presets.keepsPattern())
        livePattern.store (programScratch.pattern);
    // What MIDI moved before the change is the old program's; the tree and the host hear the program.
    midiLearn.dropPending();
    restoredProgram.store (noProgram);
    heldProgram.hold (programScratch, requests.request (program, ProgramRequests::Kind::tellOfProgram));
}

void ProgramChanger::programWillApply (int)
{
    applyingThread.store (std::this_thread::get_id());
    patternMemory.settle(); // the program's pattern goes into the slot that plays now
    if (!juce::MessageManager::existsAndIsCurrentThread())
        programValuesQueued.store (true);
    restoredProgram.store (noProgram);
    // Any selection but the waiting request's own is newer than that request.
    if (!applyingTakenRequest.load())
        supersededRequest.store (requests.cancel());
}

void ProgramChanger::programApplied (int)
{
    // The program's pattern plays whole, as it was stored.
    if (!presets.keepsPattern())
        patternMemory.resetTiming (patternMemory.playingSlot());
    applyingThread.store (std::thread::id{});
    requests.acknowledge (supersededRequest.exchange (ProgramRequests::noSerial));
    // Hosts hear of every program change, theirs too: the VST3 wrapper, told while its program
    // parameter still holds the previous program, asks its host to read every value again, which a
    // host must where the wrapper was called off the framework's message thread (its host's run loop not
    // attached): there it reports the values only as the processor's outputs of the next block.
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
}

PresetManager::SaveResult ProgramChanger::saveToUserSlot (int slot, const juce::String& name)
{
    auto result = presets.saveToUserSlot (slot, name);
    if (result.saved)
        restoredProgram.store (noProgram);
    return result;
}

void ProgramChanger::programStored (int program)
{
    programTable.store (program, programValuesOf (presets.getPreset (program), parameters));
}
} // namespace morvel
