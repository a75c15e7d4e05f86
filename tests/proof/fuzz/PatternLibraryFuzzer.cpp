// Any bytes as the user's pattern library "user_patterns.xml": whatever loads is legal; saving a pattern
// afterwards keeps every pattern that loaded, and a file that did not read is kept aside byte for byte.

#include "../../support/UniqueScratchFolder.h"
#include "FuzzCheck.h"
#include "patterns/PatternLibraryFile.h"

#include <algorithm>
#include <cstring>

using namespace morvel;

namespace
{
const juce::File& scratchRoot()
{
    // Made on the first call and kept for the whole process, so later inputs reuse the same path.
    static const juce::File folder = uniqueScratchFolder ("morvel-fuzz-patterns-");
    return folder;
}

bool sameBytes (const juce::File& file, const uint8_t* data, size_t size)
{
    juce::MemoryBlock onDisk;
    // The sizes are compared before the bytes, so memcmp cannot run past the shorter of the two.
    return file.loadFileAsData (onDisk) && onDisk.getSize() == size &&
           std::memcmp (onDisk.getData(), data, size) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Inputs above 262144 bytes are skipped before any disk work.
    if (size > (1u << 18))
        return 0;
    const auto folder = scratchRoot().getChildFile ("library");
    // Starts from nothing: a library or a kept copy left by the previous input would otherwise be
    // judged against this one.
    folder.deleteRecursively();
    const auto file = userPatternLibraryFile (folder);
    MORVEL_FUZZ_CHECK (file.replaceWithData (data, size) || size == 0);

    const auto before = readUserPatterns (file);
    for (const auto& entry : before)
    {
        MORVEL_FUZZ_CHECK (entry.name.trim().isNotEmpty());
        for (size_t k = 0; k < 16; ++k)
        {
            MORVEL_FUZZ_CHECK (entry.pattern.stepFlags[k] <= 7);
            MORVEL_FUZZ_CHECK (entry.pattern.stepSemis[k] >= -24 && entry.pattern.stepSemis[k] <= 24);
        }
    }
    // Reading only reads.
    MORVEL_FUZZ_CHECK (size == 0 ? !file.exists() : sameBytes (file, data, size));

    // One step with two flags and another with a negative semitone, so a lost flag or sign shows
    // up in the comparison.
    PatternBytes saved;
    saved.stepFlags[0] = StepFlag::Gate | StepFlag::Accent;
    saved.stepSemis[3] = -7;
    MORVEL_FUZZ_CHECK (saveUserPattern (file, "fuzz saved", saved).wasOk());

    const auto after = readUserPatterns (file);
    const auto find = [&after] (const juce::String& name)
    {
        // Names are compared exactly and the first match wins, so two loaded entries sharing a
        // name but not a pattern would fail the check below.
        return std::find_if (after.begin(), after.end(),
                             [&name] (const NamedPattern& p) { return p.name == name; });
    };
    // The pattern goes in as "fuzz saved" and must come back under the upper-case name.
    MORVEL_FUZZ_CHECK (find ("FUZZ SAVED") != after.end() && find ("FUZZ SAVED")->pattern == saved);
    // A loaded entry already called "FUZZ SAVED" is left out, since the save may have replaced it.
    for (const auto& entry : before)
        if (entry.name != "FUZZ SAVED")
            MORVEL_FUZZ_CHECK (find (entry.name) != after.end() &&
                               find (entry.name)->pattern == entry.pattern);

    // The copy may be absent, but if it exists, nothing may have loaded and it must hold the
    // input's bytes.
    const auto kept = folder.getChildFile ("user_patterns unreadable.xml");
    if (kept.exists())
        MORVEL_FUZZ_CHECK (before.empty() && sameBytes (kept, data, size));
    return 0;
}
