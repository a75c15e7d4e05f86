/*
 * Holds the factory and user programs in memory, applies them to the parameter tree and the live
 * pattern, and keeps the user slots in step with the bank file. Program numbers run through both
 * vectors, so program 105 is user slot 5. A change to a user slot is made in memory under
 * presetLock, then written to the bank, and undone in memory if the write fails. File work and
 * parameter notifications run on copies, outside the lock.
 */
#include "PresetManager.h"

#include "../params/ParamSpecs.h"
#include "FactoryBank.h"
#include "FactoryData.h"
#include "PresetFile.h"
#include "UserBankFile.h"

namespace morvel
{
namespace
{
// Out-of-range numbers go to the nearest end: -5 gives 0 and 250 gives 199.
int limitProgram (int program) noexcept
{
    return juce::jlimit (0, PresetManager::numPrograms - 1, program);
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& tree, AcidPattern* pattern,
                              const juce::File& folder)
    : parameters (tree), livePattern (pattern), bankFolder (folder)
{
    factoryPresets = buildFactoryBank();
    // All slots must exist before loadUserBank, which starts from a copy of them. Without a bank
    // folder or a readable bank these placeholders stay.
    userPresets.reserve (numUserPresets);
    for (int slot = 0; slot < numUserPresets; ++slot)
        userPresets.push_back (placeholderPreset (slot));
    loadUserBank();
}

juce::File PresetManager::defaultBankFolder()
{
    auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#if JUCE_LINUX || JUCE_BSD
    // The framework reads only user-dirs.dirs; the variable a Linux user (or a test) sets comes first.
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // An unset or relative value fails this test and leaves the framework's folder in use.
    if (juce::File::isAbsolutePath (configHome))
        base = juce::File (configHome);
#endif
    // The empty file is passed on as it is, because loadUserBank and writeBankKeepingOthers take
    // an empty folder to mean that no bank file is used.
    if (base == juce::File())
        return {};
    return base.getChildFile ("MorvelAudio").getChildFile ("morvel_one");
}

juce::String PresetManager::placeholderName (int slot)
{
    return "USER " + juce::String (slot + 1).paddedLeft ('0', 3);
}

Preset PresetManager::placeholderPreset (int slot)
{
    // The empty value map marks the slot as empty. Applying such a preset sets the parameters to
    // their defaults, since writeValues finds no stored value.
    return {placeholderName (slot), "USER", {}, stockPattern (0)};
}

Preset PresetManager::getPreset (int program) const
{
    // The returned copy is made while the lock is held, so the caller can use it freely while
    // another thread saves.
    const juce::ScopedLock lock (presetLock);
    if (program < 0)
        return factoryPresets[0];
    program = std::min (program, numPrograms - 1);
    return program < numFactoryPresets ? factoryPresets[(size_t) program]
                                       : userPresets[(size_t) (program - numFactoryPresets)];
}

void PresetManager::selectProgram (int program)
{
    // An empty row set keeps no parameter back, and the pattern is installed by default.
    selectProgram (program, {});
}

void PresetManager::selectProgram (int program, const TableRows& keep, PatternWrite pattern)
{
    const int index = limitProgram (program);
    if (observer != nullptr)
        observer->programWillApply (index);
    // Stored before the values are written, so a listener that asks for the current program during
    // the notifications already gets the new number.
    currentIndex.store (index);
    writeValues (getPreset (index), keep, pattern);
    if (observer != nullptr)
        observer->programApplied (index);
}

void PresetManager::applyPreset (const Preset& preset)
{
    // Neither the observer nor currentIndex is touched, as these values belong to no program
    // number.
    writeValues (preset, {}, PatternWrite::install);
}

void PresetManager::writeValues (const Preset& preset, const TableRows& keep, PatternWrite pattern)
{
    // Applied outside the lock: listeners that are notified may ask for names again.
    const auto& specs = paramSpecs();
    // The row is the position in paramSpecs, and the bits of keep follow that same order. The size
    // check comes before test, which throws for a row beyond the bitset.
    for (size_t row = 0; row < specs.size(); ++row)
    {
        const auto& spec = specs[row];
        auto* parameter = parameters.getParameter (spec.id);
        if (parameter == nullptr || (row < keep.size() && keep.test (row)))
            continue;
        // A preset may be sparse: a parameter it does not name is set to its default, not left at
        // its present value.
        const auto found = preset.values.find (spec.id);
        const float value = found != preset.values.end() ? found->second : spec.def;
        {
            // A stored value outside the range is limited to it, as the parameter would limit it.
            const auto& range = parameters.getParameterRange (spec.id);
            // The parameter takes a 0..1 position, so the real value is limited first and then
            // converted. With a range of 0..10, a stored 12 is applied as 10.
            parameter->setValueNotifyingHost (
                range.convertTo0to1 (juce::jlimit (range.start, range.end, value)));
        }
    }
    // Either one is enough to leave the live pattern alone: the pattern lock, or a caller that
    // says the pattern is already playing.
    if (!keepPattern.load() && pattern == PatternWrite::install)
        livePattern->store (preset.pattern);
}

juce::String PresetManager::programName (int program) const
{
    return getPreset (program).name;
}

PresetManager::SaveResult PresetManager::saveToUserSlot (int slot, const juce::String& requestedName)
{
    slot = juce::jlimit (0, numUserPresets - 1, slot);

    const auto name = cleanName (slot, requestedName);

    std::map<std::string, float> values;
    for (const auto& spec : paramSpecs())
        if (auto* parameter = parameters.getParameter (spec.id))
        {
            // The reverse of writeValues: the 0..1 position becomes a real value, snapped to one
            // the range allows.
            const auto& range = parameters.getParameterRange (spec.id);
            values[spec.id] = range.snapToLegalValue (
                range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue())));
        }
    const auto pattern = livePattern->load();

