/*
 * Translates between the host's view of parameters (ids, plain values, texts, events) and the
 * framework's normalised ones. Host events are looked up by id, clamped, normalised and set with a
 * thread-local flag raised, so that the listener callback they cause is not echoed. Changes from
 * elsewhere reach the listener callbacks, which raise atomic flags on the entry and then a common
 * flag; pushChangesToHost later collects them as events. The flags carry no values, so several
 * changes between two pushes leave as one event with the latest value.
 */
#include "ClapParameters.h"

#include "../../params/ValueParse.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morvel::clap
{
namespace
{
// Set while a host's value is being applied, so that the change is not sent back to the host.
thread_local bool applyingHostValue = false;

// The capacity counts bytes with the terminator, so long text is cut to fit.
void copyText (const juce::String& text, char* destination, size_t capacity)
{
    if (destination == nullptr || capacity == 0)
        return;
    text.copyToUTF8 (destination, capacity);
}
} // namespace

clap_id ClapParameters::idOf (const juce::String& parameterId) noexcept
{
    // The cast comes before the mask: a hash of -1 turns into 0xffffffff and then 0x7fffffff.
    // Hosts keep these ids in their projects, so another formula would detach saved automation.
    return (clap_id) parameterId.hashCode() & 0x7fffffffu;
}

ClapParameters::ClapParameters (juce::AudioProcessor& p) : processor (p)
{
    const auto& all = processor.getParameters();
    // Parameters that are not ranged keep -1 and get no entry, so a processor index and a host
    // index can differ.
    entryOfIndex.assign ((size_t) all.size(), -1);
    for (auto* parameter : all)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            // Held by pointer because an entry contains atomics, which cannot be moved when the
            // vector grows.
            auto entry = std::make_unique<Entry>();
            entry->parameter = ranged;
            entry->id = idOf (ranged->getParameterID());
            entryOfIndex[(size_t) ranged->getParameterIndex()] = (int) entries.size();
            entries.push_back (std::move (entry));
        }
    // Comes last, so that a callback finds both tables complete.
    processor.addListener (this);
}

ClapParameters::~ClapParameters()
{
    processor.removeListener (this);
}

const ClapParameters::Entry* ClapParameters::find (clap_id id) const noexcept
{
    for (const auto& entry : entries)
        if (entry->id == id)
            return entry.get();
    return nullptr;
}

double ClapParameters::plainOf (const Entry& entry, float normalised) const
{
    return (double) entry.parameter->convertFrom0to1 (normalised);
}

float ClapParameters::normalisedOf (const Entry& entry, double plain) const
{
    const auto& range = entry.parameter->getNormalisableRange();
    // NaN and infinities have no place in the range; the current value stands in for them.
    if (!std::isfinite (plain))
        return entry.parameter->getValue();
    // Clamped in the plain unit first: for a range of 20 to 20000, an input of 50000 becomes 20000
    // and so 1.0.
    const auto limited = juce::jlimit ((double) range.start, (double) range.end, plain);
    return entry.parameter->convertTo0to1 ((float) limited);
}

bool ClapParameters::getInfo (uint32_t index, clap_param_info_t& info) const
{
    if (index >= entries.size())
        return false;
    const auto& entry = *entries[index];
    const auto* parameter = entry.parameter;
    // Zeroing also leaves module as an empty string, meaning no group.
    std::memset (&info, 0, sizeof (info));
    info.id = entry.id;
    info.flags = CLAP_PARAM_IS_AUTOMATABLE;
    if (parameter->isDiscrete())
        info.flags |= CLAP_PARAM_IS_STEPPED;
    if (dynamic_cast<const juce::AudioParameterChoice*> (parameter) != nullptr ||
        dynamic_cast<const juce::AudioParameterBool*> (parameter) != nullptr)
        info.flags |= CLAP_PARAM_IS_ENUM;
    info.cookie = nullptr;
    copyText (parameter->getName (CLAP_NAME_SIZE - 1), info.name, sizeof (info.name));
    const auto& range = parameter->getNormalisableRange();
    info.min_value = range.start;
    info.max_value = range.end;
    // The framework keeps the default normalised, while the host expects it in the unit of
    // min_value and max_value.
    info.default_value = plainOf (entry, parameter->getDefaultValue());
    return true;
}

bool ClapParameters::getValue (clap_id id, double& value) const
{
    const auto* entry = find (id);
    if (entry == nullptr)
        return false;
    value = plainOf (*entry, entry->parameter->getValue());
    return true;
}

bool ClapParameters::valueToText (clap_id id, double value, char* text, uint32_t capacity) const
{
    const auto* entry = find (id);
    if (entry == nullptr || text == nullptr || capacity == 0 || !std::isfinite (value))
        return false;
    // One place is kept for the terminator. The framework's limit counts characters, so copyText
    // still has to bound the bytes.
    copyText (entry->parameter->getText (normalisedOf (*entry, value), (int) capacity - 1), text, capacity);
    return true;
}

