// The pattern row: the step grid's edits, RANDOM and CLEAR, LOCK, the pattern menu and clips.
#include "MorvelPanel.h"

#include "../processor/MorvelOneAudioProcessor.h"
#include "PatternButtons.h"
#include "PatternMemoryPanel.h"

namespace morvel
{
void MorvelPanel::clearPattern()
{
    history.changePattern (patternbuttons::clearedPattern(), "Clear");
}

void MorvelPanel::randomisePattern()
{
    juce::Random random; // seeded from the clock and other changing sources on every click
    random.setSeedRandomly();
    history.changePattern (patternbuttons::randomPattern (random), "Random");
}

void MorvelPanel::openPatternMemory()
{
    if (patternMemoryWindow != nullptr)
    {
        patternMemoryWindow->toFront (true);
        return;
    }
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (new PatternMemoryPanel (processor, history));
    options.dialogTitle = "Pattern memory";
    options.componentToCentreAround = this;
    options.useNativeTitleBar = false;
    options.resizable = false;
    patternMemoryWindow = options.launchAsync();
}

void MorvelPanel::installPatternControls()
{
    stepGrid.onEdited = [this] (const PatternBytes& before) { history.patternEdited (before, "Step grid"); };

    // One row between the arpeggiator's switches and the step grid: the lock, the menu and, at the
    // grid's right end, the MIDI handle.
    lockButton.setBounds (300, 432, 58, 22);
    lockButton.setToggleState (processor.presetManager.keepsPattern(), juce::dontSendNotification);
    lockButton.onClick = [this] { processor.presetManager.setKeepPattern (lockButton.getToggleState()); };
    oled.onLockChanged = [this]
    { lockButton.setToggleState (processor.presetManager.keepsPattern(), juce::dontSendNotification); };
    addAndMakeVisible (lockButton);
    patternButton.setBounds (364, 432, 76, 22);
    patternButton.onClick = [this] { patternMenu.showFor (patternButton, refocusAfterMenu()); };
    addAndMakeVisible (patternButton);
    patternMenu.dialogParent = this;
    patternMenu.openPatternMemory = [this] { openPatternMemory(); };
    midiHandle.setBounds (660, 432, 62, 22);
    midiHandle.onClipFailed = [this] { oled.showMessage ("WRITING THE CLIP FAILED"); };
    addAndMakeVisible (midiHandle);

    // The panel holds the keyboard focus where a click lands on nothing that takes it, so the computer
    // keys play notes without a click on the on-screen keyboard first.
    setWantsKeyboardFocus (true);
    addKeyListener (this);
    keyboard.addKeyListener (this);
    processor.keyboardState.addListener (this);
}

bool MorvelPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    return files.size() == 1 && juce::File (files[0]).hasFileExtension ("mid;midi");
}

void MorvelPanel::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (!stepGrid.getBounds().contains (x, y) || files.isEmpty())
        return;
    const auto result = patternActions.importClip (juce::File (files[0]));
    oled.showMessage (result.wasOk() ? "CLIP IMPORTED" : result.getErrorMessage());
}

int MorvelPanel::playheadStep() const
{
    return displayValues.arpeggiatorStep();
}
} // namespace morvel