    // Kept for the way back if the file cannot be written. Only name, values and pattern are
    // replaced below; the slot keeps its category.
    Preset before;
    {
        const juce::ScopedLock lock (presetLock);
        auto& preset = userPresets[(size_t) slot];
        before = preset;
        preset.name = name;
        preset.values = std::move (values);
        preset.pattern = pattern;
    }
    auto result = writeBankKeepingOthers (std::bitset<numUserPresets>().set ((size_t) slot));
    if (!result.saved)
    {
        // The slot shows what the file holds, not a save that did not happen.
        const juce::ScopedLock lock (presetLock);
        userPresets[(size_t) slot] = std::move (before);
        return result;
    }
    // Reached only after a successful write, so a failed save neither notifies the observer nor
    // changes the current program.
    if (observer != nullptr)
        observer->programStored (numFactoryPresets + slot);
    currentIndex.store (numFactoryPresets + slot);
    return result;
}

juce::String PresetManager::cleanName (int slot, const juce::String& requestedName)
{
    const auto name = requestedName.trim();
    // Trimming comes first, so outer spaces do not use up the length limit: " bass " gives "BASS".
    // For slot 5 a name of spaces alone gives "USER 006".
    return (name.isEmpty() ? placeholderName (slot) : name.toUpperCase()).substring (0, maxNameLength);
}

// The common path for import, rename and delete. Slot numbers are used as indices without a check,
// so callers must pass 0..99.
PresetManager::SaveResult PresetManager::storeUserSlots (const std::vector<std::pair<int, Preset>>& slots)
{
    std::vector<Preset> before;
    std::bitset<numUserPresets> saved;
    {
        const juce::ScopedLock lock (presetLock);
        // Copied before the loop, so the old contents can be restored even if a slot is listed
        // twice; in that case the last preset listed is the one stored.
        before = userPresets;
        for (const auto& [slot, preset] : slots)
        {
            userPresets[(size_t) slot] = preset;
            saved.set ((size_t) slot);
        }
    }
    auto result = writeBankKeepingOthers (saved);
    if (!result.saved)
    {
        const juce::ScopedLock lock (presetLock);
        // Only the listed slots go back. Restoring the whole vector would also undo a save another
        // thread made to a different slot meanwhile.
        for (const auto& entry : slots)
            userPresets[(size_t) entry.first] = before[(size_t) entry.first];
        return result;
    }
    // Observers hear of the slots only once the bank is written. The current program number does
    // not change here.
    if (observer != nullptr)
        for (const auto& entry : slots)
            observer->programStored (numFactoryPresets + entry.first);
    return result;
}

PresetManager::SaveResult PresetManager::exportProgram (int program, const juce::File& file) const
{
    if (writePresetFile (file, getPreset (limitProgram (program))))
        return {true, {}};
    return {false, "EXPORT FAILED: FILE CANNOT BE WRITTEN"};
}

PresetManager::SaveResult PresetManager::importProgramFile (const juce::File& file, int slot)
{
    slot = juce::jlimit (0, numUserPresets - 1, slot);
    // The file is read and judged in full before any slot is touched, so a refusal has nothing to
    // undo.
    auto read = readPresetFile (file);
    if (!read.ok)
        return {false, "IMPORT REFUSED: " + read.failure.toUpperCase()};

    auto preset = std::move (read.preset);
    if (preset.name.trim().isEmpty())
        preset.name = placeholderName (slot);
    preset.category = "USER"; // every user slot's, as the bank keeps none
    // emplace adds only missing IDs and leaves the file's own values as they are.
    for (const auto& spec : paramSpecs())
        preset.values.emplace (spec.id, spec.def); // a slot with values is a program, not an empty slot

    auto result = storeUserSlots ({{slot, std::move (preset)}});
    if (result.saved && read.notice.isNotEmpty())
        result.message = read.notice.toUpperCase();
    return result;
}

