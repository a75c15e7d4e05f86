#pragma once

#include "../../engine/tuning/SharedNoteTuning.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>

namespace morvel
{
/** The tuning files the user loaded, kept as their text (so a project sounds the same on another
    machine) and handed to the engine as a key-to-frequency table. Any thread but the audio thread. */
class LoadedTuning
{
public:
    static constexpr const char* xmlTag = "TUNING";

    explicit LoadedTuning (SharedNoteTuning& engineTuning) : target (engineTuning) {}

    /** Empty when the texts were read and now tune the engine; otherwise the one-line reason, and the
        tuning stays as it was. An empty keyboard mapping is the default one. */
    juce::String load (const juce::String& sclText, const juce::String& kbmText, const juce::String& name);
    /** Reads the files (a missing keyboard-mapping file: none) and loads them. */
    juce::String loadFiles (const juce::File& scl, const juce::File& kbm);
    /** Back to 12-TET. */
    void reset();

    bool isLoaded() const;
    /** The scale's name for menus (its file name), empty under 12-TET. */
    juce::String name() const;
    /** What the display shows while a tuning is loaded: the scale's description, or its name when the
        file gives none; empty under 12-TET. */
    juce::String shownName() const;

    /** <TUNING name=".." scl=".." kbm=".."/>, or nullptr under 12-TET. */
    std::unique_ptr<juce::XmlElement> toXml() const;
    /** A state's tuning: nullptr (an older state, or none) gives 12-TET; a malformed one as well, since
        the state's own sound is then unknown and 12-TET is what it was made with at worst. Returns why a
        tuning that is there was not taken, empty otherwise. */
    juce::String restoreFromXml (const juce::XmlElement* element);

private:
    SharedNoteTuning& target;
    mutable std::mutex lock; // message and host threads only
    juce::String scl, kbm, scaleName, description;
};
} // namespace morvel
