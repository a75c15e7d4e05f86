/*
 * Turns the bytes of a bank file into text by working out their encoding, and reports which form
 * was found. decodeBankText tests from the surest sign to the weakest: a UTF-16 mark, a zero byte
 * beside the opening `<`, any other zero byte (refused), valid UTF-8, and last Windows-1252, which
 * takes whatever is left. The two converters build the string one character at a time.
 */
#include "UserBankText.h"

namespace morvel
{
namespace
{
/** Windows-1252's letters and signs at 0x80..0x9f; its five unassigned codes stay Latin-1's controls. */
constexpr juce::juce_wchar windows1252High[32] = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};

bool hasZeroByte (const juce::uint8* bytes, size_t size) noexcept
{
    return std::find (bytes, bytes + size, (juce::uint8) 0) != bytes + size;
}

juce::String fromUtf16 (const juce::uint8* bytes, size_t size, bool littleEndian)
{
    juce::String text;
    // Room enough: two bytes of input become at most three in UTF-8, and a surrogate pair's four
    // stay four.
    text.preallocateBytes (size * 2);
    for (size_t i = 0; i + 1 < size; i += 2)
    {
        juce::juce_wchar unit = littleEndian ? (juce::juce_wchar) (bytes[i] | (bytes[i + 1] << 8))
                                             : (juce::juce_wchar) ((bytes[i] << 8) | bytes[i + 1]);
        if (unit == 0)
            break;
        // The bound makes sure both bytes of the second unit exist; a first half at the very end
        // is replaced below.
        if (unit >= 0xd800 && unit < 0xdc00 && i + 3 < size) // a surrogate pair
        {
            const juce::juce_wchar low = littleEndian
                                             ? (juce::juce_wchar) (bytes[i + 2] | (bytes[i + 3] << 8))
                                             : (juce::juce_wchar) ((bytes[i + 2] << 8) | bytes[i + 3]);
            if (low >= 0xdc00 && low < 0xe000)
            {
                // Each half carries ten bits: 0xd83d and 0xde00 give 0x10000 + 0xf400 + 0x200 =
                // 0x1f600. The extra step of 2 then skips the second half.
                unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
                i += 2;
            }
        }
        if (unit >= 0xd800 && unit < 0xe000)
            unit = 0xfffd; // a lone surrogate is no character
        text += juce::String::charToString (unit);
    }
    return text;
}

juce::String fromWindows1252 (const juce::uint8* bytes, size_t size)
{
    juce::String text;
    text.preallocateBytes (size * 3);
    for (size_t i = 0; i < size; ++i)
    {
        const auto byte = bytes[i];
        // Outside 0x80 to 0x9f a byte is its own Unicode code, as in Latin-1: 0xe9 stays U+00E9,
        // while 0x80 becomes U+20AC.
        const auto character =
            byte >= 0x80 && byte < 0xa0 ? windows1252High[byte - 0x80] : (juce::juce_wchar) byte;
        text += juce::String::charToString (character);
    }
    return text;
}
} // namespace

BankText decodeBankText (const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    const auto size = block.getSize();
    const bool utf16Mark =
        size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff));
    if (utf16Mark)
    {
        // The framework reads one character past a text that is nothing but its mark: a zero after the
        // data keeps that read inside the block.
        juce::MemoryBlock terminated (block);
        terminated.append ("\0\0", 2);
        return {juce::String::createStringFromData (terminated.getData(), (int) size), BankTextForm::utf8};
    }
    // A bank starts with `<`, whose other UTF-16 byte is zero, and the side that zero is on gives
    // the byte order.
    if (size >= 2 && bytes[0] == '<' && bytes[1] == 0)
        return {fromUtf16 (bytes, size, true), BankTextForm::utf16NoMark};
    if (size >= 2 && bytes[0] == 0 && bytes[1] == '<')
        return {fromUtf16 (bytes, size, false), BankTextForm::utf16NoMark};
    if (hasZeroByte (bytes, size))
        return {};
    // Must come before Windows-1252, which accepts any bytes: 0xc3 0xa9 is one character in UTF-8
    // but would read there as two.
    if (juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (bytes), (int) size))
    {
        juce::MemoryBlock terminated (block);
        terminated.append ("", 1);
        return {juce::String::createStringFromData (terminated.getData(), (int) size), BankTextForm::utf8};
    }
    return {fromWindows1252 (bytes, size), BankTextForm::windows1252};
}
} // namespace morvel
