#pragma once

#include "ProgramList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>

namespace morvel
{
/** The program browser laid over the panel: a search field that filters as one types, the programs by
    category with the current one marked, favourites marked by a star and a filter for them. Arrow keys
    move and audition, Enter chooses, Escape closes. Drawn on the panel's design grid at designSize. */
class ProgramBrowser : public juce::Component
{
public:
    static constexpr int designWidth = 560;
    static constexpr int designHeight = 452;
    static constexpr int rowHeight = 18;

    ProgramBrowser();
    ~ProgramBrowser() override;

    /** Shows the programs with the current one marked and highlighted, and takes the keyboard. */
    void open (std::vector<ProgramList::Program> programs, std::set<int> favourites, int currentProgram);

    std::function<void (int)> onAudition; ///< arrow keys, a click
    std::function<void (int)> onChoose;   ///< Enter, a double click
    std::function<void()> onClose;        ///< Escape, the close button, after choosing
    /** A user slot's row was right-clicked (after it was highlighted): its program number. */
    std::function<void (int)> onUserSlotMenu;
    /** A star was clicked: the new marks, kept shown only when this returns true (they were stored). */
    std::function<bool (const std::set<int>&)> onFavouritesChanged;

    const ProgramList& list() const noexcept { return programs; }
    int highlightedProgram() const noexcept { return highlighted; }
    int markedProgram() const noexcept { return current; }

    /** The program row at a point of the list, or -1; inStar tells whether it is on the star. */
    int programAt (juce::Point<int> position, bool& inStar) const;
    void toggleFavourite (int program);
    /** Shows a program's new name (a user slot renamed, deleted or imported into). */
    void setProgramName (int program, const juce::String& name);

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

private:
    /** The search field hands the browser's keys over instead of moving its caret. */
    class SearchField : public juce::TextEditor
    {
    public:
        explicit SearchField (ProgramBrowser& owner) : browser (owner) {}
        bool keyPressed (const juce::KeyPress& key) override;

    private:
        ProgramBrowser& browser;
    };

    bool handleBrowserKey (const juce::KeyPress& key);
    void moveHighlight (int step);
    void searchChanged();
    void keepHighlightVisible();
    juce::Rectangle<int> listArea() const;
    int visibleRowCount() const;
    void close();

    void createSearchField();

    ProgramList programs;
    // An idle text editor keeps the framework polling the mouse and its caret timer ticking: the field
    // is made when the browser opens and goes when it closes; the search text stays in the list.
    std::unique_ptr<SearchField> search;
    juce::TextButton favouritesOnly{"FAVOURITES"};
    juce::TextButton closeButton{"CLOSE"};
    int highlighted = -1;
    int current = -1;
    int firstRow = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramBrowser)
};
} // namespace morvel
