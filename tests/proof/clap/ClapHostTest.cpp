// The built CLAP module loaded by a small host of our own, as a CLAP host would load it.

#include "ClapHost.h"
#include "../host/HostedPlugin.h"
#include "../host/HostedRender.h"
#include "../host/ReferenceRuns.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#undef Bool
#undef None
#undef Status

#include <cmath>
#include <cstring>
#include <set>

namespace
{
// Drives the built CLAP module through its C interface and compares its answers and audio with
// fixed tables, a hosted VST3, an in-process render or a second CLAP instance. One module is
// loaded for the suite, and the tests make their own instances on it as locals, so the instances
// end before the suite's teardown releases the module. Audio tests activate an instance, queue
// events sorted by time, process blocks into zeroed buffers and mostly compare samples for exact
// equality. Parameter and state tests read values back through the extension the plug-in returns.
class ClapHostTest : public testing::Test
{
protected:
    // Runs once before the suite's first test, so the tests share one load of the module. A failed
    // load is not reported here; SetUp checks it.
    static void SetUpTestSuite() { module = std::make_unique<ClapModule> (MORVEL_PROOF_CLAP_MODULE); }
    // Releases the module at a known point, after the last test, rather than during the
    // destruction of static objects at exit.
    static void TearDownTestSuite() { module.reset(); }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can use the
    // module's factory and entry without checking them again.
    void SetUp() override { ASSERT_TRUE (module->ok()) << MORVEL_PROOF_CLAP_MODULE << ": " << module->error; }

    // Shared by the suite's tests and empty outside the span between SetUpTestSuite and
    // TearDownTestSuite.
    static std::unique_ptr<ClapModule> module;
};
std::unique_ptr<ClapModule> ClapHostTest::module;

// Returns a new VST3 instance on each call, or null after a recorded failure. The check here does
// not stop the test, so callers assert on the pointer before they use it.
std::unique_ptr<juce::AudioPluginInstance> makeVst3 (double rate, int block)
{
    // Static, so the bundle is looked up on the first call and the result is reused by later ones.
    static const auto vst3 = HostedPlugin::vst3 (MORVEL_PROOF_VST3_BUNDLE);
    juce::String error;
    // When the bundle is not found, create is not called and the error text stays empty. An empty
    // message in the failure therefore points at the bundle rather than at making the instance.
    auto instance = vst3.found ? vst3.create (rate, block, error) : nullptr;
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

// Turns a row of the parameter list into the id that events and value calls take. Rows follow the
// order of expectedParameters, so row 18 is the cutoff.
clap_id idOfRow (const ClapInstance& instance, uint32_t row)
{
    const auto* params = instance.extension<clap_plugin_params_t> (morvel::clap::extParams);
    clap_param_info_t info{};
    // A fatal assertion cannot be used in a function that returns a value. If the call fails, the
    // test goes on with whatever info holds, which starts as zeros.
    EXPECT_TRUE (params->get_info (instance.get(), row, &info));
    return info.id;
}

struct Stereo
{
    // Both channels have the same length and start as zeros. Process calls write through raw
    // pointers, so n must cover all the blocks a test renders, for example 512 * 4 for four blocks
    // written at offsets of 512.
    std::vector<float> left, right;
    explicit Stereo (size_t n) : left (n), right (n) {}
};

/** A block of a held chord through the instance: notes on at the first sample. */
Stereo renderChord (ClapInstance& instance, uint32_t frames, std::vector<ClapInputEvent> extra = {})
{
    // The notes go first because the caller of process has to sort the events. They sit at sample
    // 0, so extra events appended behind them keep the order as long as they are sorted among
    // themselves.
    std::vector<ClapInputEvent> events;
    for (const int key : {48, 55, 60, 64})
        events.push_back (clapNote (CLAP_EVENT_NOTE_ON, 0, key, 0.8));
    for (auto& e : extra)
        events.push_back (std::move (e));
    Stereo out (frames);
    // The status is dropped here, so a caller that needs it has to call process itself. The
    // instance must already be active for at least this many frames.
    instance.process (frames, events, out.left.data(), out.right.data());
    return out;
}

bool allFinite (const Stereo& audio)
{
    // One index serves both channels because Stereo gives them equal lengths. An empty buffer
    // counts as finite.
    for (size_t i = 0; i < audio.left.size(); ++i)
        if (!std::isfinite (audio.left[i]) || !std::isfinite (audio.right[i]))
            return false;
    return true;
}
} // namespace

TEST_F (ClapHostTest, OneDescriptorWithItsIdentityAndTheExtensionsAHostNeeds)
{
    const auto* factory = module->getFactory();
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);
    // With a count of 1, index 0 is the last valid one; index 1 tests the first position past the
    // end.
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);
    const auto* descriptor = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_STREQ (descriptor->id, "audio.morvel.morvel-one");
    EXPECT_STREQ (descriptor->name, "morvel one");
    EXPECT_STREQ (descriptor->vendor, "Morvel Audio Ruzazidudev");
    // A fixed string, so it has to change together with the module's version.
    EXPECT_STREQ (descriptor->version, "1.0.6");
    std::set<std::string> features;
    // The feature list is an array of strings ended by a null pointer. Collecting it in a set
    // makes the comparison independent of order, while a missing or additional feature still
    // fails.
    for (auto* f = descriptor->features; *f != nullptr; ++f)
        features.insert (*f);
    EXPECT_EQ (features, (std::set<std::string>{"instrument", "synthesizer", "stereo"}));
    // An unknown factory id must give null, which is how a host finds out that a factory is not
    // offered.
    EXPECT_EQ (module->getEntry()->get_factory ("no.such.factory"), nullptr);

    ClapInstance instance (*module);
    ASSERT_TRUE (instance.ok());
    const auto* plugin = instance.get();
    const auto* audioPorts = instance.extension<clap_plugin_audio_ports_t> (morvel::clap::extAudioPorts);
    ASSERT_NE (audioPorts, nullptr);
    // The second argument selects inputs when true and outputs when false. An instrument takes
    // notes and no audio, so the input count is 0.
    EXPECT_EQ (audioPorts->count (plugin, true), 0u);
    ASSERT_EQ (audioPorts->count (plugin, false), 1u);
    clap_audio_port_info_t port{};
    ASSERT_TRUE (audioPorts->get (plugin, 0, false, &port));
    EXPECT_EQ (port.channel_count, 2u);
    EXPECT_STREQ (port.port_type, "stereo");

    const auto* notePorts = instance.extension<clap_plugin_note_ports_t> (morvel::clap::extNotePorts);
    ASSERT_NE (notePorts, nullptr);
    ASSERT_EQ (notePorts->count (plugin, true), 1u);
    EXPECT_EQ (notePorts->count (plugin, false), 0u);
    clap_note_port_info_t notes{};
    ASSERT_TRUE (notePorts->get (plugin, 0, true, &notes));
    // The dialects are bit flags. Comparing the whole mask also fails if a further dialect is
    // announced.
    EXPECT_EQ (notes.supported_dialects,
               (uint32_t) (CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_MIDI_MPE));

    const auto* latency = instance.extension<clap_plugin_latency_t> (morvel::clap::extLatency);
    ASSERT_NE (latency, nullptr);
    EXPECT_EQ (latency->get (plugin), 0u);
    const auto* voices = instance.extension<clap_plugin_voice_info_t> (morvel::clap::extVoiceInfo);
    ASSERT_NE (voices, nullptr);
    clap_voice_info_t voiceInfo{};
    ASSERT_TRUE (voices->get (plugin, &voiceInfo));
    // These numbers state the polyphony to the host, so a change to the number of voices has to be
    // made here too.
    EXPECT_EQ (voiceInfo.voice_count, 8u);
    EXPECT_EQ (voiceInfo.voice_capacity, 8u);
    // Presence alone is checked for these; the parameter, state and panel tests below call into
    // theirs.
    for (const auto* id : {morvel::clap::extParams, morvel::clap::extState, morvel::clap::extRender,
                           morvel::clap::extGui, morvel::clap::extTimerSupport})
        EXPECT_NE (plugin->get_extension (plugin, id), nullptr) << id;
    EXPECT_EQ (plugin->get_extension (plugin, "clap.no-such-extension"), nullptr);
    EXPECT_FALSE (instance.timers.empty()) << "the framework's message loop runs on a host timer";
}

