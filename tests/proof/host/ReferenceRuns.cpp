/*
 * Runs the describing and rendering programs as child processes and turns the files they write
 * into data for the tests: an XML description into an InProcessDescription, a WAV file into an
 * audio buffer. Each call works in its own ScratchFolder, which disappears on return, so results
 * are read into memory first. Failures come back as text, in the description's error field or the
 * error argument.
 */
#include "ReferenceRuns.h"
#include "../../support/UniqueScratchFolder.h"

ScratchFolder::ScratchFolder() : folder (uniqueScratchFolder ("morvel-proof-"))
{
    // The child programs write to paths inside this folder, so it has to exist before they start.
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    // Runs on the early returns too, so a failed run leaves no files for the next one. Paths into
    // the folder must not outlive the object.
    folder.deleteRecursively();
}

namespace
{
// True only if the child started and exited with 0. The output holds both of its streams, so a
// caller can pass it on as the error message.
bool runChild (const juce::StringArray& command, juce::String& output)
{
    juce::ChildProcess child;
    if (!child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        output = "could not start " + command[0];
        return false;
    }
    output = child.readAllProcessOutput();
    child.waitForProcessToFinish (-1);
    return child.getExitCode() == 0;
}

// Reads direct children only and skips rows without an id. An absent number reads as 0, even for
// max, whose default in the struct is 1.
std::vector<InProcessValue> valuesOf (const juce::XmlElement& parent, const char* tag)
{
    std::vector<InProcessValue> values;
    for (auto* row : parent.getChildWithTagNameIterator (tag))
        if (row->hasAttribute ("id"))
            values.push_back ({row->getStringAttribute ("id"), (float) row->getDoubleAttribute ("value"),
                               (float) row->getDoubleAttribute ("plain"),
                               (float) row->getDoubleAttribute ("min"),
                               (float) row->getDoubleAttribute ("max")});
    return values;
}
} // namespace

InProcessDescription describeInProcess (const juce::MemoryBlock& restoredState)
{
    InProcessDescription description;
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("description.xml");
    juce::StringArray command{MORVEL_PROOF_DESCRIBE_EXE, file.getFullPathName()};
    // An empty block means a fresh processor, so the option is left out altogether.
    if (restoredState.getSize() > 0)
    {
        const auto stateFile = scratch.folder.getChildFile ("state.bin");
        stateFile.replaceWithData (restoredState.getData(), restoredState.getSize());
        command.addArray ({"--state", stateFile.getFullPathName()});
    }
    juce::String output;
    if (!runChild (command, output))
    {
        description.error = output;
        return description;
    }
    const auto xml = juce::parseXML (file);
    // A child can exit with 0 and still leave no readable file; parseXML then returns null.
    if (xml == nullptr || !xml->hasTagName ("Description"))
    {
        description.error = "no description written";
        return description;
    }
    description.name = xml->getStringAttribute ("name");
    // The fallback of -1 keeps a missing attribute apart from program 0.
    description.currentProgram = xml->getIntAttribute ("currentProgram", -1);
    description.stateBytes = xml->getIntAttribute ("stateBytes");
    for (auto* parameter : xml->getChildWithTagNameIterator ("Parameter"))
    {
        description.parameterNames.add (parameter->getStringAttribute ("name"));
        description.parameterTexts.add (parameter->getStringAttribute ("text"));
    }
    for (auto* program : xml->getChildWithTagNameIterator ("Program"))
        description.programNames.add (program->getStringAttribute ("name"));
    // Walks the same elements as the loop that filled parameterNames, so names and values share
    // their indices as long as each row has an id.
    description.values = valuesOf (*xml, "Parameter");
    for (auto* program : xml->getChildWithTagNameIterator ("ProgramValues"))
        description.programValues.push_back (valuesOf (*program, "Value"));
    // Set last, so every early return leaves ok false.
    description.ok = true;
    return description;
}

juce::AudioBuffer<float> renderInProcess (const ProofPhrase& phrase, const HostedRenderSettings& settings,
                                          juce::String& error)
{
    ScratchFolder scratch;
    const auto midiFile = scratch.folder.getChildFile ("phrase.mid");
    const auto wavFile = scratch.folder.getChildFile ("phrase.wav");
    if (!phrase.writeMidiFile (midiFile))
    {
        error = "cannot write the MIDI file";
        return {};
    }

    juce::StringArray command{MORVEL_PROOF_RENDER_EXE,
                              midiFile.getFullPathName(),
                              "-o",
                              wavFile.getFullPathName(),
                              "--rate",
                              juce::String (settings.sampleRate, 0),
                              "--block",
                              juce::String (settings.blockSize),
                              "--tail",
                              juce::String (settings.tailSeconds, 6)};
    if (settings.mpe)
        command.add ("--mpe");
    // Without a tempo the renderer is told to offer no transport at all, instead of falling back
    // to some default tempo.
    if (settings.tempo)
        command.addArray ({"--tempo", juce::String (*settings.tempo, 6)});
    else
        command.add ("--no-transport");

    juce::String output;
    if (!runChild (command, output))
    {
        error = "morvel-render failed: " + output;
        return {};
    }
    double rate = 0.0;
    auto audio = readWav (wavFile, rate);
    // The audio is returned even when the error is set here, for example at a wrong rate. Callers
    // must test error first, and pass it in empty, since success does not clear it.
    if (audio.getNumSamples() == 0 || rate != settings.sampleRate)
        error = "morvel-render wrote no usable WAV";
    return audio;
}
