/*
 * Builds the table of 128 key frequencies from a scale and a keyboard mapping. Each key in range
 * becomes a degree, the degree becomes cents, and its distance in cents from the reference key
 * scales referenceHz. The text entry point parses both inputs first and passes on the first
 * failure.
 */
#include "NoteTuning.h"

#include "../SynthEngine.h"

#include <cmath>

namespace morvel
{
NoteTuningResult noteFrequencies (const ScalaScale& scale, const KeyboardMapping& mapping)
{
    NoteTuningResult result;
    const long long referenceDegree = mapping.degreeOfKey (mapping.referenceKey, scale.size());
    // The scale must hold at least one note, since degreeCents divides by its size.
    const double referenceCents = scale.degreeCents (referenceDegree);
    for (int key = 0; key < 128; ++key)
    {
        float& hz = result.hz[(size_t) key];
        if (key < mapping.firstKey || key > mapping.lastKey)
        {
            hz = noteFrequency (key);
            continue;
        }
        const long long degree = mapping.degreeOfKey (key, scale.size());
        if (degree == KeyboardMapping::silentKey)
        {
            hz = 0.0f;
            continue;
        }
        // The reference key gets a factor of 1. With twelve equal steps and the default mapping,
        // key 69 lies 900 cents up, about 440 Hz.
        hz = (float) (mapping.referenceHz *
                      std::exp2 ((scale.degreeCents (degree) - referenceCents) / 1200.0));
        // A result rounded down to 0 would read as a silent key.
        if (!std::isfinite (hz) || hz <= 0.0f)
        {
            result.message = "The tuning gives key " + std::to_string (key) + " a frequency out of range";
            return result;
        }
    }
    result.ok = true;
    return result;
}

NoteTuningResult noteFrequenciesFromFiles (const std::string& sclText, const std::string& kbmText)
{
    NoteTuningResult result;
    const auto scale = parseScalaScale (sclText);
    if (!scale.ok)
    {
        result.message = "Scale: " + scale.message;
        return result;
    }
    KeyboardMapping mapping;
    // Without a mapping text the struct's defaults stand: a linear map around key 60.
    if (!kbmText.empty())
    {
        const auto parsed = parseKeyboardMapping (kbmText);
        if (!parsed.ok)
        {
            result.message = "Keyboard mapping: " + parsed.message;
            return result;
        }
        mapping = parsed.mapping;
    }
    return noteFrequencies (scale.scale, mapping);
}
} // namespace morvel
