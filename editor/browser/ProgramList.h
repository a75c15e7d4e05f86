#pragma once

#include <juce_core/juce_core.h>

#include <set>
#include <vector>

namespace morvel
{
/** What the program browser shows: the programs grouped by category (the factory categories in their
    usual order, then the user slots), narrowed by a search text and, on request, to the favourites. */
class ProgramList
{
public:
    struct Program
    {
        int number;
        juce::String name;
        juce::String category;
    };

    /** A category title or a program. */
    struct Row
    {
        bool isHeader;
        juce::String text; ///< the category of a title, the name of a program
        int program;       ///< -1 for a title
    };

    void setPrograms (std::vector<Program> programs);
    /** A program's new name (after a rename, a delete or an import), with the rows rebuilt. */
    void setProgramName (int program, const juce::String& name);
    /** Every word of the text must appear in the name or the category, whatever the case. */
    void setSearchText (const juce::String& text);
    void setFavourites (std::set<int> programs);
    void setFavouritesOnly (bool only);

    const std::vector<Row>& rows() const noexcept { return visibleRows; }
    const juce::String& searchText() const noexcept { return search; }
    bool favouritesOnly() const noexcept { return onlyFavourites; }
    bool isFavourite (int program) const { return favourites.count (program) > 0; }
    const std::set<int>& favouritePrograms() const noexcept { return favourites; }

    /** The row showing the program, or -1 when it is not shown. */
    int rowOfProgram (int program) const noexcept;
    /** The program shown step program rows after (or before, step < 0) the given one, stopping at the
        ends; from a program that is not shown, the first (or last) one shown; -1 when none is shown. */
    int programAfter (int program, int step) const noexcept;

private:
    void rebuild();

    std::vector<Program> all;
    juce::String search;
    std::set<int> favourites;
    bool onlyFavourites = false;
    std::vector<Row> visibleRows;
};
} // namespace morvel
