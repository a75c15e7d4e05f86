// Files from outside are read only when they are regular files of a sane size: a FIFO (or a device or a
// folder) named where a file belongs is refused with its reason at once, by every reader of such files,
// instead of blocking the program for ever on its first read.

#include "presets/RegularFile.h"
#include "../support/ReturnsWithin.h"
#include "PresetTestSupport.h"
#include "editor/EditHistory.h"
#include "editor/PatternActions.h"
#include "patterns/PatternLibraryFile.h"
#include "presets/Favourites.h"
#include "presets/UntrustedXml.h"
#include "processor/midi/MidiLearnDefaultFile.h"

#include <sys/stat.h>

using namespace morvel;

namespace
{
using RegularFileReaders = ProcessorWithScratchBank;

// The limit handed to returnsWithin for each call that could otherwise wait on a FIFO or run on
// without end.
const auto watchdog = std::chrono::seconds (5);

/** A FIFO nobody writes to: opening it for reading the usual way blocks for ever. */
juce::File makeFifo (const juce::File& file)
{
    // mkfifo fails when the path already exists, so any file the program has put there must go
    // first.
    file.deleteFile();
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so do not
    // compile in a function that returns one.
    EXPECT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0) << file.getFullPathName();
    return file;
}

bool isFifo (const juce::File& file)
{
    // The keyword is needed because stat also names the function; the empty braces set every field
    // to zero.
    struct stat info
    {
    };
    // Asking for the file's status does not open it, so this check cannot block on the FIFO it
    // looks at.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
}
} // namespace

TEST (RegularFile, ReadsRegularFilesWithinTheLimitAndSaysWhyNotOtherwise)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("ten.bin");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));
    const auto fifo = makeFifo (scratch.folder.getChildFile ("fifo"));

    // One call and its outcome. The same limit means two things, depending on which reader the row
    // uses.
    struct Case
    {
        const char* what;
        juce::File file;
        size_t limit;
        // True calls readRegularFile, where a file over the limit is an error. False calls
        // readRegularFileStart, where the limit is just the number of bytes to take.
        bool wholeFile;
        juce::String result; // the bytes read, or the reason
        bool ok;
    };
    // The file holds ten bytes. A limit of 10 still reads it whole and 9 refuses it, so the limit
    // itself is allowed. Reading the start with 4 gives "0123", and with 40 gives the ten bytes
    // there are, without an error. /dev/zero would deliver bytes for ever, so even its start is
    // refused.
    const Case cases[] = {
        {"within the limit", file, 100, true, "0123456789", true},
        {"at the limit", file, 10, true, "0123456789", true},
        {"past the limit", file, 9, true, "larger than 9 bytes", false},
        {"its start", file, 4, false, "0123", true},
        {"its start, shorter than asked", file, 40, false, "0123456789", true},
        {"missing", scratch.folder.getChildFile ("none"), 100, true, "does not exist", false},
        {"no file at all", juce::File(), 100, true, "does not exist", false},
        {"a folder", scratch.folder, 100, true, "not a regular file", false},
        {"a FIFO", fifo, 100, true, "not a regular file", false},
        {"a FIFO's start", fifo, 100, false, "not a regular file", false},
        {"a device", juce::File ("/dev/zero"), 100, false, "not a regular file", false},
    };
    for (const auto& c : cases)
        returnsWithin (watchdog, c.what,
                       [&]
                       {
                           // Filled beforehand to show that a reader replaces what the block held,
                           // and that a refusal leaves it empty instead of passing on old bytes.
                           juce::MemoryBlock bytes ("stale", 5);
                           const auto read = c.wholeFile ? readRegularFile (c.file, c.limit, bytes)
                                                         : readRegularFileStart (c.file, c.limit, bytes);
                           EXPECT_EQ (read.wasOk(), c.ok) << c.what;
                           // The result column holds the content for rows that succeed and the
                           // message for the others.
                           EXPECT_EQ (c.ok ? bytes.toString() : read.getErrorMessage(), c.result) << c.what;
                           EXPECT_TRUE (c.ok || bytes.isEmpty()) << c.what;
                       });
    EXPECT_TRUE (isRegularFile (file));
    EXPECT_FALSE (isRegularFile (fifo));
    EXPECT_FALSE (isRegularFile (scratch.folder));
    EXPECT_FALSE (isRegularFile (scratch.folder.getChildFile ("none")));
}

