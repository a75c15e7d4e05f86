// Component states with forged framework trailers, handed to the built VST3 through the framework's
// hosting: the wrapper reads its trailer (a 64-bit size, then "JUCEPrivateData") before the plug-in sees
// anything, so each forgery must be refused whole with the instance unchanged, and real states, with the
// bypass and program the trailer and the state carry, must still restore.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
using Bytes = juce::MemoryBlock;

constexpr char magic[] = "JUCEPrivateData";
// Fifteen: the terminator that sizeof counts is left out, as none follows the magic in a trailer.
constexpr size_t magicBytes = sizeof (magic) - 1;

juce::File dataFile (const char* name)
{
    return juce::File (MORVEL_PROOF_HOST_DATA).getChildFile (name);
}

/** A host blob like the given one, with its component state replaced. */
Bytes withComponentState (const Bytes& hostBlob, const Bytes& componentState)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
        return {};
    auto* component = xml->getChildByName ("IComponent");
    // addTextElement appends, so without this the new state would follow the old one's text.
    component->deleteAllTextElements();
    component->addTextElement (componentState.toBase64Encoding());
    Bytes blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}

// Lowest byte first on any machine: 0x1000003e8 becomes e8 03 00 00 01 00 00 00.
void append64 (Bytes& bytes, juce::uint64 value)
{
    for (int i = 0; i < 8; ++i)
    {
        const auto byte = (uint8_t) (value >> (8 * i));
        bytes.append (&byte, 1);
    }
}

/** The plug-in's part, then the wrapper's layout: zeros, private data, its size (as given), magic. */
Bytes trailed (const Bytes& pluginPart, const Bytes& privateData, juce::uint64 sizeField)
{
    Bytes bytes (pluginPart);
    append64 (bytes, 0);
    bytes.append (privateData.getData(), privateData.getSize());
    append64 (bytes, sizeField);
    bytes.append (magic, magicBytes);
    return bytes;
}

/** Private data in the framework's value-tree form, written by hand to be what its reader trusts. */
struct TreeBytes
{
    juce::MemoryOutputStream out;
    TreeBytes& name (const char* text)
    {
        // The reader finds the end of a name by its zero byte, so that byte is written too.
        out.write (text, std::strlen (text) + 1);
        return *this;
    }
    TreeBytes& count (int n)
    {
        // One length byte, then only the bytes the number needs: 0 takes one byte, 1 takes two,
        // 0x7fffffff takes five.
        out.writeCompressedInt (n);
        return *this;
    }
    TreeBytes& raw (std::initializer_list<uint8_t> bytes)
    {
        for (auto b : bytes)
            out.writeByte ((char) b);
        return *this;
    }
    Bytes bytes() const { return out.getMemoryBlock(); }
};

// One node with one property and no children, 29 bytes in all. The value is a single byte, which
// is why the count before it is 1.
Bytes bypassTree (bool on)
{
    TreeBytes tree;
    tree.name ("JUCEPrivateData")
        .count (1)
        .name ("Bypass")
        .count (1)
        .raw ({on ? uint8_t{2} : uint8_t{3}})
        .count (0);
    return tree.bytes();
}

// Each pass opens a node without properties that announces one child, and the last node closes the
// chain. That gives levels + 1 nodes in 5 * levels + 4 bytes, so 10,000 levels take 50,004 bytes.
Bytes deepTree (int levels)
{
    TreeBytes tree;
    for (int i = 0; i < levels; ++i)
        tree.name ("a").count (0).count (1);
    tree.name ("a").count (0).count (0);
    return tree.bytes();
}

