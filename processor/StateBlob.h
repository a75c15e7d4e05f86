#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace morvel
{
/** The XML of a plug-in state blob ("VC2!", length, UTF-8 text, zero byte) whose root is the parameter
    tree ("PARAMETERS", any case), or nullptr for anything else: too short, wrong magic, empty, cut-off or
    malformed UTF-8, not XML or XML the framework cannot read safely, another root. */
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);

/** What a restored state keeps of data this release does not know (a newer release's attributes and
    children ride along to its next save), in document order until a limit is reached; the rest is
    dropped. Saving costs the square of an element's attributes in the framework, so they are bounded. */
struct UnknownStateLimits
{
    static constexpr int rootAttributes = 256;          ///< unknown attributes of the root
    static constexpr int rootAttributeBytes = 64 << 10; ///< their names and values together
    static constexpr int children = 256;                ///< unknown children of the root
    static constexpr int childBytes = 1 << 20;          ///< their tags, attributes and texts together
    static constexpr int attributesPerElement = 256;    ///< a child with an element holding more is dropped
};

/** The tree a state restores: the root's known attributes, one child per parameter ID (the first), the
    unknown data within UnknownStateLimits; not the children named in leaveOut (kept elsewhere) nor text. */
juce::ValueTree stateTreeFromXml (const juce::XmlElement& xml,
                                  const std::function<bool (const juce::String&)>& isParameterId,
                                  const juce::StringArray& knownAttributes,
                                  const juce::StringArray& leaveOut);
} // namespace morvel
