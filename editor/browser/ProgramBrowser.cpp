/*
 * Draws the program list and turns mouse, keyboard and search input into changes of three pieces
 * of state: the highlighted program, the current one and the first visible row. ProgramList does
 * the filtering and ordering; after each change to it, the code here checks that the highlighted
 * program still has a row, scrolls to it and repaints. Keys arrive either from the browser itself
 * or from its search field, and both end in handleBrowserKey. Auditioning, choosing, closing and
 * storing favourites are left to the owner's callbacks. The search field exists only between open
 * and close, so code that can run outside that span checks it for null.
 */
#include "ProgramBrowser.h"

#include "../ui/Colours.h"

namespace morvel
{
namespace
{
constexpr int margin = 14;
constexpr int starWidth = 22;

juce::Font rowFont (bool bold)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), 12.0f,
                       bold ? juce::Font::bold : juce::Font::plain);
}

// Programs count from 0 but are shown from 1, and the user slots start at program 100 with their
// own count: 0 gives 001, 99 gives 100 and 100 gives U001.
juce::String programNumberText (int program)
{
    return program >= 100 ? "U" + juce::String (program - 99).paddedLeft ('0', 3)
                          : juce::String (program + 1).paddedLeft ('0', 3);
}
} // namespace

ProgramBrowser::ProgramBrowser()
{
    setWantsKeyboardFocus (true);

    // The button flips its own state before onClick runs, so the handler reads the new state.
    favouritesOnly.setClickingTogglesState (true);
    favouritesOnly.onClick = [this]
    {
        programs.setFavouritesOnly (favouritesOnly.getToggleState());
        // When the filter hides the highlighted program, the highlight falls to the first one
        // shown, or to -1 when none is left.
        if (programs.rowOfProgram (highlighted) < 0)
            highlighted = programs.programAfter (-1, 1);
        firstRow = 0;
        keepHighlightVisible();
        repaint();
    };
    addAndMakeVisible (favouritesOnly);

    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);
    // setSize triggers resized() while there is no search field yet, which is why resized() checks
    // for it.
    setSize (designWidth, designHeight);
}

ProgramBrowser::~ProgramBrowser() = default;

void ProgramBrowser::createSearchField()
{
    search = std::make_unique<SearchField> (*this);
    search->setTextToShowWhenEmpty ("SEARCH NAME OR CATEGORY", ui::colours::grey);
    search->setFont (rowFont (true));
    search->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff150504));
    search->setColour (juce::TextEditor::textColourId, ui::colours::glow);
    search->setColour (juce::TextEditor::outlineColourId, ui::colours::red);
    search->setColour (juce::TextEditor::focusedOutlineColourId, ui::colours::amber);
    search->setColour (juce::CaretComponent::caretColourId, ui::colours::glow);
    // Restores the text kept in the list from the last time the browser was open. Passing false
    // sends no change message, as the rows are already filtered by it.
    search->setText (programs.searchText(), false);
    // Escape and Enter reach the browser from the field's keyPressed, before the field sees them.
    search->onTextChange = [this] { searchChanged(); };
    addAndMakeVisible (*search);
    // The new field has no bounds until the layout runs again.
    resized();
}

void ProgramBrowser::open (std::vector<ProgramList::Program> list, std::set<int> favourites,
                           int currentProgram)
{
    // The search text and the favourites filter survive from the last opening, so these calls
    // rebuild the rows already narrowed by them.
    programs.setPrograms (std::move (list));
    programs.setFavourites (std::move (favourites));
    current = currentProgram;
    // The current program may be hidden by a kept filter. Then the first program shown takes the
    // highlight, while the current mark stays on the hidden one.
    highlighted =
        programs.rowOfProgram (currentProgram) >= 0 ? currentProgram : programs.programAfter (-1, 1);
    firstRow = 0;
    keepHighlightVisible();
    if (search == nullptr)
        createSearchField();
    setVisible (true);
    // Typing goes to the search field at once; only a field on screen can take the focus.
    if (search->isShowing())
        search->grabKeyboardFocus();
    repaint();
}

