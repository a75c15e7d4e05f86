#pragma once

#include "EngineField.h"
#include "ParameterRows.h"

#include <juce_core/juce_core.h>
#include <vector>

namespace morvel
{
/** Kind of a parameter row: continuous, whole number, choice, switch. */
enum class ParamKind
{
    Float = 0,
    Int = 1,
    Choice = 2,
    Bool = 3
};

/** How a row's value is shown to the host, on the panel and by the renderer. */
enum class ValueFormat
{
    percent,       ///< "55 %": the value x 100, rounded half away from zero
    signedPercent, ///< "+40 %", "0 %", "-100 %"
    cutoffHertz,   ///< "999 Hz" (whole hertz, cut) below 1 kHz, "2.20 kHz" from there
    rateHertz,     ///< "4.00 Hz"
    seconds,       ///< "350 ms" (rounded) below one second, "1.20 s" from there
    semitones,     ///< "+12 st", "0 st", "-7 st"
    octaves,       ///< "+2 oct", "0 oct", "-1 oct"
    cents,         ///< "+7.0 ct", "0.0 ct", "-5.0 ct"
    tempo,         ///< "128.0 bpm"
    wholeNumber,   ///< "3" (cut)
    choiceLabel,   ///< the choice's label
    onOff          ///< "On" or "Off"
};

/** The labels of a choice row, in index order. */
struct ChoiceLabels
{
    const char* const* names = nullptr;
    int count = 0;

    constexpr ChoiceLabels() = default;
    template <size_t N>
    constexpr ChoiceLabels (const char* const (&list)[N]) noexcept : names (list), count ((int) N)
    {
    }

    /** The label of choice index, or nullptr outside 0 to count - 1. */
    const char* at (int index) const noexcept { return index >= 0 && index < count ? names[index] : nullptr; }
    juce::StringArray toStringArray() const;
};

/** One row of the parameter model: plain constant data. */
struct ParamSpec
{
    const char* id;
    const char* name;
    ParamKind kind;
    float min;
    float max;
    float def;
    float skew;
    ValueFormat format;
    ChoiceLabels labels; ///< Choice only
    EngineField field;   ///< the EngineParams field the value feeds
};

/** One enumerator per row, named by its ID, in host order: how code names a parameter, so a misspelt
    name fails to compile. Its value is the row's index in paramSpecs() and the host's parameter index. */
enum class Param : uint8_t
{
#define MORVEL_PARAM_ENUMERATOR(id, name, value) id,
    MORVEL_PARAMETER_ROWS (MORVEL_PARAM_ENUMERATOR)
#undef MORVEL_PARAM_ENUMERATOR
};

constexpr size_t paramCount = 0
#define MORVEL_COUNT_PARAM(id, name, value) +1
    MORVEL_PARAMETER_ROWS (MORVEL_COUNT_PARAM)
#undef MORVEL_COUNT_PARAM
    ;

/** The row's index: its place in paramSpecs() and the host's parameter index. */
constexpr int paramIndex (Param parameter) noexcept
{
    return (int) parameter;
}

/** The range a continuous row's host parameter moves along: the row's skew, no steps. */
juce::NormalisableRange<float> continuousRange (const ParamSpec& spec);

/** The 68 parameter rows in host order; built once, thread-safely, on first use. */
const std::vector<ParamSpec>& paramSpecs();

/** The row of this parameter. */
const ParamSpec& paramSpec (Param parameter);

/** The row with exactly this ID, or nullptr. */
const ParamSpec* findParamSpec (const char* id) noexcept;
} // namespace morvel
