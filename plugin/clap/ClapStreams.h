#pragma once

#include "ClapInterface.h"

#include <juce_core/juce_core.h>

namespace morvel::clap
{
/** No state this plug-in writes comes near this; a stream that goes on beyond it is refused. */
inline constexpr size_t maxStateBytes = 16u << 20;

/** Writes all of the block to the host's stream, which may take it in parts; false when the stream fails. */
bool writeWhole (const clap_ostream_t& stream, const juce::MemoryBlock& block);

/** Reads the host's stream to its end into the block; false when it fails or goes beyond maxBytes. */
bool readWhole (const clap_istream_t& stream, juce::MemoryBlock& block, size_t maxBytes);
} // namespace morvel::clap
