#include "EngineParamsFromTable.h"

#include <cstring>

namespace morvel
{
std::array<int, engineFieldCount> rowsOfEngineFields (const std::vector<ParamSpec>& rows)
{
    std::array<int, engineFieldCount> rowOfField;
    rowOfField.fill (-1);
    for (size_t row = 0; row < rows.size(); ++row)
    {
        const auto field = (size_t) rows[row].field;
        if (field < engineFieldCount && rowOfField[field] < 0)
            rowOfField[field] = (int) row;
    }
    return rowOfField;
}

std::vector<std::string> engineFieldProblems (const std::vector<ParamSpec>& rows)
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

EngineParams defaultEngineParams()
{
    EngineParams params;
    fillEngineParamsFromRows (params, [] (Param row) { return paramSpec (row).def; });
    return params;
}
} // namespace morvel
