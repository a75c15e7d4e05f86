#include "ParamSpecs.h"

#include <cstring>
#include <iterator>

namespace morvel
{
namespace
{
using Format = ValueFormat;
using namespace param_labels;

/** A row's value column: everything but its ID, name and field, which the row's name gives. */
struct ValueRule
{
    ParamKind kind;
    float min;
    float max;
    float def;
    float skew;
    ValueFormat format;
    ChoiceLabels labels;
};

constexpr ValueRule continuous (float min, float max, float def, float skew, ValueFormat format)
{
    return {ParamKind::Float, min, max, def, skew, format, {}};
}

constexpr ValueRule whole (int min, int max, int def, ValueFormat format)
{
    return {ParamKind::Int, (float) min, (float) max, (float) def, 1.0f, format, {}};
}

/** Indices 0 to the last label. */
constexpr ValueRule choice (ChoiceLabels labels, int def)
{
    return {ParamKind::Choice,   0.0f,  (float) (labels.count - 1), (float) def, 1.0f,
            Format::choiceLabel, labels};
}

constexpr ValueRule onOff (bool on)
{
    return {ParamKind::Bool, 0.0f, 1.0f, on ? 1.0f : 0.0f, 1.0f, Format::onOff, {}};
}

constexpr ParamSpec row (const char* id, const char* name, ValueRule value, EngineField field)
{
    return {id,        name,       value.kind,   value.min,    value.max,
            value.def, value.skew, value.format, value.labels, field};
}

constexpr ParamSpec rows[] = {
#define MORVEL_PARAM_SPEC(id, name, value) row (#id, name, value, EngineField::id),
    MORVEL_PARAMETER_ROWS (MORVEL_PARAM_SPEC)
#undef MORVEL_PARAM_SPEC
};

constexpr bool isSound (const ParamSpec& spec)
{
    const bool isChoice = spec.kind == ParamKind::Choice;
    return spec.min < spec.max && spec.min <= spec.def && spec.def <= spec.max && spec.skew > 0.0f &&
           isChoice == (spec.format == Format::choiceLabel) && isChoice == (spec.labels.count > 1) &&
           (spec.kind == ParamKind::Bool) == (spec.format == Format::onOff);
}

constexpr bool everyRowIsSound()
{
    for (const auto& spec : rows)
        if (!isSound (spec))
            return false;
    return true;
}
static_assert (everyRowIsSound(),
               "a row's default lies outside its range, or its kind, rule and labels disagree");

/** The conversions EngineParams' field list names. */
enum class FieldKind
{
    Int,
    Rounded,
    Float,
    Bool
};

/** Whether a row's kind is what the field's conversion reads. */
constexpr bool feeds (const ParamSpec& spec, FieldKind field)
{
    switch (spec.kind)
    {
    case ParamKind::Float:
        return field == FieldKind::Float;
    case ParamKind::Int:
        return field == FieldKind::Int || field == FieldKind::Rounded;
    case ParamKind::Choice:
        return field == FieldKind::Int;
    case ParamKind::Bool:
        return field == FieldKind::Bool;
    }
    return false;
}

// Each engine field names the row of its name (a field without a row does not compile); each row names
// the field of its name (ditto); no two rows share a name (the enumerators would clash). So rows and fields
// pair one to one, and here each pair's kinds agree.
#define MORVEL_CHECK_ENGINE_FIELD(kind, name)                                                                \
    static_assert (feeds (rows[(size_t) Param::name], FieldKind::kind),                                      \
                   "row '" #name "' does not convert to its field");
MORVEL_ENGINE_PARAM_FIELDS (MORVEL_CHECK_ENGINE_FIELD)
#undef MORVEL_CHECK_ENGINE_FIELD
static_assert (paramCount == engineFieldCount && std::size (rows) == paramCount);
} // namespace

// Adds the labels in index order, so entry i of the result is the text for parameter value i. A
// count of 0 gives an empty list.
juce::StringArray ChoiceLabels::toStringArray() const
{
    juce::StringArray list;
    for (int i = 0; i < count; ++i)
        list.add (names[i]);
    return list;
}

juce::NormalisableRange<float> continuousRange (const ParamSpec& spec)
{
    return {spec.min, spec.max, 0.0f, spec.skew, false};
}

const std::vector<ParamSpec>& paramSpecs()
{
    // A function-local static: concurrent first callers wait for the one initialisation.
    static const std::vector<ParamSpec> table (std::begin (rows), std::end (rows));
    return table;
}

const ParamSpec& paramSpec (Param parameter)
{
    return paramSpecs()[(size_t) parameter];
}

// Compares IDs one by one from the top, case-sensitively, so the cost grows with the row's
// position. The id must be a valid, terminated string, because strcmp reads it directly. The
// returned pointer refers to the shared table and must not be freed.
const ParamSpec* findParamSpec (const char* id) noexcept
{
    for (const auto& spec : paramSpecs())
        if (std::strcmp (spec.id, id) == 0)
            return &spec;
    // An unknown ID is an ordinary result here, so callers have to test for null before reading
    // the row.
    return nullptr;
}
} // namespace morvel
