#include "Vst3ComponentState.h"

#include <cstring>
#include <optional>

namespace morvel
{
namespace
{
constexpr char privateDataMagic[] = "JUCEPrivateData";
constexpr size_t magicBytes = sizeof (privateDataMagic) - 1;
constexpr size_t sizeFieldBytes = 8;
constexpr size_t trailerBytes = sizeFieldBytes + sizeFieldBytes + magicBytes; // zeros, size, magic

// Deeper than the wrapper's one level of private data could ever need, far short of the stack.
constexpr int maxTreeDepth = 16;
constexpr int maxArrayDepth = 16;

/** The framework's binary value-tree form (its writeToStream), read as its reader reads it, but refusing
    what that reader would read past the end, loop over or allocate for without the bytes to back it. */
class ValueTreeBytes
{
public:
    ValueTreeBytes (const uint8_t* begin, size_t size) : data (begin), end (size) {}

    bool tree (int depth)
    {
        if (depth > maxTreeDepth || !name())
            return false;
        const auto properties = count();
        if (!properties)
            return false;
        for (uint32_t i = 0; i < *properties; ++i)
            if (!name() || !value (0))
                return false;
        const auto children = count();
        if (!children)
            return false;
        for (uint32_t i = 0; i < *children; ++i)
            if (!tree (depth + 1))
                return false;
        return true;
    }

private:
    bool take (size_t bytes)
    {
        if (end - pos < bytes)
            return false;
        pos += bytes;
        return true;
    }

    /** A compressed int: a byte with its length (at most 4) and sign, then the little-endian bytes. */
    std::optional<int64_t> compressedInt()
    {
        if (!take (1))
            return std::nullopt;
        const uint8_t head = data[pos - 1];
        const size_t length = head & 0x7f;
        if (length > 4 || !take (length))
            return std::nullopt;
        uint32_t magnitude = 0;
        for (size_t i = 0; i < length; ++i)
            magnitude |= (uint32_t) data[pos - length + i] << (8 * i);
        const auto asInt = (int64_t) (int32_t) magnitude; // the reader takes the four bytes as an int
        return (head & 0x80) != 0 ? -asInt : asInt;
    }

    /** A count of things that each take at least a byte: never more than the bytes that are left. */
    std::optional<uint32_t> count()
    {
        const auto n = compressedInt();
        if (!n || *n < 0 || (uint64_t) *n > end - pos)
            return std::nullopt;
        return (uint32_t) *n;
    }

    /** A name: text up to a zero byte, not empty. */
    bool name()
    {
        const auto* zero = static_cast<const uint8_t*> (std::memchr (data + pos, 0, end - pos));
        if (zero == nullptr || zero == data + pos)
            return false;
        pos = (size_t) (zero - data) + 1;
        return true;
    }

    /** A var: its byte count, then a type marker and what that type reads. */
    bool value (int arrayDepth)
    {
        const auto bytes = compressedInt();
        if (!bytes || *bytes < 0)
            return false;
        if (*bytes == 0)
            return true; // void
        if (!take (1))
            return false;
        const auto body = (size_t) (*bytes - 1);
        switch (data[pos - 1])
        {
        case 1: // int
            return take (4);
        case 2: // true
        case 3: // false
            return true;
        case 4: // double
        case 6: // int64
            return take (8);
        case 5: // string
        case 8: // binary
            return take (body);
        case 7: // array: its own count of vars
        {
            const auto items = count();
            if (!items || arrayDepth >= maxArrayDepth)
                return false;
            for (uint32_t i = 0; i < *items; ++i)
                if (!value (arrayDepth + 1))
                    return false;
            return true;
        }
        default: // skipped by its byte count
            return take (body);
        }
    }

    const uint8_t* data;
    size_t end, pos = 0;
};

uint64_t littleEndian64 (const uint8_t* bytes)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}
} // namespace

juce::String vst3ComponentStateFault (const uint8_t* data, size_t size)
{
    if (size > maxVst3ComponentStateBytes)
        return "a component state of " + juce::String ((juce::int64) size) + " bytes (at most " +
               juce::String ((juce::int64) maxVst3ComponentStateBytes) + ")";
    // The wrapper looks for its magic wherever a size field fits before it.
    if (size < magicBytes + sizeFieldBytes ||
        std::memcmp (data + size - magicBytes, privateDataMagic, magicBytes) != 0)
        return {};

    const uint64_t privateBytes = littleEndian64 (data + size - magicBytes - sizeFieldBytes);
    if (size < trailerBytes || privateBytes > size - trailerBytes)
        return "its private data trailer names " + juce::String ((juce::uint64) privateBytes) +
               " bytes, and the state before the trailer holds " +
               juce::String ((juce::int64) (size < trailerBytes ? 0 : size - trailerBytes));
    if (privateBytes > maxVst3PrivateDataBytes)
        return "private data of " + juce::String ((juce::uint64) privateBytes) + " bytes (at most " +
               juce::String ((juce::int64) maxVst3PrivateDataBytes) + ")";
    if (privateBytes == 0)
        return {};

    const auto* privateData = data + size - magicBytes - sizeFieldBytes - privateBytes;
    if (!ValueTreeBytes (privateData, (size_t) privateBytes).tree (0))
        return "its private data is not a whole value tree";
    return {};
}
} // namespace morvel
