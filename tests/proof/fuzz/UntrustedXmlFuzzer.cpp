// Any text as XML from outside. Whatever the guard lets through, the framework's reader finishes (the
// per-input time limit catches a loop, the sanitizer a stack overflow), returns a document no deeper than
// the limit, and that document written out by the framework is let through again.

#include "FuzzCheck.h"
#include "presets/UntrustedXml.h"

#include <utility>
#include <vector>

using namespace morvel;

namespace
{
int depthOf (const juce::XmlElement& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> open{{&root, 1}};
    while (!open.empty())
    {
        const auto [element, depth] = open.back();
        open.pop_back();
        deepest = std::max (deepest, depth);
        for (const auto* child : element->getChildIterator())
            if (!child->isTextElement())
                open.emplace_back (child, depth + 1);
    }
    return deepest;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*> (data);
    if (size > (1u << 20) || !juce::CharPointer_UTF8::isValidString (text, (int) size))
        return 0;
    const auto input = juce::String::fromUTF8 (text, (int) size);
    if (!isSafeForXmlReader (input))
        return 0;

    // What the guard takes, the framework's reader reads as the same one element.
    const auto document = juce::parseXML (input);
    MORVEL_FUZZ_CHECK (document != nullptr);
    MORVEL_FUZZ_CHECK (depthOf (*document) <= maxUntrustedXmlDepth);

    const auto written = document->toString();
    MORVEL_FUZZ_CHECK (isSafeForXmlReader (written));
    MORVEL_FUZZ_CHECK (juce::parseXML (written) != nullptr);
    return 0;
}
