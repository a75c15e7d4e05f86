#pragma once

// The tests' view of how the parameter rows pair with the engine's fields: the fields' names, a table's
// pairing problems and a fill by field name, each read from the engine's own field list.
#include "params/EngineParamsFromTable.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace morvel
{
/** The field's name as declared in EngineParams; empty outside the list. */
inline const char* engineFieldName (EngineField field) noexcept
{
#define MORVEL_TEST_ENGINE_FIELD_NAME(kind, name) #name,
    static constexpr const char* names[] = {MORVEL_ENGINE_PARAM_FIELDS (MORVEL_TEST_ENGINE_FIELD_NAME)};
#undef MORVEL_TEST_ENGINE_FIELD_NAME
    return (size_t) field < engineFieldCount ? names[(size_t) field] : "";
}

/** Fills every field from rawValue(name), the field's name, converting as the field's kind says. */
template <typename RawValueById>
void fillEngineParams (EngineParams& params, RawValueById&& rawValue) noexcept
{
#define MORVEL_TEST_FILL_ENGINE_FIELD(kind, name)                                                            \
    params.name = engine_param_conversion::to##kind (rawValue (#name));
    MORVEL_ENGINE_PARAM_FIELDS (MORVEL_TEST_FILL_ENGINE_FIELD)
#undef MORVEL_TEST_FILL_ENGINE_FIELD
}

/** What keeps rows and engine fields from pairing one to one: a field no row feeds, a field that two
    rows feed, a row whose field is not one of the engine's or is not named after the row's ID. */
inline std::vector<std::string> engineFieldProblems (const std::vector<ParamSpec>& rows)
{
    std::vector<std::string> problems;
    std::array<int, engineFieldCount> feeds{};
    for (const auto& spec : rows)
    {
        const auto field = (size_t) spec.field;
        if (field >= engineFieldCount)
        {
            problems.push_back (std::string ("parameter '") + spec.id + "' has no engine field");
            continue;
        }
        if (++feeds[field] == 2)
            problems.push_back (std::string ("engine field '") + engineFieldName (spec.field) +
                                "' is fed by more than one parameter");
        if (std::strcmp (engineFieldName (spec.field), spec.id) != 0)
            problems.push_back (std::string ("parameter '") + spec.id + "' feeds engine field '" +
                                engineFieldName (spec.field) + "'");
    }
    for (size_t field = 0; field < engineFieldCount; ++field)
        if (feeds[field] == 0)
            problems.push_back (std::string ("engine field '") + engineFieldName ((EngineField) field) +
                                "' has no parameter");
    return problems;
}
} // namespace morvel
