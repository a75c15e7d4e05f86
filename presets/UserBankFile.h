#pragma once

#include "Preset.h"

#include <juce_core/juce_core.h>

#include <bitset>
#include <memory>
#include <vector>

namespace morvel
{
/** "user_presets.xml" in folder. Creates the folder (and missing parents) on every call, ignoring failure. */
juce::File userBankFile (const juce::File& folder);

/** Names read from the file are kept as they stand up to this many characters and cut there: longer
    than the name field (a hand-edited name shows whole), short enough for a display line. */
inline constexpr int maxLoadedNameLength = 64;
/** A larger file is not a bank this program wrote (100 full slots take about 300 KB). */
inline constexpr juce::int64 maxUserBankFileBytes = 16 * 1024 * 1024;

/** Root "MorvelOneUserBank" with one "Preset" element per non-empty slot, in slot order. */
std::unique_ptr<juce::XmlElement> createUserBankXml (const std::vector<Preset>& userPresets);

/** Applies the elements of a bank document to the slots. Returns false, changing nothing, when the
    root is not exactly "MorvelOneUserBank". An element is refused whole when its "slot" is not a whole
    number from 0 to 99; a "p_" value that is not a finite number is left out, so the parameter gets its
    default as in a state; names are cut at maxLoadedNameLength characters. */
bool applyUserBankXml (const juce::XmlElement& root, std::vector<Preset>& userPresets);

/** What reading the bank file found. */
struct UserBankRead
{
    enum class Outcome
    {
        missing,   ///< no file, or an empty one: nothing to lose
        read,      ///< a bank, read as written
        recovered, ///< a bank, read after decoding bytes that are not UTF-8 (or UTF-16 without its mark)
        refused,   ///< bytes that are not a bank: kept aside before anything is written over them
        unreadable ///< not a regular file, too large or not readable: never written over
    };
    Outcome outcome = Outcome::missing;
    std::unique_ptr<juce::XmlElement> document; ///< for read and recovered
    juce::MemoryBlock bytes;                    ///< the file as found, for recovered and refused
    juce::String problem;                       ///< for the display, when the outcome is not missing or read
};

UserBankRead readUserBank (const juce::File& file);

/** Writes the bank through a temporary file beside the target that then replaces it, so a failed
    write leaves the previous file intact. Returns whether the file was replaced. */
bool writeUserBankFile (const juce::File& file, const std::vector<Preset>& userPresets);

struct UserBankSave
{
    bool written = false;
    juce::String keptAs;  ///< the copy of a file that did not read, when one was made
    juce::String failure; ///< why nothing was written, as the display says it
};

/** Saves the slots set in `slots` into the file in one read and one write, under a lock that instances
    in this process share and one that other processes share: the file is read again and only the saved
    slots' elements are replaced, so slots saved elsewhere meanwhile, elements and attributes this release
    does not know and entries it refuses all stay. Slots of memory the file does not hold are added. A
    file that does not read as a bank is first copied aside byte for byte
    ("user_presets unreadable.xml"), and one that cannot be read at all is never written over. */
UserBankSave saveSlotsToUserBankFile (const juce::File& file, const std::bitset<100>& slots,
                                      const std::vector<Preset>& memory);

/** The slots a bank document holds elements for. */
std::bitset<100> slotsInUserBankXml (const juce::XmlElement& root);
} // namespace morvel
