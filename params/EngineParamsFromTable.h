#pragma once

#include "ParamSpecs.h"
#include "engine/EngineParams.h"

#include <array>
#include <cmath>
#include <vector>

namespace morvel
{
namespace engine_param_conversion
{
inline int32_t toInt (float v) noexcept
{
    return (int32_t) std::lround (v);
}
inline float toRounded (float v) noexcept
{
    return (float) std::lround (v);
}
inline float toFloat (float v) noexcept
{
    return v;
}
inline bool toBool (float v) noexcept
{
    return v > 0.5f;
}
} // namespace engine_param_conversion

/** Fills every field from rawValue(row), the row of the field's name, converting as the field's kind
    says. No allocation, no search. */
template <typename RawValueOfRow>
void fillEngineParamsFromRows (EngineParams& params, RawValueOfRow&& rawValue) noexcept
{
#define MORVEL_FILL_ENGINE_FIELD_FROM_ROW(kind, name)                                                        \
    params.name = engine_param_conversion::to##kind (rawValue (Param::name));
    MORVEL_ENGINE_PARAM_FIELDS (MORVEL_FILL_ENGINE_FIELD_FROM_ROW)
#undef MORVEL_FILL_ENGINE_FIELD_FROM_ROW
}

/** Fills every field from nextRawValue(), called once per field in declaration order (the order of
    EngineField), converting as the field's kind says. No allocation, no search. */
template <typename NextRawValue>
void fillEngineParamsInOrder (EngineParams& params, NextRawValue&& nextRawValue) noexcept
{
#define MORVEL_FILL_ENGINE_FIELD_IN_ORDER(kind, name)                                                        \
    params.name = engine_param_conversion::to##kind (nextRawValue());
    MORVEL_ENGINE_PARAM_FIELDS (MORVEL_FILL_ENGINE_FIELD_IN_ORDER)
#undef MORVEL_FILL_ENGINE_FIELD_IN_ORDER
}

/** For each engine field in declaration order, the index of the first row that feeds it, or -1. */
std::array<int, engineFieldCount> rowsOfEngineFields (const std::vector<ParamSpec>& rows);

/** The default patch: every field at its row's default (what an empty user slot gives). */
EngineParams defaultEngineParams();
} // namespace morvel