juce::Rectangle<int> ProgramBrowser::listArea() const
{
    // At the design size of 560 by 452 this is 532 by 364 at (14, 74).
    return {margin, 74, getWidth() - 2 * margin, getHeight() - 74 - margin};
}

int ProgramBrowser::visibleRowCount() const
{
    // Counts whole rows only: 364 / 18 gives 20. At least 1 is returned, so paging and scrolling
    // have a row to work with at any height.
    return juce::jmax (1, listArea().getHeight() / rowHeight);
}

void ProgramBrowser::resized()
{
    if (search != nullptr)
        search->setBounds (margin, 40, getWidth() - 2 * margin - 130, 24);
    favouritesOnly.setBounds (getWidth() - margin - 122, 40, 122, 24);
    closeButton.setBounds (getWidth() - margin - 70, 10, 70, 22);
}

void ProgramBrowser::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a0c06), 0.0f, 0.0f, juce::Colour (0xff150504),
                                             0.0f, bounds.getHeight(), false));
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (ui::colours::red);
    g.drawRoundedRectangle (bounds.reduced (0.75f), 6.0f, 1.5f);

    g.setColour (ui::colours::cream);
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawText ("PROGRAMS", margin, 10, 200, 22, juce::Justification::centredLeft);
    g.setColour (ui::colours::grey);
    g.setFont (rowFont (false));
    g.drawText (juce::String::fromUTF8 ("\xe2\x86\x91\xe2\x86\x93 AUDITION   ENTER CHOOSE   ESC CLOSE"), 110,
                10, getWidth() - 110 - margin - 80, 22, juce::Justification::centredRight);

    const auto area = listArea();
    g.setColour (juce::Colour (0xff3a1209));
    g.drawRect (area.expanded (2, 2), 1);

    const auto& rows = programs.rows();
    if (rows.empty())
    {
        g.setColour (ui::colours::grey);
        g.setFont (rowFont (true));
        g.drawText (programs.favouritesOnly() ? "NO FAVOURITES MATCH" : "NO PROGRAM MATCHES", area,
                    juce::Justification::centred);
        return;
    }

    const int count = visibleRowCount();
    // Stops at the last row of the list, so a short list leaves the rest of the area blank.
    for (int i = 0; i < count && firstRow + i < (int) rows.size(); ++i)
    {
        const auto& row = rows[(size_t) (firstRow + i)];
        const juce::Rectangle<int> r (area.getX(), area.getY() + i * rowHeight, area.getWidth(), rowHeight);
        // Titles are drawn as text plus a thin line and skip the rest, since they have no program
        // to highlight, star or number.
        if (row.isHeader)
        {
            g.setColour (ui::colours::amber);
            g.setFont (rowFont (true));
            g.drawText (row.text, r.withTrimmedLeft (4), juce::Justification::centredLeft);
            g.setColour (ui::colours::amber.withAlpha (0.35f));
            g.fillRect (r.getX() + 80, r.getCentreY(), r.getWidth() - 84, 1);
            continue;
        }
        if (row.program == highlighted)
        {
            g.setColour (ui::colours::red.withAlpha (0.35f));
            g.fillRect (r);
            g.setColour (ui::colours::amber);
            g.drawRect (r, 1);
        }
        // Highlight and current mark are separate: the filled frame follows the selection, while
        // bold, glowing text marks the current program. Both can fall on one row.
        const bool isCurrent = row.program == current;
        g.setColour (programs.isFavourite (row.program) ? ui::colours::glow
                                                        : ui::colours::grey.withAlpha (0.6f));
        g.setFont (juce::Font (13.0f));
        g.drawText (
            juce::String::fromUTF8 (programs.isFavourite (row.program) ? "\xe2\x98\x85" : "\xe2\x98\x86"),
            r.withWidth (starWidth), juce::Justification::centred);
        g.setFont (rowFont (isCurrent));
        g.setColour (isCurrent ? ui::colours::glow : ui::colours::cream.withAlpha (0.85f));
        g.drawText (programNumberText (row.program), r.withTrimmedLeft (starWidth).withWidth (40),
                    juce::Justification::centredLeft);
        g.drawText (row.text, r.withTrimmedLeft (starWidth + 44).withTrimmedRight (70),
                    juce::Justification::centredLeft);
        if (isCurrent)
            g.drawText ("CURRENT", r.withTrimmedRight (6), juce::Justification::centredRight);
    }

    // The bar is drawn only when the list does not fit. With 100 rows, 20 visible and firstRow at
    // 40, it starts 40% down the area and covers 20% of its height.
    if ((int) rows.size() > count)
    {
        // A thin position bar at the right edge of the list.
        const float total = (float) rows.size();
        const float top = (float) area.getY() + (float) area.getHeight() * (float) firstRow / total;
        const float height = (float) area.getHeight() * (float) count / total;
        g.setColour (ui::colours::red.withAlpha (0.7f));
        g.fillRect (juce::Rectangle<float> ((float) area.getRight() + 1.0f, top, 2.0f, height));
    }
}

