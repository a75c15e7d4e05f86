/*
 * Finds a plug-in through the framework's VST3 or LV2 hosting, makes instances of it, and opens up
 * or rewrites the state a host stores for it. The two factories each fill a format and a
 * description, and create() needs both. The state helpers work through nested layers: the host's
 * wrapping, a base 64 text inside it, and in that the plug-in's binary XML followed by whatever
 * its wrapper appended. An edit unwraps these layers, changes the document and wraps them again,
 * and a layer that cannot be read gives an empty result. The table at the end holds the texts
 * expected for each parameter.
 */
#include "HostedPlugin.h"

HostedPlugin HostedPlugin::vst3 (const juce::String& bundlePath)
{
    HostedPlugin plugin;
    plugin.format = std::make_unique<juce::VST3PluginFormat>();
    juce::OwnedArray<juce::PluginDescription> types;
    plugin.format->findAllTypesForFile (types, bundlePath);
    // A bundle with no type, or with several, counts as not found, so a test cannot load the wrong
    // one of two by chance.
    if (types.size() == 1)
    {
        // Copied by value, since the array owns the descriptions and deletes them on return.
        plugin.description = *types[0];
        plugin.found = true;
    }
    return plugin;
}

HostedPlugin HostedPlugin::lv2 (const juce::String& folder, const juce::String& uri)
{
    HostedPlugin plugin;
    plugin.format = std::make_unique<juce::LV2PluginFormat>();
    // The scan has to come before the lookup: it loads the folder's bundles into the format's own
    // world, and the URI below is resolved there rather than on disk. The list of identifiers it
    // returns is not needed.
    plugin.format->searchPathsForPlugins (juce::FileSearchPath (folder), false, false);
    juce::OwnedArray<juce::PluginDescription> types;
    plugin.format->findAllTypesForFile (types, uri);
    if (types.size() == 1)
    {
        plugin.description = *types[0];
        plugin.found = true;
    }
    return plugin;
}

// The instance comes from the same format object that found the plug-in. For LV2 this matters, as
// that object holds the bundles scanned earlier.
std::unique_ptr<juce::AudioPluginInstance> HostedPlugin::create (double sampleRate, int blockSize,
                                                                 juce::String& error) const
{
    // Without a match the description is still a default one, so the format is not asked and the
    // caller gets a text to print.
    if (!found)
    {
        error = "plug-in not found";
        return {};
    }
    return format->createInstanceFromDescription (description, sampleRate, blockSize, error);
}

juce::MemoryBlock pluginBlobInsideVst3Blob (const juce::MemoryBlock& hostBlob)
{
    // The framework's VST3 hosting stores its state as binary XML, with the component's state as
    // base 64 text in an "IComponent" child. Each of the three steps can fail on a foreign blob,
    // and each failure gives an empty block.
    const auto hostXml =
        juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    if (hostXml == nullptr)
        return {};
    auto* component = hostXml->getChildByName ("IComponent");
    if (component == nullptr)
        return {};
    juce::MemoryBlock componentState;
    if (!componentState.fromBase64Encoding (component->getAllSubText().trim()))
        return {};
    return componentState;
}

std::unique_ptr<juce::XmlElement> pluginStateInsideVst3Blob (const juce::MemoryBlock& hostBlob)
{
    const auto componentState = pluginBlobInsideVst3Blob (hostBlob);
    if (componentState.isEmpty())
        return {};
    // The wrapper's bytes after the document do no harm here: the reader takes the text's length
    // from the blob's header and stops there.
    return juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
}

