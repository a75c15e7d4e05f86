#pragma once

#include <juce_core/juce_core.h>

namespace morvel
{
/** How the bytes of a bank file became text. */
enum class BankTextForm
{
    utf8,        ///< UTF-8, or UTF-16 with its byte-order mark: what this program writes and reads as is
    utf16NoMark, ///< UTF-16 without a byte-order mark, told by the zero byte beside the first `<`
    windows1252, ///< not UTF-8: a text editor's Latin-1 / Windows-1252 (one "É" in a name)
    none         ///< holds zero bytes in no UTF-16 form: no text at all
};

struct BankText
{
    juce::String text;
    BankTextForm form = BankTextForm::none;
};

/** The text of a bank file's bytes. The framework reads any bytes without a UTF-16 mark as UTF-8
    unchecked (a malformed sequence sends its XML reader past the text), so what is not UTF-8 is decoded
    here by the rules of the forms above instead. */
BankText decodeBankText (const juce::MemoryBlock& bytes);
} // namespace morvel
