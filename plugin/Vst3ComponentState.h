#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace morvel
{
/** The largest component state a host may hand the VST3: what the framework's wrapper reads at once. */
constexpr size_t maxVst3ComponentStateBytes = 100 * 1024 * 1024;

/** The largest private data the wrapper's trailer may carry (it writes a few dozen bytes: the bypass). */
constexpr size_t maxVst3PrivateDataBytes = 64 * 1024;

/** Why the framework's VST3 wrapper cannot be given this component state, or empty when it can.

    The wrapper appends its own data to the plug-in's state (8 zero bytes, its private data as a value
    tree, that data's size as 64 bits and "JUCEPrivateData") and, on a restore, trusts that size and that
    tree before the plug-in sees anything: a size past the state, or a tree with counts or nesting that
    its reader follows blindly, crashes the host. So the trailer is read here first, by the same layout,
    every read bounded. A state without the trailer goes to the plug-in whole, which judges it itself. */
juce::String vst3ComponentStateFault (const uint8_t* data, size_t size);
} // namespace morvel
