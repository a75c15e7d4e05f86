#pragma once

namespace morvel
{
namespace ui
{
/** What the display says while the program running the panel has no working audio output, with the way
    to choose one. */
inline constexpr const char* noAudioDeviceText = "NO AUDIO DEVICE - OPTIONS > AUDIO/MIDI SETTINGS";
} // namespace ui
} // namespace morvel
