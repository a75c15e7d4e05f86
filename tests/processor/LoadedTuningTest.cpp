/*
 * Checks that a scale and keyboard mapping, given as text, as files or as a saved XML element, end
 * up as note frequencies in a SharedNoteTuning, from which the engine's side takes its copy. The
 * two ways in treat bad input differently: a failed load returns a message and keeps the tuning in
 * use, while a failed restore leaves none loaded.
 */
#include "processor/tuning/LoadedTuning.h"
#include "../support/UniqueScratchFolder.h"
#include "../tuning/TuningFixtures.h"
#include "engine/SynthEngine.h"

#include <gtest/gtest.h>

using namespace morvel;

using namespace tuning_fixtures;

namespace
{
/** What the audio thread would take from the shared table now. */
NoteTuningCopy engineView (const SharedNoteTuning& shared)
{
    NoteTuningCopy copy;
    shared.refresh (copy);
    return copy;
}
} // namespace

TEST (LoadedTuning, LoadsTunesTheEngineAndAMalformedFileChangesNothing)
{
    SharedNoteTuning shared;
    LoadedTuning tuning (shared);
    EXPECT_FALSE (tuning.isLoaded());
    EXPECT_TRUE (tuning.load (nineteenEqual(), "", "19edo").isEmpty());
    EXPECT_EQ (tuning.name(), "19edo");
    const auto tuned = engineView (shared);
    ASSERT_TRUE (tuned.active);
    // With 19 equal steps to the octave, key 79 is 19 keys above middle C (60) and so exactly one
    // octave up: 261.63 Hz times 2, about 523.25 Hz.
    EXPECT_FLOAT_EQ (tuned.hz[79], (float) (261.6255653005986 * 2.0));

    const auto message = tuning.load ("broken\n2\n0/1\n2/1\n", "", "broken");
    EXPECT_EQ (message, "Scale: Line 3: a ratio must be above zero");
    EXPECT_EQ (tuning.name(), "19edo");
    EXPECT_EQ (engineView (shared).hz, tuned.hz);

    tuning.reset();
    EXPECT_FALSE (engineView (shared).active);
    EXPECT_FALSE (tuning.isLoaded());
}

TEST (LoadedTuning, TheFilesTextTravelsInTheStateWithItsLineBreaks)
{
    SharedNoteTuning shared, other;
    LoadedTuning tuning (shared), restored (other);
    ASSERT_TRUE (tuning.load (justDiatonic7, whiteKeysMapping, "just").isEmpty());
    const auto xml = tuning.toXml();
    ASSERT_NE (xml, nullptr);
    // Goes through real XML text because a parser turns a raw line break inside an attribute into
    // a space. The breaks survive only if they are written escaped, which handing over the element
    // in memory would not test.
    const auto reparsed = juce::parseXML (xml->toString());
    ASSERT_NE (reparsed, nullptr);
    restored.restoreFromXml (reparsed.get());
    EXPECT_EQ (restored.name(), "just");
    EXPECT_EQ (restored.toXml()->getStringAttribute ("scl"), juce::String (justDiatonic7));
    EXPECT_EQ (engineView (other).hz, engineView (shared).hz);

    // A state without a tuning (any older one) plays 12-TET, and so does one whose tuning is damaged.
    restored.restoreFromXml (nullptr);
    EXPECT_FALSE (engineView (other).active);
    ASSERT_TRUE (restored.load (nineteenEqual(), "", "19").isEmpty());
    juce::XmlElement damaged (LoadedTuning::xmlTag);
    // Three notes are announced and none follow.
    damaged.setAttribute ("scl", "x\n3\n");
    restored.restoreFromXml (&damaged);
    EXPECT_FALSE (restored.isLoaded());
    EXPECT_EQ (restored.toXml(), nullptr);
}

TEST (LoadedTuning, FilesThatAreNotTuningFilesAreRefused)
{
    const auto folder = uniqueScratchFolder ("morvel-tuning-files");
    SharedNoteTuning shared;
    LoadedTuning tuning (shared);
    const auto scl = folder.getChildFile ("scale.scl");
    scl.replaceWithText (justDiatonic7);
    const auto kbm = folder.getChildFile ("white.kbm");
    kbm.replaceWithText (whiteKeysMapping);
    EXPECT_TRUE (tuning.loadFiles (scl, kbm).isEmpty());
    EXPECT_EQ (tuning.name(), "scale");

    const auto binary = folder.getChildFile ("image.scl");
    // The file name ends in .scl, so the refusal has to come from the content. The array is no
    // string, and sizeof counts all 10 bytes, including the zero.
    const char bytes[] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n', '\0', '\x01'};
    binary.replaceWithData (bytes, sizeof bytes);
    EXPECT_EQ (tuning.loadFiles (binary, {}), "Scale: The file is not text");
    const auto huge = folder.getChildFile ("huge.scl");
    // That is 307200 bytes of plain text, so size is the reason for the refusal and not the
    // characters.
    huge.replaceWithText (juce::String::repeatedString ("!", 300 * 1024));
    EXPECT_EQ (tuning.loadFiles (huge, {}), "Scale: The file is too large for a tuning file");
    EXPECT_EQ (tuning.loadFiles (folder.getChildFile ("missing.scl"), {}), "Scale: the file cannot be read");
    EXPECT_EQ (tuning.loadFiles (scl, binary), "Keyboard mapping: The file is not text");
    EXPECT_EQ (tuning.name(), "scale");
    folder.deleteRecursively();
}
