#pragma once

#include "engine/EngineParams.h"

#include <cstddef>
#include <cstdint>

namespace morvel
{
/** One enumerator per EngineParams field, in the fields' declaration order: how a parameter row names
    the field it feeds, so a misspelt field fails to compile instead of reading as a silent zero. */
enum class EngineField : uint8_t
{
#define MORVEL_ENGINE_FIELD_ENUMERATOR(kind, name) name,
    MORVEL_ENGINE_PARAM_FIELDS (MORVEL_ENGINE_FIELD_ENUMERATOR)
#undef MORVEL_ENGINE_FIELD_ENUMERATOR
};

constexpr size_t engineFieldCount = 0
#define MORVEL_COUNT_ENGINE_FIELD(kind, name) +1
    MORVEL_ENGINE_PARAM_FIELDS (MORVEL_COUNT_ENGINE_FIELD)
#undef MORVEL_COUNT_ENGINE_FIELD
    ;

/** Writes a raw parameter value into one field, converted as the field's kind says. */
using EngineFieldSetter = void (*) (EngineParams&, float) noexcept;
EngineFieldSetter engineFieldSetter (EngineField field) noexcept;
} // namespace morvel
