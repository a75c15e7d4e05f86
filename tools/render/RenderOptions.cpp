/*
 * Turns the command line into a RenderOptions, or throws a RenderError whose message names the
 * option at fault. One loop walks the arguments and sends their text through small strict readers
 * for numbers, file names and sample formats, so a bad value stops the parse at once. Rules that
 * tie options to each other wait until the loop has ended, which lets the options come in any
 * order. The help text is kept here too, beside the limits and spellings it describes.
 */
#include "RenderOptions.h"

#include "../../engine/mpe/MpeSettings.h"
#include "OptionNumbers.h"

namespace morvel
{
namespace
{
juce::String rangeText (double min, double max)
{
    return juce::String (min) + " to " + juce::String (max);
}

/** Every numeric option is read by one strict reader: a decimal number in its range, or a refusal. */
double realOption (const juce::String& option, const juce::String& text, double min, double max)
{
    // The reader gives no value for text that is not a number, which is kept apart from a number
    // out of range so that the user learns which of the two it was.
    const auto value = readDecimal (text);
    if (!value)
        throw RenderError{option + ": not a number: '" + text + "'"};
    // Both bounds belong to the range: --rate takes 8000 and 384000 but refuses 7999. The message
    // prints the same bounds that were tested, so the two cannot disagree.
    if (*value < min || *value > max)
        throw RenderError{option + ": " + text.trim() + " is outside " + rangeText (min, max)};
    return *value;
}

/** The same for counts, keys and rates, which are whole: a fraction is refused, never truncated. */
int wholeOption (const juce::String& option, const juce::String& text, int min, int max)
{
    // The range is checked first, so the cast below only sees values between two ints and cannot
    // overflow. With --block, 70000 is refused for its range and 2.5 for its fraction.
    const double value = realOption (option, text, min, max);
    if (!isWhole (value))
        throw RenderError{option + ": needs a whole number, got '" + text.trim() + "'"};
    return (int) value;
}

/** A file named on the command line. A name that ends in a slash names a folder: refused rather than
    read or written without it. */
juce::File fileOption (const juce::String& option, const juce::String& text)
{
    if (text.isEmpty())
        throw RenderError{option + " needs a file name"};
    if (text.endsWithChar ('/'))
        throw RenderError{option + ": '" + text + "' ends in '/', so it names a folder, not a file"};
    // A relative name is resolved against the working directory, since a juce::File holds a full
    // path; an absolute name is taken as it stands.
    return juce::File::getCurrentWorkingDirectory().getChildFile (text);
}

/** Files read are files: a folder given in place of one is refused by name, before anything is read. */
void checkNotAFolder (const juce::String& option, const juce::File& file)
{
    // A default File means the option was not given and passes. So does a name where nothing
    // exists: only folders are refused at this point.
    if (file != juce::File() && file.isDirectory())
        throw RenderError{option + ": '" + file.getFullPathName() + "' is a folder, not a file"};
}

// The match is exact, case included: "INT16" is refused.
SampleFormat parseSampleFormat (const juce::String& text)
{
    if (text == "int16")
        return SampleFormat::int16;
    if (text == "int24")
        return SampleFormat::int24;
    if (text == "float32")
        return SampleFormat::float32;
    throw RenderError{"--sample-format: '" + text + "' is not one of int16, int24, float32"};
}
} // namespace

// The ranges and defaults in this text are written by hand. They repeat the limits passed in
// parseRenderOptions and the initial values in RenderOptions, so a change to either has to be made
// here as well. The pattern options supply their own lines, spliced in before --rate.
juce::String renderUsage()
{
    return "usage: morvel-render [input.mid] -o out.wav [--program N|F021|U001|NAME] [--set id=value]\n"
           "                     [--state FILE] [--program-file FILE]\n"
           "                     [--tuning FILE.scl [--keymap FILE.kbm]] [options]\n"
           "       morvel-render --list-programs | --list-params | --preview-all | --help\n"
           "Renders a Standard MIDI File (or the built-in demo phrase) through morvel one to a WAV file.\n"
           "\n"
           "  -o, --output FILE    the WAV file to write (stereo)\n"
           "  --sample-format F    int16, int24 or float32 (default int24); float32 keeps values as "
           "rendered\n"
           "  --program N|NAME     program number 0-199, the panel's form (F001-F100 factory, U001-U100\n"
           "                       user) or its name (default: 0 = F001, ACID LEAD)\n"
           "  --set id=value       set a parameter after program and state; repeatable. Values in the\n"
           "                       parameter's unit or as the panel shows them (\"20 %\", \"2k\", \"800 "
           "Hz\",\n"
           "                       \"-12 st\", \"350 ms\"); choices take an index or label, switches on/off\n"
           "  --list-programs      print every program: number, panel form, name, category\n"
           "  --list-params        print every parameter: ID, name, range and unit, default, choices\n"
           "  --state FILE         restore a state blob as a host stores it\n"
           "  --program-file FILE  play a program file (.morvelpreset) after --program and --state,\n"
           "                       before --set\n"
           "  --tuning FILE.scl    play in a Scala scale, in place of the state's own tuning\n"
           "  --keymap FILE.kbm    the scale's keyboard mapping (default: key 60 at 261.6256 Hz)\n"
           "  --import-pattern F   read a MIDI clip into the pattern (after program, state and --set)\n"
           "  --export-pattern F   write the pattern as a MIDI clip (16 steps at arp_rate) and exit\n"
           "  --pattern-root NOTE  the clip's root key, 0-127 (export default 48 = C3; import default:\n"
           "                       the lowest note of the clip's first bar)\n" +
           patternOptionsUsage() +
           "  --rate HZ            sample rate, a whole number 8000-384000 (default 48000)\n"
           "  --block N            block size, 1-65536 (default 256)\n"
           "  --tail SECONDS       render time after the last MIDI event, 0-600 (default 3)\n"
           "  --tempo BPM          a fixed host tempo, 1-999 (default: the MIDI file's tempo map, as a host\n"
           "                       playing it would run its clock; 120 for a file without one)\n"
           "  --start-ppq BEATS    host position at the first sample (default 0)\n"
           "  --no-transport       render without a host transport (no tempo, no position)\n"
           "  --mpe                play the file as MPE: notes, bends, pressure and CC 74 by channel,\n"
           "                       zones and bend ranges from its RPN 6 and RPN 0 (the state's setting)\n"
           "  --mpe-bend SEMITONES the member channels' bend range, 0-96 (default 48); implies --mpe\n"
           "  --preview-all        render every factory program in turn; print peak and RMS of each\n"
           "  -h, --help           this text\n";
}

// Each argument is compared with the known options in turn, then offered to parsePatternOption,
// and only then refused as unknown if it starts with a dash or taken as the MIDI file. An option
// given twice keeps its last value, except that --set adds to a list; a second MIDI file is an
// error.
RenderOptions parseRenderOptions (const juce::StringArray& args)
{
    RenderOptions options;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Fetches the option's value and moves i onto it, so the loop's own step then passes over
        // it. The next argument is taken whatever it looks like, which is what lets "--start-ppq
        // -4" work. As arg still refers to the option itself, later messages name the option and
        // not its value.
        const auto value = [&]() -> juce::String
        {
            if (i + 1 >= args.size())
                throw RenderError{arg + " needs a value"};
            return args[++i];
        };

        // Help only sets a flag and parsing goes on, so a bad option after it is still refused.
        if (arg == "-h" || arg == "--help")
            options.help = true;
        else if (arg == "-o" || arg == "--output")
            options.outputFile = fileOption (arg, value());
        else if (arg == "--program")
            options.program = value();
        else if (arg == "--set")
        {
            // The split is at the first '=', so a value may contain more of them: "a=b=c" gives
            // the id "a" and the value "b=c". Blanks around both parts are dropped. Pairs are kept
            // in the order given, and whether the id exists is not checked here.
            const auto assignment = value();
            if (!assignment.containsChar ('='))
                throw RenderError{"--set needs id=value, got '" + assignment + "'"};
            options.overrides.emplace_back (assignment.upToFirstOccurrenceOf ("=", false, false).trim(),
                                            assignment.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (arg == "--state")
            options.stateFile = fileOption (arg, value());
        else if (arg == "--program-file")
            options.programFile = fileOption (arg, value());
        else if (arg == "--tuning")
            options.tuningFile = fileOption (arg, value());
        else if (arg == "--keymap")
            options.keymapFile = fileOption (arg, value());
        else if (arg == "--import-pattern")
            options.importPatternFile = fileOption (arg, value());
        else if (arg == "--export-pattern")
            options.exportPatternFile = fileOption (arg, value());
        else if (arg == "--pattern-root")
            options.patternRoot = wholeOption (arg, value(), 0, 127);
        else if (arg == "--rate")
            options.sampleRate = wholeOption (arg, value(), 8000, 384000);
        else if (arg == "--block")
            options.blockSize = wholeOption (arg, value(), 1, 65536);
        else if (arg == "--tail")
            options.tailSeconds = realOption (arg, value(), 0.0, 600.0);
        else if (arg == "--tempo")
        {
            // The flag is needed because the value alone cannot tell: "--tempo 120" equals the
            // default, yet asks for a fixed tempo in place of the file's tempo map.
            options.tempo = realOption (arg, value(), 1.0, 999.0);
            options.tempoGiven = true;
        }
        else if (arg == "--start-ppq")
            options.startPpq = realOption (arg, value(), -1.0e6, 1.0e6);
        else if (arg == "--sample-format")
            options.sampleFormat = parseSampleFormat (value());
        else if (arg == "--no-transport")
            options.transport = false;
        else if (arg == "--mpe")
            options.mpe = true;
        else if (arg == "--mpe-bend")
        {
            // A bend range implies MPE, and as no option turns it off again, the order of --mpe
            // and --mpe-bend does not matter.
            options.mpeMemberBend = (float) realOption (arg, value(), 0.0, MpeSettings::maxBendRange);
            options.mpe = true;
        }
        else if (arg == "--preview-all")
            options.previewAll = true;
        else if (arg == "--list-params")
            options.listParameters = true;
        else if (arg == "--list-programs")
            options.listPrograms = true;
        else if (parsePatternOption (args, i, options.patterns))
            continue;
        else if (arg.startsWith ("-"))
            throw RenderError{"unknown option '" + arg + "' (see --help)"};
        else if (options.midiFile == juce::File())
            options.midiFile = fileOption ("the MIDI file", arg);
        else
            throw RenderError{"only one MIDI file may be given, got '" + arg + "' as well"};
    }

    // From here on the whole command line is known. These checks run even with --help or a
    // listing, and the first folder in this order is the one reported.
    checkNotAFolder ("the MIDI file", options.midiFile);
    checkNotAFolder ("--state", options.stateFile);
    checkNotAFolder ("--program-file", options.programFile);
    checkNotAFolder ("--tuning", options.tuningFile);
    checkNotAFolder ("--keymap", options.keymapFile);
    checkNotAFolder ("--import-pattern", options.importPatternFile);
    // Tested after the loop so that --keymap may stand before --tuning.
    if (options.keymapFile != juce::File() && options.tuningFile == juce::File())
        throw RenderError{"--keymap needs --tuning"};
    // There is no separate flag for exporting: a file name being set is the request.
    const bool exporting = options.exportPatternFile != juce::File();
    if (options.previewAll && options.outputFile != juce::File())
        throw RenderError{"--preview-all renders every factory program and prints their levels; it writes no "
                          "file: give it without -o"};
    if (exporting && (options.outputFile != juce::File() || options.previewAll))
        throw RenderError{"--export-pattern writes the clip and exits: give it without -o or --preview-all"};
    // Saving a state can be the whole job, so it lifts the need for -o; unlike a preview or an
    // export, it may also be combined with -o.
    const bool onlySavingState = options.patterns.saveStateFile != juce::File();
    // Only a plain render needs an output file. An empty command line ends here too, with the hint
    // to --help.
    if (!options.help && !options.previewAll && !exporting && !onlySavingState && !options.listParameters &&
        !options.listPrograms && options.outputFile == juce::File())
        throw RenderError{"no output file: give -o out.wav (see --help)"};
    return options;
}
} // namespace morvel
