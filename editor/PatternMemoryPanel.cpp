/*
 * Draws the pattern memory's slot grid and runs the controls beneath it. Clicks and buttons turn
 * into slot requests on the processor's pattern memory or into edits through the history, and text
 * input is parsed into local values first, so a refusal returns before any edit. Results end in
 * show(), which sets the message line and brings the controls and grid up to date. A timer polls
 * the memory for changes made by playback and refreshes the same way, without notifications, so
 * that a refresh does not count as a user's edit.
 */
#include "PatternMemoryPanel.h"

#include "../engine/sequencer/PatternGenerator.h"
#include "../engine/sequencer/PatternSlotText.h"
#include "../processor/MorvelOneAudioProcessor.h"
#include "ui/Colours.h"

namespace morvel
{
namespace
{
// Comes to 8 + 4 * 24 + 10 = 114, which leaves a gap of 10 pixels under the four bank rows. The
// constructor and resized() both build on it.
constexpr int controlsTop = PatternMemoryPanel::gridTop + 4 * PatternMemoryPanel::cellHeight + 10;
constexpr const char* defaultGenerator = "density=0.7,accent=0.25,slide=0.15,scale=minor";

SlotText slotTextOf (PatternMemory& memory, int slot)
{
    return {memory.slotSteps (slot), memory.length (slot)};
}
} // namespace

PatternMemoryPanel::PatternMemoryPanel (MorvelOneAudioProcessor& p, EditHistory& h)
    : processor (p), history (h)
{
    // Gives 24 + 16 * 34 + 8 = 576 wide and 114 + 84 + 8 = 206 high, with three control rows of 28
    // each. setSize calls resized() at once, which works here because the child controls are
    // members and already exist.
    setSize (gridLeft + 16 * cellWidth + 8, controlsTop + 3 * 28 + 8);

    // A ToggleButton has already flipped its state when onClick runs, so getToggleState() is the
    // new setting. The chain itself is passed back unchanged.
    chainSwitch.onClick = [this]
    { history.changeChain (processor.patternMemory.chain(), chainSwitch.getToggleState()); };
    chainText.setTextToShowWhenEmpty ("A1 A1 A2 B5", ui::colours::grey);
    chainText.onReturnKey = [this] { applyChainText (chainText.getText()); };
    // Item ids equal the lengths, so the selected id can be used directly as a length. JUCE
    // reserves id 0 for no selection, which setPlayingLength() ignores.
    for (int length = 1; length <= 16; ++length)
        lengthBox.addItem ("LEN " + juce::String (length), length);
    lengthBox.onChange = [this] { setPlayingLength (lengthBox.getSelectedId()); };
    tripletButton.setTooltip ("12 steps at 1/16T: a triplet bar");
    tripletButton.onClick = [this] { playTripletBar(); };
    generatorText.setText (defaultGenerator, false);
    generatorText.setTitle ("Generator settings");
    generateButton.onClick = [this]
    {
        // The seed is drawn here and not inside generate(), so generate() can also be called with
        // a known seed.
        juce::Random random;
        random.setSeedRandomly();
        generate ((juce::uint64) random.nextInt64());
    };
    copySlotButton.onClick = [this] { juce::SystemClipboard::copyTextToClipboard (copySlotText()); };
    pasteSlotButton.onClick = [this] { pasteSlotText (juce::SystemClipboard::getTextFromClipboard()); };
    copyBankButton.onClick = [this] { juce::SystemClipboard::copyTextToClipboard (copyBankText()); };
    pasteBankButton.onClick = [this] { pasteBankText (juce::SystemClipboard::getTextFromClipboard()); };
    messageLabel.setColour (juce::Label::textColourId, ui::colours::glow);
    for (auto* c : std::initializer_list<juce::Component*>{
             &chainSwitch, &chainText, &lengthBox, &tripletButton, &generatorText, &generateButton,
             &copySlotButton, &pasteSlotButton, &copyBankButton, &pasteBankButton, &messageLabel})
        addAndMakeVisible (c);
    // Fills the controls before the panel is first shown; from then on the timer looks for changes
    // 15 times a second.
    refreshControls();
    startTimerHz (15);
}

PatternMemoryPanel::~PatternMemoryPanel()
{
    stopTimer();
}

int PatternMemoryPanel::slotAt (juce::Point<int> point) noexcept
{
    const int column = (point.x - gridLeft) / cellWidth, row = (point.y - gridTop) / cellHeight;
    // The left and top edges need their own test because integer division rounds towards zero: x =
    // 20 gives (20 - 24) / 34 = 0, which would pass for column 0. A point at 100, 40 gives column
    // 76 / 34 = 2 and row 32 / 24 = 1. The 2-pixel gap to the right of or below a cell counts as
    // part of that cell.
    if (point.x < gridLeft || point.y < gridTop || column >= 16 || row >= numPatternBanks)
        return -1;
    return row * slotsPerPatternBank + column;
}

void PatternMemoryPanel::clickSlot (int slot, bool atOnce)
{
    // This is a request for playback and not an edit, so it does not go through the history.
    processor.patternMemory.requestSlot (slot, atOnce);
    show ((atOnce ? "PLAYING " : "NEXT ") + juce::String (patternSlotName (slot)));
}

void PatternMemoryPanel::applyChainText (const juce::String& text)
{
    PatternChain chain;
    const auto problem = parsePatternChain (text.toStdString(), chain);
    if (!problem.empty())
    {
        show (juce::String (problem).toUpperCase());
        return;
    }
    // Applying a chain also switches it on. The message then shows the chain as parsed, not as
    // typed.
    history.changeChain (chain, true);
    show ("CHAIN " + juce::String (patternChainToString (chain)));
}

void PatternMemoryPanel::setPlayingLength (int length)
{
    auto& memory = processor.patternMemory;
    const int slot = memory.playingSlot();
    // Rewrites the slot with its own steps and the new length. The slot index is read once, so the
    // steps and the edit refer to the same slot even if playback moves on.
    if (length >= 1 && length <= 16)
        history.changeSlot (slot, memory.slotSteps (slot), length, "Pattern length");
}

void PatternMemoryPanel::playTripletBar()
{
    setPlayingLength (12);
    auto& rate = processor.parameterOf (Param::arp_rate);
    rate.beginChangeGesture();
    // setValueNotifyingHost takes a value from 0 to 1, so choice 4, the 1/16T rate, is converted
    // through the parameter's range first. The gesture calls around it let the host treat the
    // change as one touch of the control. The rate is set on the parameter directly, whereas the
    // length goes through the history.
    rate.setValueNotifyingHost (rate.getNormalisableRange().convertTo0to1 (4.0f));
    rate.endChangeGesture();
    show ("12 STEPS AT 1/16T");
}

void PatternMemoryPanel::generate (juce::uint64 seed)
{
    PatternGeneratorSettings settings;
    const auto problem = parsePatternGeneratorSettings (generatorText.getText().toStdString(), settings);
    if (!problem.empty())
    {
        show (juce::String (problem).toUpperCase());
        return;
    }
    auto& memory = processor.patternMemory;
    const int slot = memory.playingSlot();
    const auto generated = generatePattern (seed, settings);
    // Replaces the steps and their chances but keeps the slot's length. The message below shows
    // the seed, so a result can be told apart from the next one.
    history.changeSlot (slot, generated.steps, memory.length (slot), "Generate", &generated.chances);
    show ("GENERATED " + juce::String (patternSlotName (slot)) + " SEED " + juce::String (seed));
}

juce::String PatternMemoryPanel::copySlotText() const
{
    return slotToText (slotTextOf (processor.patternMemory, processor.patternMemory.playingSlot()));
}

juce::String PatternMemoryPanel::copyBankText() const
{
    auto& memory = processor.patternMemory;
    // Integer division rounds down to the bank's first slot: with sixteen slots per bank, playing
    // slot 21 gives 21 / 16 * 16 = 16.
    const int first = memory.playingSlot() / slotsPerPatternBank * slotsPerPatternBank;
    std::array<SlotText, 16> bank;
    for (int i = 0; i < 16; ++i)
        bank[(size_t) i] = slotTextOf (memory, first + i);
    return bankToText (bank);
}

bool PatternMemoryPanel::pasteSlotText (const juce::String& text)
{
    SlotText slot;
    // Only the end is trimmed, which removes a trailing line break from the clipboard but leaves
    // leading characters for the parser to judge.
    const auto problem = parseSlotText (text.trimEnd().toStdString(), slot);
    if (!problem.empty())
    {
        show (juce::String (problem).toUpperCase());
        return false;
    }
    const int target = processor.patternMemory.playingSlot();
    history.changeSlot (target, slot.steps, slot.length, "Paste slot");
    show ("PASTED INTO " + juce::String (patternSlotName (target)));
    return true;
}

bool PatternMemoryPanel::pasteBankText (const juce::String& text)
{
    std::array<SlotText, 16> bank;
    // All sixteen slots must parse before the loop below changes the first one, so a bad line
    // cannot leave a bank half pasted.
    const auto problem = parseBankText (text.toStdString(), bank);
    if (!problem.empty())
    {
        show (juce::String (problem).toUpperCase());
        return false;
    }
    const int first = processor.patternMemory.playingSlot() / slotsPerPatternBank * slotsPerPatternBank;
    for (int i = 0; i < 16; ++i)
        history.changeSlot (first + i, bank[(size_t) i].steps, bank[(size_t) i].length, "Paste bank");
    // The first character of the slot name is the bank letter, so B1 becomes B.
    show ("PASTED BANK " + juce::String (patternSlotName (first)).substring (0, 1));
    return true;
}

void PatternMemoryPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b1a19));
    auto& memory = processor.patternMemory;
    // Playing and queued slot are read once per paint, so all cells are drawn from the same state
    // even if playback moves on meanwhile.
    const int playing = memory.playingSlot(), queued = memory.queuedSlot();
    const auto chain = memory.chain();
    // With the chain off, the position is -1, and chained slots are then all marked in the resting
    // colour.
    const int chainPosition = memory.chainOn() ? memory.chainPosition() : -1;
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    for (int bank = 0; bank < numPatternBanks; ++bank)
    {
        g.setColour (ui::colours::cream);
        g.drawText (juce::String::charToString ((juce::juce_wchar) ('A' + bank)),
                    juce::Rectangle<int> (4, gridTop + bank * cellHeight, gridLeft - 6, cellHeight),
                    juce::Justification::centred);
        for (int column = 0; column < 16; ++column)
        {
            const int slot = bank * slotsPerPatternBank + column;
            const juce::Rectangle<int> cell (gridLeft + column * cellWidth, gridTop + bank * cellHeight,
                                             cellWidth - 2, cellHeight - 2);
            bool inChain = false;
            // A slot can stand in the chain more than once but gets a single dot.
            for (int i = 0; i < chain.count; ++i)
                inChain = inChain || chain.slots[(size_t) i] == slot;
            g.setColour (slot == playing ? ui::colours::amber : juce::Colour (0xff2c2a28));
            g.fillRect (cell);
            if (slot == queued)
            {
                g.setColour (ui::colours::glow);
                g.drawRect (cell, 2);
            }
            if (inChain)
            {
                // The test for a position of at least 0 must come first, since -1 as an index
                // would be far out of range. In the chain A1 A1 A2 at position 1, A1 gets the
                // glowing dot and A2 the red one.
                g.setColour (chainPosition >= 0 && chain.slots[(size_t) chainPosition] == slot
                                 ? ui::colours::glow
                                 : ui::colours::red);
                g.fillEllipse ((float) cell.getRight() - 7.0f, (float) cell.getY() + 3.0f, 4.0f, 4.0f);
            }
            // Black keeps the number readable on the amber playing cell. Elsewhere cream marks a
            // slot with content, and grey one whose steps all equal a default PatternBytes.
            g.setColour (slot == playing ? juce::Colours::black
                                         : (memory.slotSteps (slot) != PatternBytes{} ? ui::colours::cream
                                                                                      : ui::colours::grey));
            g.drawText (juce::String (column + 1), cell, juce::Justification::centred);
        }
    }
}

