/*
 * Loads, merges and saves the user's presets as an XML document with one element per slot. When
 * loading, readUserBank takes the file's bytes through decodeBankText and parseUntrustedXml to a
 * document, which applyUserBankXml can copy into presets. When saving, saveSlotsToUserBankFile
 * reads the file again under two locks, edits single elements and replaces the file;
 * writeUserBankFile builds the document from memory alone, with neither the re-read nor the locks.
 * Loading and saving both match elements to slots through slotOf, so an element it turns down is
 * neither loaded nor edited.
 */
#include "UserBankFile.h"

#include "../params/TextNumbers.h"
#include "ReplaceFileSafely.h"
#include "UntrustedXml.h"
#include "UserBankText.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <sys/stat.h>
#endif

namespace morvel
{
namespace
{
constexpr const char* rootTag = "MorvelOneUserBank";
constexpr int numSlots = 100;

juce::String patternText (const PatternBytes& bytes)
{
    AcidPattern pattern;
    pattern.store (bytes);
    return juce::String (patternToString (pattern));
}

/** The slot an element is for, or -1 when it is for none (no slot, or not a whole number 0 to 99). */
int slotOf (const juce::XmlElement& element)
{
    if (!element.hasAttribute ("slot"))
        return -1;
    const auto slot = strictWholeNumber (element.getStringAttribute ("slot"));
    return slot && *slot >= 0 && *slot < numSlots ? *slot : -1;
}

void applyElement (const juce::XmlElement& element, std::vector<Preset>& userPresets)
{
    const int slot = slotOf (element);
    // The vector may hold fewer than 100 presets, so a valid slot number can still lie past its
    // end.
    if (slot < 0 || (size_t) slot >= userPresets.size())
        return;

    auto& preset = userPresets[(size_t) slot];
    if (element.hasAttribute ("name"))
        preset.name = element.getStringAttribute ("name").substring (0, maxLoadedNameLength);

    // The element replaces the slot's values as a whole: a parameter it doesn't mention must not
    // keep the value of the preset held before.
    preset.values.clear();
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto attributeName = element.getAttributeName (i);
        if (!attributeName.startsWith ("p_"))
            continue;
        // The prefix keeps parameter ids apart from "slot", "name" and "pattern"; its two
        // characters are cut off again here, so "p_x" sets "x".
        if (const auto value = strictFiniteFloat (element.getAttributeValue (i)))
            preset.values[attributeName.substring (2).toStdString()] = *value;
    }

    // Parsed into a local pattern first, so text that patternFromString rejects leaves the slot's
    // pattern as it was.
    AcidPattern parsed;
    if (patternFromString (parsed, element.getStringAttribute ("pattern").toStdString()))
        preset.pattern = parsed.load();
}

std::unique_ptr<juce::XmlElement> presetElement (int slot, const Preset& preset)
{
    auto element = std::make_unique<juce::XmlElement> ("Preset");
    element->setAttribute ("slot", slot);
    element->setAttribute ("name", preset.name);
    element->setAttribute ("pattern", patternText (preset.pattern));
    for (const auto& [id, value] : preset.values)
        element->setAttribute ("p_" + juce::String (id), (double) value);
    return element;
}

bool isRegularFile (const juce::File& file)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // A FIFO or a device would block the read (or never end it).
    struct stat info
    {
    };
    // stat follows links and doesn't open the file, so a link to a regular file passes and a FIFO
    // is turned down without waiting.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
#else
    return file.existsAsFile();
#endif
}

bool readBytes (const juce::File& file, juce::MemoryBlock& bytes)
{
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return false;
    // Asks for one byte more than the limit, so a file that grew after its size was checked shows
    // itself: 16777217 bytes read means too large, 16777216 still fits.
    return in.readIntoMemoryBlock (bytes, maxUserBankFileBytes + 1) <= (size_t) maxUserBankFileBytes;
}

