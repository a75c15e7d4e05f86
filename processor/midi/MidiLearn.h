#pragma once

#include "../../engine/control/LearnedControllers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace morvel
{
/** Which controller moves which parameter. A controller drives at most one parameter and a parameter
    listens to at most one controller; learning either moves the old pairing. Parameters are numbered
    in the parameter table's order.

    Threads: the map is atomic entries that the message thread changes (learn, forget, state) and the
    audio thread reads and, while learning, changes. Values moved by MIDI wait in atomic slots until the
    message thread hands them to the host (notifyHost), and the audio thread's parameter snapshot takes
    them from there meanwhile, so a moved parameter never jumps back. */
class MidiLearn final : public LearnedControllers
{
public:
    static constexpr int numControllers = 128;
    static constexpr int none = -1;
    static constexpr const char* xmlTag = "MIDI_LEARN";

    /** parameters: the tree's parameters in table order (they outlive this object). */
    explicit MidiLearn (std::vector<juce::RangedAudioParameter*> parameters);

    /** Controllers 64 (sustain) and 120 to 127 (channel mode) keep their meaning. */
    static bool isLearnable (int controller) noexcept;

    int numParameters() const noexcept { return (int) parameters.size(); }
    int controllerOf (int parameter) const noexcept;

    /** The next learnable controller message drives this parameter. */
    void startLearning (int parameter) noexcept;
    void stopLearning() noexcept;
    int learningParameter() const noexcept { return learning.load(); }

    /** False, changing nothing, for a controller that cannot be learned or an unknown parameter. */
    bool assign (int controller, int parameter) noexcept;
    void forget (int parameter) noexcept;
    void clear() noexcept;

    /** Grows with every change of the map, from any thread (for views that show it). */
    uint32_t changeCount() const noexcept { return changes.load(); }

    /** <MIDI_LEARN><CC number="74" param="cutoff"/>...</MIDI_LEARN>, or nullptr when nothing is learned. */
    std::unique_ptr<juce::XmlElement> toXml() const;
    /** Replaces the map by the element's pairs (nullptr: no mapping). Unknown parameters, controllers
        that cannot be learned and repeated pairs are skipped. */
    void restoreFromXml (const juce::XmlElement* element);

    // LearnedControllers (audio thread)
    bool applyController (int controller, int value, EngineParams& params) noexcept override;

    /** Audio thread, before the block's parameters are read from the tree: what MIDI moved that the host
        has not taken yet. */
    struct Pending
    {
        std::array<float, 128> value{};
        std::array<bool, 128> present{};
        bool any = false; ///< whether any entry of present is set
    };
    void takePending (Pending& pending) const noexcept;
    /** Audio thread, after the block's parameters are read: puts the pending values in. */
    void applyPending (const Pending& pending, EngineParams& params) const noexcept;
    /** Audio thread, at a program change: what MIDI moved before it is never told (the program's values
        replace it). */
    void dropPending() noexcept;

    /** Message thread: gives the host every value MIDI moved since the last call, so that its
        automation can record it. */
    void notifyHost();

private:
    friend struct MidiLearnInsideView; // the tests' look at the map as the audio thread reads it

    using FieldSetter = void (*) (EngineParams&, float);

    void pair (int controller, int parameter) noexcept;

    std::vector<juce::RangedAudioParameter*> parameters;
    std::vector<FieldSetter> setters;                      ///< per parameter
    std::vector<std::array<float, 128>> valueOfData;       ///< per parameter: the raw value of each data byte
    std::array<std::atomic<int>, numControllers> target{}; ///< controller -> parameter or none
    std::atomic<int> learning{none};
    std::atomic<uint32_t> changes{0};
    /** Per parameter: the raw value's bits in the low half, a nonzero serial in the high half while the
        host has not been told. */
    std::unique_ptr<std::atomic<uint64_t>[]> pendingForHost;
    std::atomic<uint32_t> serial{0};
    std::atomic<int> slotsPending{0}; ///< slots with a nonzero serial; the audio thread's shortcut
};
} // namespace morvel
