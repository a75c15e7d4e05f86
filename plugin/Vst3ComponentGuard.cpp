/*
 * Stands between the host and the framework's VST3 component so that a saved state is read whole
 * and checked before the framework gets it. guardedVst3Factory hands out one shared
 * GuardedFactory, which asks the framework for the audio component and puts a GuardedComponent in
 * front of it; requests for other classes pass straight through. GuardedComponent forwards its
 * calls, except that setState copies the host's stream, checks the bytes and passes on a
 * StateBytesStream over those same bytes. Lifetimes follow VST3 reference counting: each object
 * starts with one reference for its creator and deletes itself at zero, and Held members then give
 * up the framework's objects.
 */
#include "Vst3ComponentGuard.h"

#include "Vst3ComponentState.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Must be defined before the include below: it limits that header to the SDK's declarations,
// without its implementation sources.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

// The framework's own GetPluginFactory, renamed in its wrapper's compilation (plugin/CMakeLists.txt).
extern "C" Steinberg::IPluginFactory* PLUGIN_API morvelFrameworkVst3Factory();

namespace morvel
{
namespace
{
using namespace Steinberg;

// Compares the 16 bytes of two interface or class ids, so both pointers must point at a full id.
bool sameId (const void* a, const void* b)
{
    return FUnknownPrivate::iidEqual (a, b);
}

/** Holds one reference to an interface and gives it up at the end. */
template <typename Interface>
struct Held
{
    // Open to its owners, which store a reference they were given here directly, without adding
    // one.
    Interface* p = nullptr;
    Held() = default;
    // A copy would release the same reference a second time.
    Held (const Held&) = delete;
    Held& operator= (const Held&) = delete;
    ~Held()
    {
        if (p != nullptr)
            p->release();
    }
    // A successful query already adds the reference that the destructor gives up. Call it once per
    // object, since it overwrites p without releasing what was there.
    bool queryFrom (FUnknown& object)
    {
        return object.queryInterface (Interface::iid, reinterpret_cast<void**> (&p)) == kResultOk &&
               p != nullptr;
    }
};

/** A checked state, handed to the wrapper as a stream over bytes that no longer change. */
class StateBytesStream final : public IBStream, public ISizeableStream
{
public:
    explicit StateBytesStream (std::vector<uint8_t> stateBytes) : bytes (std::move (stateBytes)) {}
    virtual ~StateBytesStream() = default;

    // FUnknown is a base of both interfaces, so the cast has to name one; using IBStream each time
    // also gives the object a single identity. Each successful answer adds a reference for the
    // caller to release.
    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** obj) override
    {
        if (sameId (interfaceId, FUnknown::iid) || sameId (interfaceId, IBStream::iid))
            *obj = static_cast<IBStream*> (this);
        else if (sameId (interfaceId, ISizeableStream::iid))
            *obj = static_cast<ISizeableStream*> (this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override
    {
        // The decremented value is kept in a local because the object may be gone by the time it
        // is returned.
        const auto left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // The cursor never passes the size, so this cannot wrap. With 10 bytes and the cursor at
        // 8, a read of 4 copies 2, and the next copies 0.
        const auto available = bytes.size() - cursor;
        // The sign is tested before the cast, as a negative count would turn into a huge size_t.
        const auto count = numBytes > 0 ? std::min ((size_t) numBytes, available) : 0;
        if (count > 0)
            std::memcpy (buffer, bytes.data() + cursor, count);
        cursor += count;
        if (numBytesRead != nullptr)
            *numBytesRead = (int32) count;
        // Reaching the end is no error; the reader learns of it from the count.
        return kResultTrue;
    }
    // Refused with a count of zero, so the bytes stay the ones that were checked.
    tresult PLUGIN_API write (void*, int32, int32* numBytesWritten) override
    {
        if (numBytesWritten != nullptr)
            *numBytesWritten = 0;
        return kResultFalse;
    }
    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const auto size = (int64) bytes.size();
        // An unknown mode falls to the last branch here but is turned away on the next line,
        // before the cursor moves.
        const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? (int64) cursor : size;
        if (mode != kIBSeekSet && mode != kIBSeekCur && mode != kIBSeekEnd)
            return kInvalidArgument;
        // Clamping keeps the rule that read relies on. With 100 bytes and the cursor at 40,
        // seeking -50 from the current position ends at 0.
        cursor = (size_t) std::clamp (base + pos, int64{0}, size);
        if (result != nullptr)
            *result = (int64) cursor;
        return kResultTrue;
    }
    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;
        *pos = (int64) cursor;
        return kResultTrue;
    }
    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = (int64) bytes.size();
        return kResultTrue;
    }
    tresult PLUGIN_API setStreamSize (int64) override { return kResultFalse; }

private:
    std::vector<uint8_t> bytes;
    // Between 0 and bytes.size(), both included.
    size_t cursor = 0;
    std::atomic<uint32> references{1};
};

