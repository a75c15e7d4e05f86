#pragma once

namespace Steinberg
{
class IPluginFactory;
}

namespace morvel
{
/** The VST3 module's factory: the framework's, whose audio component each host gets behind a guard that
    checks every component state before the framework's wrapper reads it (see Vst3ComponentState.h).
    Returns a new reference, as GetPluginFactory does. */
Steinberg::IPluginFactory* guardedVst3Factory();
} // namespace morvel
