/*
 * Reads a limited number of bytes from a path, but only when it names a regular file, so that a
 * device or pipe is not read by mistake. One version uses POSIX calls and the other, for Windows,
 * uses JUCE's file classes. The wholeFile flag decides whether a file over the limit is an error
 * or is cut at the limit. On failure the caller's block is left empty.
 */
#include "RegularFile.h"

#if !JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace morvel
{
namespace
{
juce::String largerThan (size_t maxBytes)
{
    return "larger than " + juce::String ((juce::uint64) maxBytes) + " bytes";
}

#if !JUCE_WINDOWS
/** Closes the descriptor on every way out. */
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        // A negative number means the open failed, so there is nothing to close.
        if (fd >= 0)
            ::close (fd);
    }
};

juce::Result read (const juce::File& file, size_t maxBytes, bool wholeFile, juce::MemoryBlock& bytes)
{
    bytes.reset();
    const auto path = file.getFullPathName();
    struct stat info
    {
    };
    // Looked at before it is opened: opening some devices does something of its own.
    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0)
        return juce::Result::fail (errno == ENOENT || path.isEmpty() ? fileDoesNotExist : fileCannotBeRead);
    if (!S_ISREG (info.st_mode))
        return juce::Result::fail (fileIsNotRegular);

    // Without waiting, in case it was replaced by a FIFO since: the open returns at once either way, and
    // the descriptor's own kind decides.
    const Descriptor in{::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    // fstat refills info from the open descriptor, so the kind and size checked below belong to
    // the file actually read, not to whatever the path named earlier.
    if (in.fd < 0 || ::fstat (in.fd, &info) != 0)
        return juce::Result::fail (fileCannotBeRead);
    if (!S_ISREG (info.st_mode))
        return juce::Result::fail (fileIsNotRegular);
    if (wholeFile && (juce::uint64) info.st_size > (juce::uint64) maxBytes)
        return juce::Result::fail (largerThan (maxBytes));

    // One byte more than allowed is asked for, so a file that grew since is noticed.
    const size_t wanted = wholeFile ? maxBytes + 1 : maxBytes;
    // The spare byte lets an unchanged file reach its end without the buffer growing. For 10 bytes
    // and a limit of 100 the buffer is 11: the first read can fill 10, and the next has room to
    // return 0.
    bytes.setSize (std::min (wanted, (size_t) std::max<off_t> (info.st_size, 0) + 1));
    size_t filled = 0;
    while (filled < wanted)
    {
        // Must come before the read: with a full buffer the requested length would be 0, and the
        // result would look like the end of the file.
        if (filled == bytes.getSize())
            bytes.setSize (std::min (wanted, bytes.getSize() * 2 + 4096));
        const auto got =
            ::read (in.fd, static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);
        // A signal interrupted the call before any data came, so it is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            bytes.reset();
            return juce::Result::fail (fileCannotBeRead);
        }
        if (got == 0)
            break;
        filled += (size_t) got;
    }
    // Drops the unused room, so the block's size is the number of bytes read.
    bytes.setSize (filled);
    if (wholeFile && filled > maxBytes)
    {
        bytes.reset();
        return juce::Result::fail (largerThan (maxBytes));
    }
    return juce::Result::ok();
}
#else
juce::Result read (const juce::File& file, size_t maxBytes, bool wholeFile, juce::MemoryBlock& bytes)
{
    bytes.reset();
    if (!file.exists())
        return juce::Result::fail (fileDoesNotExist);
    if (!file.existsAsFile())
        return juce::Result::fail (fileIsNotRegular);
    if (wholeFile && (juce::uint64) file.getSize() > (juce::uint64) maxBytes)
        return juce::Result::fail (largerThan (maxBytes));
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return juce::Result::fail (fileCannotBeRead);
    // Asks for the same extra byte, so a file that grew after the size check is still refused.
    in.readIntoMemoryBlock (bytes, (ssize_t) (wholeFile ? maxBytes + 1 : maxBytes));
    if (wholeFile && bytes.getSize() > maxBytes)
    {
        bytes.reset();
        return juce::Result::fail (largerThan (maxBytes));
    }
    return juce::Result::ok();
}
#endif
} // namespace

juce::Result readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes)
{
    return read (file, maxBytes, true, bytes);
}

juce::Result readRegularFileStart (const juce::File& file, size_t maxBytes, juce::MemoryBlock& bytes)
{
    // A longer file is no error here: 500 bytes with a limit of 100 give the first 100.
    return read (file, maxBytes, false, bytes);
}

bool isRegularFile (const juce::File& file)
{
#if !JUCE_WINDOWS
    struct stat info
    {
    };
    const auto path = file.getFullPathName();
    // stat follows symbolic links, so a link to a regular file counts as one.
    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
#else
    return file.existsAsFile();
#endif
}
} // namespace morvel