/** Instances in one process serialise their read-edit-write of the shared bank file. */
juce::CriticalSection& bankFileLock()
{
    // One lock for the whole process, created on first use, whichever bank file is being saved.
    static juce::CriticalSection lock;
    return lock;
}

/** Where elements for slot (kept in file order) go: before the first element for a later slot. */
int insertionIndex (const juce::XmlElement& root, int slot)
{
    // With elements for slots 0, 3 and 7, slot 5 gets index 2. Elements without a valid slot count
    // as -1, so they are stepped over but still counted. The final -1 makes insertChildElement
    // append.
    int index = 0;
    for (const auto* child : root.getChildIterator())
    {
        const int childSlot = slotOf (*child);
        if (childSlot > slot)
            return index;
        ++index;
    }
    return -1;
}

void replaceSlot (juce::XmlElement& root, int slot, const Preset& preset)
{
    // Collected before any edit, so the child list doesn't change while it is being walked.
    std::vector<juce::XmlElement*> same;
    for (auto* child : root.getChildIterator())
        if (slotOf (*child) == slot)
            same.push_back (child);
    auto element = presetElement (slot, preset);
    if (same.empty())
    {
        root.insertChildElement (element.release(), insertionIndex (root, slot));
        return;
    }
    root.replaceChildElement (same.front(), element.release());
    // A hand-edited file can hold a slot twice. applyUserBankXml goes in document order, so a
    // later duplicate left here would override the preset just saved.
    for (size_t i = 1; i < same.size(); ++i)
        root.removeChildElement (same[i], true);
}

bool holdsSlot (const juce::XmlElement& root, int slot)
{
    for (const auto* child : root.getChildIterator())
        if (slotOf (*child) == slot)
            return true;
    return false;
}

juce::String keepAside (const juce::File& file, const juce::MemoryBlock& bytes)
{
    auto copyName = [&file] (int n)
    {
        return file.getFileNameWithoutExtension() + " unreadable" +
               (n > 1 ? " (" + juce::String (n) + ")" : "") + file.getFileExtension();
    };
    // Counts up to the first free name, so earlier copies stay: "user_presets unreadable.xml",
    // then "user_presets unreadable (2).xml". An empty result tells the caller that no copy was
    // made.
    int n = 1;
    while (file.getSiblingFile (copyName (n)).exists())
        ++n;
    const auto kept = file.getSiblingFile (copyName (n));
    return replaceFileSafely (kept, bytes) ? kept.getFileName() : juce::String();
}
} // namespace

juce::File userBankFile (const juce::File& folder)
{
    folder.createDirectory();
    return folder.getChildFile ("user_presets.xml");
}

std::unique_ptr<juce::XmlElement> createUserBankXml (const std::vector<Preset>& userPresets)
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    // A preset without values counts as an empty slot and gets no element, even if it has a name.
    for (size_t slot = 0; slot < userPresets.size() && slot < (size_t) numSlots; ++slot)
        if (!userPresets[slot].values.empty())
            root->addChildElement (presetElement ((int) slot, userPresets[slot]).release());
    return root;
}

bool applyUserBankXml (const juce::XmlElement& root, std::vector<Preset>& userPresets)
{
    if (root.getTagName() != rootTag)
        return false;
    for (const auto* element : root.getChildIterator())
        applyElement (*element, userPresets);
    return true;
}

