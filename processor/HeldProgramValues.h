#pragma once

#include "ProgramRequests.h"
#include "ProgramValueTable.h"

#include <array>
#include <bitset>

namespace morvel
{
/** Audio thread only: the values of a program the audio thread applied, played in place of the parameter
    tree's until the tree holds them (the request's serial is acknowledged). A field whose parameter is
    edited meanwhile goes back to the tree at once, so the edit is heard; no field ever jumps back to the
    values from before the program change. */
class HeldProgramValues
{
public:
    HeldProgramValues();

    void hold (const ProgramValues& values, uint32_t serial) noexcept;
    /** Once per block, before the tree is read. */
    void update (const ProgramRequests& requests) noexcept;
    bool isHolding() const noexcept { return holding; }
    /** The value the snapshot takes for the engine field, given the tree's. */
    float valueFor (size_t field, float treeValue) const noexcept
    {
        return held.test (field) ? values.fieldValues[field] : treeValue;
    }

private:
    std::array<int, engineFieldCount> rowOfField{};
    ProgramValues values;
    std::bitset<engineFieldCount> held;
    uint32_t serial = ProgramRequests::noSerial;
    bool holding = false;
};
} // namespace morvel
