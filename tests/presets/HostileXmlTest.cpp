// XML from outside (a state blob in a project, a damaged bank file) is read in time bounded by its
// length: texts the framework's reader would loop on, expand without bound or recurse through are
// refused with the usual rules, and our own documents still load.

#include "PresetTestSupport.h"
#include "presets/UntrustedXml.h"
#include "presets/UserBankFile.h"

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

using namespace morvel;

namespace
{
using HostileXmlTest = ProcessorWithScratchBank;

const juce::File seeds{MORVEL_TEST_FUZZ_CORPUS};

/** Runs work on its own thread; a hang fails at once instead of freezing the test run. */
template <typename Work>
void returnsWithin (std::chrono::seconds limit, const juce::String& what, Work&& work)
{
    std::packaged_task<void()> task (std::forward<Work> (work));
    // The future has to be taken before the task is moved into the thread; afterwards task is
    // empty and get_future would throw.
    auto done = task.get_future();
    std::thread runner (std::move (task));
    if (done.wait_for (limit) != std::future_status::ready)
    {
        ADD_FAILURE() << what << " did not return within " << limit.count() << " s";
        // _Exit need not flush open streams, so without this the failure message could be lost.
        std::fflush (nullptr);
        std::_Exit (1); // the reader cannot be stopped: end the process rather than hang it
    }
    // The work is finished here, so this returns quickly. Destroying a thread that was not joined
    // would terminate the program.
    runner.join();
}

// Assembles the blob by hand so that it can carry XML no parser accepts: an integer marker, the
// length, the text and a closing zero byte.
juce::MemoryBlock stateBlob (const juce::String& xml)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // Counts UTF-8 bytes, not characters, plus the closing zero: the 13 bytes of smallestHang are
    // stored as 14.
    out.writeInt ((int) xml.getNumBytesAsUTF8() + 1);
    out << xml;
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The result is well formed, nested (2) being <a><a></a></a>, so a refusal can only come from its
// depth.
juce::String nested (int depth)
{
    juce::String text;
    for (int i = 0; i < depth; ++i)
        text << "<a>";
    for (int i = 0; i < depth; ++i)
        text << "</a>";
    return text;
}

// An instruction inside an element, followed by text. It serves as plain XML, as a state blob and
// as a bank file.
const char* const smallestHang = "<a><?x?>b</a>";
} // namespace

TEST (UntrustedXml, RefusesWhatTheFrameworkCannotReadInBoundedTime)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool readable;
    };
    // The refused texts hold an instruction other than a leading declaration, a document type, or
    // one level too many. The readable ones mark the other side of each rule, such as escaped
    // markup and nesting exactly at the limit.
    const std::vector<Case> cases{
        {"the smallest loop", smallestHang, false},
        {"instruction between elements",
         "<?xml version=\"1.0\"?><PARAMETERS><?pi data?><PARAM id=\"x\" value=\"1\"/></PARAMETERS>", false},
        {"instruction before the declaration", "<?pi?><?xml version=\"1.0\"?><a/>", false},
        {"instruction inside an attribute", "<a name=\"<?x?>\">b</a>", false},
        {"document type with entities", "<!DOCTYPE a [<!ENTITY x \"&x;&x;\">]><a>&x;</a>", false},
        {"nesting past the limit", nested (maxUntrustedXmlDepth + 1), false},
        {"nesting at the limit", nested (maxUntrustedXmlDepth), true},
        {"declaration, comment and CDATA",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c --><a x=\"1\">"
         "<![CDATA[text]]><b/></a>",
         true},
        {"escaped markup in values", "<a name=\"&lt;?x?&gt;\">&lt;?y?&gt;</a>", true},
        {"no declaration", "<PARAMETERS presetIndex=\"3\"/>", true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (isSafeForXmlReader (c.text), c.readable) << c.what;
        // The lambda may capture by reference because returnsWithin either joins the thread or
        // ends the process, so c outlives it.
        returnsWithin (std::chrono::seconds (1), c.what,
                       [&] { EXPECT_EQ (parseUntrustedXml (c.text) != nullptr, c.readable) << c.what; });
    }
}

