#pragma once

#include "../engine/EngineParams.h"
#include "../engine/sequencer/AcidPattern.h"
#include "../params/EngineField.h"
#include "../presets/Preset.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace morvel
{
/** One program as the audio thread applies it: the raw value of every engine field, bit for bit what
    the parameter tree holds once the program is written to it, and the pattern it installs. */
struct ProgramValues
{
    std::array<float, engineFieldCount> fieldValues{};
    PatternBytes pattern;

    /** The snapshot the engine plays with these values. */
    EngineParams engineParams() const noexcept;
};

/** What writing the preset to the tree leaves in its raw values (after the range's snapping and its
    normalising round trips), in engine-field order. Message thread. */
ProgramValues programValuesOf (const Preset& preset, juce::AudioProcessorValueTreeState& parameters);

/** Every program's values, for program changes applied on the audio thread. The message thread stores a
    program (at start-up, and when a user slot is saved) into the one of its two copies the audio
    thread is not pointed at, each copy with a sequence counter that is odd while it is written, then
    points the audio thread at it: the audio thread copies a program without a lock and never a torn
    one. */
class ProgramValueTable
{
public:
    static constexpr int numPrograms = 200;

    ProgramValueTable();

    /** Any thread but the audio thread (writers take a lock among themselves). */
    void store (int program, const ProgramValues& values) noexcept;

    /** Audio thread: copies the program (limited to 0..199) into out. No lock, no allocation. */
    void read (int program, ProgramValues& out) const noexcept;

private:
    struct Copy
    {
        std::atomic<uint32_t> sequence{0};
        std::array<std::atomic<float>, engineFieldCount> fieldValues{};
        std::array<std::atomic<uint8_t>, 16> stepFlags{};
        std::array<std::atomic<int8_t>, 16> stepSemis{};
    };
    struct Slot
    {
        std::array<Copy, 2> copies;
        std::atomic<int> current{0};
    };

    static bool readWhole (const Copy& copy, ProgramValues& out) noexcept;

    std::unique_ptr<Slot[]> slots;
    std::mutex writerLock; ///< writers only, never the audio thread
};
} // namespace morvel
