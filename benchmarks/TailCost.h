#pragma once

#include <juce_core/juce_core.h>

/** Prints, for our VST3 hosted at blocks of 256, the cost per frame of an instance 40 s after its last note
    against a never-played one: program 0 and every factory program with the delay or the reverb on. */
int printTailCost (const juce::String& bundle);
