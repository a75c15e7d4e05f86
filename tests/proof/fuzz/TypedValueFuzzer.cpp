// Text a host types into a parameter (its generic editor, the CLAP's text-to-value): the first byte picks
// the row, the rest is the text. A text reads as a finite value or is refused; the value a host is given
// for it lies in the row's range; and the text the row shows for that value reads back.

#include "FuzzCheck.h"
#include "params/ValueParse.h"
#include "params/ValueText.h"

#include <cmath>
#include <string>

using namespace morvel;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const auto& spec = paramSpecs()[data[0] % paramSpecs().size()];
    // As the CLAP's text-to-value receives it: bytes up to a terminator, refused unless they are UTF-8.
    const std::string bytes (reinterpret_cast<const char*> (data + 1), size - 1);
    if (!juce::CharPointer_UTF8::isValidString (bytes.c_str(), (int) bytes.size()))
        return 0;
    const auto text = juce::String::fromUTF8 (bytes.c_str());

    const auto typed = parseParamValue (spec, text);
    if (!typed)
        return 0;
    MORVEL_FUZZ_CHECK (std::isfinite (*typed));

    const float limited = juce::jlimit (spec.min, spec.max, *typed);
    const float forHost = typedValueForHost (spec, limited);
    MORVEL_FUZZ_CHECK (std::isfinite (forHost) && forHost >= spec.min && forHost <= spec.max);

    const auto shown = formatParamValue (spec, limited);
    MORVEL_FUZZ_CHECK (parseParamValue (spec, shown).has_value());
    MORVEL_FUZZ_CHECK (formatParamValue (spec, forHost) == shown);
    return 0;
}