namespace
{
/** The plug-in's document edited, what the wrapper wrote after it kept. */
juce::MemoryBlock editedPluginBlob (const juce::MemoryBlock& blob,
                                    const std::function<void (juce::XmlElement&)>& edit)
{
    // Parsing comes first because it also checks the blob's magic number, without which the length
    // read below would mean nothing. The size check keeps that four-byte read at offset 4 inside
    // the block.
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    if (xml == nullptr || blob.getSize() < 8)
        return {};
    // The framework's binary XML is a 4-byte magic number, a 4-byte little-endian text length, the
    // text and a closing zero byte, so the whole takes the length plus 9. A text of 1000 bytes
    // ends at offset 1009, where the wrapper's own data begins.
    const auto documentBytes =
        (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (blob.getData()) + 4) + 9;
    edit (*xml);
    juce::MemoryBlock edited;
    // This replaces the content of the block and writes a fresh length for the edited text, so the
    // wrapper's data has to be appended afterwards.
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    // A blob that ends with its document has nothing to carry over; the test also keeps the
    // subtraction below from wrapping round.
    if (documentBytes < blob.getSize())
        edited.append (static_cast<const char*> (blob.getData()) + documentBytes,
                       blob.getSize() - documentBytes);
    return edited;
}
} // namespace

juce::MemoryBlock withPluginStateEdited (const juce::MemoryBlock& hostBlob, bool lv2,
                                         const std::function<void (juce::XmlElement&)>& edit)
{
    if (lv2)
    {
        // A Turtle document whose "StateString" holds the plug-in's blob in base 64.
        const auto text = hostBlob.toString();
        // Cuts out what stands between the quotes after the key. Turtle may quote with one mark or
        // three, so the further opening marks are trimmed: from > """12.abc""" the first step
        // leaves ""12.abc""", the trim 12.abc""" and the last step 12.abc. Base 64 text holds no
        // quote, so the next one ends it.
        const auto afterKey = text.fromFirstOccurrenceOf ("StateString", false, false);
        const auto encoded = afterKey.fromFirstOccurrenceOf ("\"", false, false)
                                 .trimCharactersAtStart ("\"")
                                 .upToFirstOccurrenceOf ("\"", false, false);
        juce::MemoryBlock blob;
        if (encoded.isEmpty() || !blob.fromBase64Encoding (encoded))
            return {};
        const auto edited = editedPluginBlob (blob, edit);
        if (edited.isEmpty())
            return {};
        // Just the text between the quotes changes; the quotes and the rest of the Turtle document
        // stay as the host wrote them. The new text may differ in length, as nothing else in the
        // document counts it.
        const auto replaced = text.replace (encoded, edited.toBase64Encoding());
        // The byte count leaves out the terminating zero, so the block holds the bare text.
        return juce::MemoryBlock (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
    }
    auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());
    // Points into hostXml, which owns it and must live until the document is written out. A blob
    // that is no XML gives a null pointer here too, so one test below covers both cases.
    auto* component = hostXml != nullptr ? hostXml->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock componentState;
    if (component == nullptr || !componentState.fromBase64Encoding (component->getAllSubText().trim()))
        return {};
    const auto edited = editedPluginBlob (componentState, edit);
    if (edited.isEmpty())
        return {};
    // The old text has to go first: readers join all the text in the element, and would otherwise
    // get the old and new base 64 run together. Other children of the host's document, such as a
    // controller's state, are kept.
    component->deleteAllTextElements();
    component->addTextElement (edited.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*hostXml, result);
    return result;
}