bool ClapParameters::textToValue (clap_id id, const char* text, double& value) const
{
    const auto* entry = find (id);
    if (entry == nullptr || text == nullptr)
        return false;
    // The host's text is bytes, and the framework's strings read bytes that are not UTF-8 past their end:
    // such a text is no value.
    if (!juce::CharPointer_UTF8::isValidString (text, (int) std::min (std::strlen (text), (size_t) 1 << 20)))
        return false;
    // The parameter model's own reading, which also says when a text is no value at all.
    if (const auto* spec = findParamSpec (entry->parameter->getParameterID().toRawUTF8()))
    {
        const auto typed = parseParamValue (*spec, juce::String::fromUTF8 (text));
        if (!typed)
            return false;
        const auto& range = entry->parameter->getNormalisableRange();
        // A typed number outside the range is moved to the nearer end instead of being refused.
        value = typedValueForHost (*spec, juce::jlimit (range.start, range.end, *typed));
        return true;
    }
    const auto normalised = entry->parameter->getValueForText (juce::String::fromUTF8 (text));
    if (!std::isfinite (normalised))
        return false;
    // Parameters without a spec take the framework's parser, whose normalised result is converted
    // back to the plain unit.
    value = plainOf (*entry, normalised);
    return true;
}

void ClapParameters::applyHostEvent (const clap_event_header_t& event)
{
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID || event.type != CLAP_EVENT_PARAM_VALUE ||
        event.size < sizeof (clap_event_param_value_t))
        return;
    // Valid only after the type and size checks above.
    const auto& change = reinterpret_cast<const clap_event_param_value_t&> (event);
    const auto* entry = find (change.param_id);
    if (entry == nullptr || !std::isfinite (change.value))
        return;
    const auto normalised = normalisedOf (*entry, change.value);
    // An equal value ends here, without notifying the listeners.
    if (entry->parameter->getValue() == normalised)
        return;
    // The listener runs inside the next call on this same thread, so a thread-local flag is
    // enough, and a change made on another thread meanwhile is still reported.
    applyingHostValue = true;
    entry->parameter->setValueNotifyingHost (normalised);
    applyingHostValue = false;
}

void ClapParameters::pushChangesToHost (const clap_output_events_t* out)
{
    // Lowered before the entries are read: a change that arrives during the loop raises it again
    // and is found by the next call.
    if (!changesPending.exchange (false) || out == nullptr || out->try_push == nullptr)
        return;
    for (auto& entry : entries)
    {
        // Begin, value, end: the order puts the value inside its gesture.
        if (entry->gestureBegan.exchange (false))
        {
            clap_event_param_gesture_t gesture{};
            gesture.header = {sizeof (gesture), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_GESTURE_BEGIN,
                              0};
            gesture.param_id = entry->id;
            out->try_push (out, &gesture.header);
        }
        if (entry->valueChanged.exchange (false))
        {
            clap_event_param_value_t value{};
            value.header = {sizeof (value), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
            value.param_id = entry->id;
            value.note_id = -1;
            value.port_index = -1;
            value.channel = -1;
            value.key = -1;
            value.value = plainOf (*entry, entry->parameter->getValue());
            out->try_push (out, &value.header);
        }
        if (entry->gestureEnded.exchange (false))
        {
            clap_event_param_gesture_t gesture{};
            gesture.header = {sizeof (gesture), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_GESTURE_END, 0};
            gesture.param_id = entry->id;
            out->try_push (out, &gesture.header);
        }
    }
}

void ClapParameters::changed()
{
    // Callers raise the entry's flag first. The other way round, a push in between could lower
    // this flag without seeing the entry, and the change would wait for the next one.
    changesPending.store (true);
    // Off the audio thread while the host is not processing, the host is asked for a flush; during
    // processing the change leaves with the next block.
    if (!processing.load() && onChangeWhileIdle != nullptr &&
        juce::MessageManager::existsAndIsCurrentThread())
        onChangeWhileIdle();
}

void ClapParameters::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    if (applyingHostValue || index < 0 || index >= (int) entryOfIndex.size() ||
        entryOfIndex[(size_t) index] < 0)
        return;
    entries[(size_t) entryOfIndex[(size_t) index]]->valueChanged.store (true);
    changed();
}

void ClapParameters::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (index < 0 || index >= (int) entryOfIndex.size() || entryOfIndex[(size_t) index] < 0)
        return;
    entries[(size_t) entryOfIndex[(size_t) index]]->gestureBegan.store (true);
    changed();
}

void ClapParameters::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (index < 0 || index >= (int) entryOfIndex.size() || entryOfIndex[(size_t) index] < 0)
        return;
    entries[(size_t) entryOfIndex[(size_t) index]]->gestureEnded.store (true);
    changed();
}
} // namespace morvel::clap
