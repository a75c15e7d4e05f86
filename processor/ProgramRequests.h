#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <optional>

namespace morvel
{
/** A program change waiting for a thread that may lock and allocate (the audio thread asks). Lock-free
    and allocation-free on every side: the latest request wins, a newer program change or a state restore
    drops it, and parameters edited while it waits are remembered so that applying it late never undoes
    those edits.

    A request either asks for the whole program to be applied (a host's program change on its audio
    thread), or only for the parameter tree and the host to be told of a program the audio thread already
    plays (a MIDI program change). Each request has a serial; whoever writes the tree for it, or for
    anything newer that drops it, acknowledges that serial afterwards, and until then the audio thread
    keeps playing the values it applied. */
class ProgramRequests
{
public:
    static constexpr int maxParameters = 128;
    using ParameterSet = std::bitset<maxParameters>;
    static constexpr uint32_t noSerial = 0;

    enum class Kind
    {
        applyProgram,  ///< parameters and pattern still to be written
        tellOfProgram, ///< already playing with its pattern: parameters, program number and host to be told
    };

    struct Request
    {
        int program;
        Kind kind;
        uint32_t serial;
        ParameterSet editedSince; ///< parameter table rows edited after the request was made
    };

    /** Replaces any waiting request; returns the new request's serial. */
    uint32_t request (int program, Kind kind = Kind::applyProgram) noexcept;
    /** Drops the waiting request, if any; returns its serial (noSerial when none waited). */
    uint32_t cancel() noexcept;
    /** Remembers an edit of the row, if a request is waiting. */
    void noteEdit (int row) noexcept;
    bool isWaiting() const noexcept { return waiting.load() != none; }
    /** Removes and returns the waiting request. */
    std::optional<Request> take() noexcept;
    /** The rows edited since the waiting request was made (none when nothing waits). */
    ParameterSet editedRows() const noexcept;

    /** After the parameter tree holds what the request of this serial asked for, or something newer. */
    void acknowledge (uint32_t serial) noexcept;
    /** Whether the tree holds what the request of this serial asked for, or something newer. */
    bool isAcknowledged (uint32_t serial) const noexcept;

private:
    static constexpr uint64_t none = 0;
    static constexpr int wordBits = 64;

    // The serial in the high half, the kind and the program in the low half; none while nothing waits.
    std::atomic<uint64_t> waiting{none};
    std::atomic<uint32_t> lastSerial{noSerial};
    std::atomic<uint32_t> acknowledged{noSerial};
    std::array<std::atomic<std::uint64_t>, maxParameters / wordBits> edited{};
};
} // namespace morvel
