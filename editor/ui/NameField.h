#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace morvel
{
namespace ui
{
/** A one-line name drawn as a text editor draws it, that opens a text editor over itself only while it
    is being edited: a click opens it with the caret where it landed (the clicks of a double click
    then select as in any text field); Enter, the focus going elsewhere or a click elsewhere in the
    window keeps what was typed; Escape puts the name back. An idle text editor would keep the framework
   polling the mouse and a caret timer ticking. Colours are the text editor's own ids, set on this component.
 */
class NameField : public juce::Component,
                  public juce::SettableTooltipClient,
                  private juce::TextEditor::Listener
{
public:
    NameField();
    ~NameField() override;

    void setFont (const juce::Font& newFont);
    /** As juce::TextEditor::setIndents. */
    void setIndents (int left, int top);
    /** Typing stops at this many characters; 0: no limit. */
    void setMaximumLength (int characters);

    /** The name, or while it is being edited what has been typed so far. */
    juce::String getText() const;
    /** Shows this name; an edit in progress goes on from it. */
    void setText (const juce::String& newText);

    void showEditor();
    /** The text editor while the name is being edited, else none. */
    juce::TextEditor* getEditor() noexcept { return editor.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void textEditorReturnKeyPressed (juce::TextEditor&) override { closeEditor (true); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { closeEditor (false); }
    void textEditorFocusLost (juce::TextEditor&) override { closeEditor (true); }
    void closeEditor (bool keepTyped);
    /** While editing, clicks anywhere in the window go to the click watcher. */
    void watchClicksAround (bool watch);
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::String text;
    juce::Font font;
    int leftIndent = 4, topIndent = 4, maximumLength = 0;
    std::unique_ptr<juce::TextEditor> editor;
    /** Ends the edit at a click elsewhere in the window. */
    struct ClickWatcher : juce::MouseListener
    {
        explicit ClickWatcher (NameField& owner) : field (owner) {}
        void mouseDown (const juce::MouseEvent& event) override;
        NameField& field;
    };
    ClickWatcher clickWatcher{*this};
    juce::Component::SafePointer<juce::Component> window; ///< whose clicks are watched while editing

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NameField)
};
} // namespace ui
} // namespace morvel
