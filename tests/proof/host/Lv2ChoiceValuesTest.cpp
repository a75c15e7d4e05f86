// What the built LV2 bundle advertises for its choices and programs, read as a host reads the files
// (lilv), and what the plug-in stores when a host sends each advertised choice value.

#include "HostedPlugin.h"
#include "ReferenceRuns.h"

#include "lilv/lilv/lilv.h"
#include "serd/serd/serd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace
{
// Every lookup below hangs on this exact text: lilv finds the plug-in by it, parameters are
// recognised by it plus ":" and their ID, and the program number is read from the property it
// forms with ":Program".
const juce::String pluginUri = "https://morvel.audio/plugins/morvel-one";

/** Every parameter that a host shows as a list, with its choices in stored order (value 0, 1, ...). */
const std::map<juce::String, juce::StringArray> expectedChoices = {
    {"osc1_wave", {"SAW", "SQR", "TRI", "SIN"}},
    {"osc2_wave", {"SAW", "SQR", "TRI", "SIN"}},
    {"osc3_wave", {"SAW", "SQR", "TRI", "SIN"}},
    {"mono", {"Off", "On"}},
    {"filter_mode", {"LP24", "LP12", "BP", "HP"}},
    {"lfo1_shape", {"SIN", "TRI", "SAW", "SQR", "S&H"}},
    {"lfo1_dest", {"CUT", "PCH", "AMP", "RES"}},
    {"lfo2_shape", {"SIN", "TRI", "SAW", "SQR", "S&H"}},
    {"lfo2_dest", {"CUT", "PCH", "AMP", "RES"}},
    {"arp_on", {"Off", "On"}},
    {"arp_mode", {"UP", "DOWN", "U/D", "D/U", "RND", "PLAY", "CHORD"}},
    {"arp_rate", {"1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32"}},
    {"arp_latch", {"Off", "On"}},
    {"arp_sync", {"Off", "On"}},
    {"arp_pattern", {"Off", "On"}},
    {"fx_od_on", {"Off", "On"}},
    {"fx_fuzz_on", {"Off", "On"}},
    {"fx_dly_on", {"Off", "On"}},
    {"fx_dly_sync", {"FREE", "1/8", "1/8D", "1/4", "1/16"}},
    {"fx_rev_on", {"Off", "On"}},
};

// A scale point with no label keeps an empty string, and one with no numeric value gets -1.0e9, so
// neither can pass for a real choice in the comparisons.
struct ScalePoint
{
    juce::String label;
    double value = 0.0;
};

// A bound or default absent from the bundle is filled with a value of magnitude 1.0e9, which
// cannot equal a choice index and so fails the range checks instead of looking like a real 0.
struct AdvertisedParameter
{
    double minimum = 0.0, maximum = 0.0, defaultValue = 0.0;
    std::vector<ScalePoint> scalePoints; ///< in ascending value
};

struct AdvertisedPreset
{
    juce::String label;
    // Stays outside the factory range 0 to 99 when the preset's state holds no plain decimal
    // number, so the comparison with the factory programs fails for such a preset.
    int program = -1;
};

/** The bundle as lilv reads it from disk: parameters with their ranges and scale points, and presets. */
struct Lv2Metadata
{
    // Remains false when no plug-in with pluginUri turns up in the bundle; the fixture's SetUp
    // checks it before each test.
    bool loaded = false;
    std::map<juce::String, AdvertisedParameter> parameters; ///< by parameter ID
    std::vector<AdvertisedPreset> presets;

    // Copies all it needs into JUCE strings and doubles, because the lilv nodes die with the world
    // at the end. The parameters come from lilv's model, the presets from a separate parse of the
    // manifest.
    static Lv2Metadata read (const juce::File& bundle)
    {
        Lv2Metadata metadata;
        auto* world = lilv_world_new();
        // Each node made here belongs to the caller and has to be freed before the world.
        const auto node = [world] (const char* uri) { return lilv_new_uri (world, uri); };
        // An LV2 bundle URI names a directory and must end in a slash; getFullPathName() gives
        // none, so it is appended here.
        auto* bundleNode = lilv_new_file_uri (world, nullptr, (bundle.getFullPathName() + "/").toRawUTF8());
        lilv_world_load_bundle (world, bundleNode);
        auto* pluginNode = node (pluginUri.toRawUTF8());
        // The plug-in collection and the plug-in in it belong to the world, so unlike the nodes
        // they are not freed here.
        const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginNode);
        if (plugin != nullptr)
        {
            // This has to come before readParameters, which queries the world's loaded statements:
            // loading a bundle reads only its manifest, and the parameter descriptions usually sit
            // in the files that the manifest refers to.
            lilv_node_free (lilv_plugin_get_name (plugin)); // loads the plug-in's data files
            metadata.loaded = true;
            metadata.readParameters (world);
            metadata.readPresets (bundle.getChildFile ("manifest.ttl"));
        }
        lilv_node_free (pluginNode);
        lilv_node_free (bundleNode);
        lilv_world_free (world);
        return metadata;
    }

private:
    // Returns the fallback when the statement is missing or its object is not a number. Integers
    // are accepted as well as decimals and pass through float, which is exact for small choice
    // indices. lilv_node_free accepts null, so the missing case needs no branch of its own.
    static double numberOf (LilvWorld* world, const LilvNode* subject, const char* predicateUri,
                            double fallback)
    {
        auto* predicate = lilv_new_uri (world, predicateUri);
        auto* value = lilv_world_get (world, subject, predicate, nullptr);
        const auto result = value != nullptr && (lilv_node_is_float (value) || lilv_node_is_int (value))
                                ? (double) lilv_node_as_float (value)
                                : fallback;
        lilv_node_free (value);
        lilv_node_free (predicate);
        return result;
    }

    // The text is copied into a juce::String before its node is freed, and a missing statement
    // gives an empty string.
    static juce::String textOf (LilvWorld* world, const LilvNode* subject, const char* predicateUri)
    {
        auto* predicate = lilv_new_uri (world, predicateUri);
        auto* value = lilv_world_get (world, subject, predicate, nullptr);
        const auto result =
            value != nullptr ? juce::String::fromUTF8 (lilv_node_as_string (value)) : juce::String();
        lilv_node_free (value);
        lilv_node_free (predicate);
        return result;
    }

    void readParameters (LilvWorld* world)
    {
        auto* type = lilv_new_uri (world, LILV_NS_RDF "type");
        auto* parameterClass = lilv_new_uri (world, LILV_NS_LV2 "Parameter");
        auto* scalePoint = lilv_new_uri (world, LILV_NS_LV2 "scalePoint");
        // The null subject is a wildcard: this collects every subject whose rdf:type is
        // lv2:Parameter.
        auto* found = lilv_world_find_nodes (world, nullptr, type, parameterClass);
        LILV_FOREACH (nodes, i, found)
        {
            const auto* parameter = lilv_nodes_get (found, i);
            const auto uri = juce::String::fromUTF8 (lilv_node_as_uri (parameter));
            if (!uri.startsWith (pluginUri + ":"))
                continue;
            AdvertisedParameter advertised;
            advertised.minimum = numberOf (world, parameter, LILV_NS_LV2 "minimum", -1.0e9);
            advertised.maximum = numberOf (world, parameter, LILV_NS_LV2 "maximum", 1.0e9);
            advertised.defaultValue = numberOf (world, parameter, LILV_NS_LV2 "default", -1.0e9);
            // Here the object is the wildcard. A parameter without scale points keeps an empty
            // vector, which is how the first test tells a list from a continuous parameter.
            auto* points = lilv_world_find_nodes (world, parameter, scalePoint, nullptr);
            LILV_FOREACH (nodes, j, points)
            {
                const auto* point = lilv_nodes_get (points, j);
                advertised.scalePoints.push_back ({textOf (world, point, LILV_NS_RDFS "label"),
                                                   numberOf (world, point, LILV_NS_RDF "value", -1.0e9)});
            }
            lilv_nodes_free (points);
            // RDF statements have no order, while the tests take scalePoints[i] to be choice i.
            // Sorting by value makes the position meaningful, and duplicates stay next to each
            // other, where the value check catches them.
            std::stable_sort (advertised.scalePoints.begin(), advertised.scalePoints.end(),
                              [] (const ScalePoint& a, const ScalePoint& b) { return a.value < b.value; });
            // The URI has a colon after its scheme too, so the ID is what follows the last one:
            // pluginUri + ":osc1_wave" is stored under "osc1_wave".
            parameters[uri.fromLastOccurrenceOf (":", false, false)] = advertised;
        }
        lilv_nodes_free (found);
        lilv_node_free (scalePoint);
        lilv_node_free (parameterClass);
        lilv_node_free (type);
    }

    /** The presets straight from the manifest's statements: lilv reads no "xsd:int" literal, the type
        of the program number that the state of each preset holds. */
    void readPresets (const juce::File& manifest)
    {
        // The number is reached in two steps: the preset's state object is itself a subject, often
        // a blank node, and that subject holds the program property. If a link is missing,
        // objectOf returns an empty string and the program ends up as -1.
        const auto triples = TurtleTriples::read (manifest);
        const juce::String rdfType = LILV_NS_RDF "type", label = LILV_NS_RDFS "label";
        const juce::String presetClass = "http://lv2plug.in/ns/ext/presets#Preset";
        const juce::String stateOf = "http://lv2plug.in/ns/ext/state#state", program = pluginUri + ":Program";
        for (const auto& [subject, predicates] : triples.bySubject)
        {
            if (triples.objectOf (subject, rdfType) != presetClass)
                continue;
            AdvertisedPreset advertised;
            advertised.label = triples.objectOf (subject, label);
            const auto state = triples.objectOf (subject, stateOf);
            const auto number = triples.objectOf (state, program);
            // containsOnly is true for an empty string, hence the second condition. "14" gives 14,
            // whereas "-1" or "1.5" gives -1.
            advertised.program =
                number.containsOnly ("0123456789") && number.isNotEmpty() ? number.getIntValue() : -1;
            presets.push_back (advertised);
        }
    }

    /** A Turtle file's statements, prefixed names expanded, blank nodes by their label. */
    struct TurtleTriples
    {
        // A multimap, since a subject may state the same predicate several times, for example two
        // types.
        std::map<juce::String, std::multimap<juce::String, juce::String>> bySubject;
        // Valid only while read() is parsing: text() needs it to expand prefixed names, and it is
        // null again once freed, so a returned object holds nothing but copied strings.
        SerdEnv* env = nullptr;

        // An unknown subject or predicate gives an empty string, and a repeated predicate yields
        // just one of its objects.
        juce::String objectOf (const juce::String& subject, const juce::String& predicate) const
        {
            const auto found = bySubject.find (subject);
            if (found == bySubject.end())
                return {};
            const auto object = found->second.find (predicate);
            return object != found->second.end() ? object->second : juce::String();
        }

        // Serd calls prefix() and statement() with the address of the local object while the file
        // is being read. Both callbacks are finished before the object is returned, so that
        // address is not used afterwards. With no base callback, relative URIs stay as they are
        // written in the file.
        static TurtleTriples read (const juce::File& file)
        {
            TurtleTriples triples;
            triples.env = serd_env_new (nullptr);
            auto* reader = serd_reader_new (SERD_TURTLE, &triples, nullptr, nullptr, &TurtleTriples::prefix,
                                            &TurtleTriples::statement, nullptr);
            serd_reader_read_file (reader, (const uint8_t*) file.getFullPathName().toRawUTF8());
            serd_reader_free (reader);
            serd_env_free (triples.env);
            triples.env = nullptr;
            return triples;
        }

    private:
        // Brings every node to one spelling, so that a subject and an object naming the same thing
        // compare equal. A prefixed name becomes its full URI, and the "_:" mark keeps a blank
        // node's label apart from a URI or literal of the same text.
        juce::String text (const SerdNode* node) const
        {
            if (node->type == SERD_CURIE)
            {
                auto expanded = serd_env_expand_node (env, node);
                const auto result =
                    juce::String::fromUTF8 ((const char*) expanded.buf, (int) expanded.n_bytes);
                serd_node_free (&expanded);
                return result;
            }
            const auto result = juce::String::fromUTF8 ((const char*) node->buf, (int) node->n_bytes);
            return node->type == SERD_BLANK ? "_:" + result : result;
        }

        // Turtle declares a prefix before its use, so recording each one as it arrives is enough
        // for text() to expand the names that follow.
        static SerdStatus prefix (void* self, const SerdNode* name, const SerdNode* uri)
        {
            return serd_env_set_prefix (static_cast<TurtleTriples*> (self)->env, name, uri);
        }

        // The datatype and language arguments are ignored, so a typed literal is kept as its bare
        // text. That is what lets an "xsd:int" program number through.
        static SerdStatus statement (void* self, SerdStatementFlags, const SerdNode*, const SerdNode* subject,
                                     const SerdNode* predicate, const SerdNode* object, const SerdNode*,
                                     const SerdNode*)
        {
            auto& triples = *static_cast<TurtleTriples*> (self);
            triples.bySubject[triples.text (subject)].emplace (triples.text (predicate),
                                                               triples.text (object));
            return SERD_SUCCESS;
        }
    };
};