void PatternMemoryPanel::resized()
{
    // Rows are 28 apart and controls 24 high, in line with the height set in the constructor. A
    // fourth row would need more height there.
    const int y = controlsTop;
    chainSwitch.setBounds (gridLeft, y, 70, 24);
    chainText.setBounds (gridLeft + 74, y, 300, 24);
    lengthBox.setBounds (gridLeft + 380, y, 84, 24);
    tripletButton.setBounds (gridLeft + 468, y, 72, 24);
    generateButton.setBounds (gridLeft, y + 28, 90, 24);
    generatorText.setBounds (gridLeft + 94, y + 28, 446, 24);
    copySlotButton.setBounds (gridLeft, y + 56, 90, 24);
    pasteSlotButton.setBounds (gridLeft + 94, y + 56, 90, 24);
    copyBankButton.setBounds (gridLeft + 188, y + 56, 90, 24);
    pasteBankButton.setBounds (gridLeft + 282, y + 56, 90, 24);
    messageLabel.setBounds (gridLeft + 376, y + 56, 170, 24);
}

void PatternMemoryPanel::mouseDown (const juce::MouseEvent& event)
{
    // Clicks on the buttons and text fields go to those children, so only the grid and the bare
    // background arrive here; the background gives -1.
    const int slot = slotAt (event.getPosition());
    if (slot >= 0)
        clickSlot (slot, event.mods.isShiftDown());
}