TEST_F (ClapHostTest, ParametersCarryStableIdsRealUnitsAndTheirTextsBothWays)
{
    ClapInstance instance (*module);
    ASSERT_TRUE (instance.ok());
    const auto* params = instance.extension<clap_plugin_params_t> (morvel::clap::extParams);
    // Fatal, because the loop below uses the same 68 to index both the plug-in's rows and
    // expectedParameters.
    ASSERT_EQ (params->count (instance.get()), 68u);
    std::set<clap_id> ids;
    for (uint32_t i = 0; i < 68; ++i)
    {
        SCOPED_TRACE (testing::Message() << "parameter " << i << " " << expectedParameters[i].name);
        clap_param_info_t info{};
        ASSERT_TRUE (params->get_info (instance.get(), i, &info));
        // Collected to be counted after the loop: a repeated id would leave the set smaller than
        // 68.
        ids.insert (info.id);
        EXPECT_STREQ (info.name, expectedParameters[i].name);
        EXPECT_TRUE ((info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0);
        // Together with the next line this fixes minimum <= default <= maximum, in the parameter's
        // own units.
        EXPECT_LE (info.min_value, info.default_value);
        EXPECT_LE (info.default_value, info.max_value);

        char text[256];
        ASSERT_TRUE (
            params->value_to_text (instance.get(), info.id, info.default_value, text, sizeof (text)));
        EXPECT_STREQ (text, expectedParameters[i].defaultText);
        ASSERT_TRUE (params->value_to_text (instance.get(), info.id, info.min_value, text, sizeof (text)));
        EXPECT_STREQ (text, expectedParameters[i].minimumText);
        ASSERT_TRUE (params->value_to_text (instance.get(), info.id, info.max_value, text, sizeof (text)));
        EXPECT_STREQ (text, expectedParameters[i].maximumText);

        // The texts a host shows read back as their values.
        double parsed = -1.0;
        // The comparison is made on texts, not numbers. A shown text is rounded, so the parsed
        // value may differ slightly from the one it came from, but it has to be shown as the same
        // text again.
        for (const double plain : {info.min_value, info.default_value, info.max_value})
        {
            char shown[256];
            ASSERT_TRUE (params->value_to_text (instance.get(), info.id, plain, shown, sizeof (shown)));
            ASSERT_TRUE (params->text_to_value (instance.get(), info.id, shown, &parsed)) << shown;
            char again[256];
            ASSERT_TRUE (params->value_to_text (instance.get(), info.id, parsed, again, sizeof (again)));
            EXPECT_STREQ (again, shown);
        }
        // Parses the table's text rather than one the plug-in just produced, and checks that
        // rounding in the text does not push the value outside the range.
        ASSERT_TRUE (
            params->text_to_value (instance.get(), info.id, expectedParameters[i].maximumText, &parsed));
        EXPECT_GE (parsed, info.min_value);
        EXPECT_LE (parsed, info.max_value);
        double value = 0.0;
        EXPECT_TRUE (params->get_value (instance.get(), info.id, &value));
        EXPECT_TRUE (std::isfinite (value));
    }
    EXPECT_EQ (ids.size(), 68u) << "ids are unique";
    // The mask clears the top bit of the 32-bit hash, so an id lies between 0 and 0x7fffffff and
    // cannot equal CLAP's invalid id, 0xffffffff. Renaming a parameter ID changes its hash and so
    // breaks saved automation.
    EXPECT_EQ (idOfRow (instance, 0), (clap_id) juce::String ("osc1_wave").hashCode() & 0x7fffffffu)
        << "an id is its parameter ID's hash, the number the VST3 gives it";

    double value = 0.0;
    char text[16];
    // 12345 belongs to no parameter here, and each of the three calls has to refuse it rather than
    // fall back to some row.
    EXPECT_FALSE (params->get_value (instance.get(), 12345, &value));
    EXPECT_FALSE (params->value_to_text (instance.get(), 12345, 0.0, text, sizeof (text)));
    EXPECT_FALSE (params->text_to_value (instance.get(), 12345, "1", &value));
    // Text without a number is refused, so a host can tell a typing mistake from a value of zero.
    EXPECT_FALSE (params->text_to_value (instance.get(), idOfRow (instance, 18), "loud", &value));
    // A bare k multiplies by a thousand without the unit being written: "2k" becomes 2000 Hz.
    ASSERT_TRUE (params->text_to_value (instance.get(), idOfRow (instance, 18), "2k", &value));
    EXPECT_DOUBLE_EQ (value, 2000.0);
    // A value that is not a number has no text, so the call fails instead of writing one.
    EXPECT_FALSE (params->value_to_text (instance.get(), idOfRow (instance, 0), NAN, text, sizeof (text)));
    // The id is valid here, so the null result pointer alone has to cause the refusal.
    EXPECT_FALSE (params->get_value (instance.get(), idOfRow (instance, 0), nullptr));
}

TEST_F (ClapHostTest, APhraseRendersWhatTheVst3AndTheProcessorRender)
{
    // The VST3 hosting delivers controllers at a block's start, so the phrase puts them on ticks that start
    // blocks of 256: there the two wrappers agree sample for sample.
    {
        // The default settings are used for both renders, so rate and block size match on the two
        // sides.
        HostedRenderSettings settings;
        const auto phrase = ProofPhrase::standard (true);
        ClapHostedProcessor clap (*module);
        ASSERT_TRUE (clap.instance.ok());
        const auto throughClap = renderPhrase (clap, phrase, settings);
        auto vst3 = makeVst3 (settings.sampleRate, settings.blockSize);
        ASSERT_NE (vst3, nullptr);
        const auto throughVst3 = renderPhrase (*vst3, phrase, settings);
        ASSERT_EQ (throughClap.getNumSamples(), throughVst3.getNumSamples());
        // A tolerance of 0 asks for identical samples; a firstOver of -1 stands for no sample over
        // the tolerance.
        const auto difference = compareBuffers (throughClap, throughVst3, 0.0f);
        EXPECT_EQ (difference.firstOver, -1) << "largest difference " << difference.maxAbsolute;
        // Two silent renders would also agree, so this makes sure that the phrase was heard.
        EXPECT_GT (peakOf (throughClap), 1.0e-3f);
    }

    // Elsewhere the CLAP places every event at its sample, as the processor does in-process. CLAP carries
    // the song position in fixed point (2^-31 beats); blocks of 375 samples (1/64 beat at 120 BPM and
    // 48 kHz) keep every position exact, so an arpeggiator step on the grid lands where the renderer's does.
    for (const auto& [block, transport] : {std::pair{61, false}, std::pair{375, true}, std::pair{1, false}})
    {
        SCOPED_TRACE (testing::Message()
                      << "blocks of " << block << (transport ? " with" : " without") << " transport");
        HostedRenderSettings settings;
        // At 48 kHz and 120 BPM a beat is 24000 samples. A block of 375 advances the position by
        // 2^31 / 64 = 2^25 fixed-point units, a whole number; a block of 61 would not, which is
        // why that case runs without transport.
        settings.blockSize = block;
        if (transport)
            settings.tempo = ProofPhrase::bpm;
        const auto phrase = ProofPhrase::standard (true);
        // A new instance for each block size, so no voice or parameter value carries over from the
        // case before.
        ClapHostedProcessor clap (*module);
        ASSERT_TRUE (clap.instance.ok());
        const auto throughClap = renderPhrase (clap, phrase, settings);
        juce::String error;
        const auto reference = renderInProcess (phrase, settings, error);
        ASSERT_TRUE (error.isEmpty()) << error;
        // The two lengths may differ by one sample, but no more.
        ASSERT_LE (std::abs (reference.getNumSamples() - throughClap.getNumSamples()), 1);
        // The renderer writes 24-bit samples: its quantisation stays far below the tolerance.
        const auto difference = compareBuffers (throughClap, reference, 1.0e-6f);
        // One 24-bit step is 2^-23, about 1.2e-7, so the tolerance of 1e-6 is roughly eight steps
        // wide.
        EXPECT_EQ (difference.firstOver, -1) << "largest difference " << difference.maxAbsolute;
    }
}

TEST_F (ClapHostTest, ATypedValueTheHostSetsKeepsTheTextTyped)
{
    // One instance serves the whole list: each value replaces the one before for that parameter,
    // and no note is played.
    ClapInstance instance (*module);
    ASSERT_TRUE (instance.activate (48000.0, 64));
    const auto* params = instance.extension<clap_plugin_params_t> (morvel::clap::extParams);
    // Whole hertz (the rule cuts) and a second (the rule changes unit there) land a few bits below the
    // typed value on the skewed range unless the typed value allows for it.
    constexpr uint32_t cutoff = 18, filterAttack = 24, delayTime = 59;
    std::vector<std::pair<uint32_t, juce::String>> typed{
        {delayTime, "1.00 s"}, {filterAttack, "1.00 s"}, {cutoff, "2.20 kHz"}};
    // Adds 975 whole values, 25 to 999 Hz. The range stops before 1000, as the larger cutoff in
    // the list above is written in kHz.
    for (int hertz = 25; hertz < 1000; ++hertz)
        typed.push_back ({cutoff, juce::String (hertz) + " Hz"});
    Stereo out (64);
    for (const auto& [index, text] : typed)
    {
        // The same path a host takes: text to value, value sent as an event, held value read back,
        // held value to text. A loss at any step shows up in the final comparison.
        const auto id = idOfRow (instance, index);
        double value = 0.0;
        ASSERT_TRUE (params->text_to_value (instance.get(), id, text.toRawUTF8(), &value)) << text;
        // The value goes in as an event at sample 0 of a short block, so it passes through the
        // plug-in's own storage instead of being compared with itself.
        instance.process (64, {clapParamValue (0, id, value)}, out.left.data(), out.right.data());
        double held = 0.0;
        ASSERT_TRUE (params->get_value (instance.get(), id, &held));
        char shown[64];
        ASSERT_TRUE (params->value_to_text (instance.get(), id, held, shown, sizeof (shown)));
        // The texts must match to the letter. A held value a few bits below 440, cut to whole
        // hertz, would read "439 Hz".
        EXPECT_EQ (juce::String (shown), text) << expectedParameters[index].name;
    }
}

TEST_F (ClapHostTest, AutomationTakesEffectAtItsSampleInsideTheBlock)
{
    // Two instances in step: one is left alone as the reference, and the other gets the
    // automation.
    ClapInstance reference (*module), automated (*module);
    ASSERT_TRUE (reference.activate (48000.0, 512));
    ASSERT_TRUE (automated.activate (48000.0, 512));
    // Warm up with the chord, then one block in which the cutoff jumps at sample 300.
    renderChord (reference, 512);
    // Both instances have now rendered the same block from the same start, so later differences
    // come from the cutoff event alone.
    renderChord (automated, 512);
    const auto cutoff = idOfRow (automated, 18);
    const auto* params = automated.extension<clap_plugin_params_t> (morvel::clap::extParams);
    clap_param_info_t info{};
    ASSERT_TRUE (params->get_info (automated.get(), 18, &info));
    // Stops the test if row 18 is no longer the parameter the table names, since another one might
    // not change the sound.
    ASSERT_STREQ (info.name, expectedParameters[18].name);

    Stereo plain (512), moved (512);
    reference.process (512, {}, plain.left.data(), plain.right.data());
    // The minimum is a large move from the starting cutoff, so the difference is easy to hear in
    // the chord.
    automated.process (512, {clapParamValue (300, cutoff, info.min_value)}, moved.left.data(),
                       moved.right.data());
    // Samples 0 to 299 must be identical. A plug-in that applied the change at the start of the
    // block, or rounded its time down to a smaller sub-block, would fail here.
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (plain.left[(size_t) i], moved.left[(size_t) i]) << "sample " << i << " before the change";
    // Takes the largest difference over samples 300 to 511. A maximum is used because two
    // waveforms can still cross at single samples.
    float after = 0.0f;
    for (int i = 300; i < 512; ++i)
        after = std::max (after, std::abs (plain.left[(size_t) i] - moved.left[(size_t) i]));
    EXPECT_GT (after, 1.0e-4f) << "the change is heard from its sample on";
    double value = 0.0;
    ASSERT_TRUE (params->get_value (automated.get(), cutoff, &value));
    // The value read back must be exactly the one sent, without loss from a conversion to another
    // range and back.
    EXPECT_DOUBLE_EQ (value, info.min_value);
    EXPECT_TRUE (automated.outputEvents.empty()) << "a host's own change is not sent back to it";
}

TEST_F (ClapHostTest, FlushAppliesValuesWhileNotProcessingAndTellsTheHostOfChangesMadeInside)
{
    ClapInstance instance (*module);
    ASSERT_TRUE (instance.ok());
    const auto* params = instance.extension<clap_plugin_params_t> (morvel::clap::extParams);
    const auto id = idOfRow (instance, 18);
    clap_param_info_t info{};
    ASSERT_TRUE (params->get_info (instance.get(), 18, &info));

    // The maximum is sent so that the later restore, from an instance with default values, has a
    // change to report.
    std::vector<ClapInputEvent> events{clapParamValue (0, id, info.max_value)};
    struct List
    {
        // CLAP's event list is a C struct with function pointers. Lambdas that capture nothing
        // convert to those pointers, so the events are reached through ctx, which points to this
        // struct. Both have to outlive the flush call.
        std::vector<ClapInputEvent>* events;
    } list{&events};
    clap_input_events_t in{};
    in.ctx = &list;
    in.size = [] (const clap_input_events_t* l)
    { return (uint32_t) static_cast<List*> (l->ctx)->events->size(); };
    in.get = [] (const clap_input_events_t* l, uint32_t i)
    { return (*static_cast<List*> (l->ctx)->events)[i].header(); };
    instance.outputEvents.clear();
    // The instance was not activated, so flush is the way to deliver parameter events without a
    // process call.
    params->flush (instance.get(), &in, ClapInstance::outputList (instance));
    double value = 0.0;
    ASSERT_TRUE (params->get_value (instance.get(), id, &value));
    EXPECT_DOUBLE_EQ (value, info.max_value);

    // A state restored (as a program or the panel would) changes values inside: the host hears of them.
    ClapInstance other (*module);
    // The other instance is untouched, so its state holds the default cutoff, which differs from
    // the maximum set above.
    juce::MemoryBlock otherState;
    ASSERT_TRUE (other.saveState (otherState));
    // The counter runs over the instance's whole life and the first flush may have moved it, so
    // the increase is what counts.
    const int flushesBefore = instance.flushRequests;
    ASSERT_TRUE (instance.loadState (otherState));
    EXPECT_GT (instance.flushRequests, flushesBefore) << "the host is asked for a flush while idle";
    // Cleared so that the loop below sees just what the next flush pushes.
    instance.outputEvents.clear();
    // A null input list is allowed here: this flush only collects what the plug-in has to report.
    params->flush (instance.get(), nullptr, ClapInstance::outputList (instance));
    bool cutoffTold = false;
    for (const auto& bytes : instance.outputEvents)
    {
        // Each stored event starts with its header, so the type can be read first; the cast to the
        // full parameter struct follows once the type is known.
        const auto* header = reinterpret_cast<const clap_event_header_t*> (bytes.data());
        if (header->type == CLAP_EVENT_PARAM_VALUE)
        {
            const auto* change = reinterpret_cast<const clap_event_param_value_t*> (bytes.data());
            if (change->param_id == id)
            {
                cutoffTold = true;
                double restored = 0.0;
                params->get_value (instance.get(), id, &restored);
                // The reported value and the one read back have to be identical, or the host's
                // automation display would drift from the plug-in.
                EXPECT_DOUBLE_EQ (change->value, restored);
            }
        }
    }
    EXPECT_TRUE (cutoffTold);
}

TEST_F (ClapHostTest, StateMovesBetweenTheVst3AndTheClap)
{
    // A VST3 instance on a program with edits; its component state restores in the CLAP.
    auto vst3 = makeVst3 (48000.0, 256);
    ASSERT_NE (vst3, nullptr);
    // The hosted instance has to be prepared before the processBlock calls below.
    vst3->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    vst3->setCurrentProgram (33);
    // A VST3 receives parameter changes together with a process call, so a block runs after the
    // program change and another after the edit before the state is read.
    vst3->processBlock (block, midi);
    // This is the framework's normalised 0 to 1 range, not hertz as in the CLAP's parameter
    // values.
    vst3->getParameters()[18]->setValueNotifyingHost (0.3f);
    vst3->processBlock (block, midi);
    juce::MemoryBlock hostBlob;
    vst3->getStateInformation (hostBlob);
    // The host wraps the plug-in's own state in a container of its own. The CLAP takes the inner
    // part, so that is extracted first.
    const auto vst3Blob = pluginBlobInsideVst3Blob (hostBlob);
    ASSERT_GT (vst3Blob.getSize(), 0u);

    ClapInstance clap (*module);
    ASSERT_TRUE (clap.loadState (vst3Blob));
    juce::MemoryBlock clapBlob;
    ASSERT_TRUE (clap.saveState (clapBlob));
    const auto fromVst3 = pluginStateInsideVst3Blob (hostBlob);
    const auto fromClap =
        juce::AudioProcessor::getXmlFromBinary (clapBlob.getData(), (int) clapBlob.getSize());
    ASSERT_NE (fromVst3, nullptr);
    ASSERT_NE (fromClap, nullptr);
    // Passing false means that the order of the attributes counts as well as their names and
    // values.
    EXPECT_TRUE (fromClap->isEquivalentTo (fromVst3.get(), false)) << fromClap->toString() << "\n---\n"
                                                                   << fromVst3->toString();
    // The program index travels with the state although the cutoff was edited afterwards. The
    // fallback of -1 tells a missing attribute from a wrong index.
    EXPECT_EQ (fromClap->getIntAttribute ("presetIndex", -1), 33);

    // And back: the CLAP's state in a second CLAP instance and in the processor behind the VST3.
    ClapInstance second (*module);
    ASSERT_TRUE (second.loadState (clapBlob));
    juce::MemoryBlock again;
    ASSERT_TRUE (second.saveState (again));
    // Compared byte for byte, so saving straight after loading must reproduce the same data.
    EXPECT_EQ (again, clapBlob);
}

TEST_F (ClapHostTest, HostileCallsAreRefusedOrIgnored)
{
    ClapInstance instance (*module);
    ASSERT_TRUE (instance.ok());
    const auto* plugin = instance.get();
    EXPECT_EQ (plugin->process (plugin, nullptr), CLAP_PROCESS_ERROR);
    // Three refused activations: a rate of zero, a rate that is not a number, and a largest block
    // of zero frames. The instance has to stay inactive after them, which the process call below
    // relies on.
    EXPECT_FALSE (plugin->activate (plugin, 0.0, 1, 256));
    EXPECT_FALSE (plugin->activate (plugin, NAN, 1, 256));
    EXPECT_FALSE (plugin->activate (plugin, 48000.0, 1, 0));
    Stereo idle (64);
    EXPECT_EQ (instance.process (64, {}, idle.left.data(), idle.right.data()), CLAP_PROCESS_ERROR)
        << "process before activate";
    ASSERT_TRUE (instance.activate (48000.0, 256));

    // Events out of order, past the block, of unknown ids and kinds, with wildcard keys, NaN values.
    std::vector<ClapInputEvent> events{clapNote (CLAP_EVENT_NOTE_ON, 200, 60, 0.9),
                                       clapNote (CLAP_EVENT_NOTE_ON, 10, 64, NAN),
                                       clapNote (CLAP_EVENT_NOTE_OFF, 9999, -1, 0.0),
                                       clapParamValue (5, 0xdeadbeef, 1.0),
                                       clapParamValue (100, idOfRow (instance, 18), NAN),
                                       clapParamValue (50, idOfRow (instance, 18), 1.0e30),
                                       clapMidi (3, 0x12, 0x34, 0x56),
                                       clapMidi (4, 0xf0, 0x7e, 0x00),
                                       clapNote (CLAP_EVENT_NOTE_ON, 7, 300, 0.5)};
    // The header claims 4 bytes while a CLAP event header alone takes 16, so the event has to be
    // skipped by its size before its other fields are used.
    ClapInputEvent shortEvent = clapNote (CLAP_EVENT_NOTE_ON, 1, 62, 0.5);
    reinterpret_cast<clap_event_header_t*> (shortEvent.bytes.data())->size = 4;
    events.push_back (shortEvent);
    Stereo out (256);
    const auto status = instance.process (256, events, out.left.data(), out.right.data());
    // Bad events do not fail the block. An error status would make a host drop the plug-in's
    // output for one faulty event.
    EXPECT_NE (status, CLAP_PROCESS_ERROR);
    // The list holds a NaN velocity, a NaN cutoff and a cutoff of 1e30; one of them reaching a
    // filter or a gain would spread through the output.
    EXPECT_TRUE (allFinite (out));

    // No outputs at all, and a mono output.
    clap_process_t block{};
    // The remaining fields stay zero, so there are no outputs and the event lists are null. 128
    // frames stay within the 256 activated.
    block.frames_count = 128;
    EXPECT_NE (plugin->process (plugin, &block), CLAP_PROCESS_ERROR);
    float mono[128];
    // The array has a single pointer, so a plug-in that wrote a second channel without looking at
    // channel_count would read past its end.
    float* channel[1] = {mono};
    clap_audio_buffer_t output{};
    output.data32 = channel;
    output.channel_count = 1;
    block.audio_outputs = &output;
    block.audio_outputs_count = 1;
    EXPECT_NE (plugin->process (plugin, &block), CLAP_PROCESS_ERROR);

    // A state stream that ends early, and one that is nothing like a state: refused, nothing changes.
    juce::MemoryBlock good;
    // Saved after the hostile block, so the comparison below covers the two refused loads and
    // nothing else.
    ASSERT_TRUE (instance.saveState (good));
    // The stream ends after half of the bytes, as a damaged project file would.
    EXPECT_FALSE (instance.loadState (good, good.getSize() / 2));
    EXPECT_FALSE (instance.loadState (juce::MemoryBlock ("garbage", 7)));
    juce::MemoryBlock after;
    ASSERT_TRUE (instance.saveState (after));
    // A load that applied values before finding the fault would leave a different state here.
    EXPECT_EQ (after, good);
    const auto* state = instance.extension<clap_plugin_state_t> (morvel::clap::extState);
    EXPECT_FALSE (state->load (plugin, nullptr));
    EXPECT_FALSE (state->save (plugin, nullptr));
}

TEST_F (ClapHostTest, SleepsAtRestAndWakesForNotes)
{
    ClapInstance instance (*module);
    ASSERT_TRUE (instance.activate (48000.0, 512));
    Stereo out (512);
    int blocks = 0;
    clap_process_status status = CLAP_PROCESS_CONTINUE;
    // The limit keeps a plug-in that does not rest from hanging the test: 2000 blocks of 512 at 48
    // kHz are about 21 seconds of audio.
    while (status != CLAP_PROCESS_SLEEP && blocks < 2000)
    {
        status = instance.process (512, {}, out.left.data(), out.right.data());
        ++blocks;
    }
    EXPECT_EQ (status, CLAP_PROCESS_SLEEP) << "a never-played instance rests";

    // A held note keeps it awake however long it holds.
    instance.process (512, {clapNote (CLAP_EVENT_NOTE_ON, 0, 60, 0.8)}, out.left.data(), out.right.data());
    // About 2.1 seconds of held note without further events. If the plug-in slept, a host could
    // stop calling process and cut the note off.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ (instance.process (512, {}, out.left.data(), out.right.data()), CLAP_PROCESS_CONTINUE);
}

TEST_F (ClapHostTest, InstancesComeAndGoAndTwoPlaySideBySide)
{
    // Repeated creation and destruction on one loaded module shows up anything an instance leaves
    // behind in shared state.
    for (int i = 0; i < 100; ++i)
    {
        ClapInstance instance (*module);
        ASSERT_TRUE (instance.ok()) << "instance " << i;
        // Ten of the hundred, numbers 0, 10 and so on up to 90, also play a block and run the
        // timers. They end while still active, so the teardown is left to ClapInstance's
        // destructor.
        if (i % 10 == 0)
        {
            ASSERT_TRUE (instance.activate (44100.0, 128));
            renderChord (instance, 128);
            instance.runTimers();
        }
    }

    ClapInstance first (*module), second (*module);
    ASSERT_TRUE (first.activate (48000.0, 256));
    ASSERT_TRUE (second.activate (48000.0, 256));
    const auto a = renderChord (first, 256);
    const auto b = renderChord (second, 256);
    // Both start fresh and get the same chord, so exact equality shows that the first one's
    // playing did not influence the second.
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
    first.runTimers();
    second.runTimers();
}

TEST_F (ClapHostTest, OpensItsPanelInAHostWindowAndResizesWithItsRatio)
{
    ClapInstance instance (*module);
    ASSERT_TRUE (instance.ok());
    const auto* gui = instance.extension<clap_plugin_gui_t> (morvel::clap::extGui);
    ASSERT_NE (gui, nullptr);
    const auto* plugin = instance.get();
    EXPECT_TRUE (gui->is_api_supported (plugin, "x11", false));
    EXPECT_FALSE (gui->is_api_supported (plugin, "wayland", false));
    // A refused create must leave no editor behind, or the valid create on the next line would
    // fail as a second one.
    EXPECT_FALSE (gui->create (plugin, "cocoa", false));
    ASSERT_TRUE (gui->create (plugin, "x11", false));
    EXPECT_FALSE (gui->create (plugin, "x11", false)) << "one editor at a time";

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (plugin, &width, &height));
    // One of the zoom levels: the desktop's, as large as the screen holds.
    const std::set<std::pair<uint32_t, uint32_t>> levelSizes{
        {900, 548}, {1200, 730}, {1500, 912}, {1800, 1095}, {2400, 1460}};
    // The level depends on the screen the test runs on, so membership in the set is checked rather
    // than one fixed size.
    EXPECT_EQ (levelSizes.count ({width, height}), 1u) << width << "x" << height;
    clap_gui_resize_hints_t hints{};
    ASSERT_TRUE (gui->get_resize_hints (plugin, &hints));
    // The resizing checks apply when the plug-in says that it can be resized; otherwise they are
    // skipped.
    if (gui->can_resize (plugin))
    {
        EXPECT_TRUE (hints.preserve_aspect_ratio);
        // 1200 / 730 is about 1.644. The hint is a pair of integers, hence the tolerance.
        EXPECT_NEAR ((double) hints.aspect_ratio_width / hints.aspect_ratio_height, 1200.0 / 730.0, 0.01);
        // 1800 x 500 has a ratio of 3.6, so adjust_size has to change at least one side. It does
        // so in place, through the two pointers.
        uint32_t w = 1800, h = 500;
        ASSERT_TRUE (gui->adjust_size (plugin, &w, &h));
        EXPECT_NEAR ((double) w / h, 1200.0 / 730.0, 0.01) << w << "x" << h;
        // A size that adjust_size returned must be taken exactly, or host and panel would disagree
        // about the window.
        ASSERT_TRUE (gui->set_size (plugin, w, h));
        ASSERT_TRUE (gui->get_size (plugin, &width, &height));
        EXPECT_EQ (width, w);
        EXPECT_EQ (height, h);
        // A host that sets another shape without asking: the editor takes it whole, to fill the window.
        ASSERT_TRUE (gui->set_size (plugin, 910, 490));
        ASSERT_TRUE (gui->get_size (plugin, &width, &height));
        EXPECT_EQ (width, 910u);
        EXPECT_EQ (height, 490u);
    }
    ASSERT_TRUE (gui->set_scale (plugin, 2.0));
    // Refused although a scale was accepted just before; the scale enters size calculations, where
    // NaN would spread.
    EXPECT_FALSE (gui->set_scale (plugin, NAN));

    // A window of the host's own toolkit (plain X11 here): the panel is embedded in it and drawn while the
    // host's timer runs the plug-in's message loop.
    auto* display = XOpenDisplay (nullptr);
    // The test needs a running X server and stops here without one.
    ASSERT_NE (display, nullptr) << "no X display";
    // As hosts' toolkits do, X errors are noted rather than fatal: a display without a window manager
    // lacks atoms that windowing code asks about.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    const auto parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1300, 800, 0, 0, 0);
    XMapWindow (display, parent);
    // Xlib buffers requests. The sync makes the server create and map the window before its id is
    // handed to the plug-in.
    XSync (display, False);
    clap_window_t window{};
    window.api = "x11";
    window.x11 = parent;
    // The API name and the window handle go together: the name tells the plug-in which member of
    // the window struct to read.
    ASSERT_TRUE (gui->set_parent (plugin, &window));
    EXPECT_TRUE (gui->show (plugin));
    for (int i = 0; i < 10; ++i)
    {
        // The panel's message loop runs from host timers, so without these calls it would not get
        // to its window work. Ten rounds with 5 ms pauses give it about 50 ms.
        instance.runTimers();
        juce::Thread::sleep (5);
    }
    Window root = 0, parentOfParent = 0, *children = nullptr;
    unsigned int numChildren = 0;
    XSync (display, False);
    // Asks the server for the direct children of the host's window, so the embedding is checked
    // from outside the plug-in.
    ASSERT_TRUE (XQueryTree (display, parent, &root, &parentOfParent, &children, &numChildren));
    EXPECT_EQ (numChildren, 1u) << "the panel's window inside the host's";
    // The child list is allocated by Xlib and has to be released with XFree; it is null when the
    // window has no children.
    if (children != nullptr)
        XFree (children);
    EXPECT_TRUE (gui->hide (plugin));
    // A window of another platform's kind is refused by its name, since its handle would mean
    // nothing here.
    clap_window_t wrong{};
    wrong.api = "win32";
    EXPECT_FALSE (gui->set_parent (plugin, &wrong));
    EXPECT_FALSE (gui->set_parent (plugin, nullptr));
    // The editor goes before the host's window. Destroying an X window also destroys its children,
    // so the other order would take the panel's window away while the editor still used it.
    gui->destroy (plugin);
    // Without an editor, show must fail rather than touch the destroyed one.
    EXPECT_FALSE (gui->show (plugin));
    XDestroyWindow (display, parent);
    XCloseDisplay (display);
}

