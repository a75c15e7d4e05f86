/*
 * Checks the state blob a host stores with a session, both as getStateInformation writes it and as
 * setStateInformation reads it. Blobs are either taken from a processor or built by hand, stateXml
 * giving the text and blobWithHeader the binary frame, so each layer can be broken on its own.
 * Most tests set a known live sound, restore a blob and compare; a snapshot taken before shows
 * whether anything moved. A restore sets the program number without applying that program's
 * preset.
 */
#include "PresetTestSupport.h"

using namespace morvel;

namespace
{
using ProcessorStateTest = ProcessorWithScratchBank;

// Writes the magic and the length as little-endian 32-bit numbers, then the text and, if wanted, a
// zero byte. The length is passed in rather than computed, so a test can make it disagree with the
// text.
juce::MemoryBlock blobWithHeader (uint32_t magic, uint32_t length, const std::string& text,
                                  bool trailingZero = true)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) length);
    out.write (text.data(), text.size());
    if (trailingZero)
        out.writeByte (0);
    return out.getMemoryBlock();
}

// Stored in little-endian order this gives the bytes 56 43 32 21, which read as VC2! in the layout
// test.
constexpr uint32_t magic = 0x21324356;

juce::MemoryBlock blob (const std::string& xml)
{
    // The length here counts the closing zero, while blobs the processor writes leave it out; the
    // reader has to take both.
    return blobWithHeader (magic, (uint32_t) xml.size() + 1, xml);
}

/** Everything a restore may change. */
struct Snapshot
{
    std::vector<float> values;
    int program;
    std::string pattern;

    // Floats are compared exactly: a rejected blob must not touch a value, and a round trip must
    // return the same one.
    bool operator== (const Snapshot& other) const
    {
        return values == other.values && program == other.program && pattern == other.pattern;
    }
};

// Values are collected in the order of paramSpecs, so two snapshots can be compared position by
// position.
Snapshot snapshot (MorvelOneAudioProcessor& processor)
{
    Snapshot s{{}, processor.getCurrentProgram(), patternToString (processor.acidPattern)};
    for (const auto& spec : paramSpecs())
        s.values.push_back (parameterValue (processor, spec.id));
    return s;
}

void restore (MorvelOneAudioProcessor& processor, const juce::MemoryBlock& data)
{
    processor.setStateInformation (data.getData(), (int) data.getSize());
}

// A full sixteen-pair pattern that differs from the stock patterns used here, so its presence
// shows where the live pattern came from.
const std::string otherPattern = "7:1;0:-2;3:3;0:0;1:0;0:0;1:0;0:0;1:0;0:0;1:0;0:0;1:0;0:0;5:-24;3:24";

// Puts one space between the declaration and the root element and no line break, the same
// single-line form the processor writes.
std::string stateXml (const std::string& rootAttributes, const std::string& children = {},
                      const std::string& root = "PARAMETERS")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + root + " " + rootAttributes + ">" + children +
           "</" + root + ">";
}
} // namespace

