#pragma once

#include "../../editor/MorvelOneAudioProcessorEditor.h"
#include "../../processor/MorvelOneAudioProcessor.h"
#include "../editor_widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace morvel
{
/** What the panel keeps to itself and its tests look at: the edit history's depth, the pattern actions
    and menu as built, the refresh clock's pace. */
struct PanelInsideView
{
    static EditHistory& history (MorvelPanel& panel) noexcept { return panel.history; }
    static PatternActions& patternActions (MorvelPanel& panel) noexcept { return panel.patternActions; }
    static PatternMenu& patternMenu (MorvelPanel& panel) noexcept { return panel.patternMenu; }
    static const ui::RefreshPace& refreshPace (const MorvelPanel& panel) noexcept { return panel.pace; }

    /** The panel's own widgets, by the names the panel gives them. */
    struct Widgets
    {
        ui::NameField& presetNameField;
        juce::TextButton &prevButton, &nextButton, &saveButton, &randomButton, &clearButton;
        juce::ComboBox& userSlotBox;
        juce::ToggleButton& lockButton;
        juce::TextButton& patternButton;
        ui::Wheel &pitchWheelWidget, &modWheelWidget;
        keys::OnScreenKeyboard& keyboard;
    };
    static Widgets widgets (MorvelPanel& p) noexcept
    {
        return {p.presetNameField, p.prevButton,       p.nextButton,     p.saveButton,
                p.randomButton,    p.clearButton,      p.userSlotBox,    p.lockButton,
                p.patternButton,   p.pitchWheelWidget, p.modWheelWidget, p.keyboard};
    }
};
} // namespace morvel

using namespace morvel;

namespace panel_tests
{
/** The first component of this type anywhere inside root, depth first in child order. */
template <typename Part>
Part* findInside (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* part = dynamic_cast<Part*> (child))
            return part;
        if (auto* deeper = findInside<Part> (*child))
            return deeper;
    }
    return nullptr;
}

/** The editor's front panel. */
inline MorvelPanel& panelOf (MorvelOneAudioProcessorEditor& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* panel = dynamic_cast<MorvelPanel*> (child))
            return *panel;
    throw std::runtime_error ("the editor has no panel");
}

/** A processor whose user bank lives in a scratch folder (removed afterwards) and its editor. */
class PanelFixture : public ::testing::Test
{
protected:
    PanelFixture();
    ~PanelFixture() override;

    MorvelOneAudioProcessor& processor() { return *processorInstance; }
    MorvelOneAudioProcessorEditor& editor() { return *editorInstance; }
    MorvelPanel& panel() { return panelOf (*editorInstance); }

    juce::RangedAudioParameter& parameter (const char* id);
    /** Sets a parameter to a real (denormalised) value, as a host would. */
    void setParameter (const char* id, float realValue);
    float parameterValue (const char* id);
    /** Closes the editor, as a host does; the processor stays. */
    void closeEditor() { editorInstance.reset(); }
    /** Closes the editor and opens a new one at the panel's design size. */
    void reopenEditor();
    /** Runs one tick of the display's program watch. */
    void tickDisplay();

    juce::File bankFolder;

private:
    std::unique_ptr<MorvelOneAudioProcessor> processorInstance;
    std::unique_ptr<MorvelOneAudioProcessorEditor> editorInstance;
};

/** Where the snapshots go: the suite's folder under the build, or MORVEL_SNAPSHOT_FOLDER for a run of
    its own (the README's and the manual's pictures), which must not race the suite's files. */
juce::File snapshotFolder();

/** The panel's part of this type: its first child of it. */
template <typename Part>
Part& panelPart (MorvelPanel& panel)
{
    for (auto* child : panel.getChildren())
        if (auto* part = dynamic_cast<Part*> (child))
            return *part;
    throw std::runtime_error ("the panel has no such part");
}

/** The panel's children of this type, in the order they were made. */
template <typename Part>
std::vector<Part*> panelParts (MorvelPanel& panel)
{
    std::vector<Part*> parts;
    for (auto* child : panel.getChildren())
        if (auto* part = dynamic_cast<Part*> (child))
            parts.push_back (part);
    return parts;
}

/** The parameter controls by kind (the pattern's LOCK is no parameter's switch). */
inline std::vector<ui::Learnable<juce::Slider>*> panelKnobs (MorvelPanel& panel)
{
    return panelParts<ui::Learnable<juce::Slider>> (panel);
}
inline std::vector<ui::Learnable<juce::ToggleButton>*> panelSwitches (MorvelPanel& panel)
{
    return panelParts<ui::Learnable<juce::ToggleButton>> (panel);
}
inline std::vector<ui::Learnable<ui::ChoiceStrip>*> panelStrips (MorvelPanel& panel)
{
    return panelParts<ui::Learnable<ui::ChoiceStrip>> (panel);
}

/** The tooltip window, while the panel has one. */
inline const juce::TooltipWindow* panelTooltips (MorvelPanel& panel)
{
    const auto windows = panelParts<juce::TooltipWindow> (panel);
    return windows.empty() ? nullptr : windows.front();
}

/** A mouse event on the component at a position in its own units. */
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                          juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                          int clicks = 1);
} // namespace panel_tests