juce::File builtBundle()
{
    return juce::File (MORVEL_PROOF_LV2_FOLDER).getChildFile ("morvel one.lv2");
}

/** The plug-in's own state document inside what the framework's LV2 hosting stores: the wrapper keeps
    the processor's blob as base64 text under its state property. */
std::unique_ptr<juce::XmlElement> pluginStateInsideLv2Blob (const juce::MemoryBlock& hostBlob)
{
    // The saved state is searched as text, not parsed as Turtle: the payload is whatever stands
    // between the first pair of quotes after the property's closing bracket. Missing property,
    // undecodable text and a blob that is not JUCE's binary XML all end in a null result.
    const auto text = hostBlob.toString();
    const auto afterProperty = text.fromFirstOccurrenceOf ("StateString>", false, false);
    if (afterProperty.isEmpty())
        return {};
    const auto encoded =
        afterProperty.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock blob;
    // This reads MemoryBlock's own text encoding, which differs from standard base64, so a general
    // decoder cannot replace it.
    if (!blob.fromBase64Encoding (encoded))
        return {};
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

/** The stored value of one parameter in the plug-in's state document, or nothing. */
std::optional<double> storedValue (const juce::XmlElement& state, const juce::String& id)
{
    // Looks at direct children only and takes the first match. An empty result means that no such
    // PARAM exists, which keeps it distinct from a stored 0.
    for (auto* param : state.getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            return param->getDoubleAttribute ("value");
    return std::nullopt;
}

// The hosted ID is reduced to the part after its last colon, as in readParameters, so both sides
// use the same short IDs. The instance owns the returned parameter; null means that none matched.
juce::AudioProcessorParameter* hostedParameter (juce::AudioPluginInstance& instance, const juce::String& id)
{
    for (auto* parameter : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID().fromLastOccurrenceOf (":", false, false) == id)
                return parameter;
    return nullptr;
}

// The bundle is read once for the whole suite and shared by its tests. A failed assertion in SetUp
// keeps the test body from running on empty metadata.
class Lv2Choices : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        metadata = std::make_unique<Lv2Metadata> (Lv2Metadata::read (builtBundle()));
    }
    static void TearDownTestSuite() { metadata.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE (metadata->loaded) << "no LV2 plug-in in " << builtBundle().getFullPathName();
    }

    static std::unique_ptr<Lv2Metadata> metadata;
};