// The plug-in description is looked up once and shared by the suite; instances are made by each
// test, so no state passes from one test to the other.
class Vst3StateTrailer : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        plugin = std::make_unique<HostedPlugin> (HostedPlugin::vst3 (MORVEL_PROOF_VST3_BUNDLE));
    }
    static void TearDownTestSuite() { plugin.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE (plugin->found) << "no VST3 plug-in in " << MORVEL_PROOF_VST3_BUNDLE;
    }

    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; a failed
    // creation therefore returns null and the caller has to stop on it.
    std::unique_ptr<juce::AudioPluginInstance> makeInstance()
    {
        juce::String error;
        auto instance = plugin->create (48000.0, 256, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // Matches the displayed name, not an id; the first match wins, and -1 means there is none.
    static int rowOf (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        const auto& parameters = instance.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
            if (parameters[i]->getName (1024) == name)
                return i;
        return -1;
    }

    /** An instance away from every default: program 14, the cutoff moved, bypassed. */
    std::unique_ptr<juce::AudioPluginInstance> editedInstance()
    {
        auto instance = makeInstance();
        if (instance == nullptr)
            return instance;
        // The program comes first because choosing one sets the parameters, which would undo the
        // cutoff edit.
        instance->setCurrentProgram (14);
        instance->getParameters()[rowOf (*instance, "Cutoff")]->setValueNotifyingHost (0.125f);
        instance->getBypassParameter()->setValueNotifyingHost (1.0f);
        // Lets messages queued by the three changes arrive before a caller saves the state.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        return instance;
    }

    static Bytes hostBlobOf (juce::AudioPluginInstance& instance)
    {
        Bytes blob;
        instance.getStateInformation (blob);
        return blob;
    }

    static std::unique_ptr<HostedPlugin> plugin;
};

std::unique_ptr<HostedPlugin> Vst3StateTrailer::plugin;

/** One forged component state, made from a real one (the plug-in's part, and the whole as saved). */
struct Forgery
{
    const char* name;
    // Returns the component state only; the test wraps it in a host blob.
    std::function<Bytes (const Bytes& pluginPart, const Bytes& whole)> make;
};

// The first group falsifies the size field. 0x1000003e8 is 2^32 + 1000, which would pass for 1000
// if cut to 32 bits. "One byte past" claims part + 30 bytes where the data ends at part + 37: it
// would start at offset 7, one short of the room the eight zeros need. The later entries give an
// honest size and falsify the private data itself, so checking the size alone cannot refuse them.
const Forgery forgeries[] = {
    {"the regression input: a 4 GiB private size after the plug-in's part",
     [] (const Bytes&, const Bytes&)
     {
         Bytes file;
         dataFile ("st_priv_size_4g.bin").loadFileAsData (file);
         return file;
     }},
    {"size 4 GiB",
     [] (const Bytes& part, const Bytes&) { return trailed (part, bypassTree (false), 0x1000003e8ull); }},
    {"size of the whole stream", [] (const Bytes& part, const Bytes& whole)
     { return trailed (part, bypassTree (false), whole.getSize()); }},
    {"size one byte past the plug-in's part", [] (const Bytes& part, const Bytes&)
     { return trailed (part, bypassTree (false), bypassTree (false).getSize() + part.getSize() + 1); }},
    {"size -1", [] (const Bytes& part, const Bytes&) { return trailed (part, bypassTree (false), ~0ull); }},
    {"size -8",
     [] (const Bytes& part, const Bytes&) { return trailed (part, bypassTree (false), (juce::uint64) -8); }},
    {"size 0 in a stream with no room for the zeros",
     [] (const Bytes&, const Bytes&)
     {
         // 23 bytes in all: the size field is the very start of the stream.
         Bytes bytes;
         append64 (bytes, 0);
         bytes.append (magic, magicBytes);
         return bytes;
     }},
    {"size field alone, no zeros before it",
     [] (const Bytes&, const Bytes&)
     {
         // The size is true, but the four bytes it covers begin at offset 0, so nothing can
         // precede them.
         Bytes bytes ("xxxx", 4);
         append64 (bytes, 4);
         bytes.append (magic, magicBytes);
         return bytes;
     }},
    {"private data 10,000 levels deep",
     [] (const Bytes& part, const Bytes&)
     {
         const auto tree = deepTree (10000);
         return trailed (part, tree, tree.getSize());
     }},
    {"private data naming 2^31-1 children",
     [] (const Bytes& part, const Bytes&)
     {
         // The stream ends right after the count; not one of the children exists.
         TreeBytes tree;
         tree.name ("JUCEPrivateData").count (0).count (0x7fffffff);
         return trailed (part, tree.bytes(), tree.bytes().getSize());
     }},
    {"private data naming 2^31-1 properties",
     [] (const Bytes& part, const Bytes&)
     {
         TreeBytes tree;
         tree.name ("JUCEPrivateData").count (0x7fffffff);
         return trailed (part, tree.bytes(), tree.bytes().getSize());
     }},
    {"private data with a 2 GiB binary value",
     [] (const Bytes& part, const Bytes&)
     {
         // The value's length is the false number here: a single type byte follows it, then the
         // child count.
         TreeBytes tree;
         tree.name ("JUCEPrivateData").count (1).name ("Bypass").count (0x7fffffff).raw ({8}).count (0);
         return trailed (part, tree.bytes(), tree.bytes().getSize());
     }},
    {"private data with an array of 2^31-1 values",
     [] (const Bytes& part, const Bytes&)
     {
         // The value's length is true, one type byte and a five-byte count making 6; only the
         // number of elements is false.
         TreeBytes tree;
         tree.name ("JUCEPrivateData")
             .count (1)
             .name ("Bypass")
             .count (6)
             .raw ({7})
             .count (0x7fffffff)
             .count (0);
         return trailed (part, tree.bytes(), tree.bytes().getSize());
     }},
    {"private data cut inside a name",
     [] (const Bytes& part, const Bytes&) { return trailed (part, Bytes ("JUCEPriv", 8), 8); }},
};
} // namespace