TEST_F (ProcessorStateTest, BlobLayout)
{
    processor->setCurrentProgram (57);
    juce::MemoryBlock data;
    // The block starts with foreign bytes, so the header check at offset 0 shows that the call
    // replaces the content and does not append.
    data.append ("old content", 11);
    processor->getStateInformation (data);

    const auto* bytes = static_cast<const uint8_t*> (data.getData());
    ASSERT_GT (data.getSize(), 9u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // The 9 is made of eight header bytes and the closing zero, so the stored length is that of
    // the text alone.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (uint32_t) data.getSize() - 9);
    EXPECT_EQ (bytes[data.getSize() - 1], 0);

    const std::string text (reinterpret_cast<const char*> (bytes) + 8, data.getSize() - 9);
    EXPECT_EQ (text.find ('\0'), std::string::npos);
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    EXPECT_EQ (text.find ('\r'), std::string::npos);
    // Comparing the start as text fixes the order of the root attributes as well as their values.
    // The pattern lock is off, so it adds no attribute here.
    const std::string start =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS presetIndex=\"57\" pattern=\"" +
        stockPattern5Text + "\" stateVersion=\"1\">";
    EXPECT_EQ (text.substr (0, start.size()), start);

    const auto xml = juce::parseXML (juce::String (text));
    ASSERT_NE (xml, nullptr);
    // There is one child element per parameter, whether or not the value differs from its default.
    EXPECT_EQ (xml->getNumChildElements(), (int) paramSpecs().size());
    EXPECT_NE (xml->getChildByAttribute ("id", "cutoff"), nullptr);
}

TEST_F (ProcessorStateTest, RoundTripToAFreshInstanceRestoresEverything)
{
    processor->setCurrentProgram (57);
    setParameter (*processor, "cutoff", 777.0f);
    setParameter (*processor, "filter_mode", 2.0f);
    setParameter (*processor, "mono", 1.0f);
    setParameter (*processor, "osc2_semi", -9.0f);
    // An ASSERT, because a pattern that was not taken would leave program 57's own in place and
    // the test would no longer cover an edited one.
    ASSERT_TRUE (patternFromString (processor->acidPattern, otherPattern));
    const auto before = snapshot (*processor);

    juce::MemoryBlock data;
    processor->getStateInformation (data);
    const auto fresh = freshInstance();
    restore (*fresh, data);
    EXPECT_TRUE (snapshot (*fresh) == before);
    EXPECT_EQ (fresh->getCurrentProgram(), 57);
    EXPECT_EQ (patternToString (fresh->acidPattern), otherPattern);

    // Saving again gives the same blob.
    juce::MemoryBlock again;
    fresh->getStateInformation (again);
    // Byte equality means that nothing drifts when a session is loaded and saved repeatedly:
    // numbers, order and layout all survive.
    EXPECT_EQ (again, data);
}

TEST_F (ProcessorStateTest, RestoredStateKeepsItsEditsAndDoesNotApplyTheProgram)
{
    processor->setCurrentProgram (30);
    setParameter (*processor, "cutoff", 500.0f); // SAW LEAD has 3200
    juce::MemoryBlock data;
    processor->getStateInformation (data);

    const auto fresh = freshInstance();
    restore (*fresh, data);
    EXPECT_EQ (fresh->getCurrentProgram(), 30);
    // A restore that applied program 30 after reading the parameters would give 3200 here.
    EXPECT_NEAR (parameterValue (*fresh, "cutoff"), 500.0f, 0.05f);
    EXPECT_EQ (patternToString (fresh->acidPattern), stockPattern5Text);
    EXPECT_NEAR (parameterValue (*fresh, "master_vol"), 0.511f, 1.0e-6f);
}

TEST_F (ProcessorStateTest, RejectedBlobsChangeNothing)
{
    processor->setCurrentProgram (46);
    // The edit makes the live sound differ from program 46, so a rejected blob that reselected the
    // program would be noticed too.
    setParameter (*processor, "cutoff", 321.0f);
    const auto before = snapshot (*processor);

    // This text would change the program, the pattern and the cutoff, so if a faulty frame around
    // it were accepted, the snapshot would differ.
    const auto valid = stateXml ("presetIndex=\"3\" pattern=\"" + otherPattern + "\"",
                                 "<PARAM id=\"cutoff\" value=\"5000.0\"/>");
    // The eight-byte case is a header with no text behind it. The length 0xFFFFFFF0 is -16 as a
    // signed number, so it must be refused before it is used as a size.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases{
        {"wrong magic", blobWithHeader (0x21324357, (uint32_t) valid.size() + 1, valid)},
        {"eight bytes", blobWithHeader (magic, 4, {}, false)},
        {"length 0", blobWithHeader (magic, 0, valid)},
        {"negative length", blobWithHeader (magic, 0xFFFFFFF0u, valid)},
        {"not XML", blob ("presetIndex=3 cutoff=5000")},
        {"other root",
         blob (stateXml ("presetIndex=\"3\"", "<PARAM id=\"cutoff\" value=\"5000.0\"/>", "STATE"))},
        {"empty", {}},
    };
    for (const auto& [what, data] : cases)
    {
        restore (*processor, data);
        EXPECT_TRUE (snapshot (*processor) == before) << what;
    }
    // A null pointer with a positive size must be turned down before the header is read.
    processor->setStateInformation (nullptr, 100);
    EXPECT_TRUE (snapshot (*processor) == before);

    // The same text with a proper header is accepted, also when the stored length runs past the data.
    restore (*processor, blobWithHeader (magic, 100000, valid));
    // The stored length of 100000 is limited to the bytes really present, so this blob loads
    // although its header overstates the text.
    EXPECT_EQ (processor->getCurrentProgram(), 3);
    EXPECT_NEAR (parameterValue (*processor, "cutoff"), 5000.0f, 0.5f);
}

TEST_F (ProcessorStateTest, LowerCaseRootIsAccepted)
{
    // The root name of a state is matched without regard to case, unlike the root of the user bank
    // file, which has to match exactly.
    restore (*processor, blob (stateXml ("presetIndex=\"12\" pattern=\"" + otherPattern + "\"",
                                         "<PARAM id=\"cutoff\" value=\"640.0\"/>", "parameters")));
    EXPECT_EQ (processor->getCurrentProgram(), 12);
    EXPECT_NEAR (parameterValue (*processor, "cutoff"), 640.0f, 0.05f);
    EXPECT_EQ (patternToString (processor->acidPattern), otherPattern);
}

