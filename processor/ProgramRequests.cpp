/*
 * Keeps the one waiting request as a single 64-bit word, so it is published, dropped or taken in
 * one atomic step and no thread sees half of it. Edited rows are bits beside it that count only
 * while a request waits. Acknowledged serials are tracked apart, as the latest one reached.
 */
#include "ProgramRequests.h"

namespace morvel
{
namespace
{
constexpr uint64_t tellBit = uint64_t{1} << 16;

/** Serials wrap: a is at or after b when it is less than half the counter ahead of b. */
bool atOrAfter (uint32_t a, uint32_t b) noexcept
{
    // The difference wraps with the counter: 2 against 0xfffffffe gives 4, so 2 is later.
    return (int32_t) (a - b) >= 0;
}
} // namespace

uint32_t ProgramRequests::request (int newProgram, Kind kind) noexcept
{
    uint32_t serial = lastSerial.fetch_add (1) + 1;
    if (serial == noSerial)
        serial = lastSerial.fetch_add (1) + 1;
    // The edits remembered so far belong to the request being replaced.
    for (auto& word : edited)
        word.store (0);
    // Serial 3, program 5 and tellOfProgram give 0x0000000300010005. The serial is never 0, so the
    // word never equals none.
    waiting.store (((uint64_t) serial << 32) | (kind == Kind::tellOfProgram ? tellBit : 0) |
                   (uint64_t) (newProgram & 0xffff));
    return serial;
}

uint32_t ProgramRequests::cancel() noexcept
{
    return (uint32_t) (waiting.exchange (none) >> 32);
}

void ProgramRequests::noteEdit (int row) noexcept
{
    if (row < 0 || row >= maxParameters || !isWaiting())
        return;
    edited[(size_t) (row / wordBits)].fetch_or (std::uint64_t{1} << (row % wordBits));
}

ProgramRequests::ParameterSet ProgramRequests::editedRows() const noexcept
{
    ParameterSet rows;
    // Neither cancel nor take clears the bits, so without a waiting request they are leftovers.
    if (!isWaiting())
        return rows;
    for (int row = 0; row < maxParameters; ++row)
        if ((edited[(size_t) (row / wordBits)].load() >> (row % wordBits)) & 1u)
            rows.set ((size_t) row);
    return rows;
}

std::optional<ProgramRequests::Request> ProgramRequests::take() noexcept
{
    const uint64_t taken = waiting.exchange (none);
    if (taken == none)
        return std::nullopt;

    Request result{(int) (taken & 0xffff),
                   (taken & tellBit) != 0 ? Kind::tellOfProgram : Kind::applyProgram,
                   (uint32_t) (taken >> 32),
                   {}};
    for (int row = 0; row < maxParameters; ++row)
        if ((edited[(size_t) (row / wordBits)].load() >> (row % wordBits)) & 1u)
            result.editedSince.set ((size_t) row);
    return result;
}

void ProgramRequests::acknowledge (uint32_t serial) noexcept
{
    if (serial == noSerial)
        return;
    uint32_t current = acknowledged.load();
    // A failed exchange reloads current and the test runs again, so a late acknowledgement of 5
    // never replaces 7.
    while ((current == noSerial || !atOrAfter (current, serial)) &&
           !acknowledged.compare_exchange_weak (current, serial))
    {
    }
}

bool ProgramRequests::isAcknowledged (uint32_t serial) const noexcept
{
    const uint32_t current = acknowledged.load();
    return serial == noSerial || (current != noSerial && atOrAfter (current, serial));
}
} // namespace morvel
