#include "HostParameterSync.h"

#include "../params/ParamSpecs.h"

#include <cmath>

namespace morvel
{
void settleParametersOnTheirValues (juce::AudioProcessorValueTreeState& parameters)
{
    for (const auto& spec : paramSpecs())
        if (auto* parameter = parameters.getParameter (spec.id))
        {
            const float held = parameter->convertTo0to1 (parameters.getRawParameterValue (spec.id)->load());
            // Continuous values may differ in the last bits between the two forms; setting them again
            // could move the stored value, so only a real disagreement (a switch between steps) is settled.
            if (std::abs (parameter->getValue() - held) > 1.0e-6f)
                parameter->setValueNotifyingHost (held);
        }
}

void announceEveryParameter (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
} // namespace morvel
