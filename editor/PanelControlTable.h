#pragma once

#include "../params/ParamSpecs.h"

#include <cstddef>
#include <vector>

namespace morvel
{
/** One control of the front panel, bound to one parameter. */
struct PanelControlRow
{
    enum class Kind
    {
        knob,
        strip,
        toggle
    };

    Kind kind;
    Param parameter;
    const char* caption;     ///< knob and switch caption; a strip shows its parameter's choice labels
    int x, y, width, height; ///< a knob is width x width
    int iconStyle = 0;       ///< strips: 0 text, 1 oscillator waves, 2 LFO shapes
    bool vertical = false;   ///< strips
};

/** Every parameter's control, in creation order. */
const std::vector<PanelControlRow>& panelControlRows();

/** The first rows are the output section's controls. */
constexpr size_t panelOutputRows = 3;

/** Rows before this index are created before the pattern buttons and step grid, the rest after. */
constexpr size_t panelRowsBeforeStepGrid = 53;
} // namespace morvel
