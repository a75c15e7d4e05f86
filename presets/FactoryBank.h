#pragma once

#include "Preset.h"

#include <vector>

namespace morvel
{
/** The 100 factory presets in bank order: template, overrides, loudness and stock pattern merged. */
std::vector<Preset> buildFactoryBank();
} // namespace morvel