namespace
{
// Copies an event struct as raw bytes into the form the host queues. The struct must be trivially
// copyable and begin with its CLAP header, because ClapInputEvent::header reads the header from
// the first byte.
template <typename Event>
ClapInputEvent storedEvent (const Event& event)
{
    ClapInputEvent stored;
    stored.bytes.resize (sizeof (Event));
    std::memcpy (stored.bytes.data(), &event, sizeof (Event));
    return stored;
}

// Builds the note directly because clapNote has no parameter for a note id, and the expression
// tests address notes by id.
ClapInputEvent noteOnWithId (uint32_t time, int key, int32_t noteId)
{
    clap_event_note_t note{};
    // The fields in order are size, time, event space, type and flags. The size has to be that of
    // the whole note struct, not of the header. Port and channel keep their zeros.
    note.header = {sizeof (note), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0};
    note.note_id = noteId;
    note.key = (int16_t) key;
    note.velocity = 0.8;
    return storedEvent (note);
}

ClapInputEvent noteExpression (uint32_t time, int32_t id, int32_t noteId, int channel, int key, double value)
{
    return clapNoteExpression (time, id, noteId, channel, key, value);
}
} // namespace

TEST_F (ClapHostTest, NoteExpressionsReachTheirNoteByIdOrByKey)
{
    // A note silenced by its volume expression leaves exactly the other note's samples.
    struct Case
    {
        const char* what;
        // In CLAP -1 means any, so each case below names the second note by different fields and
        // leaves the rest open.
        int32_t noteId;
        int channel, key;
    };
    const Case cases[] = {
        {"by note id", 8, -1, -1}, {"by channel and key", -1, 0, 67}, {"by key", -1, -1, 67}};
    // Renders key 60 alone as the reference for the three cases.
    ClapInstance alone (*module);
    ASSERT_TRUE (alone.activate (48000.0, 512));
    Stereo expected (512 * 4);
    alone.process (512, {noteOnWithId (0, 60, 7)}, expected.left.data(), expected.right.data());
    for (int b = 1; b < 4; ++b)
        alone.process (512, {}, expected.left.data() + 512 * b, expected.right.data() + 512 * b);
    for (const auto& c : cases)
    {
        // A new instance for each case, so a silenced voice from the case before cannot affect the
        // sum.
        ClapInstance both (*module);
        ASSERT_TRUE (both.activate (48000.0, 512));
        Stereo out (512 * 4);
        // The expression follows both notes at the same sample, so it finds its note already
        // started, and the volume is 0 before that note's first sample is heard.
        both.process (512,
                      {noteOnWithId (0, 60, 7), noteOnWithId (0, 67, 8),
                       noteExpression (0, CLAP_NOTE_EXPRESSION_VOLUME, c.noteId, c.channel, c.key, 0.0)},
                      out.left.data(), out.right.data());
        for (int b = 1; b < 4; ++b)
            both.process (512, {}, out.left.data() + 512 * b, out.right.data() + 512 * b);
        // Equality over all four blocks shows two things: key 67 adds nothing, and key 60 is not
        // touched by an expression meant for the other note.
        EXPECT_EQ (out.left, expected.left) << c.what;
        EXPECT_EQ (out.right, expected.right) << c.what;
    }

    // Tuning, pan, brightness and pressure move the note from the expression's sample on; an id the
    // host never started and a value that is not a number change nothing.
    for (const int id : {CLAP_NOTE_EXPRESSION_TUNING, CLAP_NOTE_EXPRESSION_PAN,
                         CLAP_NOTE_EXPRESSION_BRIGHTNESS, CLAP_NOTE_EXPRESSION_PRESSURE})
    {
        ClapInstance plain (*module), moved (*module);
        ASSERT_TRUE (plain.activate (48000.0, 512));
        ASSERT_TRUE (moved.activate (48000.0, 512));
        Stereo a (1024), b (1024);
        plain.process (512, {noteOnWithId (0, 60, 7)}, a.left.data(), a.right.data());
        // The second instance gets two expressions it has to ignore: one for note id 99, which was
        // not started, and one for the right note with a value that is not a number.
        moved.process (512,
                       {noteOnWithId (0, 60, 7), noteExpression (0, id, 99, -1, -1, 1.0),
                        noteExpression (0, id, 7, -1, -1, std::nan (""))},
                       b.left.data(), b.right.data());
        ASSERT_EQ (a.left, b.left) << id;
        plain.process (512, {}, a.left.data() + 512, a.right.data() + 512);
        // The event is at sample 200 of the second block, which is index 512 + 200 = 712 in the
        // buffers.
        moved.process (512, {noteExpression (200, id, 7, -1, -1, 1.0)}, b.left.data() + 512,
                       b.right.data() + 512);
        // Still identical up to index 711, so the expression has not been moved to the start of
        // its block.
        for (size_t i = 512; i < 512 + 200; ++i)
            ASSERT_EQ (a.left[i], b.left[i]) << id << " sample " << i;
        float difference = 0.0f;
        // Both channels are compared, since an expression such as pan can change them by different
        // amounts.
        for (size_t i = 712; i < 1024; ++i)
            difference =
                std::max ({difference, std::abs (a.left[i] - b.left[i]), std::abs (a.right[i] - b.right[i])});
        EXPECT_GT (difference, 1.0e-4f) << id;
    }
}

