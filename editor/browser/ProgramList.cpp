/*
 * Keeps the full, sorted program list and derives from it the rows to show, titles included.
 * Sorting happens once, when the programs are set; each change of search text, favourites, filter
 * or name then rebuilds the rows from scratch. Row positions are therefore valid only until the
 * next change, while program numbers stay usable and can be looked up again.
 */
#include "ProgramList.h"

#include <algorithm>

namespace morvel
{
namespace
{
const char* const categoryOrder[] = {"ACID", "BASS", "LEAD", "PAD", "ARP", "PLUCK", "BRASS", "FUZZ", "FX"};

/** Place of a category in the list: the known factory ones in order, then others, the user slots last. */
int categoryRank (const juce::String& category)
{
    for (int i = 0; i < (int) std::size (categoryOrder); ++i)
        if (category == categoryOrder[i])
            return i;
    // The known categories rank 0 to 8, so 100 puts the others after them and 1000 leaves room for
    // the user slots at the end.
    return category == "USER" ? 1000 : 100;
}
} // namespace

void ProgramList::setPrograms (std::vector<Program> programs)
{
    all = std::move (programs);
    std::stable_sort (all.begin(), all.end(),
                      [] (const Program& a, const Program& b)
                      {
                          const int ra = categoryRank (a.category), rb = categoryRank (b.category);
                          if (ra != rb)
                              return ra < rb;
                          // Categories outside the table share rank 100, so they are ordered by
                          // name. Without this their programs would mix by number, and one title
                          // could appear several times.
                          if (ra == 100 && a.category != b.category)
                              return a.category < b.category;
                          return a.number < b.number;
                      });
    rebuild();
}

void ProgramList::setSearchText (const juce::String& text)
{
    search = text;
    rebuild();
}

void ProgramList::setFavourites (std::set<int> programs)
{
    favourites = std::move (programs);
    rebuild();
}

void ProgramList::setFavouritesOnly (bool only)
{
    onlyFavourites = only;
    rebuild();
}

void ProgramList::rebuild()
{
    juce::StringArray words;
    // Splits at spaces and tabs. An empty search gives no words, so no program is ruled out by it.
    words.addTokens (search, " \t", "");
    words.removeEmptyStrings();

    visibleRows.clear();
    juce::String lastCategory;
    bool first = true;
    for (const auto& program : all)
    {
        if (onlyFavourites && !isFavourite (program.number))
            continue;
        bool matches = true;
        // Words may match in different places: "bass deep" finds a program called "Deep Sub" in
        // the category BASS.
        for (const auto& word : words)
            if (!program.name.containsIgnoreCase (word) && !program.category.containsIgnoreCase (word))
                matches = false;
        if (!matches)
            continue;
        // A title is added when the category changes, so a category with no match gets none. The
        // first flag covers an opening category with an empty name, which would equal the initial
        // lastCategory.
        if (first || program.category != lastCategory)
            visibleRows.push_back ({true, program.category, -1});
        first = false;
        lastCategory = program.category;
        visibleRows.push_back ({false, program.name, program.number});
    }
}

void ProgramList::setProgramName (int program, const juce::String& name)
{
    // Names play no part in the sort order, so the list needs no new sort.
    for (auto& entry : all)
        if (entry.number == program)
            entry.name = name;
    rebuild();
}

int ProgramList::rowOfProgram (int program) const noexcept
{
    for (size_t i = 0; i < visibleRows.size(); ++i)
        if (!visibleRows[i].isHeader && visibleRows[i].program == program)
            return (int) i;
    return -1;
}

int ProgramList::programAfter (int program, int step) const noexcept
{
    // Titles are left out, so a step counts programs only, across category borders.
    std::vector<int> shown;
    for (const auto& row : visibleRows)
        if (!row.isHeader)
            shown.push_back (row.program);
    if (shown.empty())
        return -1;
    const auto at = std::find (shown.begin(), shown.end(), program);
    // Callers pass -1 with step 1 to get the first program shown.
    if (at == shown.end())
        return step >= 0 ? shown.front() : shown.back();
    // With 3, 7 and 12 shown, a step of 5 from 7 gives index 6, which is limited to 2, so 12 is
    // returned.
    const int index = juce::jlimit (0, (int) shown.size() - 1, (int) (at - shown.begin()) + step);
    return shown[(size_t) index];
}
} // namespace morvel
