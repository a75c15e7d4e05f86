#pragma once

#include "KeyboardMapping.h"
#include "ScalaScale.h"

#include <array>
#include <string>

namespace morvel
{
/** Frequency of every MIDI key under a tuning; 0 marks a key the keyboard mapping leaves silent. */
using NoteFrequencyTable = std::array<float, 128>;

struct NoteTuningResult
{
    bool ok = false;
    NoteFrequencyTable hz{};
    std::string message; ///< one line when not ok
};

/** The keys' frequencies of a scale under a mapping (degree 0 of a linear map at key 60, 261.6256 Hz).
    Keys outside the mapping's range keep their 12-TET pitch. */
NoteTuningResult noteFrequencies (const ScalaScale& scale, const KeyboardMapping& mapping);

/** Reads a .scl text and an optional .kbm text (empty: the default mapping) into a table. */
NoteTuningResult noteFrequenciesFromFiles (const std::string& sclText, const std::string& kbmText);
} // namespace morvel