PresetManager::SaveResult PresetManager::exportUserBank (const juce::File& file) const
{
    // Copied under the lock and written without it, so a slow disk does not hold up threads asking
    // for names.
    std::vector<Preset> memory;
    {
        const juce::ScopedLock lock (presetLock);
        memory = userPresets;
    }
    if (writeUserBankFile (file, memory))
        return {true, {}};
    return {false, "EXPORT FAILED: FILE CANNOT BE WRITTEN"};
}

PresetManager::SaveResult PresetManager::importUserBank (const juce::File& file)
{
    const auto read = readUserBank (file);
    if (read.document == nullptr)
        return {false, "IMPORT REFUSED: NOT A USER BANK"};
    // Shows which slots the file holds. These bits decide which slots are reset, stored and
    // counted below.
    const auto held = slotsInUserBankXml (*read.document);
    if (held.none())
        return {false, "IMPORT REFUSED: THE BANK HOLDS NO PROGRAMS"};

    std::vector<Preset> merged;
    {
        const juce::ScopedLock lock (presetLock);
        merged = userPresets;
    }
    for (size_t slot = 0; slot < held.size(); ++slot)
        if (held.test (slot))
            merged[slot] = placeholderPreset ((int) slot); // the file's element replaces the slot whole
    // Works on the merged copy, so a refusal here leaves the user slots as they were.
    if (!applyUserBankXml (*read.document, merged))
        return {false, "IMPORT REFUSED: NOT A USER BANK"};

    // Only slots from the file are passed on. Passing all of them would mark this instance's other
    // copies as saved and overwrite what another instance wrote there.
    std::vector<std::pair<int, Preset>> slots;
    for (size_t slot = 0; slot < held.size(); ++slot)
        if (held.test (slot))
            slots.emplace_back ((int) slot, merged[slot]);
    auto result = storeUserSlots (slots);
    // A message from the bank write, such as "OLD BANK KEPT", takes precedence over the count.
    if (result.saved && result.message.isEmpty())
        result.message = juce::String ((int) held.count()) + " USER PROGRAMS IMPORTED";
    return result;
}

PresetManager::SaveResult PresetManager::renameUserSlot (int slot, const juce::String& requestedName)
{
    slot = juce::jlimit (0, numUserPresets - 1, slot);
    // Works on a copy of the whole slot, so its values and pattern stay, and an empty slot stays
    // empty under its new name.
    auto preset = getPreset (numFactoryPresets + slot);
    preset.name = cleanName (slot, requestedName);
    return storeUserSlots ({{slot, std::move (preset)}});
}

PresetManager::SaveResult PresetManager::deleteUserSlot (int slot)
{
    slot = juce::jlimit (0, numUserPresets - 1, slot);
    // Deleting stores a placeholder like any other preset, so a failed write brings the old
    // program back.
    return storeUserSlots ({{slot, placeholderPreset (slot)}});
}

PresetManager::SaveResult
PresetManager::writeBankKeepingOthers (const std::bitset<numUserPresets>& savedSlots)
{
    // Reported as saved, so the callers keep their change in memory.
    if (bankFolder == juce::File())
        return {true, {}};

    std::vector<Preset> memory;
    {
        const juce::ScopedLock lock (presetLock);
        memory = userPresets;
    }
    // Slots saved by other instances since this one read the file win over this instance's copies;
    // only the slot just saved comes from memory.
    const auto written = saveSlotsToUserBankFile (userBankFile (bankFolder), savedSlots, memory);
    if (!written.written)
        return {false, written.failure};

    juce::String message;
    if (written.keptAs.isNotEmpty())
        message = "OLD BANK KEPT: " + written.keptAs;
    // The notice describes the bank as it was read. It is cleared only after a successful write
    // and stays after a failed one.
    const juce::ScopedLock lock (presetLock);
    bankNotice.clear();
    return {true, message};
}

void PresetManager::loadUserBank()
{
    if (bankFolder == juce::File())
        return;

    // The document is applied to a copy, so one that is refused partway leaves the slots
    // unchanged.
    std::vector<Preset> loaded;
    {
        const juce::ScopedLock lock (presetLock);
        loaded = userPresets;
    }
    const auto read = readUserBank (userBankFile (bankFolder));
    const bool applied = read.document != nullptr && applyUserBankXml (*read.document, loaded);

    // The notice and the slots change under one lock. The notice is stored even when the bank was
    // applied, as a bank can be recovered and still have something to report.
    const juce::ScopedLock lock (presetLock);
    bankNotice = read.problem;
    if (applied)
        userPresets = std::move (loaded);
}

juce::String PresetManager::userBankNotice() const
{
    const juce::ScopedLock lock (presetLock);
    return bankNotice;
}

void PresetManager::setCurrentIndex (int program) noexcept
{
    currentIndex.store (limitProgram (program));
}
} // namespace morvel
