#include "NameField.h"

namespace morvel
{
namespace ui
{
namespace
{
/** A text editor's own border around its text area (its default). */
const juce::BorderSize<int> editorBorder{1, 1, 1, 3};
} // namespace

NameField::NameField()
{
    // The click opens the editor, which then takes the focus; this component never holds it.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::IBeamCursor);
}

NameField::~NameField()
{
    watchClicksAround (false);
    if (editor != nullptr)
        editor->removeListener (this);
}

void NameField::setFont (const juce::Font& newFont)
{
    font = newFont;
    repaint();
}

void NameField::setIndents (int left, int top)
{
    leftIndent = left;
    topIndent = top;
    repaint();
}

void NameField::setMaximumLength (int characters)
{
    maximumLength = characters;
    if (editor != nullptr)
        editor->setInputRestrictions (maximumLength, {});
}

juce::String NameField::getText() const
{
    return editor != nullptr ? editor->getText() : text;
}

void NameField::setText (const juce::String& newText)
{
    if (editor != nullptr)
        editor->setText (newText, false);
    if (newText == text)
        return;
    text = newText;
    repaint();
}

void NameField::showEditor()
{
    if (editor != nullptr)
        return;
    editor = std::make_unique<juce::TextEditor> (getName(), (juce::juce_wchar) 0);
    copyAllExplicitColoursTo (*editor);
    editor->setFont (font);
    editor->setIndents (leftIndent, topIndent);
    editor->setInputRestrictions (maximumLength, {});
    editor->setText (text, false);
    editor->setTooltip (getTooltip());
    editor->addListener (this);
    editor->setBounds (getLocalBounds());
    addAndMakeVisible (*editor);
    if (editor->isShowing()) // only a field on screen can take the keyboard
        editor->grabKeyboardFocus();
    watchClicksAround (true);
    repaint();
}

void NameField::watchClicksAround (bool watch)
{
    if (window != nullptr)
        window->removeMouseListener (&clickWatcher);
    window = nullptr;
    // A click on a control that takes no focus leaves the editor focused: it ends the edit too.
    if (watch && getTopLevelComponent() != this)
    {
        window = getTopLevelComponent();
        window->addMouseListener (&clickWatcher, true);
    }
}

void NameField::ClickWatcher::mouseDown (const juce::MouseEvent& event)
{
    auto* open = field.getEditor();
    if (open != nullptr && event.eventComponent != &field && event.eventComponent != open &&
        !open->isParentOf (event.eventComponent))
        field.closeEditor (true);
}

void NameField::closeEditor (bool keepTyped)
{
    if (editor == nullptr)
        return;
    // Called from the editor's own notifications, which check for its deletion.
    watchClicksAround (false);
    auto closing = std::move (editor);
    closing->removeListener (this);
    if (keepTyped)
        text = closing->getText();
    closing.reset();
    repaint();
}

void NameField::paint (juce::Graphics& g)
{
    if (editor != nullptr)
        return;
    // What an unfocused text editor of the same settings draws: its background, its text on the
    // baseline of its one line, its outline.
    g.setColour (findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (getLocalBounds());
    {
        juce::Graphics::ScopedSaveState state (g);
        const auto textArea = editorBorder.subtractedFrom (getLocalBounds());
        g.reduceClipRegion (textArea);
        g.setOrigin (textArea.getTopLeft() + juce::Point<int> (leftIndent, topIndent));
        g.setColour (findColour (juce::TextEditor::textColourId));
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f,
                              (float) juce::roundToInt (font.getHeight() - font.getDescent()));
        glyphs.draw (g);
    }
    g.setColour (findColour (juce::TextEditor::outlineColourId));
    g.drawRect (getLocalBounds());
}

void NameField::resized()
{
    if (editor != nullptr)
        editor->setBounds (getLocalBounds());
}

void NameField::mouseDown (const juce::MouseEvent& event)
{
    showEditor();
    // The click that opened it places the caret (or opens its menu) as it would have in the editor.
    editor->mouseDown (event.getEventRelativeTo (editor.get()));
}

void NameField::mouseDrag (const juce::MouseEvent& event)
{
    if (editor != nullptr)
        editor->mouseDrag (event.getEventRelativeTo (editor.get()));
}

void NameField::mouseUp (const juce::MouseEvent& event)
{
    if (editor != nullptr)
        editor->mouseUp (event.getEventRelativeTo (editor.get()));
}

std::unique_ptr<juce::AccessibilityHandler> NameField::createAccessibilityHandler()
{
    struct NameValue : juce::AccessibilityTextValueInterface
    {
        explicit NameValue (NameField& owner) : field (owner) {}
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return field.getText(); }
        void setValueAsString (const juce::String&) override {}
        NameField& field;
    };
    struct Handler : juce::AccessibilityHandler
    {
        explicit Handler (NameField& owner)
            : juce::AccessibilityHandler (
                  owner, juce::AccessibilityRole::editableText,
                  juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                          [&owner] { owner.showEditor(); }),
                  {std::make_unique<NameValue> (owner)}),
              field (owner)
        {
        }
        juce::String getTitle() const override { return field.getText(); }
        juce::String getHelp() const override { return field.getTooltip(); }
        NameField& field;
    };
    return std::make_unique<Handler> (*this);
}
} // namespace ui
} // namespace morvel
