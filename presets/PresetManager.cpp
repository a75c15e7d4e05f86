#include "PresetManager.h"

#include "../params/ParamSpecs.h"
#include "FactoryBank.h"
#include "FactoryData.h"
#include "UserBankFile.h"

namespace morvel
{
namespace
{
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
    if (juce::File::isAbsolutePath (configHome))
        base = juce::File (configHome);
#endif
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
    return {placeholderName (slot), "USER", {}, stockPattern (0)};
}

Preset PresetManager::getPreset (int program) const
{
    const juce::ScopedLock lock (presetLock);
    if (program < 0)
        return factoryPresets[0];
    program = std::min (program, numPrograms - 1);
    return program < numFactoryPresets ? factoryPresets[(size_t) program]
                                       : userPresets[(size_t) (program - numFactoryPresets)];
}

void PresetManager::selectProgram (int program)
{
    selectProgram (program, {});
}

void PresetManager::selectProgram (int program, const TableRows& keep, PatternWrite pattern)
{
    const int index = limitProgram (program);
    if (observer != nullptr)
        observer->programWillApply (index);
    currentIndex.store (index);
    const auto preset = getPreset (index);

    // Applied outside the lock: listeners that are notified may ask for names again.
    const auto& specs = paramSpecs();
    for (size_t row = 0; row < specs.size(); ++row)
    {
        const auto& spec = specs[row];
        auto* parameter = parameters.getParameter (spec.id);
        if (parameter == nullptr || (row < keep.size() && keep.test (row)))
            continue;
        const auto found = preset.values.find (spec.id);
        const float value = found != preset.values.end() ? found->second : spec.def;
        {
            // A stored value outside the range is limited to it, as the parameter would limit it.
            const auto& range = parameters.getParameterRange (spec.id);
            parameter->setValueNotifyingHost (
                range.convertTo0to1 (juce::jlimit (range.start, range.end, value)));
        }
    }
    if (!keepPattern.load() && pattern == PatternWrite::install)
        livePattern->store (preset.pattern);
    if (observer != nullptr)
        observer->programApplied (index);
}

juce::String PresetManager::programName (int program) const
{
    return getPreset (program).name;
}

PresetManager::SaveResult PresetManager::saveToUserSlot (int slot, const juce::String& requestedName)
{
    slot = juce::jlimit (0, numUserPresets - 1, slot);

    auto name = requestedName.trim();
    name = name.isEmpty() ? placeholderName (slot) : name.toUpperCase();
    name = name.substring (0, maxNameLength);

    std::map<std::string, float> values;
    for (const auto& spec : paramSpecs())
        if (auto* parameter = parameters.getParameter (spec.id))
        {
            const auto& range = parameters.getParameterRange (spec.id);
            values[spec.id] = range.snapToLegalValue (
                range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue())));
        }
    const auto pattern = livePattern->load();

    Preset before;
    {
        const juce::ScopedLock lock (presetLock);
        auto& preset = userPresets[(size_t) slot];
        before = preset;
        preset.name = name;
        preset.values = std::move (values);
        preset.pattern = pattern;
    }
    auto result = writeBankKeepingOthers (slot);
    if (!result.saved)
    {
        // The slot shows what the file holds, not a save that did not happen.
        const juce::ScopedLock lock (presetLock);
        userPresets[(size_t) slot] = std::move (before);
        return result;
    }
    if (observer != nullptr)
        observer->programStored (numFactoryPresets + slot);
    currentIndex.store (numFactoryPresets + slot);
    lastSavedSlot.store (slot);
    return result;
}

PresetManager::SaveResult PresetManager::saveUserBank()
{
    return writeBankKeepingOthers (lastSavedSlot.load());
}

PresetManager::SaveResult PresetManager::writeBankKeepingOthers (int savedSlot)
{
    if (bankFolder == juce::File())
        return {true, {}};

    std::vector<Preset> memory;
    {
        const juce::ScopedLock lock (presetLock);
        memory = userPresets;
    }
    // Slots saved by other instances since this one read the file win over this instance's copies;
    // only the slot just saved comes from memory.
    const auto written = saveSlotToUserBankFile (userBankFile (bankFolder), savedSlot, memory);
    if (!written.written)
        return {false, written.failure};

    juce::String message;
    if (written.keptAs.isNotEmpty())
        message = "OLD BANK KEPT: " + written.keptAs;
    const juce::ScopedLock lock (presetLock);
    bankNotice.clear();
    return {true, message};
}

void PresetManager::loadUserBank()
{
    if (bankFolder == juce::File())
        return;

    std::vector<Preset> loaded;
    {
        const juce::ScopedLock lock (presetLock);
        loaded = userPresets;
    }
    const auto read = readUserBank (userBankFile (bankFolder));
    const bool applied = read.document != nullptr && applyUserBankXml (*read.document, loaded);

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
