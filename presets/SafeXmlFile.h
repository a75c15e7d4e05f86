#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The rules for the small XML files in the user's folder (the user bank and the files beside it). */

/** The file's root element, or nullptr when the file is missing, is a folder, is not text (UTF-8, or
    UTF-16 with its mark) or does not parse by the bounded reader. */
std::unique_ptr<juce::XmlElement> readXmlFileFromOutside (const juce::File& file);

/** Writes the document through a temporary file beside the target that, once read back whole, replaces
    it, so a failed write leaves the previous file intact. Returns whether the file was replaced. */
bool writeXmlFileReplacing (const juce::File& file, const juce::XmlElement& document);
