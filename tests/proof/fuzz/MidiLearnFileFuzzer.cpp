// Any bytes as the controller map "midi_learn.xml": what loads pairs learnable controllers with existing
// parameters one to one, reading never changes the file, and the map saved reads back the same.

#include "../../support/MidiLearnInsideView.h"
#include "../../support/UniqueScratchFolder.h"
#include "FuzzCheck.h"
#include "processor/MorvelOneAudioProcessor.h"
#include "processor/midi/MidiLearnDefaultFile.h"

#include <cstring>
#include <set>

using namespace morvel;

namespace
{
// Members are built top to bottom and destroyed in reverse, so the JUCE framework is up before the
// processor exists and goes down after it.
struct Fixture
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::File folder = uniqueScratchFolder ("morvel-fuzz-learn-");
    MorvelOneAudioProcessor processor{juce::File()};
};

Fixture& fixture()
{
    // Built on the first input and shared by all later ones, so whatever one input leaves in the
    // processor reaches the next.
    static Fixture instance;
    return instance;
}

std::vector<int> mapOf (const MidiLearn& learn)
{
    std::vector<int> map;
    for (int c = 0; c < MidiLearn::numControllers; ++c)
        map.push_back (MidiLearnInsideView::parameterOf (learn, c));
    return map;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    auto& f = fixture();
    auto& learn = f.processor.midiLearn;
    const auto file = midiLearnDefaultFile (f.folder);
    file.deleteFile();
    MORVEL_FUZZ_CHECK (file.replaceWithData (data, size) || size == 0);

    // The map needs something to lose before the load: had it started empty, a failed load that
    // cleared it would pass unnoticed.
    learn.assign (74, 0);
    const auto before = mapOf (learn);
    const bool loaded = loadMidiLearnDefault (file, learn);
    const auto map = mapOf (learn);
    if (!loaded)
        MORVEL_FUZZ_CHECK (map == before);

    std::set<int> parameters;
    for (int c = 0; c < MidiLearn::numControllers; ++c)
    {
        const int p = map[(size_t) c];
        if (p == MidiLearn::none)
            continue;
        MORVEL_FUZZ_CHECK (MidiLearn::isLearnable (c) && p >= 0 && p < learn.numParameters());
        // insert() gives false for a value already in the set: if controllers 20 and 21 both held
        // parameter 5, the check would fail at 21.
        MORVEL_FUZZ_CHECK (parameters.insert (p).second);
        MORVEL_FUZZ_CHECK (learn.controllerOf (p) == c);
    }

    juce::MemoryBlock onDisk;
    MORVEL_FUZZ_CHECK (size == 0 ? !file.exists()
                                 : file.loadFileAsData (onDisk) && onDisk.getSize() == size &&
                                       std::memcmp (onDisk.getData(), data, size) == 0);

    // Saving overwrites the input on disk, so the byte comparison has to come first. Clearing
    // before the reload means an equal map can only have come from the file.
    MORVEL_FUZZ_CHECK (saveMidiLearnDefault (file, learn));
    learn.clear();
    MORVEL_FUZZ_CHECK (loadMidiLearnDefault (file, learn) && mapOf (learn) == map);
    learn.clear();
    return 0;
}
