/*
 * Moves whole memory blocks over CLAP streams by looping, since one call may handle fewer bytes
 * than asked.
 */
#include "ClapStreams.h"

namespace morvel::clap
{
bool writeWhole (const clap_ostream_t& stream, const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const char*> (block.getData());
    size_t written = 0;
    while (written < block.getSize())
    {
        const auto result = stream.write (&stream, data + written, (uint64_t) (block.getSize() - written));
        // Zero also counts as failure: retrying a stream that takes nothing might never end.
        if (result <= 0 || (uint64_t) result > block.getSize() - written)
            return false;
        written += (size_t) result;
    }
    return true;
}

bool readWhole (const clap_istream_t& stream, juce::MemoryBlock& block, size_t maxBytes)
{
    block.reset();
    char chunk[8192];
    for (;;)
    {
        const auto result = stream.read (&stream, chunk, sizeof (chunk));
        if (result == 0)
            return true;
        // Checked before appending, so the block never outgrows maxBytes; on failure it keeps the
        // chunks already read.
        if (result < 0 || (uint64_t) result > sizeof (chunk) || block.getSize() + (size_t) result > maxBytes)
            return false;
        block.append (chunk, (size_t) result);
    }
}
} // namespace morvel::clap