UserBankRead readUserBank (const juce::File& file)
{
    using Outcome = UserBankRead::Outcome;
    UserBankRead result;
    if (file == juce::File() || !file.exists())
        return result;
    // The order matters: the type is checked before anything opens the file, and the size before
    // up to 16 MiB are read into memory.
    if (!isRegularFile (file) || file.getSize() > maxUserBankFileBytes || !readBytes (file, result.bytes))
    {
        result.outcome = Outcome::unreadable;
        result.problem = "USER BANK CANNOT BE READ";
        return result;
    }
    // An empty file keeps the outcome "missing", so a save starts a new bank without setting a
    // copy aside.
    if (result.bytes.isEmpty())
        return result;

    const auto decoded = decodeBankText (result.bytes);
    auto document = decoded.form == BankTextForm::none ? nullptr : parseUntrustedXml (decoded.text);
    if (document == nullptr || document->getTagName() != rootTag) // hasTagName ignores case
    {
        result.outcome = Outcome::refused;
        result.problem = "USER BANK DOES NOT READ: NO USER PROGRAMS";
        return result;
    }
    result.document = std::move (document);
    // The form utf8 also covers UTF-16 with its mark, so neither is reported as recovered nor
    // copied aside on a save.
    result.outcome = decoded.form == BankTextForm::utf8 ? Outcome::read : Outcome::recovered;
    if (result.outcome == Outcome::recovered)
        result.problem = decoded.form == BankTextForm::windows1252 ? "USER BANK READ AS LATIN-1"
                                                                   : "USER BANK READ AS UTF-16";
    return result;
}

bool writeUserBankFile (const juce::File& file, const std::vector<Preset>& userPresets)
{
    return replaceFileWithXml (file, *createUserBankXml (userPresets));
}

std::bitset<100> slotsInUserBankXml (const juce::XmlElement& root)
{
    std::bitset<numSlots> slots;
    if (root.getTagName() != rootTag)
        return slots;
    for (const auto* child : root.getChildIterator())
        if (const int slot = slotOf (*child); slot >= 0)
            slots.set ((size_t) slot);
    return slots;
}

UserBankSave saveSlotsToUserBankFile (const juce::File& file, const std::bitset<100>& slots,
                                      const std::vector<Preset>& memory)
{
    using Outcome = UserBankRead::Outcome;
    UserBankSave result;
    if (file == juce::File())
    {
        result.failure = "SAVE FAILED: NO FOLDER FOR THE USER BANK";
        return result;
    }

    // Taken before the lock between processes and, being declared first, released after it. Both
    // are held until the function returns, so the read, the edit and the write are one step to
    // other savers.
    const juce::ScopedLock processLock (bankFileLock());
    // The name is derived from the full path, so only savers of the same file wait for each other.
    juce::InterProcessLock otherProcesses ("morvel_one_bank_" +
                                           juce::String::toHexString (file.getFullPathName().hashCode64()));
    otherProcesses.enter (3000); // on a timeout the re-read just before writing still keeps most

    auto read = readUserBank (file);
    if (read.outcome == Outcome::unreadable)
    {
        result.failure = "SAVE FAILED: BANK FILE CANNOT BE READ";
        return result;
    }
    // A recovered bank is copied too, because its encoding was inferred and the write below
    // replaces the original bytes. Without a copy nothing is written.
    if (read.outcome == Outcome::refused || read.outcome == Outcome::recovered)
    {
        result.keptAs = keepAside (file, read.bytes);
        if (result.keptAs.isEmpty())
        {
            result.failure = "SAVE FAILED: OLD BANK COULD NOT BE KEPT";
            return result;
        }
    }
    // A missing or refused file starts from an empty root; a recovered one keeps its decoded
    // document.
    auto root =
        read.document != nullptr ? std::move (read.document) : std::make_unique<juce::XmlElement> (rootTag);

    // A chosen slot is written even when its preset has no values; the others only fill gaps. If
    // memory has presets in 2 and 5, the file holds 5 and only 2 is chosen, 2 is written and the
    // file's 5 stays.
    for (int s = 0; s < numSlots && (size_t) s < memory.size(); ++s)
    {
        const auto& preset = memory[(size_t) s];
        if (slots.test ((size_t) s))
            replaceSlot (*root, s, preset);
        else if (!preset.values.empty() && !holdsSlot (*root, s))
            replaceSlot (*root, s, preset);
    }

    result.written = replaceFileWithXml (file, *root);
    if (!result.written)
        result.failure = "SAVE FAILED: BANK FILE CANNOT BE WRITTEN";
    return result;
}
} // namespace morvel
