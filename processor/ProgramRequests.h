#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <optional>

namespace morvel
{
/** A program change asked for where it cannot be applied (the audio thread), waiting for a thread that
    may lock and allocate. Lock-free and allocation-free on every side: the latest request wins, a newer
    program change or a state restore drops it, and parameters edited while it waits are remembered so
    that applying it late never undoes those edits. */
class ProgramRequests
{
public:
    static constexpr int maxParameters = 128;
    using ParameterSet = std::bitset<maxParameters>;

    struct Request
    {
        int program;
        ParameterSet editedSince; ///< parameter table rows edited after the request was made
    };

    /** Replaces any waiting request. */
    void request (int program) noexcept;
    /** Drops the waiting request, if any. */
    void cancel() noexcept;
    /** Remembers an edit of the row, if a request is waiting. */
    void noteEdit (int row) noexcept;
    bool isWaiting() const noexcept { return program.load() != none; }
    /** Removes and returns the waiting request. */
    std::optional<Request> take() noexcept;

private:
    static constexpr int none = -1;
    static constexpr int wordBits = 64;

    std::atomic<int> program{none};
    std::array<std::atomic<std::uint64_t>, maxParameters / wordBits> edited{};
};
} // namespace morvel
