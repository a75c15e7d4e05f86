// The LV2 module's entry point: the framework's descriptor, whose run first reads the host's
// time:Position from the control input and hands it to the processor's transport reader. The framework
// reads only time:beat, which Ardour and jalv do not send (they send time:bar and time:barBeat); its own
// lv2_descriptor is compiled under another name for this (plugin/CMakeLists.txt).

#include "../../processor/HostTransportReader.h"

// The LV2 headers' iteration macros declare their variables in parentheses.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wparentheses")
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

extern "C" const LV2_Descriptor* morvel_framework_lv2_descriptor (uint32_t index);

namespace morvel
{
namespace
{
struct Urids
{
    LV2_URID atomBlank = 0, atomObject = 0, atomSequence = 0, atomInt = 0, atomLong = 0, atomFloat = 0,
             atomDouble = 0, position = 0, frame = 0, speed = 0, bar = 0, barBeat = 0, beat = 0, beatUnit = 0,
             beatsPerBar = 0, beatsPerMinute = 0;
};

/** One instance the framework made: its control input and its processor's transport reader. */
struct Instance
{
    std::atomic<LV2_Handle> handle{nullptr};
    std::atomic<const LV2_Atom_Sequence*> input{nullptr};
    HostTransportReader* reader = nullptr;
    Urids urids;
    HostTimePosition position; ///< this block's, read by the reader inside the framework's run
};

// Instances are found by their handle without a lock (run and connect_port may be called on audio
// threads while another instance is made); only making and deleting them takes the lock. An instance
// beyond the table's room plays with the framework's reading alone.
constexpr size_t tableSize = 512;
// The framework numbers the audio ports first (the two outputs; there is no input), then its control
// input.
constexpr uint32_t controlInputPort = 2;
std::array<Instance, tableSize> instances;
std::mutex instancesLock;

size_t firstSlotFor (LV2_Handle handle)
{
    // Allocations are aligned: the low bits say nothing.
    return (size_t) ((reinterpret_cast<std::uintptr_t> (handle) >> 4) % tableSize);
}

Instance* find (LV2_Handle handle)
{
    if (handle == nullptr)
        return nullptr;
    for (size_t i = 0, slot = firstSlotFor (handle); i < tableSize; ++i, slot = (slot + 1) % tableSize)
        if (instances[slot].handle.load (std::memory_order_acquire) == handle)
            return &instances[slot];
    return nullptr;
}

const LV2_Descriptor& framework()
{
    return *morvel_framework_lv2_descriptor (0);
}

Urids mapUrids (const LV2_Feature* const* features)
{
    const LV2_URID_Map* map = nullptr;
    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map*> ((*feature)->data);
    Urids urids;
    if (map == nullptr)
        return urids;
    const auto id = [map] (const char* uri) { return map->map (map->handle, uri); };
    urids.atomBlank = id (LV2_ATOM__Blank);
    urids.atomObject = id (LV2_ATOM__Object);
    urids.atomSequence = id (LV2_ATOM__Sequence);
    urids.atomInt = id (LV2_ATOM__Int);
    urids.atomLong = id (LV2_ATOM__Long);
    urids.atomFloat = id (LV2_ATOM__Float);
    urids.atomDouble = id (LV2_ATOM__Double);
    urids.position = id (LV2_TIME__Position);
    urids.frame = id (LV2_TIME__frame);
    urids.speed = id (LV2_TIME__speed);
    urids.bar = id (LV2_TIME__bar);
    urids.barBeat = id (LV2_TIME__barBeat);
    urids.beat = id (LV2_TIME__beat);
    urids.beatUnit = id (LV2_TIME__beatUnit);
    urids.beatsPerBar = id (LV2_TIME__beatsPerBar);
    urids.beatsPerMinute = id (LV2_TIME__beatsPerMinute);
    return urids;
}

/** A number atom of any of the four numeric types, as a double. */
std::optional<double> numberOf (const LV2_Atom* atom, const Urids& urids)
{
    if (atom == nullptr)
        return std::nullopt;
    const auto* body = LV2_ATOM_BODY_CONST (atom);
    if (atom->type == urids.atomInt && atom->size >= sizeof (int32_t))
        return (double) *static_cast<const int32_t*> (body);
    if (atom->type == urids.atomLong && atom->size >= sizeof (int64_t))
        return (double) *static_cast<const int64_t*> (body);
    if (atom->type == urids.atomFloat && atom->size >= sizeof (float))
        return (double) *static_cast<const float*> (body);
    if (atom->type == urids.atomDouble && atom->size >= sizeof (double))
        return *static_cast<const double*> (body);
    return std::nullopt;
}

/** The block's last time:Position, as the framework keeps the last; nullptr when there is none. */
const HostTimePosition* readPosition (Instance& instance)
{
    const auto* sequence = instance.input.load (std::memory_order_relaxed);
    const auto& urids = instance.urids;
    if (sequence == nullptr || urids.position == 0 || sequence->atom.type != urids.atomSequence)
        return nullptr;
    const LV2_Atom_Object* last = nullptr;
    int64_t lastFrames = 0;
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wparentheses")
    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (event->body.type != urids.atomObject && event->body.type != urids.atomBlank)
            continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
        if (object->body.otype == urids.position)
        {
            last = object;
            lastFrames = event->time.frames;
        }
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    if (last == nullptr)
        return nullptr;

    const LV2_Atom *frame = nullptr, *speed = nullptr, *bar = nullptr, *barBeat = nullptr, *beat = nullptr,
                   *beatUnit = nullptr, *beatsPerBar = nullptr, *beatsPerMinute = nullptr;
    LV2_Atom_Object_Query query[] = {{urids.frame, &frame},
                                     {urids.speed, &speed},
                                     {urids.bar, &bar},
                                     {urids.barBeat, &barBeat},
                                     {urids.beat, &beat},
                                     {urids.beatUnit, &beatUnit},
                                     {urids.beatsPerBar, &beatsPerBar},
                                     {urids.beatsPerMinute, &beatsPerMinute},
                                     LV2_ATOM_OBJECT_QUERY_END};
    lv2_atom_object_query (last, query);

    auto& position = instance.position;
    position = {};
    position.sampleOffset = lastFrames > 0 ? (int) lastFrames : 0;
    if (frame != nullptr && frame->type == urids.atomLong && frame->size >= sizeof (int64_t))
        position.frame = *static_cast<const int64_t*> (LV2_ATOM_BODY_CONST (frame));
    else if (const auto frameNumber = numberOf (frame, urids))
        position.frame = (int64_t) *frameNumber;
    position.speed = numberOf (speed, urids);
    position.bar = numberOf (bar, urids);
    position.barBeat = numberOf (barBeat, urids);
    position.beat = numberOf (beat, urids);
    position.beatUnit = numberOf (beatUnit, urids);
    position.beatsPerBar = numberOf (beatsPerBar, urids);
    position.beatsPerMinute = numberOf (beatsPerMinute, urids);
    return &position;
}

LV2_Handle instantiate (const LV2_Descriptor* descriptor, double sampleRate, const char* bundlePath,
                        const LV2_Feature* const* features)
{
    const auto& inner = framework();
    auto* handle = inner.instantiate (descriptor, sampleRate, bundlePath, features);
    auto* reader = HostTransportReader::lastMadeOnThisThread();
    if (handle == nullptr || reader == nullptr)
        return handle;

    const std::lock_guard<std::mutex> lock (instancesLock);
    for (size_t i = 0, slot = firstSlotFor (handle); i < tableSize; ++i, slot = (slot + 1) % tableSize)
    {
        auto& instance = instances[slot];
        if (instance.handle.load (std::memory_order_relaxed) != nullptr)
            continue;
        instance.input.store (nullptr, std::memory_order_relaxed);
        instance.reader = reader;
        instance.urids = mapUrids (features);
        instance.handle.store (handle, std::memory_order_release);
        break;
    }
    return handle;
}

void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    if (auto* instance = find (handle); instance != nullptr && port == controlInputPort)
        instance->input.store (static_cast<const LV2_Atom_Sequence*> (data), std::memory_order_relaxed);
    framework().connect_port (handle, port, data);
}

void run (LV2_Handle handle, uint32_t sampleCount)
{
    auto* instance = find (handle);
    if (instance != nullptr)
        instance->reader->setTimePositionForNextBlock (readPosition (*instance));
    framework().run (handle, sampleCount);
    if (instance != nullptr)
        instance->reader->setTimePositionForNextBlock (nullptr);
}

void cleanup (LV2_Handle handle)
{
    {
        const std::lock_guard<std::mutex> lock (instancesLock);
        if (auto* instance = find (handle))
            instance->handle.store (nullptr, std::memory_order_release);
    }
    framework().cleanup (handle);
}
} // namespace
} // namespace morvel

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    const auto* inner = morvel_framework_lv2_descriptor (index);
    if (inner == nullptr)
        return nullptr;
    static const LV2_Descriptor descriptor{inner->URI,      morvel::instantiate,  morvel::connectPort,
                                           inner->activate, morvel::run,          inner->deactivate,
                                           morvel::cleanup, inner->extension_data};
    return &descriptor;
}