std::unique_ptr<Lv2Metadata> Lv2Choices::metadata;
} // namespace

// The ID lists are compared as a whole first, so a list parameter missing from the table fails
// just like one missing from the bundle. Then each row is checked: filter_mode has four choices,
// so its range must be 0 to 3 and its points 0, 1, 2 and 3 in label order.
TEST_F (Lv2Choices, EveryScalePointLiesInItsRangeAndLabelsItsChoice)
{
    juce::StringArray listed;
    for (const auto& [id, parameter] : metadata->parameters)
        if (!parameter.scalePoints.empty())
            listed.add (id);
    juce::StringArray expected;
    for (const auto& row : expectedChoices)
        expected.add (row.first);
    listed.sort (false);
    expected.sort (false);
    EXPECT_EQ (listed, expected);

    for (const auto& [id, choices] : expectedChoices)
    {
        SCOPED_TRACE (id);
        const auto found = metadata->parameters.find (id);
        ASSERT_NE (found, metadata->parameters.end());
        const auto& parameter = found->second;
        EXPECT_EQ (parameter.minimum, 0.0);
        EXPECT_EQ (parameter.maximum, (double) (choices.size() - 1));
        // Fatal on purpose, because the loop below indexes scalePoints by the number of expected
        // choices.
        ASSERT_EQ (parameter.scalePoints.size(), (size_t) choices.size());
        // A default between two choices, or a missing one read as -1.0e9, matches no point and
        // leaves this false.
        bool defaultIsAChoice = false;
        for (int i = 0; i < choices.size(); ++i)
        {
            const auto& point = parameter.scalePoints[(size_t) i];
            EXPECT_EQ (point.label, choices[i]);
            EXPECT_EQ (point.value, (double) i) << point.label;
            EXPECT_GE (point.value, parameter.minimum);
            EXPECT_LE (point.value, parameter.maximum);
            defaultIsAChoice = defaultIsAChoice || point.value == parameter.defaultValue;
        }
        EXPECT_TRUE (defaultIsAChoice) << "default " << parameter.defaultValue;
    }
}

