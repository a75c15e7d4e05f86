#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace morvel
{
/** The XML of a plug-in state blob ("VC2!", length, UTF-8 text, zero byte) whose root is the parameter
    tree ("PARAMETERS", any case), or nullptr for anything else: too short, wrong magic, empty, cut-off or
    malformed UTF-8, not XML or XML the framework cannot read safely, another root. */
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);
} // namespace morvel
