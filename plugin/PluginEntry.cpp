#include "../editor/CreateEditor.h"
#include "../processor/MorvelOneAudioProcessor.h"

// The framework's client code obtains the processor here, with the editor it ships.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    using namespace morvel;
    auto* processor = new MorvelOneAudioProcessor();
    processor->setEditorFactory (createMorvelOneEditor);
    return processor;
}