/** All of a host's stream, as the wrapper would read it; nothing when it cannot be read or is too large
    to be a state. */
std::optional<std::vector<uint8_t>> readWholeStream (IBStream& stream)
{
    // Reading begins at the stream's start, wherever the host left it; a stream that cannot seek
    // there gives nothing.
    if (stream.seek (0, IBStream::kIBSeekSet, nullptr) != kResultTrue)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    constexpr int32 chunk = 64 * 1024;
    for (;;)
    {
        // Tested before each further chunk, so the buffer grows at most one chunk past the limit.
        // The loop ends normally only after an empty read, so a returned state is never over the
        // limit.
        const auto had = bytes.size();
        if (had > maxVst3ComponentStateBytes)
            return std::nullopt;
        bytes.resize (had + (size_t) chunk);
        // Until nothing more comes, whatever the status says: some hosts report bytes with an error.
        int32 read = 0;
        stream.read (bytes.data() + had, chunk, &read);
        // The count comes from the host, so it is held to what was asked for: -1 counts as 0, and
        // anything above 65536 as 65536. The vector is then cut back to the bytes received.
        bytes.resize (had + (size_t) std::clamp (read, int32{0}, chunk));
        // A short read is not the end; only a read that brings nothing is.
        if (read <= 0)
            break;
    }
    return bytes;
}

/** The framework's audio component as the host sees it: every call goes to it, and a state is checked
    before the wrapper reads it. It answers for each interface the component has, so a host that asks
    one of them for another gets the guard back, never the unguarded component. */
