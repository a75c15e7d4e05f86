#pragma once

#include <juce_core/juce_core.h>

/** The jobs a user runs, each hosted as a host would host it, at blocks of 64, 256 and 1024, beside
    amsynth (VST2, the reference of every ratio) and synthv1 (LV2) in the same run:
    (a) eight held voices, every parameter at its default (poly), the chord job;
    (b) program 0's acid line: the chord held, its arpeggiator and pattern playing;
    (c) scenario (c): the default patch with unison 1.0, oscillator 3, sub, noise and all four effects;
    (d) an idle instance that never received MIDI;
    (e) an instance 40 s after its last note (program 0, which has the delay and reverb on).
    The peers play their own default patch on (a)-(c) and (e). Prints a table per block size. */
int printUserJobs (const juce::String& ourBundle, double measuredSeconds);