TEST (RegularFile, AnXmlFileLargerThanTheLimitIsNotRead)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("big.xml");
    // The two tags take 3 and 4 characters, hence the 7: the text is exactly size bytes long. A
    // size below 7 would wrap round to a huge count.
    const auto document = [] (size_t size) { return "<a>" + std::string (size - 7, ' ') + "</a>"; };
    // Both documents are well formed and differ by one space, so only the limit can explain why
    // the second gives null.
    for (const auto size : {maxUntrustedXmlFileBytes, maxUntrustedXmlFileBytes + 1})
    {
        const auto text = document (size);
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        EXPECT_EQ (parseUntrustedXmlFile (file) != nullptr, size <= maxUntrustedXmlFileBytes) << size;
    }
}

TEST_F (RegularFileReaders, FifosInTheUserFolderAreRefusedAtOnceAndLeftAlone)
{
    const auto& folder = scratch.folder;
    // The fixture's own processor already exists at this point, so these FIFOs are met at start-up
    // only by the instance made next.
    const juce::File fifos[] = {makeFifo (scratch.bankFile()), makeFifo (midiLearnDefaultFile (folder)),
                                makeFifo (favouritesFile (folder)),
                                makeFifo (userPatternLibraryFile (folder))};

    // Declared outside the lambda so that the instance is still there for the checks after the
    // timed call.
    std::unique_ptr<MorvelOneAudioProcessor> fresh;
    returnsWithin (watchdog, "a processor over FIFOs", [&] { fresh = freshInstance(); });
    // Program 100 is user slot 0. A bank that cannot be read leaves the slots with their
    // placeholder names instead of stopping the start.
    EXPECT_EQ (fresh->getProgramName (100), PresetManager::placeholderName (0));
    EXPECT_EQ (fresh->midiLearn.toXml(), nullptr);
    returnsWithin (watchdog, "favourites",
                   [&] { EXPECT_TRUE (readFavourites (favouritesFile (folder)).empty()); });
    returnsWithin (watchdog, "patterns",
                   [&]
                   {
                       EXPECT_TRUE (readUserPatterns (userPatternLibraryFile (folder)).empty());
                       // Reading gives an empty list, but saving must not take that for an empty
                       // library and put a new file in its place; it fails and gives the reason.
                       const auto saved = saveUserPattern (userPatternLibraryFile (folder), "NEW", {});
                       EXPECT_EQ (saved.getErrorMessage(), "the pattern library is not a regular file");
                   });
    // Covers the whole run: neither the start, the reads nor the attempted save may have replaced
    // a FIFO with an ordinary file.
    for (const auto& fifo : fifos)
        EXPECT_TRUE (isFifo (fifo)) << fifo.getFileName() << " must be left as it is";
}

TEST_F (RegularFileReaders, FifosAsTuningOrClipFilesAreRefusedAtOnce)
{
    const auto fifo = makeFifo (scratch.folder.getChildFile ("fifo"));
    const auto scale = scratch.folder.getChildFile ("equal.scl");
    // A minimal valid Scala file: a description, a count of one note, and the octave 2/1. With a
    // good scale, the second load below gets as far as the keyboard mapping.
    ASSERT_TRUE (scale.replaceWithText ("equal\n1\n2/1\n"));

    returnsWithin (watchdog, "tuning files",
                   [&]
                   {
                       EXPECT_EQ (processor->tuning.loadFiles (fifo, {}),
                                  "Scale: the file is not a regular file");
                       EXPECT_EQ (processor->tuning.loadFiles (scale, fifo),
                                  "Keyboard mapping: the file is not a regular file");
                       EXPECT_EQ (processor->tuning.loadFiles (scratch.folder, {}),
                                  "Scale: the file is not a regular file");
                   });
    // After the second call this also means that a good scale is not kept when the mapping given
    // with it is refused.
    EXPECT_FALSE (processor->tuning.isLoaded());

    // Declared before the actions that are built with it, so it is destroyed after them.
    EditHistory history (*processor);
    PatternActions actions (*processor, history);
    returnsWithin (
        watchdog, "a clip",
        [&]
        { EXPECT_EQ (actions.importClip (fifo).getErrorMessage(), "CANNOT READ FIFO: NOT A REGULAR FILE"); });
}