class GuardedComponent final : public Vst::IComponent,
                               public Vst::IAudioProcessor,
                               public Vst::IUnitInfo,
                               public Vst::IConnectionPoint,
                               public Vst::IProcessContextRequirements
{
public:
    /** Takes over the reference to the component; false when it lacks an interface it should have. */
    bool hold (Vst::IComponent* frameworkComponent)
    {
        // Stored before the queries, so the reference is released with the guard even when one of
        // them fails.
        component.p = frameworkComponent;
        // The first failure stops the chain and leaves the later members null. The forwarding
        // methods do not test for null, so a guard for which this returned false may only be
        // released.
        return processor.queryFrom (*component.p) && units.queryFrom (*component.p) &&
               connection.queryFrom (*component.p) && contextRequirements.queryFrom (*component.p);
    }
    virtual ~GuardedComponent() = default;

    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** obj) override
    {
        // Five bases each bring their own FUnknown. Answering it through IComponent every time
        // gives the host one pointer to compare for identity.
        if (sameId (interfaceId, FUnknown::iid) || sameId (interfaceId, IPluginBase::iid) ||
            sameId (interfaceId, Vst::IComponent::iid))
            *obj = static_cast<Vst::IComponent*> (this);
        else if (sameId (interfaceId, Vst::IAudioProcessor::iid))
            *obj = static_cast<Vst::IAudioProcessor*> (this);
        else if (sameId (interfaceId, Vst::IUnitInfo::iid))
            *obj = static_cast<Vst::IUnitInfo*> (this);
        else if (sameId (interfaceId, Vst::IConnectionPoint::iid))
            *obj = static_cast<Vst::IConnectionPoint*> (this);
        else if (sameId (interfaceId, Vst::IProcessContextRequirements::iid))
            *obj = static_cast<Vst::IProcessContextRequirements*> (this);
        else // the framework's private interfaces, which its controller asks for
            return component.p->queryInterface (interfaceId, obj);
        // Reached only for the guard's own interfaces. In the last branch the framework's
        // component has counted the reference itself, and counting it here too would keep the
        // guard alive for good.
        addRef();
        return kResultOk;
    }
    // One count serves all five interfaces, so the guard lives until the host has released the
    // last of them.
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override
    {
        const auto left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    // IComponent, with its one checked call
    tresult PLUGIN_API setState (IBStream* state) override
    {
        if (state == nullptr)
            return kInvalidArgument;
        // The host's stream is read this once. Checking one reading and passing on another would
        // let the two differ.
        auto bytes = readWholeStream (*state);
        // The check answers with a text that describes the fault; an empty one means the state is
        // accepted.
        if (!bytes || vst3ComponentStateFault (bytes->data(), bytes->size()).isNotEmpty())
            return kResultFalse; // refused whole: the plug-in keeps the state it has
        // The bytes are moved, not copied, so the local vector must not be used after this line.
        auto* checked = new StateBytesStream (std::move (*bytes));
        const auto result = component.p->setState (checked);
        // Gives up the creator's reference. The stream goes away here unless the component took a
        // reference of its own, so it must not be deleted directly.
        checked->release();
        return result;
    }
    // From here on the calls are plain forwards: arguments, output references and results pass
    // unchanged, and the framework decides what is valid.
    tresult PLUGIN_API initialize (FUnknown* context) override { return component.p->initialize (context); }
    tresult PLUGIN_API terminate() override { return component.p->terminate(); }
    tresult PLUGIN_API getControllerClassId (TUID classId) override
    {
        return component.p->getControllerClassId (classId);
    }
    tresult PLUGIN_API setIoMode (Vst::IoMode mode) override { return component.p->setIoMode (mode); }
    int32 PLUGIN_API getBusCount (Vst::MediaType type, Vst::BusDirection dir) override
    {
        return component.p->getBusCount (type, dir);
    }
    tresult PLUGIN_API getBusInfo (Vst::MediaType type, Vst::BusDirection dir, int32 index,
                                   Vst::BusInfo& bus) override
    {
        return component.p->getBusInfo (type, dir, index, bus);
    }
    tresult PLUGIN_API getRoutingInfo (Vst::RoutingInfo& inInfo, Vst::RoutingInfo& outInfo) override
    {
        return component.p->getRoutingInfo (inInfo, outInfo);
    }
    tresult PLUGIN_API activateBus (Vst::MediaType type, Vst::BusDirection dir, int32 index,
                                    TBool state) override
    {
        return component.p->activateBus (type, dir, index, state);
    }
    tresult PLUGIN_API setActive (TBool state) override { return component.p->setActive (state); }
    // Saving needs no copy; the framework writes straight into the host's stream.
    tresult PLUGIN_API getState (IBStream* state) override { return component.p->getState (state); }

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements (Vst::SpeakerArrangement* inputs, int32 numIns,
                                           Vst::SpeakerArrangement* outputs, int32 numOuts) override
    {
        return processor.p->setBusArrangements (inputs, numIns, outputs, numOuts);
    }
    tresult PLUGIN_API getBusArrangement (Vst::BusDirection dir, int32 index,
                                          Vst::SpeakerArrangement& arr) override
    {
        return processor.p->getBusArrangement (dir, index, arr);
    }
    tresult PLUGIN_API canProcessSampleSize (int32 symbolicSampleSize) override
    {
        return processor.p->canProcessSampleSize (symbolicSampleSize);
    }
    uint32 PLUGIN_API getLatencySamples() override { return processor.p->getLatencySamples(); }
    tresult PLUGIN_API setupProcessing (Vst::ProcessSetup& setup) override
    {
        return processor.p->setupProcessing (setup);
    }
    tresult PLUGIN_API setProcessing (TBool state) override { return processor.p->setProcessing (state); }
    // Hosts call this on the audio thread, so it stays a bare forward without locks or allocation.
    tresult PLUGIN_API process (Vst::ProcessData& data) override { return processor.p->process (data); }
    uint32 PLUGIN_API getTailSamples() override { return processor.p->getTailSamples(); }

    // IUnitInfo
    int32 PLUGIN_API getUnitCount() override { return units.p->getUnitCount(); }
    // The unit calls use the pointer that hold queried, since IUnitInfo is an interface separate
    // from IComponent.
    tresult PLUGIN_API getUnitInfo (int32 unitIndex, Vst::UnitInfo& info) override
    {
        return units.p->getUnitInfo (unitIndex, info);
    }
    int32 PLUGIN_API getProgramListCount() override { return units.p->getProgramListCount(); }
    tresult PLUGIN_API getProgramListInfo (int32 listIndex, Vst::ProgramListInfo& info) override
    {
        return units.p->getProgramListInfo (listIndex, info);
    }
    tresult PLUGIN_API getProgramName (Vst::ProgramListID listId, int32 programIndex,
                                       Vst::String128 name) override
    {
        return units.p->getProgramName (listId, programIndex, name);
    }
    tresult PLUGIN_API getProgramInfo (Vst::ProgramListID listId, int32 programIndex,
                                       Vst::CString attributeId, Vst::String128 attributeValue) override
    {
        return units.p->getProgramInfo (listId, programIndex, attributeId, attributeValue);
    }
    tresult PLUGIN_API hasProgramPitchNames (Vst::ProgramListID listId, int32 programIndex) override
    {
        return units.p->hasProgramPitchNames (listId, programIndex);
    }
    tresult PLUGIN_API getProgramPitchName (Vst::ProgramListID listId, int32 programIndex, int16 midiPitch,
                                            Vst::String128 name) override
    {
        return units.p->getProgramPitchName (listId, programIndex, midiPitch, name);
    }
    Vst::UnitID PLUGIN_API getSelectedUnit() override { return units.p->getSelectedUnit(); }
    tresult PLUGIN_API selectUnit (Vst::UnitID unitId) override { return units.p->selectUnit (unitId); }
    tresult PLUGIN_API getUnitByBus (Vst::MediaType type, Vst::BusDirection dir, int32 busIndex,
                                     int32 channel, Vst::UnitID& unitId) override
    {
        return units.p->getUnitByBus (type, dir, busIndex, channel, unitId);
    }
    tresult PLUGIN_API setUnitProgramData (int32 listOrUnitId, int32 programIndex, IBStream* data) override
    {
        return units.p->setUnitProgramData (listOrUnitId, programIndex, data);
    }

    // IConnectionPoint
    tresult PLUGIN_API connect (IConnectionPoint* other) override { return connection.p->connect (other); }
    // The framework gets the host's own pointer both here and in connect, so it can match the two.
    tresult PLUGIN_API disconnect (IConnectionPoint* other) override
    {
        return connection.p->disconnect (other);
    }
    tresult PLUGIN_API notify (Vst::IMessage* message) override { return connection.p->notify (message); }

    // IProcessContextRequirements
    uint32 PLUGIN_API getProcessContextRequirements() override
    {
        return contextRequirements.p->getProcessContextRequirements();
    }

private:
    // Declared first and therefore destroyed last: the other four references to the framework's
    // component are released before this one.
    Held<Vst::IComponent> component;
    Held<Vst::IAudioProcessor> processor;
    Held<Vst::IUnitInfo> units;
    Held<Vst::IConnectionPoint> connection;
    Held<Vst::IProcessContextRequirements> contextRequirements;
    // The first reference belongs to createInstance, which drops it once the host's interface has
    // been queried.
    std::atomic<uint32> references{1};
};

