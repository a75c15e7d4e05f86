#pragma once

#include "../engine/EngineParams.h"

#include <cmath>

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

/** Fills every field from rawValue(id), converting as the field's kind says. No allocation. */
template <typename RawValueById>
void fillEngineParams (EngineParams& params, RawValueById&& rawValue) noexcept
{
#define MORVEL_FILL_ENGINE_FIELD(kind, name)                                                                 \
    params.name = engine_param_conversion::to##kind (rawValue (#name));
    MORVEL_ENGINE_PARAM_FIELDS (MORVEL_FILL_ENGINE_FIELD)
#undef MORVEL_FILL_ENGINE_FIELD
}

/** Fills every field from nextRawValue(), called once per field in declaration order (the order of
    fillEngineParams's calls), converting as the field's kind says. No allocation, no search. */
template <typename NextRawValue>
void fillEngineParamsInOrder (EngineParams& params, NextRawValue&& nextRawValue) noexcept
{
#define MORVEL_FILL_ENGINE_FIELD_IN_ORDER(kind, name)                                                        \
    params.name = engine_param_conversion::to##kind (nextRawValue());
    MORVEL_ENGINE_PARAM_FIELDS (MORVEL_FILL_ENGINE_FIELD_IN_ORDER)
#undef MORVEL_FILL_ENGINE_FIELD_IN_ORDER
}

/** The default patch: every field at its table default (what an empty user slot gives). */
EngineParams defaultEngineParams();
