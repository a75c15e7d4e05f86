/*
 * Stores named patterns as elements of one XML file and lists them after the stock ones. Saving,
 * renaming and deleting each pass a small callback to editLibrary, which takes the locks, reads
 * the file into a tree, runs the callback on it and writes the whole tree back. A callback that
 * fails stops the edit before the write. Listing takes no lock and only skips what it cannot read.
 */
#include "PatternLibraryFile.h"

#include "../presets/RegularFile.h"
#include "../presets/ReplaceFileSafely.h"
#include "../presets/UntrustedXml.h"

#include <functional>

namespace morvel
{
namespace
{
constexpr const char* rootTag = "MorvelOnePatternLibrary";
// Used only when an element is created; reading goes by the attributes and does not look at the
// tag.
constexpr const char* elementTag = "Pattern";

/** Instances in one process serialise their read-edit-write of the shared file. */
juce::CriticalSection& libraryFileLock()
{
    static juce::CriticalSection lock;
    return lock;
}

// The text form belongs to AcidPattern, so the bytes are taken from a temporary one once the text
// has parsed.
std::optional<PatternBytes> readPattern (const juce::XmlElement& element)
{
    AcidPattern parsed;
    if (!patternFromString (parsed, element.getStringAttribute ("pattern").toStdString()))
        return std::nullopt;
    return parsed.load();
}

juce::String patternText (const PatternBytes& bytes)
{
    AcidPattern pattern;
    pattern.store (bytes);
    return juce::String (patternToString (pattern));
}

// The same test that readUserPatterns applies, so edits touch only elements that can be listed and
// leave the others in the file.
bool isUsable (const juce::XmlElement& element)
{
    return element.getStringAttribute ("name").trim().isNotEmpty() && readPattern (element).has_value();
}

// The matches are collected before anything changes, so callers can remove elements without
// disturbing the iteration. The root still owns them. Names compare exactly, case included.
std::vector<juce::XmlElement*> elementsNamed (juce::XmlElement& root, const juce::String& name)
{
    std::vector<juce::XmlElement*> found;
    for (auto* element : root.getChildIterator())
        if (element->getStringAttribute ("name") == name && isUsable (*element))
            found.push_back (element);
    return found;
}

juce::Result editLibrary (const juce::File& file, const std::function<juce::Result (juce::XmlElement&)>& edit)
{
    if (file == juce::File())
        return juce::Result::fail ("there is no folder for the pattern library");

    // The critical section orders the threads of this process, the second lock the processes; both
    // are held until the function returns, so the read and the write belong together.
    const juce::ScopedLock processLock (libraryFileLock());
    // Hashing the full path gives every process the same lock name for the same file, and
    // libraries in other folders do not wait for each other.
    juce::InterProcessLock otherProcesses ("morvel_one_patterns_" +
                                           juce::String::toHexString (file.getFullPathName().hashCode64()));
    otherProcesses.enter (3000); // on a timeout the re-read just before writing still keeps most

    std::unique_ptr<juce::XmlElement> root;
    // Something else in the library's place (a FIFO would block the copy) is neither read nor replaced.
    if (file.exists() && !isRegularFile (file))
        return juce::Result::fail ("the pattern library is not a regular file");
    if (file.exists())
    {
        root = parseUntrustedXmlFile (file);
        // XML with another root is not a library; dropping it here sends it down the same path as
        // a file that does not parse.
        if (root != nullptr && !root->hasTagName (rootTag))
            root.reset();
        if (root == nullptr)
        {
            // For "user_patterns.xml" the copy is "user_patterns unreadable.xml", or a numbered
            // name when that exists, so an earlier copy is not overwritten. If the copy fails, the
            // edit stops with the original in place.
            const auto kept = file.getSiblingFile (file.getFileNameWithoutExtension() + " unreadable" +
                                                   file.getFileExtension())
                                  .getNonexistentSibling (false);
            if (!file.copyFileTo (kept))
                return juce::Result::fail ("the pattern library does not read and could not be kept aside");
        }
    }
    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> (rootTag);

    // The callback changes only the tree in memory, so returning on its failure leaves the library
    // file unchanged.
    const auto result = edit (*root);
    if (result.failed())
        return result;

    if (!replaceFileWithXml (file, *root))
        return juce::Result::fail ("the pattern library could not be written");
    return juce::Result::ok();
}
} // namespace

juce::File userPatternLibraryFile (const juce::File& folder)
{
    folder.createDirectory();
    return folder.getChildFile ("user_patterns.xml");
}

juce::String patternNameFromUser (const juce::String& requested)
{
    // The second trim is needed because the cut can end on a space: 21 letters, a space and
    // another word are cut to 22 characters and stored as the 21 letters.
    return requested.trim().toUpperCase().substring (0, maxPatternNameLength).trim();
}

std::vector<NamedPattern> readUserPatterns (const juce::File& file)
{
    std::vector<NamedPattern> patterns;
    const auto root = parseUntrustedXmlFile (file);
    if (root == nullptr || !root->hasTagName (rootTag))
        return patterns;
    for (const auto* element : root->getChildIterator())
    {
        // The name is kept exactly as stored, untrimmed, because the edits find their element by
        // exact comparison.
        const auto name = element->getStringAttribute ("name");
        const auto pattern = readPattern (*element);
        // Only patterns already accepted count as known, so an element that does not read cannot
        // hide a later one of the same name that does.
        const bool known = std::any_of (patterns.begin(), patterns.end(),
                                        [&name] (const NamedPattern& p) { return p.name == name; });
        if (name.trim().isNotEmpty() && pattern && !known)
            patterns.push_back ({name, *pattern});
    }
    return patterns;
}

std::vector<NamedPattern> patternLibraryList (const std::vector<PatternBytes>& stockPatterns,
                                              const juce::File& file)
{
    std::vector<NamedPattern> list;
    for (size_t i = 0; i < stockPatterns.size(); ++i)
        list.push_back ({"STOCK " + juce::String (i + 1), stockPatterns[i]});
    for (auto& user : readUserPatterns (file))
        list.push_back (std::move (user));
    return list;
}

juce::Result saveUserPattern (const juce::File& file, const juce::String& requestedName,
                              const PatternBytes& pattern)
{
    const auto name = patternNameFromUser (requestedName);
    if (name.isEmpty())
        return juce::Result::fail ("a pattern needs a name");
    return editLibrary (file,
                        [&] (juce::XmlElement& root)
                        {
                            // An existing element is updated in place, which keeps its position
                            // and its other attributes; a new one goes to the end.
                            auto same = elementsNamed (root, name);
                            auto* element =
                                same.empty() ? root.createNewChildElement (elementTag) : same.front();
                            // The first match is the one readUserPatterns lists; the duplicates
                            // behind it are deleted so that one usable element has the name.
                            for (size_t i = 1; i < same.size(); ++i)
                                root.removeChildElement (same[i], true);
                            element->setAttribute ("name", name);
                            element->setAttribute ("pattern", patternText (pattern));
                            return juce::Result::ok();
                        });
}

juce::Result renameUserPattern (const juce::File& file, const juce::String& from,
                                const juce::String& requestedName)
{
    const auto to = patternNameFromUser (requestedName);
    if (to.isEmpty())
        return juce::Result::fail ("a pattern needs a name");
    return editLibrary (file,
                        [&] (juce::XmlElement& root)
                        {
                            // The old name is looked up as given, not normalised like the new one,
                            // so a stored name in lower case can still be renamed.
                            const auto source = elementsNamed (root, from);
                            if (source.empty())
                                return juce::Result::fail ("there is no user pattern named " + from);
                            // Without the first test a rename to the same name would collide with
                            // itself.
                            if (to != from && !elementsNamed (root, to).empty())
                                return juce::Result::fail ("a user pattern named " + to + " exists already");
                            for (auto* element : source)
                                element->setAttribute ("name", to);
                            return juce::Result::ok();
                        });
}

juce::Result deleteUserPattern (const juce::File& file, const juce::String& name)
{
    return editLibrary (file,
                        [&] (juce::XmlElement& root)
                        {
                            const auto found = elementsNamed (root, name);
                            if (found.empty())
                                return juce::Result::fail ("there is no user pattern named " + name);
                            // All matches go; if one stayed, the next listing would show it under
                            // the deleted name.
                            for (auto* element : found)
                                root.removeChildElement (element, true);
                            return juce::Result::ok();
                        });
}
} // namespace morvel
