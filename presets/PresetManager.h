#pragma once

#include "Preset.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <bitset>
#include <utility>
#include <vector>

namespace morvel
{
/** The 200 programs: 100 factory presets and 100 user slots kept in the user bank file.

    Hosts query names and change programs from their own threads while the editor may save, so the
    preset vectors are guarded by a lock (never taken on the audio thread) and readers get copies. */
class PresetManager
{
public:
    static constexpr int numFactoryPresets = 100;
    static constexpr int numUserPresets = 100;
    static constexpr int numPrograms = numFactoryPresets + numUserPresets;
    static constexpr int maxNameLength = 22;

    /** Parameter table rows, for the rows a program application leaves as they are. */
    using TableRows = std::bitset<128>;

    /** Told of every program application, on the applying thread, before anything is written and after
        everything is. */
    struct Observer
    {
        virtual ~Observer() = default;
        virtual void programWillApply (int program) = 0;
        virtual void programApplied (int program) = 0;
        /** A user slot's contents changed (saved), on the saving thread. */
        virtual void programStored (int) {}
    };

    /** Whether a program application writes the program's pattern into the live pattern. */
    enum class PatternWrite
    {
        install,
        alreadyPlaying, ///< the audio thread installed it at the program change
    };

    /** The user bank lives in bankFolder (by default the per-user application-data folder); an empty
        folder means no user bank file at all. */
    PresetManager (juce::AudioProcessorValueTreeState& parameters, AcidPattern* livePattern,
                   const juce::File& bankFolder = defaultBankFolder());

    /** <app data>/MorvelAudio/morvel_one */
    static juce::File defaultBankFolder();
    /** "USER 001" .. "USER 100" for slots 0..99. */
    static juce::String placeholderName (int slot);
    /** An empty user slot: placeholder name, category "USER", no values, stock pattern 0. */
    static Preset placeholderPreset (int slot);

    /** Program n: below 0 factory 0, above 199 user slot 99. */
    Preset getPreset (int program) const;
    /** Makes the program current (limited to 0..199) and writes every parameter and the pattern. */
    void selectProgram (int program);
    /** As selectProgram, leaving the parameters of the given table rows as they are. */
    void selectProgram (int program, const TableRows& keep, PatternWrite pattern = PatternWrite::install);
    juce::String programName (int program) const;
    /** What a save did, for the display: message is empty when there is nothing to tell. */
    struct SaveResult
    {
        bool saved = false;
        juce::String message;
    };
    /** Captures the current sound into the slot (limited to 0..99), makes it current and writes the file.
        When the file cannot be written the slot and the current program stay as they were. Without a
        bank folder the slot is kept in memory only. */
    SaveResult saveToUserSlot (int slot, const juce::String& requestedName);
    /** Writes program n (limited to 0..199) as a program file (PresetFile.h). */
    SaveResult exportProgram (int program, const juce::File& file) const;
    /** Reads a program file into the user slot (limited to 0..99) and writes the bank as SAVE does,
        without making it current: parameters the file leaves out get their defaults. A refused file, or
        a bank that cannot be written, leaves the slot as it was. message: the failure, or the file's
        notice when it was read with something left out. */
    SaveResult importProgramFile (const juce::File& file, int slot);
    /** Writes every user slot as a bank file in the user bank's format. */
    SaveResult exportUserBank (const juce::File& file) const;
    /** Merges a bank file into the user slots: each slot the file holds is replaced by the file's, the
        others stay, and the bank is written. A file that does not read as a bank, or holds no slot, is
        refused whole and nothing changes; so does a failed bank write. */
    SaveResult importUserBank (const juce::File& file);
    /** Renames a user slot (upper case and cut as SAVE does; empty: the placeholder name) and writes it. */
    SaveResult renameUserSlot (int slot, const juce::String& requestedName);
    /** Empties a user slot back to its placeholder and writes it. The sound playing stays as it is. */
    SaveResult deleteUserSlot (int slot);
    /** Writes a program's values and pattern (as selectProgram does) without making any program
        current: for a program that lives in no slot. */
    void applyPreset (const Preset& preset);

    /** Reads the user bank file into the user slots. */
    void loadUserBank();
    /** Why the user bank did not read as written when this instance read it ("" when it did, or when
        there was none), for the display. */
    juce::String userBankNotice() const;

    int getCurrentIndex() const noexcept { return currentIndex.load(); }
    /** Used by the state restore: stores the number (limited to 0..199) without applying it. */
    void setCurrentIndex (int program) noexcept;
    /** At most one; set before any program is applied from another thread. */
    void setObserver (Observer* newObserver) noexcept { observer = newObserver; }

    /** While on, selecting a program keeps the current pattern (the sequencer section's "LOCK"). */
    void setKeepPattern (bool keep) noexcept { keepPattern.store (keep); }
    bool keepsPattern() const noexcept { return keepPattern.load(); }
    /** Where the user bank (and the user's pattern library beside it) lives; empty for none. */
    const juce::File& getBankFolder() const noexcept { return bankFolder; }

private:
    SaveResult writeBankKeepingOthers (const std::bitset<numUserPresets>& savedSlots);
    /** Stores presets into slots and writes them; on a failed write every slot is as it was. */
    SaveResult storeUserSlots (const std::vector<std::pair<int, Preset>>& slots);
    void writeValues (const Preset& preset, const TableRows& keep, PatternWrite pattern);
    static juce::String cleanName (int slot, const juce::String& requestedName);

    juce::AudioProcessorValueTreeState& parameters;
    AcidPattern* livePattern;
    juce::File bankFolder;
    std::vector<Preset> factoryPresets;
    std::vector<Preset> userPresets;
    std::atomic<int> currentIndex{0};
    std::atomic<bool> keepPattern{false};
    juce::String bankNotice;                  ///< guarded by presetLock
    mutable juce::CriticalSection presetLock; ///< guards both preset vectors and the notice
    Observer* observer = nullptr;
};
} // namespace morvel
