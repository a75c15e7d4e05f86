#include "ProgramValueTable.h"

#include "../params/EngineParamsFromTable.h"
#include "../params/ParamSpecs.h"

namespace morvel
{
namespace
{
/** The raw value the tree's adapter holds after the preset manager sets plain on the parameter: the
    range normalises it, the parameter stores it (a switch keeps the normalised form, the others snap the
    plain value) and the adapter reads the stored value back through the parameter's own conversions. */
float rawValueAfterSetting (const juce::RangedAudioParameter& parameter, float plain) noexcept
{
    // As the preset manager sets it: a stored value outside the range is limited to it first.
    const auto& range = parameter.getNormalisableRange();
    const float normalised = range.convertTo0to1 (juce::jlimit (range.start, range.end, plain));
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return parameter.convertFrom0to1 (normalised);
    const float stored = parameter.convertFrom0to1 (normalised);
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (stored));
}
} // namespace

EngineParams ProgramValues::engineParams() const noexcept
{
    EngineParams params;
    auto value = fieldValues.begin();
    fillEngineParamsInOrder (params, [&value] { return *value++; });
    return params;
}

ProgramValues programValuesOf (const Preset& preset, juce::AudioProcessorValueTreeState& parameters)
{
    ProgramValues values;
    const auto& specs = paramSpecs();
    const auto rows = rowsOfEngineFields (specs);
    for (size_t field = 0; field < rows.size(); ++field)
    {
        const int row = rows[field];
        if (row < 0)
            continue; // read as the missing field's zero by the snapshot too
        const auto& spec = specs[(size_t) row];
        const auto* parameter = parameters.getParameter (spec.id);
        if (parameter == nullptr)
            continue;
        const auto found = preset.values.find (spec.id);
        values.fieldValues[field] =
            rawValueAfterSetting (*parameter, found != preset.values.end() ? found->second : spec.def);
    }
    values.pattern = preset.pattern;
    return values;
}

ProgramValueTable::ProgramValueTable() : slots (std::make_unique<Slot[]> ((size_t) numPrograms)) {}

void ProgramValueTable::store (int program, const ProgramValues& values) noexcept
{
    if (program < 0 || program >= numPrograms)
        return;
    const std::lock_guard<std::mutex> writers (writerLock);
    auto& slot = slots[(size_t) program];
    const int target = 1 - slot.current.load (std::memory_order_relaxed);
    auto& copy = slot.copies[(size_t) target];

    copy.sequence.fetch_add (1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    for (size_t f = 0; f < values.fieldValues.size(); ++f)
        copy.fieldValues[f].store (values.fieldValues[f], std::memory_order_relaxed);
    for (size_t i = 0; i < 16; ++i)
    {
        copy.stepFlags[i].store (values.pattern.stepFlags[i], std::memory_order_relaxed);
        copy.stepSemis[i].store (values.pattern.stepSemis[i], std::memory_order_relaxed);
    }
    copy.sequence.fetch_add (1, std::memory_order_release);
    slot.current.store (target, std::memory_order_release);
}

bool ProgramValueTable::readWhole (const Copy& copy, ProgramValues& out) noexcept
{
    const uint32_t before = copy.sequence.load (std::memory_order_acquire);
    if ((before & 1u) != 0)
        return false;
    for (size_t f = 0; f < out.fieldValues.size(); ++f)
        out.fieldValues[f] = copy.fieldValues[f].load (std::memory_order_relaxed);
    for (size_t i = 0; i < 16; ++i)
    {
        out.pattern.stepFlags[i] = copy.stepFlags[i].load (std::memory_order_relaxed);
        out.pattern.stepSemis[i] = copy.stepSemis[i].load (std::memory_order_relaxed);
    }
    std::atomic_thread_fence (std::memory_order_acquire);
    return copy.sequence.load (std::memory_order_relaxed) == before;
}

void ProgramValueTable::read (int program, ProgramValues& out) const noexcept
{
    const auto& slot = slots[(size_t) juce::jlimit (0, numPrograms - 1, program)];
    // The writer only ever writes the copy the reader is not pointed at; a read that overlaps a write
    // means the writer has moved on twice since, and the other copy is then whole.
    int index = slot.current.load (std::memory_order_acquire);
    while (!readWhole (slot.copies[(size_t) index], out))
        index = 1 - index;
}
} // namespace morvel