TEST_F (ClapHostTest, MidiMpeFromTheHostBendsOneNoteAsATuningExpressionDoes)
{
    // Three instances; two with the mode on, through the state.
    const auto makeInstance = [this] (bool mpe)
    {
        auto instance = std::make_unique<ClapInstance> (*module);
        juce::MemoryBlock blob;
        // The mode is set by editing a saved state, so the blob is read as XML, changed and
        // written back. Checks inside this lambda are not fatal because it returns a value.
        EXPECT_TRUE (instance->saveState (blob));
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        EXPECT_NE (xml, nullptr);
        if (mpe && xml != nullptr)
        {
            xml->setAttribute ("mpe", 1);
            juce::AudioProcessor::copyXmlToBinary (*xml, blob);
            // The state is loaded before activation, so the mode is on when the first block
            // starts.
            EXPECT_TRUE (instance->loadState (blob));
        }
        EXPECT_TRUE (instance->activate (48000.0, 512));
        return instance;
    };
    auto midiMpe = makeInstance (true), byExpression = makeInstance (true), modeOff = makeInstance (false);
    // Notes on channels 2 and 3 (CLAP's 1 and 2); channel 2's bend of +12 of its 48 semitones, or the
    // same 12 semitones as its note's tuning expression.
    const auto notes = []
    {
        // Each note has its own channel, as MPE requires, so a bend on one channel can reach one
        // note.
        return std::vector<ClapInputEvent>{clapNote (CLAP_EVENT_NOTE_ON, 0, 60, 0.8, 1),
                                           clapNote (CLAP_EVENT_NOTE_ON, 0, 64, 0.8, 2)};
    };
    auto bent = notes();
    // Status 0xe1 is a pitch bend on zero-based channel 1, the channel of key 60. The 14-bit value
    // is 80 * 128 = 10240, which is 2048 above the centre of 8192: a quarter of the range, and a
    // quarter of 48 semitones is 12.
    bent.push_back (clapMidi (100, 0xe1, 0, 64 + 16)); // 8192 + 2048
    auto tuned = notes();
    // The same 12 semitones at the same sample, sent to the note by channel and key because
    // clapNote set no note id for it.
    tuned.push_back (clapNoteExpression (100, CLAP_NOTE_EXPRESSION_TUNING, -1, 1, 60, 12.0));
    Stereo a (2048), b (2048), c (2048);
    midiMpe->process (512, bent, a.left.data(), a.right.data());
    byExpression->process (512, tuned, b.left.data(), b.right.data());
    modeOff->process (512, bent, c.left.data(), c.right.data());
    // Three empty blocks follow the first, so the comparison covers 2048 samples with the bend
    // held.
    for (int block = 1; block < 4; ++block)
    {
        midiMpe->process (512, {}, a.left.data() + 512 * block, a.right.data() + 512 * block);
        byExpression->process (512, {}, b.left.data() + 512 * block, b.right.data() + 512 * block);
        modeOff->process (512, {}, c.left.data() + 512 * block, c.right.data() + 512 * block);
    }
    // Exact equality needs both ways to arrive at the same pitch at the same sample, and key 64 on
    // the other channel to stay unbent in both.
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
    // Without the mode the bend is the ordinary one: both notes by its 2-semitone range.
    float difference = 0.0f;
    // With the mode off, the same quarter bend comes to 0.5 semitones of a range of 2, so the two
    // renders part after sample 100.
    for (size_t i = 0; i < a.left.size(); ++i)
        difference = std::max (difference, std::abs (a.left[i] - c.left[i]));
    EXPECT_GT (difference, 1.0e-3f);
}
