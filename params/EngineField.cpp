/*
 * Maps an EngineField number to a function that converts a raw float and stores it in that field,
 * through a table built from the field list.
 */
#include "EngineField.h"

#include "EngineParamsFromTable.h"

namespace morvel
{
namespace
{
#define MORVEL_ENGINE_FIELD_SETTER(kind, name)                                                               \
    [] (EngineParams& p, float v) noexcept { p.name = engine_param_conversion::to##kind (v); },
constexpr EngineFieldSetter fieldSetters[] = {MORVEL_ENGINE_PARAM_FIELDS (MORVEL_ENGINE_FIELD_SETTER)};
#undef MORVEL_ENGINE_FIELD_SETTER

void ignoreValue (EngineParams&, float) noexcept {}
} // namespace

EngineFieldSetter engineFieldSetter (EngineField field) noexcept
{
    // The range check keeps an out-of-range number from indexing past the table.
    return (size_t) field < engineFieldCount ? fieldSetters[(size_t) field] : ignoreValue;
}
} // namespace morvel