TEST_F (HostileXmlTest, HostileStateBlobsReturnAtOnceAndChangeNothing)
{
    // Sets values that differ from those in the blob below, which asks for preset 3 and cutoff
    // 5000, so even a partial load would show up in the comparison.
    processor->setCurrentProgram (46);
    setParameter (*processor, "cutoff", 321.0f);
    juce::MemoryBlock before;
    processor->getStateInformation (before);

    std::vector<std::pair<juce::String, juce::MemoryBlock>> blobs{
        {"smallest loop", stateBlob (smallestHang)},
        {"loop inside the state",
         stateBlob ("<?xml version=\"1.0\"?><PARAMETERS presetIndex=\"3\"><?x?>b<PARAM id=\"cutoff\" "
                    "value=\"5000.0\"/></PARAMETERS>")},
    };
    juce::MemoryBlock seed;
    ASSERT_TRUE (seeds.getChildFile ("state/xml_hang_state_1.bin").loadFileAsData (seed));
    blobs.emplace_back ("project seed", seed);

    for (const auto& [what, blob] : blobs)
    {
        // The init-capture gives blob a new name because C++17 lambdas cannot capture a structured
        // binding directly.
        returnsWithin (std::chrono::seconds (1), what,
                       [&, &input = blob]
                       { processor->setStateInformation (input.getData(), (int) input.getSize()); });
        juce::MemoryBlock after;
        processor->getStateInformation (after);
        EXPECT_EQ (after, before) << what;
    }

    // A state this plug-in wrote still restores exactly.
    const auto fresh = freshInstance();
    fresh->setStateInformation (before.getData(), (int) before.getSize());
    juce::MemoryBlock restored;
    fresh->getStateInformation (restored);
    EXPECT_EQ (restored, before);
}

TEST_F (HostileXmlTest, HostileBankFilesLoadNothingAndAreNeverRewritten)
{
    std::vector<std::pair<juce::String, juce::MemoryBlock>> files;
    files.emplace_back ("smallest loop", juce::MemoryBlock (smallestHang, std::strlen (smallestHang)));
    // The preset after the instruction is valid on its own, so a reader that skipped the damage
    // would show LOST in slot 0.
    const auto loopInBank =
        juce::String ("<?xml version=\"1.0\"?><MorvelOneUserBank><?x?>b<Preset slot=\"0\" "
                      "name=\"LOST\" p_cutoff=\"900\"/></MorvelOneUserBank>");
    files.emplace_back ("loop inside the bank",
                        juce::MemoryBlock (loopInBank.toRawUTF8(), loopInBank.getNumBytesAsUTF8()));
    for (const auto& seed :
         seeds.getChildFile ("bank").findChildFiles (juce::File::findFiles, false, "xml_hang_*"))
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (seed.loadFileAsData (bytes));
        files.emplace_back (seed.getFileName(), bytes);
    }
    // Two texts from above plus at least five seed files. Without this check a missing folder
    // would leave the loop with two cases and still pass.
    ASSERT_GE (files.size(), 7u) << "the regression seeds are missing from " << seeds.getFullPathName();

    for (const auto& [what, bytes] : files)
    {
        // The file must be in place before the new instance is created, since that is when the
        // bank is read.
        ASSERT_TRUE (scratch.bankFile().replaceWithData (bytes.getData(), bytes.getSize()));
        std::unique_ptr<MorvelOneAudioProcessor> fresh;
        returnsWithin (std::chrono::seconds (5), what, [&] { fresh = freshInstance(); });
        for (int slot = 0; slot < 100; ++slot)
        {
            // User slots follow the 100 factory presets, so slot 0 is program 100.
            EXPECT_EQ (fresh->getProgramName (100 + slot), PresetManager::placeholderName (slot)) << what;
            EXPECT_TRUE (fresh->presetManager.getPreset (100 + slot).values.empty()) << what;
        }
        // The instance is destroyed before the file is compared, so a write during its shutdown
        // would be noticed too.
        fresh.reset();
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (scratch.bankFile().loadFileAsData (onDisk));
        EXPECT_EQ (onDisk, bytes) << what << ": the damaged file must be kept as it was";
    }
}

TEST_F (HostileXmlTest, BanksThisProgramWritesStillLoad)
{
    std::vector<Preset> slots;
    for (int slot = 0; slot < 100; ++slot)
        slots.push_back (PresetManager::placeholderPreset (slot));
    // The name contains the characters of an instruction. It loads only if the writer escapes
    // them, as in the readable case with escaped markup above.
    slots[7].name = "<?odd name?> & \"quotes\"";
    slots[7].values["cutoff"] = 777.0f;
    ASSERT_TRUE (writeUserBankFile (scratch.bankFile(), slots));

    const auto fresh = freshInstance();
    EXPECT_EQ (fresh->getProgramName (107), slots[7].name);
    EXPECT_EQ (fresh->presetManager.getPreset (107).values.at ("cutoff"), 777.0f);
}