int ProgramBrowser::programAt (juce::Point<int> position, bool& inStar) const
{
    const auto area = listArea();
    // Set before any return, so the caller has a defined value even when no program is hit.
    inStar = false;
    if (!area.contains (position))
        return -1;
    // A point 40 pixels below the top of the area gives 40 / 18 = 2, the third visible row, to
    // which the scroll position is added.
    const int index = firstRow + (position.y - area.getY()) / rowHeight;
    const auto& rows = programs.rows();
    if (index < 0 || index >= (int) rows.size() || rows[(size_t) index].isHeader)
        return -1;
    inStar = position.x < area.getX() + starWidth;
    return rows[(size_t) index].program;
}

void ProgramBrowser::toggleFavourite (int program)
{
    // Works on a copy, so the list keeps its old marks if storing them fails.
    auto marks = programs.favouritePrograms();
    // erase returns how many entries it removed; 0 means the program had no star, so it gets one.
    if (!marks.erase (program))
        marks.insert (program);
    // A mark that could not be stored is not shown as made.
    if (onFavouritesChanged && !onFavouritesChanged (marks))
        return;
    programs.setFavourites (marks);
    // With the favourites filter on, taking the star off the highlighted program removes its row,
    // and the highlight has to move.
    if (programs.rowOfProgram (highlighted) < 0)
        highlighted = programs.programAfter (-1, 1);
    keepHighlightVisible();
    repaint();
}

void ProgramBrowser::setProgramName (int program, const juce::String& name)
{
    // The new name may no longer match the search text, so the program can drop out of the rows
    // here.
    programs.setProgramName (program, name);
    if (programs.rowOfProgram (highlighted) < 0)
        highlighted = programs.programAfter (-1, 1);
    keepHighlightVisible();
    repaint();
}

void ProgramBrowser::mouseDown (const juce::MouseEvent& event)
{
    bool inStar = false;
    const int program = programAt (event.getPosition(), inStar);
    if (program < 0)
        return;
    // The star is handled first: a click on it neither moves the highlight nor auditions,
    // whichever button was used.
    if (inStar)
    {
        toggleFavourite (program);
        return;
    }
    // Only user slots, from program 100 up, have a menu. A right click on a factory program, or
    // with no menu callback set, goes on as an ordinary click.
    if (event.mods.isPopupMenu() && program >= 100 && onUserSlotMenu)
    {
        // The slot's menu acts on the row clicked; the sound playing stays.
        highlighted = program;
        repaint();
        onUserSlotMenu (program);
        return;
    }
    highlighted = program;
    if (onAudition)
        onAudition (program);
    current = program;
    repaint();
}

