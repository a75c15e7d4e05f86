/*
 * Turns the command line into the text to print, or into an empty string, on which the application
 * goes on to open its window.
 */
#include "StandaloneCommandLine.h"

namespace morvel
{
juce::String standaloneInformationFor (const juce::StringArray& arguments, const juce::String& name,
                                       const juce::String& version)
{
    // Tested first, so "--version" wins when "--help" is given too. Arguments are compared whole
    // and case-sensitively: "--Version" matches nothing here and starts the application.
    if (arguments.contains ("--version"))
        return name + " " + version + "\n";
    if (arguments.contains ("--help") || arguments.contains ("-h"))
        return "usage: " + name +
               " [--help] [--version]\n"
               "The morvel one synthesizer as a desktop application: plays through ALSA or JACK and takes\n"
               "notes from a MIDI input or the on-screen keyboard.\n"
               "Choose the audio and MIDI devices under Options > Audio/MIDI Settings.\n"
               "\n"
               "  -h, --help   this text\n"
               "  --version    the version\n"
               "\n"
               "Device settings: ~/.config/morvel one.settings; user programs: "
               "~/.config/MorvelAudio/morvel_one/.\n"
               "See also: man \"morvel one\", morvel-render(1).\n";
    return {};
}
} // namespace morvel
