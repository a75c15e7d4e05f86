#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/** Kind of a parameter row. */
enum class ParamKind
{
    Float = 0,
    Int = 1,
    Choice = 2,
    Bool = 3
};

/** One row of the parameter table: plain constant data. */
struct ParamSpec
{
    const char* id;
    const char* name;
    ParamKind kind;
    float min;
    float max;
    float def;
    float skew;
    const char* choices; ///< Choice only: labels joined by '|'; nullptr otherwise
};

/** The 68 parameter rows in host order; built once, thread-safely, on first use. */
const std::vector<ParamSpec>& paramSpecs();

/** The row with exactly this ID, or nullptr. */
const ParamSpec* findParamSpec (const char* id) noexcept;

/** Display text of a Float or Int parameter value. */
juce::String formatParamValue (const juce::String& id, float value);

/** x rounded half away from zero, with "+" when positive, "-" when negative, no sign for 0. */
juce::String formatSigned (float x);