// clang-format off
const ExpectedParameter expectedParameters[68] = {
    {"OSC1 Wave", "SAW", "SAW", "SIN"},
    {"OSC1 Octave", "0 oct", "-2 oct", "+2 oct"},
    {"OSC1 Level", "80 %", "0 %", "100 %"},
    {"Pulse Width", "50 %", "5 %", "95 %"},
    {"Unison", "0 %", "0 %", "100 %"},
    {"OSC2 Wave", "SAW", "SAW", "SIN"},
    {"OSC2 Semi", "0 st", "-24 st", "+24 st"},
    {"OSC2 Fine", "+7.0 ct", "-50.0 ct", "+50.0 ct"},
    {"OSC2 Level", "60 %", "0 %", "100 %"},
    {"OSC3 Wave", "SQR", "SAW", "SIN"},
    {"OSC3 Semi", "+12 st", "-24 st", "+24 st"},
    {"OSC3 Fine", "-5.0 ct", "-50.0 ct", "+50.0 ct"},
    {"OSC3 Level", "0 %", "0 %", "100 %"},
    {"Sub Level", "30 %", "0 %", "100 %"},
    {"Noise Level", "0 %", "0 %", "100 %"},
    {"Glide", "0 %", "0 %", "100 %"},
    {"Mono", "Off", "Off", "On"},
    {"Velocity", "60 %", "0 %", "100 %"},
    {"Cutoff", "2.20 kHz", "25 Hz", "18.00 kHz"},
    {"Resonance", "25 %", "0 %", "100 %"},
    {"Filter Env", "+40 %", "-100 %", "+100 %"},
    {"Key Track", "30 %", "0 %", "100 %"},
    {"Filter Drive", "25 %", "0 %", "100 %"},
    {"Filter Mode", "LP24", "LP24", "HP"},
    {"F Attack", "2 ms", "1 ms", "4.00 s"},
    {"F Decay", "350 ms", "5 ms", "4.00 s"},
    {"F Sustain", "20 %", "0 %", "100 %"},
    {"F Release", "250 ms", "5 ms", "5.00 s"},
    {"A Attack", "2 ms", "1 ms", "4.00 s"},
    {"A Decay", "400 ms", "5 ms", "4.00 s"},
    {"A Sustain", "80 %", "0 %", "100 %"},
    {"A Release", "200 ms", "5 ms", "5.00 s"},
    {"LFO1 Shape", "SIN", "SIN", "S&H"},
    {"LFO1 Dest", "CUT", "CUT", "RES"},
    {"LFO1 Rate", "4.00 Hz", "0.05 Hz", "30.00 Hz"},
    {"LFO1 Depth", "0 %", "0 %", "100 %"},
    {"LFO2 Shape", "TRI", "SIN", "S&H"},
    {"LFO2 Dest", "PCH", "CUT", "RES"},
    {"LFO2 Rate", "5.50 Hz", "0.05 Hz", "30.00 Hz"},
    {"LFO2 Depth", "0 %", "0 %", "100 %"},
    {"Tube Drive", "45 %", "0 %", "100 %"},
    {"Tube Warmth", "50 %", "0 %", "100 %"},
    {"Arp On", "Off", "Off", "On"},
    {"Arp Mode", "UP", "UP", "CHORD"},
    {"Arp Rate", "1/16", "1/4", "1/32"},
    {"Arp Octaves", "1", "1", "4"},
    {"Arp Gate", "55 %", "5 %", "100 %"},
    {"Arp Swing", "0 %", "0 %", "100 %"},
    {"Arp BPM", "128.0 bpm", "50.0 bpm", "220.0 bpm"},
    {"Arp Latch", "Off", "Off", "On"},
    {"Host Sync", "On", "Off", "On"},
    {"Acid Pattern", "Off", "Off", "On"},
    {"OD On", "Off", "Off", "On"},
    {"OD Drive", "40 %", "0 %", "100 %"},
    {"OD Tone", "60 %", "0 %", "100 %"},
    {"Fuzz On", "Off", "Off", "On"},
    {"Fuzz Gain", "50 %", "0 %", "100 %"},
    {"Fuzz Level", "60 %", "0 %", "100 %"},
    {"Delay On", "Off", "Off", "On"},
    {"Delay Time", "330 ms", "20 ms", "1.20 s"},
    {"Delay Sync", "FREE", "FREE", "1/16"},
    {"Delay FB", "38 %", "0 %", "92 %"},
    {"Delay Mix", "25 %", "0 %", "100 %"},
    {"Reverb On", "Off", "Off", "On"},
    {"Reverb Size", "55 %", "0 %", "100 %"},
    {"Reverb Damp", "45 %", "0 %", "100 %"},
    {"Reverb Mix", "20 %", "0 %", "100 %"},
    {"Master", "70 %", "0 %", "100 %"},
};
// clang-format on
