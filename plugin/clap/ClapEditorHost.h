#pragma once

#include "ClapInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace morvel::clap
{
/** The processor's editor embedded in a host's X11 window: its size in physical pixels at the host's
    scale, its resize rules, and the host told when the editor resizes itself. Main thread only. */
class ClapEditorHost final : private juce::ComponentListener
{
public:
    ClapEditorHost (juce::AudioProcessor& processor, const clap_host_t* host);
    ~ClapEditorHost() override;

    bool exists() const noexcept { return editor != nullptr; }
    bool setScale (double scale);
    bool getSize (uint32_t& width, uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints (clap_gui_resize_hints_t& hints) const;
    bool adjustSize (uint32_t& width, uint32_t& height) const;
    bool setSize (uint32_t width, uint32_t height);
    bool setParent (const clap_window_t* window);
    bool show();
    bool hide();

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    juce::Rectangle<int> logicalFor (uint32_t width, uint32_t height) const;

    juce::AudioProcessor& processor;
    const clap_host_t* host;
    const clap_host_gui_t* hostGui = nullptr;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    double scale = 1.0;
    bool resizingForHost = false;
};
} // namespace morvel::clap
