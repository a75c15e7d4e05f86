// The window rules are X11's: the framework's own connection and entry points give them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "HostWindow.h"

namespace morvel
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
// Filled only by embeddedWindowOf; hostWindow is the direct parent of window, not necessarily the
// host's outermost one.
struct NativeWindow
{
    ::Display* display = nullptr;
    ::Window window = 0, hostWindow = 0;
    float pixelsPerUnit = 1.0f; ///< the top-level's pixels per editor unit
};

/** The editor's top-level window and the host's window it lies in; none for a window of our own (its
    parent is the screen's root) or no window. */
std::optional<NativeWindow> embeddedWindowOf (const juce::Component& editor)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    auto* top = editor.getTopLevelComponent();
    auto* peer = top != nullptr ? top->getPeer() : nullptr;
    if (display == nullptr || peer == nullptr || peer->getNativeHandle() == nullptr)
        return std::nullopt;
    // On X11 the native handle is the window's number stored in a pointer, hence the cast through
    // an integer of pointer size.
    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();

    auto* x11 = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // Only root and parent are wanted, but the call also allocates a list of children that the
    // caller has to free. A result of 0 means the query failed.
    if (x11->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return std::nullopt;
    if (children != nullptr)
        x11->xFree (children);
    if (parent == 0 || parent == root)
        return std::nullopt;

    // Mapping a 1000-unit square into the top-level window reveals any scaling between the two. If
    // it comes back 1500 wide and the platform factor is 2, one editor unit is 3 pixels.
    const auto unit = top->getLocalArea (&editor, juce::Rectangle<float> (0.0f, 0.0f, 1000.0f, 1000.0f));
    const auto pixels = (float) peer->getPlatformScaleFactor() * unit.getWidth() / 1000.0f;
    // The fallback to 1 keeps the divisions by pixelsPerUnit in the callers valid.
    return NativeWindow{display, window, parent, pixels > 0.0f ? pixels : 1.0f};
}
#endif
} // namespace

void HostWindow::describeLimits (const juce::Component& editor, juce::Rectangle<int> minimumEditorSize)
{
#if JUCE_LINUX || JUCE_BSD
    const auto native = embeddedWindowOf (editor);
    if (!native)
        return;
    auto* x11 = juce::X11Symbols::getInstance();
    // The lock taken inside embeddedWindowOf ended with that call, so the X calls here need their
    // own.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* hints = x11->xAllocSizeHints();
    if (hints == nullptr)
        return;
    const auto* top = editor.getTopLevelComponent();
    // The flags tell readers which fields count; a size filled in without its flag would be
    // ignored.
    hints->flags = PMinSize | PBaseSize;
    // The minimum is given in editor units and so takes the full factor: 600 units at 1.5 pixels
    // each become 900. It stays at 1 or more.
    hints->min_width =
        juce::jmax (1, juce::roundToInt ((float) minimumEditorSize.getWidth() * native->pixelsPerUnit));
    hints->min_height =
        juce::jmax (1, juce::roundToInt ((float) minimumEditorSize.getHeight() * native->pixelsPerUnit));
    // The top-level's size is already in its own units, so only the platform factor applies;
    // pixelsPerUnit would count the editor's scaling a second time.
    const auto scale = (float) top->getPeer()->getPlatformScaleFactor();
    hints->base_width = juce::roundToInt ((float) top->getWidth() * scale);
    hints->base_height = juce::roundToInt ((float) top->getHeight() * scale);
    // The hints are copied into a window property by this call, so the structure can be freed
    // straight after.
    x11->xSetWMNormalHints (native->display, native->window, hints);
    x11->xFree (hints);
    // The host's toolkit reads them over its own connection to the server.
    x11->xFlush (native->display);
#else
    juce::ignoreUnused (editor, minimumEditorSize);
#endif
}

std::optional<juce::Rectangle<int>> HostWindow::hostAreaFor (const juce::Component& editor)
{
#if JUCE_LINUX || JUCE_BSD
    const auto native = embeddedWindowOf (editor);
    if (!native)
        return std::nullopt;
    auto* x11 = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    // What of our window the host's windows around it leave visible: each one up to the screen's root
    // clips it to its own area.
    ::Window root = 0, unused = 0;
    int unusedX = 0, unusedY = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    // Gives the starting area, our whole window in its own pixels, and the root at which the walk
    // upwards ends.
    if (x11->xGetGeometry (native->display, native->window, &root, &unusedX, &unusedY, &width, &height,
                           &border, &depth) == 0)
        return std::nullopt;
    juce::Rectangle<int> visible (0, 0, (int) width, (int) height);
    auto ancestor = native->hostWindow;
    // The walk ends at the root or after 16 windows, in which case the area clipped so far is
    // used.
    for (int level = 0; level < 16 && ancestor != 0 && ancestor != root; ++level)
    {
        int x = 0, y = 0;
        if (x11->xGetGeometry (native->display, ancestor, &unused, &unusedX, &unusedY, &width, &height,
                               &border, &depth) == 0 ||
            x11->xTranslateCoordinates (native->display, native->window, ancestor, 0, 0, &x, &y, &unused) ==
                0)
            return std::nullopt;
        // x and y are our corner as seen from the ancestor, so in our coordinates the ancestor
        // begins at -x, -y. With our window 800 wide at x 10 in an ancestor 500 wide, the ancestor
        // covers -10 to 490 and 490 pixels stay visible.
        visible = visible.getIntersection ({-x, -y, (int) width, (int) height});
        ::Window parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (x11->xQueryTree (native->display, ancestor, &unused, &parent, &children, &count) == 0)
            return std::nullopt;
        if (children != nullptr)
            x11->xFree (children);
        ancestor = parent;
    }
    // A window wholly clipped away is reported as unknown, not as a size of zero.
    if (visible.isEmpty())
        return std::nullopt;
    // Only the size is returned, turned back into editor units; where the visible part lies is
    // dropped.
    return juce::Rectangle<int> (juce::roundToInt ((float) visible.getWidth() / native->pixelsPerUnit),
                                 juce::roundToInt ((float) visible.getHeight() / native->pixelsPerUnit));
#else
    juce::ignoreUnused (editor);
    return std::nullopt;
#endif
}

std::optional<juce::Rectangle<int>> HostWindow::hostWindowSizeFor (const juce::Component& editor)
{
#if JUCE_LINUX || JUCE_BSD
    const auto native = embeddedWindowOf (editor);
    if (!native)
        return std::nullopt;
    auto* x11 = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    // Measures the direct parent alone, without clipping by the windows further out as hostAreaFor
    // does. A zero width or height counts as not known.
    if (x11->xGetGeometry (native->display, native->hostWindow, &root, &x, &y, &width, &height, &border,
                           &depth) == 0 ||
        width == 0 || height == 0)
        return std::nullopt;
    // Pixels go back to editor units: 900 pixels at 1.5 per unit are 600.
    return juce::Rectangle<int> (juce::roundToInt ((float) width / native->pixelsPerUnit),
                                 juce::roundToInt ((float) height / native->pixelsPerUnit));
#else
    juce::ignoreUnused (editor);
    return std::nullopt;
#endif
}
} // namespace morvel
