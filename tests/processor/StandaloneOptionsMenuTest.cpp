// The standalone's Options menu: the framework's items as its window expects them, and MIDI program change
// with its state, which a choice turns over.

#include "../../plugin/standalone/StandaloneOptionsMenu.h"
#include "../../processor/MorvelOneAudioProcessor.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace
{
// The fields are copies, so a list of these stays usable after the menu it was read from is gone.
struct Item
{
    int id;
    juce::String text;
    bool ticked;
};

std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // Separators carry the id 0 and cannot be chosen. Leaving them out makes the indexes in
        // the checks count only the rows a user can pick.
        if (item.itemID != 0)
            items.push_back ({item.itemID, item.text, item.isTicked});
    }
    return items;
}
} // namespace

TEST (StandaloneOptionsMenu, TheFrameworksItemsThenProgramChangeWithItsState)
{
    // Declared before the processor so that it is destroyed after it: the processor needs the
    // message manager for its whole life.
    juce::ScopedJuceInitialiser_GUI framework;
    MorvelOneAudioProcessor processor{juce::File()};

    auto items = itemsOf (standaloneOptionsMenu (&processor));
    // An ASSERT, because the indexes up to 5 below would run past a shorter list.
    ASSERT_EQ (items.size(), 6u);
    EXPECT_EQ (items[0].id, 1);
    EXPECT_EQ (items[0].text, "Audio/MIDI Settings...");
    EXPECT_EQ (items[3].id, 4);
    EXPECT_EQ (items[4].id, standaloneProgramChangeItem);
    EXPECT_EQ (items[4].text, "Program change selects programs");
    EXPECT_FALSE (items[4].ticked) << "off unless turned on";

    EXPECT_TRUE (applyStandaloneOption (&processor, standaloneProgramChangeItem));
    EXPECT_TRUE (processor.midiProgramChange.isEnabled());
    // The menu is built anew for this check, since the ticks in items were copied before the
    // choice was applied.
    EXPECT_TRUE (itemsOf (standaloneOptionsMenu (&processor))[4].ticked);
    EXPECT_TRUE (applyStandaloneOption (&processor, standaloneProgramChangeItem));
    EXPECT_FALSE (processor.midiProgramChange.isEnabled());

    // The framework's own choices are its window's to carry out.
    for (const int choice : {1, 2, 3, 4})
        EXPECT_FALSE (applyStandaloneOption (&processor, choice));
    EXPECT_FALSE (processor.midiProgramChange.isEnabled());
    // The per-note expression mode, off unless turned on.
    EXPECT_EQ (items[5].id, standaloneMpeItems);
    EXPECT_EQ (items[5].text, "MPE (per-note expression)");
    // items is still the list taken at the start, so this is the state before any choice.
    EXPECT_FALSE (items[5].ticked);
    EXPECT_TRUE (applyStandaloneOption (&processor, standaloneMpeItems));
    EXPECT_TRUE (processor.mpeOptions.isEnabled());
    EXPECT_TRUE (itemsOf (standaloneOptionsMenu (&processor))[5].ticked);
    EXPECT_EQ (processor.mpeOptions.get().memberBendRange, MpeSettings::defaultMemberBendRange);
    EXPECT_TRUE (applyStandaloneOption (&processor, standaloneMpeItems));
    EXPECT_FALSE (processor.mpeOptions.isEnabled());

    // The two rows that show a processor's state are left out: 6 - 2 = 4.
    EXPECT_EQ (itemsOf (standaloneOptionsMenu (nullptr)).size(), 4u)
        << "without a processor, the framework's";
}
