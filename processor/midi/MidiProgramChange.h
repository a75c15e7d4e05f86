#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace morvel
{
/** Program change messages, when the user turns them on: they select programs 0 to 127 of the bank
    that bank select (controller 0) chose last, 0 for programs 0-127 and 1 for 128-199. Off, program
    change and bank select mean nothing, as before. */
class MidiProgramChange
{
public:
    static constexpr int noProgram = -1;

    /** Any thread. */
    void setEnabled (bool on) noexcept { enabled.store (on); }
    bool isEnabled() const noexcept { return enabled.load(); }

    /** Audio thread, messages in order: the program a program change selects (noProgram for any other
        message, or when off); a bank select is remembered for the program changes after it. */
    int programOf (const juce::MidiMessage& message) noexcept;

private:
    std::atomic<bool> enabled{false};
    int bank = 0; // audio thread only
};
} // namespace morvel
