// Any bytes as a program file (.morvelpreset). The reader either refuses with one line or gives a program
// of finite values for known parameters only, names within the bank's limit and a legal pattern; written
// again and read back, that program is the same, bit for bit.

#include "../../support/UniqueScratchFolder.h"
#include "FuzzCheck.h"
#include "params/ParamSpecs.h"
#include "presets/PresetFile.h"
#include "presets/UserBankFile.h"

#include <cmath>
#include <cstring>

using namespace morvel;

namespace
{
// Makes the scratch folder once and removes it when the static instance is destroyed at normal
// exit; both preset files live in it.
struct Fixture
{
    juce::File folder = uniqueScratchFolder ("morvel-fuzz-preset-file-");

    Fixture() { folder.createDirectory(); }
    ~Fixture() { folder.deleteRecursively(); }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

bool isKnownParameter (const std::string& id)
{
    for (const auto& spec : paramSpecs())
        if (id == spec.id)
            return true;
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Sizes up to 16 bytes past maxPresetFileBytes still go through, so the reader also meets
    // files just over that limit.
    if (size > maxPresetFileBytes + 16)
        return 0;
    auto& f = fixture();
    const auto file = f.folder.getChildFile ("in.morvelpreset");
    // Each input replaces the previous one's file. For zero bytes JUCE deletes the file instead,
    // so the reader is then given a path with no file.
    MORVEL_FUZZ_CHECK (file.replaceWithData (data, size));

    const auto read = readPresetFile (file);
    if (!read.ok)
    {
        MORVEL_FUZZ_CHECK (read.failure.isNotEmpty() && !read.failure.containsAnyOf ("\r\n"));
        return 0;
    }
    // A notice may accompany an accepted program here, but not on the second read below: what the
    // writer produced must load without one.
    MORVEL_FUZZ_CHECK (read.failure.isEmpty() && !read.notice.containsAnyOf ("\r\n"));
    const auto& preset = read.preset;
    MORVEL_FUZZ_CHECK (preset.name.length() <= maxLoadedNameLength);
    MORVEL_FUZZ_CHECK (preset.category.length() <= maxLoadedNameLength);
    for (const auto& [id, value] : preset.values)
        MORVEL_FUZZ_CHECK (std::isfinite (value) && isKnownParameter (id));
    for (size_t i = 0; i < 16; ++i)
    {
        MORVEL_FUZZ_CHECK (preset.pattern.stepFlags[i] <= 7);
        MORVEL_FUZZ_CHECK (preset.pattern.stepSemis[i] >= -24 && preset.pattern.stepSemis[i] <= 24);
    }

    const auto again = f.folder.getChildFile ("again.morvelpreset");
    MORVEL_FUZZ_CHECK (writePresetFile (again, preset));
    const auto reread = readPresetFile (again);
    MORVEL_FUZZ_CHECK (reread.ok && reread.notice.isEmpty());
    MORVEL_FUZZ_CHECK (reread.preset.name == preset.name && reread.preset.category == preset.category);
    MORVEL_FUZZ_CHECK (reread.preset.pattern == preset.pattern);
    // Equal sizes, together with every id being found below, rule out both lost and added values.
    MORVEL_FUZZ_CHECK (reread.preset.values.size() == preset.values.size());
    for (const auto& [id, value] : preset.values)
    {
        const auto found = reread.preset.values.find (id);
        MORVEL_FUZZ_CHECK (found != reread.preset.values.end());
        // Compares bytes because == treats 0.0 and -0.0 as equal, so a lost sign would slip
        // through.
        MORVEL_FUZZ_CHECK (std::memcmp (&found->second, &value, sizeof value) == 0);
    }
    return 0;
}