TEST_F (Vst3StateTrailer, ForgedTrailersAreRefusedAndTheInstanceKeepsItsState)
{
    // The forgeries carry another program, another cutoff and no bypass: taken, any of them would show.
    auto source = makeInstance();
    ASSERT_NE (source, nullptr);
    source->setCurrentProgram (3);
    source->getParameters()[rowOf (*source, "Cutoff")]->setValueNotifyingHost (0.875f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    const auto session = hostBlobOf (*source);
    const auto whole = pluginBlobInsideVst3Blob (session);
    // 31 bytes are the zeros, size and magic alone, so more must be there. This also keeps the
    // pointer arithmetic below inside the block.
    ASSERT_GT (whole.getSize(), magicBytes + 16);
    ASSERT_EQ (std::memcmp ((const char*) whole.getData() + whole.getSize() - magicBytes, magic, magicBytes),
               0)
        << "the wrapper no longer writes its trailer";
    // Rebuilt from the parsed state rather than cut out of the whole, so it carries no trailer of
    // its own.
    const auto pluginPart = [&]
    {
        const auto state = pluginStateInsideVst3Blob (session);
        Bytes part;
        juce::AudioProcessor::copyXmlToBinary (*state, part);
        return part;
    }();

    auto instance = editedInstance();
    ASSERT_NE (instance, nullptr);
    // Taken once, trailer included, so the byte comparison below covers the wrapper's private data
    // as well as the plug-in's values. One instance takes every forgery in turn.
    const auto before = pluginBlobInsideVst3Blob (hostBlobOf (*instance));
    for (const auto& forgery : forgeries)
    {
        SCOPED_TRACE (forgery.name);
        const auto forged = withComponentState (session, forgery.make (pluginPart, whole));
        ASSERT_FALSE (forged.isEmpty());
        instance->setStateInformation (forged.getData(), (int) forged.getSize());
        // Gives a change that arrives by message the time to show before the state is compared.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (pluginBlobInsideVst3Blob (hostBlobOf (*instance)), before) << "the state changed";
        EXPECT_EQ (instance->getCurrentProgram(), 14);
        EXPECT_EQ (instance->getBypassParameter()->getValue(), 1.0f);
    }
}

TEST_F (Vst3StateTrailer, RealStatesRestoreTheirProgramValuesAndBypass)
{
    auto source = editedInstance();
    ASSERT_NE (source, nullptr);
    const auto session = hostBlobOf (*source);
    const int cutoff = rowOf (*source, "Cutoff");
    ASSERT_GE (cutoff, 0);
    // The reading after the edit is the reference, not the 0.125 that was set.
    const float savedCutoff = source->getParameters()[cutoff]->getValue();

    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    instance->setStateInformation (session.getData(), (int) session.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (instance->getCurrentProgram(), 14);
    EXPECT_EQ (instance->getBypassParameter()->getValue(), 1.0f) << "the wrapper's private data";
    EXPECT_NEAR (instance->getParameters()[cutoff]->getValue(), savedCutoff, 1.0e-6f);
    // Saving what was just restored must give the same bytes again.
    EXPECT_EQ (pluginBlobInsideVst3Blob (hostBlobOf (*instance)), pluginBlobInsideVst3Blob (session));

    // The same plug-in part with the trailer an instance without private data writes (size 0), with the
    // wrapper's bypass switched off in it, and with no trailer at all (a truncated magic is no trailer):
    // each restores the plug-in's part; only the first two say what the bypass is.
    const auto state = pluginStateInsideVst3Blob (session);
    ASSERT_NE (state, nullptr);
    Bytes part;
    juce::AudioProcessor::copyXmlToBinary (*state, part);
    struct Variant
    {
        const char* name;
        Bytes component;
        float bypassAfter;
    };
    // The size and the private data are honest and say bypass off; only the last magic byte is
    // missing. A bypass still on afterwards shows that the trailer was not read, while the
    // plug-in's part must restore with 59 stray bytes behind it.
    Bytes truncatedMagic (trailed (part, bypassTree (false), bypassTree (false).getSize()));
    truncatedMagic.setSize (truncatedMagic.getSize() - 1);
    const Variant variants[] = {
        {"size 0", trailed (part, {}, 0), 1.0f}, // nothing said: the bypass stays as it is
        {"bypass off", trailed (part, bypassTree (false), bypassTree (false).getSize()), 0.0f},
        {"truncated magic", truncatedMagic, 1.0f},
    };
    for (const auto& variant : variants)
    {
        SCOPED_TRACE (variant.name);
        // A new instance each time, so program 14 and the cutoff cannot be left over from the
        // variant before.
        auto restored = makeInstance();
        ASSERT_NE (restored, nullptr);
        // Starting from on tells the cases apart: 0 can then only come from the trailer, and 1
        // means that the restore left the bypass alone.
        restored->getBypassParameter()->setValueNotifyingHost (1.0f);
        const auto blob = withComponentState (session, variant.component);
        restored->setStateInformation (blob.getData(), (int) blob.getSize());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (restored->getCurrentProgram(), 14);
        EXPECT_NEAR (restored->getParameters()[cutoff]->getValue(), savedCutoff, 1.0e-6f);
        EXPECT_EQ (restored->getBypassParameter()->getValue(), variant.bypassAfter);
    }
}
