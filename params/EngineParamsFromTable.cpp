/*
 * Links parameter rows to engine fields, as an index lookup and as a default patch.
 */
#include "EngineParamsFromTable.h"

namespace morvel
{
std::array<int, engineFieldCount> rowsOfEngineFields (const std::vector<ParamSpec>& rows)
{
    std::array<int, engineFieldCount> rowOfField;
    rowOfField.fill (-1);
    for (size_t row = 0; row < rows.size(); ++row)
    {
        const auto field = (size_t) rows[row].field;
        // The first row naming a field keeps it; later duplicates and out-of-range fields are
        // skipped.
        if (field < engineFieldCount && rowOfField[field] < 0)
            rowOfField[field] = (int) row;
    }
    return rowOfField;
}

EngineParams defaultEngineParams()
{
    EngineParams params;
    fillEngineParamsFromRows (params, [] (Param row) { return paramSpec (row).def; });
    return params;
}
} // namespace morvel
