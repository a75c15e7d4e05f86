// The panel's tests need the GUI side of the framework (message manager, fonts, desktop), and the
// keyboard tests a window on the test's X display.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace
{
/** A bare X server (Xvfb) has no window manager, so the atoms one would intern do not exist yet; the
    framework's window code looks them up without creating them and a window's properties then name
    atom 0, which the server refuses. Interned here first, on a connection kept open: a server that
    loses its last client resets and forgets them. */
void internWindowManagerAtoms()
{
    static Display* const display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    for (const char* name :
         {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
          "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL",
          "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_STATE_SKIP_TASKBAR"})
        XInternAtom (display, name, False);
    XSync (display, False);
}
} // namespace

int main (int argc, char** argv)
{
    internWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI gui;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
