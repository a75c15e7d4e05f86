// morvel-proof-describe OUT.xml [--state FILE | --program N]: what a processor reports about itself
// (parameters with their display texts and values, programs, state size, the values every factory
// program sets), fresh or after restoring a state blob or selecting a program, for comparing with what a
// host sees through a wrapper.

#include "processor/MorvelOneAudioProcessor.h"

using namespace morvel;

namespace
{
// Adds one child named tag for each parameter, in the processor's order. It reads current values
// only, so main must restore the state or select the program before the call. It serves both the
// top-level rows and the rows nested under each program.
void describeValues (MorvelOneAudioProcessor& processor, juce::XmlElement& into, const char* tag)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* row = into.createNewChildElement (tag);
        row->setAttribute ("name", parameter->getName (1024));
        row->setAttribute ("text", parameter->getCurrentValueAsText());
        row->setAttribute ("value", parameter->getValue());
        // Rows for parameters that are not ranged end after the normalised value and have no id,
        // plain, min or max.
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto& range = ranged->getNormalisableRange();
            row->setAttribute ("id", ranged->paramID);
            // getValue is normalised to 0..1 and "plain" is the same value in the parameter's own
            // units: in a linear range from 20 to 120, 0.5 becomes 70.
            row->setAttribute ("plain", ranged->convertFrom0to1 (ranged->getValue()));
            row->setAttribute ("min", range.start);
            row->setAttribute ("max", range.end);
        }
    }
}
} // namespace

int main (int argc, char** argv)
{
    // OUT.xml stands alone or is followed by an option and its argument. Exit codes: 2 for bad
    // usage, 3 for an unreadable state file, 1 when the XML cannot be written.
    if (argc != 2 && argc != 4)
        return 2;
    const juce::String option = argc == 4 ? juce::String::fromUTF8 (argv[2]) : juce::String();
    const juce::String argument = argc == 4 ? juce::String::fromUTF8 (argv[3]) : juce::String();

    // Declared before both processors, so the framework is up when they are built and goes down
    // after they are destroyed.
    juce::ScopedJuceInitialiser_GUI framework;
    MorvelOneAudioProcessor processor;
    if (option == "--state")
    {
        juce::MemoryBlock blob;
        if (!juce::File (argument).loadFileAsData (blob))
            return 3;
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    }
    else if (option == "--program")
        processor.setCurrentProgram (argument.getIntValue());
    else if (option.isNotEmpty())
        return 2;

    juce::XmlElement description ("Description");
    description.setAttribute ("name", processor.getName());
    description.setAttribute ("currentProgram", processor.getCurrentProgram());
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    description.setAttribute ("stateBytes", (int) state.getSize());

    describeValues (processor, description, "Parameter");
    for (int program = 0; program < processor.getNumPrograms(); ++program)
        description.createNewChildElement ("Program")->setAttribute ("name",
                                                                     processor.getProgramName (program));

    // A second instance steps through the programs, so the one described above keeps its restored
    // state. It is reused for all of them, so each selection starts from what the previous one
    // left.
    MorvelOneAudioProcessor selecting;
    for (int program = 0; program < PresetManager::numFactoryPresets; ++program)
    {
        selecting.setCurrentProgram (program);
        auto* values = description.createNewChildElement ("ProgramValues");
        values->setAttribute ("program", program);
        describeValues (selecting, *values, "Value");
    }

    return description.writeTo (juce::File (juce::String::fromUTF8 (argv[1]))) ? 0 : 1;
}
