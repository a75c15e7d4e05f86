/*
 * Keeps one pending program number and a bit per edited row in atomics; take hands both over
 * together.
 */
#include "ProgramRequests.h"

namespace morvel
{
void ProgramRequests::request (int newProgram) noexcept
{
    // The edits remembered so far belong to the request being replaced.
    for (auto& word : edited)
        word.store (0);
    // Stored after the clearing, which would otherwise wipe edits noted for the new request.
    program.store (newProgram);
}

void ProgramRequests::cancel() noexcept
{
    program.store (none);
}

void ProgramRequests::noteEdit (int row) noexcept
{
    if (row < 0 || row >= maxParameters || !isWaiting())
        return;
    // Row 70 is bit 6 of word 1.
    edited[(size_t) (row / wordBits)].fetch_or (std::uint64_t{1} << (row % wordBits));
}

std::optional<ProgramRequests::Request> ProgramRequests::take() noexcept
{
    const int taken = program.exchange (none);
    if (taken == none)
        return std::nullopt;

    Request result{taken, {}};
    for (int row = 0; row < maxParameters; ++row)
        if ((edited[(size_t) (row / wordBits)].load() >> (row % wordBits)) & 1u)
            result.editedSince.set ((size_t) row);
    return result;
}
} // namespace morvel
