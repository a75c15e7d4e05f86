// morvel-proof-describe OUT.xml: what a fresh processor reports about itself (parameters with their
// display texts, programs, state size), for comparing with what a host sees through a wrapper.

#include "processor/MorvelOneAudioProcessor.h"

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    juce::ScopedJuceInitialiser_GUI framework;
    MorvelOneAudioProcessor processor;

    juce::XmlElement description ("Description");
    description.setAttribute ("name", processor.getName());
    description.setAttribute ("currentProgram", processor.getCurrentProgram());
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    description.setAttribute ("stateBytes", (int) state.getSize());

    for (auto* parameter : processor.getParameters())
    {
        auto* row = description.createNewChildElement ("Parameter");
        row->setAttribute ("name", parameter->getName (1024));
        row->setAttribute ("text", parameter->getCurrentValueAsText());
    }
    for (int program = 0; program < processor.getNumPrograms(); ++program)
        description.createNewChildElement ("Program")->setAttribute ("name",
                                                                     processor.getProgramName (program));

    return description.writeTo (juce::File (juce::String::fromUTF8 (argv[1]))) ? 0 : 1;
}
