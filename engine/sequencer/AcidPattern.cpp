#include "AcidPattern.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace morvel
{
void AcidPattern::store (const PatternBytes& bytes) noexcept
{
    for (size_t i = 0; i < 16; ++i)
    {
        stepFlags[i].store (bytes.stepFlags[i]);
        stepSemis[i].store (bytes.stepSemis[i]);
    }
}

PatternBytes AcidPattern::load() const noexcept
{
    PatternBytes bytes;
    for (size_t i = 0; i < 16; ++i)
    {
        bytes.stepFlags[i] = stepFlags[i].load();
        bytes.stepSemis[i] = stepSemis[i].load();
    }
    return bytes;
}

std::string patternToString (const AcidPattern& pattern)
{
    std::string text;
    for (size_t i = 0; i < 16; ++i)
    {
        if (i > 0)
            text += ';';
        text += std::to_string ((unsigned) pattern.stepFlags[i].load()) + ":" +
                std::to_string ((int) pattern.stepSemis[i].load());
    }
    return text;
}

namespace
{
bool isScanSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/** Reads one "%d" at the cursor as sscanf does: leading white space, an optional sign,
    then at least one digit. Values beyond the int range saturate instead of overflowing. */
bool scanInteger (const char*& cursor, const char* end, int& value) noexcept
{
    const char* c = cursor;
    while (c < end && isScanSpace (*c))
        ++c;
    bool negative = false;
    if (c < end && (*c == '+' || *c == '-'))
        negative = *c++ == '-';
    if (c == end || *c < '0' || *c > '9')
        return false;

    long long magnitude = 0;
    for (; c < end && *c >= '0' && *c <= '9'; ++c)
        magnitude = std::min (magnitude * 10 + (*c - '0'), (long long) INT_MAX + 1);

    const long long signedValue = negative ? -magnitude : magnitude;
    value = (int) std::clamp (signedValue, (long long) INT_MIN, (long long) INT_MAX);
    cursor = c;
    return true;
}

/** One "flags:offset" item; anything after the second number is ignored. */
bool scanItem (const char* begin, const char* end, int& flags, int& offset) noexcept
{
    // The item ends at the first NUL as a C string would.
    end = std::find (begin, end, '\0');
    const char* cursor = begin;
    if (!scanInteger (cursor, end, flags))
        return false;
    if (cursor == end || *cursor != ':')
        return false;
    ++cursor;
    return scanInteger (cursor, end, offset);
}
} // namespace

bool patternFromString (AcidPattern& pattern, const std::string& text)
{
    if (text.empty())
        return false;

    PatternBytes parsed;
    const char* const textEnd = text.data() + text.size();
    const char* itemBegin = text.data();
    size_t itemCount = 0;

    while (itemCount < 16 && itemBegin < textEnd)
    {
        const char* itemEnd = std::find (itemBegin, textEnd, ';');
        int flags = 0, offset = 0;
        if (!scanItem (itemBegin, itemEnd, flags, offset))
            return false;

        parsed.stepFlags[itemCount] = (uint8_t) (flags & 7);
        parsed.stepSemis[itemCount] = (int8_t) std::clamp (offset, -24, 24);
        ++itemCount;

        // A ';' at the very end does not begin a further item.
        itemBegin = itemEnd == textEnd ? textEnd : itemEnd + 1;
    }

    if (itemCount < 16)
        return false;

    pattern.store (parsed);
    return true;
}
} // namespace morvel