TEST_F (ProcessorStateTest, ProgramNumberIsLimitedAndNotApplied)
{
    // A missing attribute or one without digits counts as 0, and numbers outside the list go to
    // the nearest end. The fourteen-digit number does not fit in 32 bits and must still end at 199
    // instead of wrapping to some other program.
    const std::vector<std::pair<std::string, int>> cases{
        {"presetIndex=\"250\"", 199}, {"presetIndex=\"-4\"", 0},    {"", 0},
        {"presetIndex=\"abc\"", 0},   {"presetIndex=\"120\"", 120}, {"presetIndex=\"99999999999999\"", 199},
    };
    for (const auto& [attribute, program] : cases)
    {
        // Selecting 57 each round sets the live pattern to a known one; the blobs carry no
        // pattern, so that one has to stay.
        processor->setCurrentProgram (57);
        restore (*processor, blob (stateXml (attribute, "<PARAM id=\"cutoff\" value=\"640.0\"/>")));
        EXPECT_EQ (processor->getCurrentProgram(), program) << attribute;
        EXPECT_NEAR (parameterValue (*processor, "cutoff"), 640.0f, 0.05f) << attribute; // not the preset's
        EXPECT_EQ (patternToString (processor->acidPattern), stockPattern5Text) << attribute;
    }
}

TEST_F (ProcessorStateTest, MissingOrMalformedPatternKeepsTheLivePattern)
{
    // The four cases are no pattern, an empty one, one with fifteen pairs instead of sixteen, and
    // one that is not numeric.
    const std::vector<std::string> cases{
        "presetIndex=\"1\"",
        "presetIndex=\"1\" pattern=\"\"",
        "presetIndex=\"1\" pattern=\"1:1;1:2;1:3;1:4;1:5;1:6;1:7;1:8;1:9;1:10;1:11;1:12;1:13;1:14;1:15\"",
        "presetIndex=\"1\" pattern=\"a:5\"",
    };
    for (const auto& attributes : cases)
    {
        // Installed again each round, so one case that damaged the pattern cannot affect the next.
        ASSERT_TRUE (patternFromString (processor->acidPattern, otherPattern));
        restore (*processor, blob (stateXml (attributes)));
        EXPECT_EQ (patternToString (processor->acidPattern), otherPattern) << attributes;
        // A bad pattern does not reject the blob: the program number is still taken.
        EXPECT_EQ (processor->getCurrentProgram(), 1);
    }
}

TEST_F (ProcessorStateTest, NonFiniteParameterValuesNeverReachAParameter)
{
    // A non-finite value counts as missing: the framework then sets that parameter to its default.
    for (const char* bad : {"nan", "inf", "-inf", "1e39", "NaN"})
    {
        // 1e39 is a valid double but lies above the float maximum of about 3.4e38, so it turns
        // infinite on conversion and has to be caught as well. The glide entry is valid and shows
        // that one bad value does not stop the others.
        const std::string children =
            "<PARAM id=\"cutoff\" value=\"" + std::string (bad) + "\"/><PARAM id=\"resonance\" value=\"" +
            bad + "\"/><PARAM id=\"osc2_semi\" value=\"" + bad + "\"/><PARAM id=\"glide\" value=\"0.75\"/>";
        // These live values differ from the defaults expected below, so keeping the old value
        // cannot pass for a reset.
        setParameter (*processor, "cutoff", 1000.0f);
        setParameter (*processor, "resonance", 0.4f);
        setParameter (*processor, "osc2_semi", 5.0f);
        restore (*processor, blob (stateXml ("presetIndex=\"5\"", children)));
        EXPECT_NEAR (parameterValue (*processor, "cutoff"), 2200.0f, 0.05f) << bad;
        EXPECT_NEAR (parameterValue (*processor, "resonance"), 0.25f, 1.0e-6f) << bad;
        EXPECT_EQ (parameterValue (*processor, "osc2_semi"), 0.0f) << bad;
        EXPECT_NEAR (parameterValue (*processor, "glide"), 0.75f, 1.0e-5f) << bad; // the rest is restored
        EXPECT_EQ (processor->getCurrentProgram(), 5);
        // A last sweep over the full list, since a single non-finite value could spread through
        // the audio calculations.
        for (const auto& spec : paramSpecs())
            EXPECT_TRUE (std::isfinite (parameterValue (*processor, spec.id))) << bad << " " << spec.id;
    }
}
