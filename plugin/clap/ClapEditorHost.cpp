/*
 * Wraps a processor's editor for a CLAP host, converting between the host's physical pixels and
 * the editor's logical units through one shared scale. Sizes going out are multiplied by it and
 * sizes coming in are divided by it, then rounded. A resize by the host enters through setSize,
 * while one that starts in the editor arrives at the listener callback and becomes a request to
 * the host. The resizingForHost flag keeps those two paths apart.
 */
#include "ClapEditorHost.h"

#include <cmath>
#include <cstring>

namespace morvel::clap
{
ClapEditorHost::ClapEditorHost (juce::AudioProcessor& p, const clap_host_t* h) : processor (p), host (h)
{
    if (host != nullptr && host->get_extension != nullptr)
        hostGui = static_cast<const clap_host_gui_t*> (host->get_extension (host, extGui));
    editor.reset (processor.createEditorIfNeeded());
    if (editor != nullptr)
    {
        editor->setOpaque (true);
        editor->addComponentListener (this);
    }
}

ClapEditorHost::~ClapEditorHost()
{
    if (editor != nullptr)
    {
        // Order matters: the listener goes first so teardown cannot call back into this object,
        // and the processor must drop its pointer to the editor before the editor is deleted.
        editor->removeComponentListener (this);
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
}

bool ClapEditorHost::setScale (double newScale)
{
    // NaN would pass both range comparisons, hence the isfinite test. A refused scale leaves the
    // previous one in force.
    if (editor == nullptr || !std::isfinite (newScale) || newScale <= 0.0 || newScale > 8.0)
        return false;
    scale = newScale;
    editor->setScaleFactor ((float) scale);
    return true;
}

bool ClapEditorHost::getSize (uint32_t& width, uint32_t& height) const
{
    if (editor == nullptr)
        return false;
    width = (uint32_t) std::lround (editor->getWidth() * scale);
    height = (uint32_t) std::lround (editor->getHeight() * scale);
    return true;
}

bool ClapEditorHost::canResize() const
{
    return editor != nullptr && editor->isResizable();
}

bool ClapEditorHost::getResizeHints (clap_gui_resize_hints_t& hints) const
{
    if (editor == nullptr)
        return false;
    hints.can_resize_horizontally = editor->isResizable();
    hints.can_resize_vertically = editor->isResizable();
    const auto* constrainer = editor->getConstrainer();
    const double ratio = constrainer != nullptr ? constrainer->getFixedAspectRatio() : 0.0;
    hints.preserve_aspect_ratio = ratio > 0.0;
    // The design grid's own width and height give the ratio in whole numbers.
    hints.aspect_ratio_width = ratio > 0.0 ? (uint32_t) editor->getWidth() : 0;
    // A ratio of 1.5 at a width of 900 gives the hint 900 by 600. A ratio of 0 means none is
    // fixed.
    hints.aspect_ratio_height = ratio > 0.0 ? (uint32_t) std::lround (editor->getWidth() / ratio) : 0;
    return true;
}

// Uses the editor unchecked, so callers must test it first, as adjustSize does.
juce::Rectangle<int> ClapEditorHost::logicalFor (uint32_t width, uint32_t height) const
{
    // The largest size of the editor's ratio inside what the host offers, within the editor's limits.
    double w = width / scale, h = height / scale;
    const auto* constrainer = editor->getConstrainer();
    const double ratio = constrainer != nullptr ? constrainer->getFixedAspectRatio() : 0.0;
    if (ratio > 0.0)
    {
        // Trims whichever side is too long: 1600 by 1000 at scale 2 is 800 by 500, and a ratio of
        // 1.5 makes it 750 by 500.
        if (w / h > ratio)
            w = h * ratio;
        else
            h = w / ratio;
    }
    if (constrainer != nullptr)
    {
        const double low =
            std::max ({1.0, constrainer->getMinimumWidth() / w, constrainer->getMinimumHeight() / h});
        const double high =
            std::min (constrainer->getMaximumWidth() / w, constrainer->getMaximumHeight() / h);
        // One factor for both sides keeps the ratio. The minimum wins over the maximum, and can
        // push the result beyond what the host offered.
        const double factor = low > 1.0 ? low : std::min (1.0, high);
        w *= factor;
        h *= factor;
    }
    return {(int) std::lround (w), (int) std::lround (h)};
}

bool ClapEditorHost::adjustSize (uint32_t& width, uint32_t& height) const
{
    if (editor == nullptr || !editor->isResizable())
        return false;
    const auto bounds = logicalFor (width, height);
    width = (uint32_t) std::lround (bounds.getWidth() * scale);
    height = (uint32_t) std::lround (bounds.getHeight() * scale);
    return true;
}

bool ClapEditorHost::setSize (uint32_t width, uint32_t height)
{
    if (editor == nullptr || width == 0 || height == 0)
        return false;
    // The host's window has this size whether it asked adjust_size first or not: the editor fills it.
    const juce::ScopedValueSetter<bool> fromHost (resizingForHost, true);
    // The listener runs inside this call, so the flag must already be set, or the host would be
    // asked to resize in answer to its own resize. A side that rounds to 0 becomes 1.
    editor->setSize (juce::jmax (1, (int) std::lround (width / scale)),
                     juce::jmax (1, (int) std::lround (height / scale)));
    return true;
}

bool ClapEditorHost::setParent (const clap_window_t* window)
{
    if (editor == nullptr || window == nullptr || window->api == nullptr ||
        std::strcmp (window->api, windowApiX11) != 0 || window->x11 == 0)
        return false;
    editor->addToDesktop (0, reinterpret_cast<void*> (window->x11));
    editor->setVisible (true);
    return true;
}

bool ClapEditorHost::show()
{
    if (editor == nullptr)
        return false;
    editor->setVisible (true);
    return true;
}

bool ClapEditorHost::hide()
{
    if (editor == nullptr)
        return false;
    editor->setVisible (false);
    return true;
}

void ClapEditorHost::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // Plain moves are ignored too, since only a change of size concerns the host.
    if (!wasResized || resizingForHost || hostGui == nullptr || hostGui->request_resize == nullptr)
        return;
    uint32_t width = 0, height = 0;
    if (getSize (width, height))
        hostGui->request_resize (host, width, height);
}
} // namespace morvel::clap
