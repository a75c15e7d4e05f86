/*
 * Lays a program's values over the parameter tree's, field by field: hold() marks every field as
 * held, and update() releases them, together once the serial is acknowledged or singly as their
 * rows are edited.
 */
#include "HeldProgramValues.h"

#include "../params/EngineParamsFromTable.h"

namespace morvel
{
HeldProgramValues::HeldProgramValues() : rowOfField (rowsOfEngineFields (paramSpecs())) {}

void HeldProgramValues::hold (const ProgramValues& newValues, uint32_t newSerial) noexcept
{
    values = newValues;
    serial = newSerial;
    held.set();
    holding = true;
}

void HeldProgramValues::update (const ProgramRequests& requests) noexcept
{
    if (!holding)
        return;
    if (requests.isAcknowledged (serial))
    {
        holding = false;
        held.reset();
        return;
    }
    const auto edited = requests.editedRows();
    if (edited.none())
        return;
    for (size_t field = 0; field < rowOfField.size(); ++field)
    {
        const int row = rowOfField[field];
        // A field with a negative row has no edit to match, so it stays held until the
        // acknowledgement.
        if (row >= 0 && row < (int) edited.size() && edited.test ((size_t) row))
            held.reset (field);
    }
}
} // namespace morvel
