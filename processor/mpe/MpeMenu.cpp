/*
 * Builds the MPE menu items and carries out the chosen one. Both directions use the same table of
 * choices: addMpeMenuItems turns a list and position into an item id, and applyMpeMenuChoice turns
 * the id back into a value and stores the changed settings in the options.
 */
#include "MpeMenu.h"

#include <cmath>

namespace morvel
{
namespace
{
struct Choices
{
    const char* title;
    // Ids are firstId + offset + position: with firstId 100, the bend range 48 has id 100 + 10 + 3
    // = 113. Offsets are ten apart, so a list longer than ten would run into the next, and ids
    // must stay below mpeMenuIdSpan.
    int offset; ///< of the first choice's id from firstId
    float MpeSettings::*field;
    std::vector<float> values;
    juce::String (*label) (float);
};

const std::vector<Choices>& choiceLists()
{
    static const std::vector<Choices> lists{
        {"MPE bend range",
         10,
         &MpeSettings::memberBendRange,
         {12.0f, 24.0f, 36.0f, 48.0f, 60.0f, 72.0f, 96.0f},
         [] (float v) { return juce::String ((int) v) + " semitones"; }},
        {"MPE pressure to level",
         20,
         &MpeSettings::pressureToAmplitude,
         {0.0f, 0.25f, 0.5f, 0.75f, 1.0f},
         [] (float v) { return "+" + juce::String ((int) std::lround (v * 100.0f)) + " %"; }},
        {"MPE pressure to cutoff",
         30,
         &MpeSettings::pressureToCutoff,
         {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f},
         [] (float v) { return (v > 0.0f ? "+" : "") + juce::String ((int) v) + " oct"; }},
        {"MPE CC 74 to cutoff",
         40,
         &MpeSettings::timbreToCutoff,
         {0.0f, 1.0f, 2.0f, 3.0f, 4.0f},
         [] (float v)
         { return juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + juce::String ((int) v) + " oct"; }},
    };
    return lists;
}
} // namespace

void addMpeMenuItems (juce::PopupMenu& menu, const MpeOptions& options, int firstId, bool withSettings)
{
    const auto settings = options.get();
    menu.addItem (firstId, "MPE (per-note expression)", true, settings.enabled);
    if (!withSettings)
        return;
    for (const auto& list : choiceLists())
    {
        juce::PopupMenu sub;
        // The tick needs an exact match; a setting that is not among the choices leaves the
        // submenu without one.
        for (size_t i = 0; i < list.values.size(); ++i)
            sub.addItem (firstId + list.offset + (int) i, list.label (list.values[i]), true,
                         settings.*list.field == list.values[i]);
        menu.addSubMenu (list.title, sub);
    }
}

bool applyMpeMenuChoice (MpeOptions& options, int choice, int firstId)
{
    const int item = choice - firstId;
    // With a positive firstId, the 0 JUCE reports for a dismissed menu becomes negative and is
    // refused here.
    if (item < 0 || item >= mpeMenuIdSpan)
        return false;
    auto settings = options.get();
    if (item == 0)
    {
        settings.enabled = !settings.enabled;
        options.set (settings);
        return true;
    }
    for (const auto& list : choiceLists())
        if (item >= list.offset && item < list.offset + (int) list.values.size())
        {
            settings.*list.field = list.values[(size_t) (item - list.offset)];
            options.set (settings);
            return true;
        }
    // Ids in the gaps between lists, such as firstId + 17, end here with the options untouched.
    return false;
}

juce::String mpeStatusText (bool enabled, float memberBendRange)
{
    if (!enabled)
        return {};
    return "MPE " + juce::String (memberBendRange, memberBendRange == std::floor (memberBendRange) ? 0 : 2) +
           " ST";
}
} // namespace morvel