/** The framework's factory, with its audio component class made behind a guard. */
class GuardedFactory final : public IPluginFactory3
{
public:
    // Takes over the caller's reference to the framework's factory, so none is added.
    explicit GuardedFactory (IPluginFactory* frameworkFactory)
    {
        factory.p = frameworkFactory;
        // These two may fail. The pointer then stays null, and the methods that need the newer
        // interface test for that.
        factory2.queryFrom (*factory.p);
        factory3.queryFrom (*factory.p);
        PClassInfo info;
        // The class to guard is found by its category, so its id need not be repeated here. The
        // loop runs to the end, so with several matches the last one stands.
        for (int32 i = 0; i < factory.p->countClasses(); ++i)
            if (factory.p->getClassInfo (i, &info) == kResultOk &&
                std::strcmp (info.category, kVstAudioEffectClass) == 0)
            {
                std::memcpy (componentClass, info.cid, sizeof (TUID));
                hasComponentClass = true;
            }
    }
    virtual ~GuardedFactory()
    {
        // Forgets the shared instance as it goes, so the next get builds a new one instead of
        // returning a dangling pointer.
        if (current == this)
            current = nullptr;
    }

    /** One factory for the module, as the framework keeps one; each call is a new reference. */
    static IPluginFactory* get()
    {
        // A new factory already starts with the caller's reference, so only an existing one is
        // counted up. When the framework has no factory, current stays null and so does the
        // result.
        if (current != nullptr)
            current->addRef();
        else if (auto* framework = morvelFrameworkVst3Factory())
            current = new GuardedFactory (framework);
        return current;
    }

    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** obj) override
    {
        // The two newer interfaces are offered only where the framework's factory has them.
        // IPluginFactory3 extends the older ones in a single line, so one pointer serves for all
        // of them.
        if (sameId (interfaceId, FUnknown::iid) || sameId (interfaceId, IPluginFactory::iid) ||
            (sameId (interfaceId, IPluginFactory2::iid) && factory2.p != nullptr) ||
            (sameId (interfaceId, IPluginFactory3::iid) && factory3.p != nullptr))
        {
            *obj = static_cast<IPluginFactory3*> (this);
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override
    {
        const auto left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    tresult PLUGIN_API createInstance (FIDString cid, FIDString interfaceId, void** obj) override
    {
        // Other classes and null arguments are left to the framework to create or refuse, as is
        // everything when no audio class was found.
        if (cid == nullptr || interfaceId == nullptr || obj == nullptr || !hasComponentClass ||
            !sameId (cid, componentClass))
            return factory.p->createInstance (cid, interfaceId, obj);

        *obj = nullptr;
        void* made = nullptr;
        // Asks for IComponent whatever the host wanted, because hold takes exactly that; the guard
        // answers for the host's interface below.
        const auto result = factory.p->createInstance (cid, Vst::IComponent::iid, &made);
        if (result != kResultOk || made == nullptr)
            return result;
        auto* guard = new GuardedComponent();
        // From here the guard owns the reference in made, so no path below releases it separately.
        const bool whole = guard->hold (static_cast<Vst::IComponent*> (made));
        const auto answer = whole ? guard->queryInterface (interfaceId, obj) : kNoInterface;
        // Drops the creator's reference. After a successful query for one of the guard's
        // interfaces the count goes from 2 to 1 and the host owns the guard; after a failed one it
        // reaches 0, and the framework's component is released too.
        guard->release();
        return answer;
    }

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override
    {
        return factory.p->getFactoryInfo (info);
    }
    // Count, order and ids are the framework's, so the host finds the audio class under its usual
    // id and createInstance recognises it.
    int32 PLUGIN_API countClasses() override { return factory.p->countClasses(); }
    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override
    {
        return factory.p->getClassInfo (index, info);
    }
    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
    {
        // Reports kNotImplemented where the framework's factory is older, in line with
        // queryInterface, which does not offer the interface then.
        return factory2.p != nullptr ? factory2.p->getClassInfo2 (index, info) : kNotImplemented;
    }
    tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override
    {
        return factory3.p != nullptr ? factory3.p->getClassInfoUnicode (index, info) : kNotImplemented;
    }
    tresult PLUGIN_API setHostContext (FUnknown* context) override
    {
        return factory3.p != nullptr ? factory3.p->setHostContext (context) : kNotImplemented;
    }

private:
    // Not an owning pointer: it holds no reference, so the factory can go when its users release
    // it.
    static inline GuardedFactory* current = nullptr;
    Held<IPluginFactory> factory;
    Held<IPluginFactory2> factory2;
    Held<IPluginFactory3> factory3;
    // Meaningful only while hasComponentClass is true.
    TUID componentClass{};
    bool hasComponentClass = false;
    std::atomic<uint32> references{1};
};
} // namespace

IPluginFactory* guardedVst3Factory()
{
    // The caller owns the returned reference and must release it; the result is null when the
    // framework gives no factory.
    return GuardedFactory::get();
}
} // namespace morvel