void PatternMemoryPanel::timerCallback()
{
    auto& memory = processor.patternMemory;
    const int chainPosition = memory.chainOn() ? memory.chainPosition() : -1;
    // The shown position starts at -2, which matches neither a real position nor the -1 for a
    // chain that is off, so the first tick refreshes the panel. After that, an unchanged state
    // costs no repaint.
    if (memory.playingSlot() != shownPlaying || memory.queuedSlot() != shownQueued ||
        chainPosition != shownChainPosition)
    {
        shownPlaying = memory.playingSlot();
        shownQueued = memory.queuedSlot();
        shownChainPosition = chainPosition;
        refreshControls();
        repaint();
    }
}

void PatternMemoryPanel::refreshControls()
{
    auto& memory = processor.patternMemory;
    // With a notification, this call would run onClick and the one for the length box onChange,
    // and each would put an edit nobody made into the history.
    chainSwitch.setToggleState (memory.chainOn(), juce::dontSendNotification);
    // Leaves the field alone while it has the keyboard focus, since a refresh from the timer would
    // otherwise overwrite a half-typed chain.
    if (!chainText.hasKeyboardFocus (true))
        chainText.setText (patternChainToString (memory.chain()), false);
    lengthBox.setSelectedId (memory.length (memory.playingSlot()), juce::dontSendNotification);
}

void PatternMemoryPanel::show (const juce::String& text)
{
    messageLabel.setText (text, juce::dontSendNotification);
    refreshControls();
    repaint();
}
} // namespace morvel
