// Any bytes as a MIDI file given to the renderer. A refused file gives one line of reason and no events;
// a read one (an empty track is a valid file) gives finite, non-negative time stamps in order and events with
// their bytes.

#include "FuzzCheck.h"
#include "tools/render/StandardMidiFile.h"

#include <cmath>

using namespace morvel;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto reading = readStandardMidiFile (data, size);
    if (reading.error.isNotEmpty())
    {
        MORVEL_FUZZ_CHECK (reading.phrase.getNumEvents() == 0);
        MORVEL_FUZZ_CHECK (!reading.error.containsAnyOf ("\r\n"));
        return 0;
    }

    double previous = 0.0;
    for (const auto* event : reading.phrase)
    {
        const double time = event->message.getTimeStamp();
        MORVEL_FUZZ_CHECK (std::isfinite (time) && time >= previous);
        MORVEL_FUZZ_CHECK (event->message.getRawDataSize() > 0);
        previous = time;
    }
    return 0;
}
