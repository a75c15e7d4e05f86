#pragma once

#include "EditHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace morvel
{
class MorvelOneAudioProcessor;

/** The pattern memory on the panel: a 4 x 16 grid of slots (the playing one lit, the queued one framed,
    the chain's slots marked), the chain as text with its switch, the playing slot's length, a one-click
    12-step triplet bar, GENERATE with the generator's settings, and copy and paste of a slot and of its
    bank as text. A click on a slot queues it for the playing pattern's end; with shift it plays at once.
    Edits of slots, lengths and the chain go through the edit history. Message thread only. */
class PatternMemoryPanel : public juce::Component, private juce::Timer
{
public:
    PatternMemoryPanel (MorvelOneAudioProcessor& processor, EditHistory& history);
    ~PatternMemoryPanel() override;

    static constexpr int cellWidth = 34, cellHeight = 24, gridLeft = 24, gridTop = 8;

    /** The slot under a point of the grid; -1 outside it. */
    static int slotAt (juce::Point<int> point) noexcept;
    void clickSlot (int slot, bool atOnce);

    /** Applies the chain text; a refusal is shown and changes nothing. */
    void applyChainText (const juce::String& text);
    void setPlayingLength (int length);
    void playTripletBar();
    void generate (juce::uint64 seed);

    juce::String copySlotText() const;
    juce::String copyBankText() const;
    /** False (the reason shown) when the text is not a slot or a bank; nothing changes then. */
    bool pasteSlotText (const juce::String& text);
    bool pasteBankText (const juce::String& text);

    /** The last result or refusal, one line. */
    juce::String message() const { return messageLabel.getText(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    void timerCallback() override;
    void refreshControls();
    void show (const juce::String& text);

    MorvelOneAudioProcessor& processor;
    EditHistory& history;
    juce::ToggleButton chainSwitch{"CHAIN"};
    juce::TextEditor chainText, generatorText;
    juce::ComboBox lengthBox;
    juce::TextButton tripletButton{"12 T"}, generateButton{"GENERATE"}, copySlotButton{"COPY SLOT"},
        pasteSlotButton{"PASTE SLOT"}, copyBankButton{"COPY BANK"}, pasteBankButton{"PASTE BANK"};
    juce::Label messageLabel;
    int shownPlaying = -1, shownQueued = -1, shownChainPosition = -2;
};
} // namespace morvel