// Both sides become maps from program number to name, so the order of presets in the manifest does
// not matter, while a missing, extra or renamed one does.
TEST_F (Lv2Choices, PresetsAreExactlyTheFactoryPrograms)
{
    const auto inProcess = describeInProcess();
    ASSERT_TRUE (inProcess.ok) << inProcess.error;
    // Guards the loop below, which reads names 0 to 99; names after those are not compared.
    ASSERT_GE (inProcess.programNames.size(), 100);

    std::map<int, juce::String> advertised;
    for (const auto& preset : metadata->presets)
    {
        // emplace refuses a number that is already present, which would otherwise hide the second
        // preset from the map comparison.
        EXPECT_TRUE (advertised.emplace (preset.program, preset.label).second)
            << "program " << preset.program << " listed twice";
    }
    std::map<int, juce::String> factory;
    for (int program = 0; program < 100; ++program)
        factory[program] = inProcess.programNames[program];
    EXPECT_EQ (advertised, factory);
    for (const auto& preset : metadata->presets)
        EXPECT_FALSE (preset.label.startsWith ("USER ")) << preset.label;
}

// Sends each choice through the framework's LV2 hosting and checks it twice: in the state document
// that the plug-in saves and in the text that the host shows for the parameter.
TEST_F (Lv2Choices, EachAdvertisedValueSentByAHostStoresItsChoice)
{
    const auto plugin = HostedPlugin::lv2 (MORVEL_PROOF_LV2_FOLDER, pluginUri);
    ASSERT_TRUE (plugin.found);
    juce::String error;
    auto instance = plugin.create (48000.0, 256, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;

    for (const auto& [id, choices] : expectedChoices)
    {
        SCOPED_TRACE (id);
        auto* parameter = hostedParameter (*instance, id);
        ASSERT_NE (parameter, nullptr);
        const auto& advertised = metadata->parameters[id];
        // Last to first, so that every step changes the value, whatever the program set before.
        for (auto i = (int) advertised.scalePoints.size(); --i >= 0;)
        {
            // The host side takes values from 0 to 1, so the point is scaled over the advertised
            // range. For arp_mode, with range 0 to 6, the first step sends 6 / 6 = 1.0 and the
            // next 5 / 6, about 0.833.
            const auto& point = advertised.scalePoints[(size_t) i];
            // A generic host lists the scale point labels and sends the chosen one's value.
            parameter->setValue (
                (float) ((point.value - advertised.minimum) / (advertised.maximum - advertised.minimum)));
            // A block is processed between setting the value and saving the state, so the plug-in
            // has run with the new value before it is read back.
            block.clear();
            instance->processBlock (block, midi);

            juce::MemoryBlock hostBlob;
            instance->getStateInformation (hostBlob);
            const auto state = pluginStateInsideLv2Blob (hostBlob);
            ASSERT_NE (state, nullptr);
            const auto stored = storedValue (*state, id);
            ASSERT_TRUE (stored.has_value());
            // Rounding absorbs small errors from the trip through the normalised float. The range
            // check that follows comes before the index is used to look up a label.
            const auto storedIndex = juce::roundToInt (*stored);
            ASSERT_TRUE (juce::isPositiveAndBelow (storedIndex, choices.size())) << *stored;
            EXPECT_EQ (choices[storedIndex], point.label) << "sent " << point.value;
            EXPECT_EQ (parameter->getCurrentValueAsText(), point.label);
        }
    }
    instance->releaseResources();
}
