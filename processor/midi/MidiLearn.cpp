/*
 * Turns controller messages into parameter moves. On the audio thread applyController finds the
 * controller's parameter, reads the raw value from a table built in the constructor, writes it to
 * the engine parameters and leaves it in an atomic slot. Until notifyHost hands that value to the
 * host on the message thread, takePending and applyPending lay it over the parameters read for a
 * block. Both threads share the controller map as single atomic entries.
 */
#include "MidiLearn.h"

#include "../../params/ParamSpecs.h"

#include <cstring>

namespace morvel
{
namespace
{
void ignoreValue (EngineParams&, float) {}

// Copies the bit pattern instead of converting the number, so the float fits a slot's low half
// unchanged: 1.0f becomes 0x3f800000.
uint32_t bitsOf (float v) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    return bits;
}

float floatOf (uint32_t bits) noexcept
{
    float v;
    std::memcpy (&v, &bits, sizeof v);
    return v;
}
} // namespace

MidiLearn::MidiLearn (std::vector<juce::RangedAudioParameter*> tableParameters)
    : parameters (std::move (tableParameters))
{
    // takePending and applyPending index Pending's fixed arrays by parameter, so there may be at
    // most 128 parameters.
    jassert (parameters.size() <= Pending{}.value.size());
    for (auto& entry : target)
        entry.store (none);
    pendingForHost = std::make_unique<std::atomic<uint64_t>[]> (parameters.size());
    for (size_t p = 0; p < parameters.size(); ++p)
    {
        pendingForHost[p].store (0);
        const auto* spec = findParamSpec (parameters[p]->getParameterID().toRawUTF8());
        setters.push_back (spec != nullptr ? engineFieldSetter (spec->field) : ignoreValue);
        // Worked out here so that a message costs a lookup, not a range conversion: data 64 gives
        // the raw value at about 0.504, 127 that at 1.0.
        std::array<float, 128> values{};
        for (int data = 0; data < 128; ++data)
            values[(size_t) data] = parameters[p]->convertFrom0to1 ((float) data / 127.0f);
        valueOfData.push_back (values);
    }
}

bool MidiLearn::isLearnable (int controller) noexcept
{
    return controller >= 0 && controller < numControllers && controller != 64 && controller < 120;
}

int MidiLearn::controllerOf (int parameter) const noexcept
{
    for (int c = 0; c < numControllers; ++c)
        if (target[(size_t) c].load() == parameter)
            return c;
    return none;
}

void MidiLearn::startLearning (int parameter) noexcept
{
    learning.store (parameter >= 0 && parameter < numParameters() ? parameter : none);
    changes.fetch_add (1);
}

void MidiLearn::stopLearning() noexcept
{
    learning.store (none);
    changes.fetch_add (1);
}

void MidiLearn::pair (int controller, int parameter) noexcept
{
    // Clears the parameter's old controller first; the store below then replaces what the new
    // controller drove. With 74 driving parameter 3, pairing 20 with 3 empties 74. Both indices
    // must be checked before the call.
    for (auto& entry : target)
        if (entry.load() == parameter)
            entry.store (none);
    target[(size_t) controller].store (parameter);
    changes.fetch_add (1);
}

bool MidiLearn::assign (int controller, int parameter) noexcept
{
    if (!isLearnable (controller) || parameter < 0 || parameter >= numParameters())
        return false;
    pair (controller, parameter);
    return true;
}

void MidiLearn::forget (int parameter) noexcept
{
    for (auto& entry : target)
        if (entry.load() == parameter)
            entry.store (none);
    changes.fetch_add (1);
}

void MidiLearn::clear() noexcept
{
    for (auto& entry : target)
        entry.store (none);
    learning.store (none);
    changes.fetch_add (1);
}

std::unique_ptr<juce::XmlElement> MidiLearn::toXml() const
{
    auto element = std::make_unique<juce::XmlElement> (xmlTag);
    for (int c = 0; c < numControllers; ++c)
    {
        const int p = target[(size_t) c].load();
        if (p < 0 || p >= numParameters())
            continue;
        auto* pairing = element->createNewChildElement ("CC");
        pairing->setAttribute ("number", c);
        pairing->setAttribute ("param", parameters[(size_t) p]->getParameterID());
    }
    return element->getNumChildElements() > 0 ? std::move (element) : nullptr;
}