// The presses of a double click also reach mouseDown, so the program has been auditioned before it
// is chosen here. On a star they only toggle the mark, and nothing is chosen.
void ProgramBrowser::mouseDoubleClick (const juce::MouseEvent& event)
{
    bool inStar = false;
    const int program = programAt (event.getPosition(), inStar);
    if (program >= 0 && !inStar)
    {
        highlighted = program;
        // Goes through the Enter key's path, so choosing and closing happen in one place.
        handleBrowserKey (juce::KeyPress (juce::KeyPress::returnKey));
    }
}

void ProgramBrowser::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // The furthest scroll puts the last row at the bottom: 60 rows with 20 visible give 40. A list
    // that fits gives 0 and cannot scroll.
    const int maxFirst = juce::jmax (0, (int) programs.rows().size() - visibleRowCount());
    // Each wheel event moves three rows, whatever its size. The highlight does not follow and may
    // leave the view until a key moves it.
    firstRow = juce::jlimit (0, maxFirst, firstRow - (wheel.deltaY > 0 ? 3 : (wheel.deltaY < 0 ? -3 : 0)));
    repaint();
}

bool ProgramBrowser::SearchField::keyPressed (const juce::KeyPress& key)
{
    // Escape and Enter close the browser, which deletes this field: nothing of it is used after a key
    // the browser took.
    return browser.handleBrowserKey (key) || juce::TextEditor::keyPressed (key);
}

bool ProgramBrowser::keyPressed (const juce::KeyPress& key)
{
    return handleBrowserKey (key);
}

// Returns true when the browser used the key. Any other key returns false, which lets the search
// field treat it as typing.
bool ProgramBrowser::handleBrowserKey (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        // With no program shown the highlight is -1, and Enter just closes the browser.
        if (highlighted >= 0)
        {
            // The number is copied first, so the current mark gets the program that was chosen
            // even if the callback moves the highlight.
            const int chosen = highlighted;
            if (onChoose)
                onChoose (chosen);
            current = chosen;
        }
        close();
        return true;
    }
    // A page is two programs short of the visible rows, 18 when 20 fit, so some of the old view
    // stays in sight. Titles are not counted in the step.
    const int page = juce::jmax (1, visibleRowCount() - 2);
    if (key == juce::KeyPress::downKey)
        moveHighlight (1);
    else if (key == juce::KeyPress::upKey)
        moveHighlight (-1);
    else if (key == juce::KeyPress::pageDownKey)
        moveHighlight (page);
    else if (key == juce::KeyPress::pageUpKey)
        moveHighlight (-page);
    else
        return false;
    return true;
}

void ProgramBrowser::moveHighlight (int step)
{
    const int next = programs.programAfter (highlighted, step);
    // At either end of the list the same program comes back; returning here avoids auditioning it
    // again with each key repeat.
    if (next < 0 || next == highlighted)
        return;
    highlighted = next;
    if (onAudition)
        onAudition (next);
    current = next;
    keepHighlightVisible();
    repaint();
}

// Typing can move the highlight but does not audition; the sound changes only when a program is
// clicked, stepped to or chosen.
void ProgramBrowser::searchChanged()
{
    if (search != nullptr)
        programs.setSearchText (search->getText());
    if (programs.rowOfProgram (highlighted) < 0)
        highlighted = programs.programAfter (-1, 1);
    firstRow = 0;
    keepHighlightVisible();
    repaint();
}

void ProgramBrowser::keepHighlightVisible()
{
    const int row = programs.rowOfProgram (highlighted);
    if (row < 0)
        return;
    const int count = visibleRowCount();
    // The title of the first program's category stays in view above it.
    if (row - 1 < firstRow)
        firstRow = juce::jmax (0, row - 1);
    else if (row >= firstRow + count)
        firstRow = row - count + 1;
}

void ProgramBrowser::close()
{
    setVisible (false);
    // Deletes the field, possibly while its own keyPressed is still running, so callers must not
    // touch search after close(). The text remains in the list for the next opening.
    search = nullptr;
    // Called last, when the browser is already hidden and its field is gone.
    if (onClose)
        onClose();
}
} // namespace morvel
