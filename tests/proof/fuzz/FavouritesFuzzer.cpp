// Any bytes as the favourites file "favourites.xml": what loads is a set of existing programs, reading
// never changes the file, and the set written back reads as the same set.

#include "../../support/UniqueScratchFolder.h"
#include "FuzzCheck.h"
#include "presets/Favourites.h"
#include "presets/PresetManager.h"

#include <cstring>

using namespace morvel;

namespace
{
const juce::File& scratchRoot()
{
    static const juce::File folder = uniqueScratchFolder ("morvel-fuzz-favourites-");
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    const auto file = favouritesFile (scratchRoot());
    file.deleteFile();
    MORVEL_FUZZ_CHECK (file.replaceWithData (data, size) || size == 0);

    const auto programs = readFavourites (file);
    for (const int program : programs)
        MORVEL_FUZZ_CHECK (program >= 0 && program < PresetManager::numPrograms);

    juce::MemoryBlock onDisk;
    MORVEL_FUZZ_CHECK (size == 0 ? !file.exists()
                                 : file.loadFileAsData (onDisk) && onDisk.getSize() == size &&
                                       std::memcmp (onDisk.getData(), data, size) == 0);

    MORVEL_FUZZ_CHECK (writeFavourites (file, programs));
    MORVEL_FUZZ_CHECK (readFavourites (file) == programs);
    return 0;
}
