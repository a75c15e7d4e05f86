#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace morvel
{
/** Bits of a step's flag byte. */
namespace StepFlag
{
constexpr uint8_t Gate = 1;
constexpr uint8_t Accent = 2;
constexpr uint8_t Slide = 4;
} // namespace StepFlag

/** A plain copy of the 32 pattern bytes (what a preset carries). */
struct PatternBytes
{
    std::array<uint8_t, 16> stepFlags{};
    std::array<int8_t, 16> stepSemis{};

    bool operator== (const PatternBytes& other) const noexcept
    {
        return stepFlags == other.stepFlags && stepSemis == other.stepSemis;
    }
    bool operator!= (const PatternBytes& other) const noexcept { return !(*this == other); }
};

/** The live 16-step pattern: 32 independently atomic bytes, shared by the message and audio threads. */
struct AcidPattern
{
    std::array<std::atomic<uint8_t>, 16> stepFlags{};
    std::array<std::atomic<int8_t>, 16> stepSemis{};

    /** Every step a rest with offset 0. */
    AcidPattern() noexcept { store (PatternBytes{}); }

    /** Stores all bytes in the order flag 0, offset 0, flag 1, offset 1, ... */
    void store (const PatternBytes& bytes) noexcept;
    /** Reads all 32 bytes, one by one. */
    PatternBytes load() const noexcept;
};

/** Text form: sixteen "flags:offset" items joined by ';'. */
std::string patternToString (const AcidPattern& pattern);

/** Reads the first sixteen "flags:offset" items (flags masked to 0..7, offsets limited to -24..24). On
    success stores all 32 bytes and returns true; on any malformed item or fewer than sixteen items returns
    false and stores nothing. */
bool patternFromString (AcidPattern& pattern, const std::string& text);
} // namespace morvel