void MidiLearn::restoreFromXml (const juce::XmlElement* element)
{
    std::array<int, numControllers> restored;
    restored.fill (none);
    if (element != nullptr && element->hasTagName (xmlTag))
        for (const auto* pairing : element->getChildWithTagNameIterator ("CC"))
        {
            const auto numberText = pairing->getStringAttribute ("number").trim();
            if (!numberText.containsOnly ("0123456789") || numberText.isEmpty() || numberText.length() > 3)
                continue;
            const int controller = numberText.getIntValue();
            const auto id = pairing->getStringAttribute ("param");
            int parameter = none;
            for (int p = 0; p < numParameters(); ++p)
                if (parameters[(size_t) p]->getParameterID() == id)
                    parameter = p;
            // The first valid pair in document order wins, for controller and parameter alike.
            // isLearnable comes first because it bounds the index into restored: a text of 999
            // gets this far.
            if (!isLearnable (controller) || parameter == none || restored[(size_t) controller] != none ||
                std::find (restored.begin(), restored.end(), parameter) != restored.end())
                continue;
            restored[(size_t) controller] = parameter;
        }
    for (int c = 0; c < numControllers; ++c)
        target[(size_t) c].store (restored[(size_t) c]);
    learning.store (none);
    changes.fetch_add (1);
}

bool MidiLearn::applyController (int controller, int value, EngineParams& params) noexcept
{
    if (!isLearnable (controller))
        return false;
    int learner = learning.load();
    // The exchange fails if the message thread has stopped learning or chosen another parameter
    // since the load, and nothing is paired then. After a pairing, the lookup below finds it, so
    // the message that teaches also moves the parameter.
    if (learner != none && learning.compare_exchange_strong (learner, none))
        pair (controller, learner);

    const int p = target[(size_t) controller].load();
    if (p < 0 || p >= numParameters())
        return false;
    const float raw = valueOfData[(size_t) p][(size_t) juce::jlimit (0, 127, value)];
    setters[(size_t) p](params, raw);

    // Serial 0 marks an empty slot, so the count steps over it when it wraps. A fresh serial also
    // makes a repeated value differ from the old slot, which lets notifyHost notice the move.
    uint32_t next = serial.fetch_add (1) + 1;
    if (next == 0)
        next = serial.fetch_add (1) + 1;
    // Counted only if the slot was empty: two moves before the host is told share one slot, and
    // the newer value stays.
    const uint64_t before = pendingForHost[(size_t) p].exchange (((uint64_t) next << 32) | bitsOf (raw));
    if ((before >> 32) == 0)
        slotsPending.fetch_add (1);
    return true;
}

void MidiLearn::takePending (Pending& pending) const noexcept
{
    // Most blocks have nothing waiting: skip the scan of every slot.
    const bool any = slotsPending.load() != 0;
    if (!any && !pending.any)
        return; // the arrays already say that nothing waits
    pending.any = any;
    if (!any)
    {
        // Nothing waits any more, so the flags are cleared once and later calls can return early.
        pending.present.fill (false);
        return;
    }
    for (size_t p = 0; p < parameters.size(); ++p)
    {
        // A slot notifyHost has just emptied loses nothing: the parameter was set before the slot
        // was cleared, and the block reads the tree after this call.
        const uint64_t slot = pendingForHost[p].load();
        pending.present[p] = (slot >> 32) != 0;
        pending.value[p] = floatOf ((uint32_t) slot);
    }
}

void MidiLearn::applyPending (const Pending& pending, EngineParams& params) const noexcept
{
    if (!pending.any)
        return;
    for (size_t p = 0; p < parameters.size(); ++p)
        if (pending.present[p])
            setters[p](params, pending.value[p]);
}

void MidiLearn::dropPending() noexcept
{
    if (slotsPending.load() == 0)
        return;
    // The exchange lets only one of this and a concurrent notifyHost clear a filled slot, so the
    // count drops once for it.
    for (size_t p = 0; p < parameters.size(); ++p)
        if ((pendingForHost[p].exchange (0) >> 32) != 0)
            slotsPending.fetch_sub (1);
}

void MidiLearn::notifyHost()
{
    for (size_t p = 0; p < parameters.size(); ++p)
    {
        uint64_t slot = pendingForHost[p].load();
        if ((slot >> 32) == 0)
            continue;
        auto* parameter = parameters[p];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (floatOf ((uint32_t) slot)));
        parameter->endChangeGesture();
        // Cleared only if MIDI has not moved it again meanwhile; then the next call sends that too.
        if (pendingForHost[p].compare_exchange_strong (slot, 0))
            slotsPending.fetch_sub (1);
    }
}
} // namespace morvel
