/*
 * Reads generator settings from text and turns a seed with such settings into a sixteen-step
 * pattern. Both halves rest on the scale table: the parser refuses a range without a scale note
 * through offsetInScale, and the generator collects its notes with the same test. Parsing works on
 * a copy that replaces the caller's settings at the very end. The random state lives inside one
 * generatePattern call, so calls share nothing.
 */
#include "PatternGenerator.h"

#include <optional>
#include <vector>

namespace morvel
{
namespace
{
/** splitmix64: small, fast and defined by its integer arithmetic alone. */
struct SeededRandom
{
    uint64_t state;
    uint64_t next() noexcept
    {
        // The state advances by an odd constant, so it passes through all 64-bit values before it
        // repeats; any seed works, 0 included.
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /** 0 to n - 1. */
    int below (int n) noexcept { return (int) ((next() >> 11) % (uint64_t) n); }
};

struct ScaleName
{
    const char* name;
    PatternScale scale;
    uint16_t degrees; ///< bit n: n semitones above the root
};

// The rightmost binary digit is the root, so each mask reads from right to left. The names are
// matched exactly, in lower case, and the parser's error text repeats this list.
constexpr ScaleName scales[] = {
    {"chromatic", PatternScale::chromatic, 0xfff},
    {"minor", PatternScale::minor, 0b010110101101},                      // 0 2 3 5 7 8 10
    {"phrygian", PatternScale::phrygian, 0b010110101011},                // 0 1 3 5 7 8 10
    {"dorian", PatternScale::dorian, 0b011010101101},                    // 0 2 3 5 7 9 10
    {"blues", PatternScale::blues, 0b010011101001},                      // 0 3 5 6 7 10
    {"major-pentatonic", PatternScale::majorPentatonic, 0b001010010101}, // 0 2 4 7 9
    {"minor-pentatonic", PatternScale::minorPentatonic, 0b010010101001}, // 0 3 5 7 10
    {"harmonic-minor", PatternScale::harmonicMinor, 0b100110101101},     // 0 2 3 5 7 8 11
};

uint16_t degreesOf (PatternScale scale) noexcept
{
    for (const auto& s : scales)
        if (s.scale == scale)
            return s.degrees;
    // A value without a table row counts as chromatic.
    return 0xfff;
}

/** At most length characters of what the user typed, control characters as '?', for a one-line reply. */
std::string shown (const std::string& text, size_t length)
{
    auto part = text.substr (0, length);
    for (auto& c : part)
        if ((unsigned char) c < 0x20 || c == 0x7f)
            c = '?';
    return part;
}

/** "0", "1", "0.7", "0.125", "1.0": 0 to 1 with at most three decimals, in per mille. */
std::optional<int> perMille (const std::string& text)
{
    // The leading digit is required, so ".5" and "-0.5" are refused here.
    if (text.empty() || (text[0] != '0' && text[0] != '1'))
        return std::nullopt;
    int value = (text[0] - '0') * 1000;
    if (text.size() > 1)
    {
        // Length 2 is a bare "0." and length above 5 means more than three decimals.
        if (text[1] != '.' || text.size() == 2 || text.size() > 5)
            return std::nullopt;
        // Each decimal weighs a tenth of the one before: "0.125" gives 100 + 20 + 5 = 125, and
        // "0.7" gives 700.
        int scale = 100;
        for (size_t i = 2; i < text.size(); ++i, scale /= 10)
        {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            value += (text[i] - '0') * scale;
        }
    }
    // "1.000" passes, while "1.5" has reached 1500 and is refused.
    if (value > 1000)
        return std::nullopt;
    return value;
}

/** An integer in [low, high]: an optional minus sign and at most two digits. */
std::optional<int> smallInteger (const std::string& text, int low, int high)
{
    // A lone "-" leaves no digits and "+5" has a non-digit, so both are refused. With two digits
    // at most, std::stoi can neither throw nor overflow.
    const bool negative = !text.empty() && text[0] == '-';
    const auto digits = text.substr (negative ? 1 : 0);
    if (digits.empty() || digits.size() > 2 || digits.find_first_not_of ("0123456789") != std::string::npos)
        return std::nullopt;
    const int value = (negative ? -1 : 1) * std::stoi (digits);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}
} // namespace

bool offsetInScale (int offset, PatternScale scale) noexcept
{
    // % keeps the sign of a negative offset, so 12 is added before the second %. Offset -2 becomes
    // 10, which is in minor; offset -1 becomes 11, which is not.
    return (degreesOf (scale) >> (((offset % 12) + 12) % 12) & 1) != 0;
}

std::string parsePatternGeneratorSettings (const std::string& text, PatternGeneratorSettings& settings)
{
    // Starting from the current values means that the range checks at the end judge new and kept
    // settings together: a lone "low" is compared with the high already set.
    PatternGeneratorSettings read = settings;
    std::vector<std::string> seen;
    size_t at = 0;
    // The <= gives the empty item after a trailing comma its own pass, so "slide=1," is refused,
    // as is empty text. Without a further comma, at becomes size + 1 and the loop ends.
    while (at <= text.size())
    {
        const size_t comma = std::min (text.find (',', at), text.size());
        const auto item = text.substr (at, comma - at);
        at = comma + 1;
        const auto equals = item.find ('=');
        if (equals == std::string::npos)
            return "a generator setting is name=value: \"" + shown (item, 24) + "\"";
        const auto name = item.substr (0, equals);
        const auto value = item.substr (equals + 1);
        for (const auto& earlier : seen)
            if (earlier == name)
                return "the generator setting " + shown (name, 24) + " is given twice";
        seen.push_back (name);

        if (name == "density" || name == "accent" || name == "slide" || name == "octave" || name == "chance")
        {
            const auto amount = perMille (value);
            if (!amount)
                return "the generator's " + name + " is 0 to 1 (at most three decimals), not \"" +
                       shown (value, 16) + "\"";
            // Amounts stay in per mille except the chance, which is stored in percent: 0.57 is 570
            // and becomes 57, while 0.125 is 125 and would lose its 5, so it is refused.
            if (name == "density")
                read.density = *amount;
            else if (name == "accent")
                read.accent = *amount;
            else if (name == "slide")
                read.slide = *amount;
            else if (name == "octave")
                read.octave = *amount;
            else if (*amount % 10 != 0)
                return "the generator's chance is in whole percent (0.01 steps)";
            else
                read.chance = *amount / 10;
        }
        else if (name == "rests")
        {
            const auto rests = smallInteger (value, 0, 8);
            if (!rests)
                return "the generator's rests are 0 to 8 steps, not \"" + shown (value, 16) + "\"";
            read.endRests = *rests;
        }
        else if (name == "low" || name == "high")
        {
            const auto offset = smallInteger (value, -24, 24);
            if (!offset)
                return "the generator's " + name + " is -24 to 24 semitones, not \"" + shown (value, 16) +
                       "\"";
            (name == "low" ? read.lowest : read.highest) = *offset;
        }
        else if (name == "scale")
        {
            const ScaleName* found = nullptr;
            for (const auto& s : scales)
                if (value == s.name)
                    found = &s;
            if (found == nullptr)
                return "no scale \"" + shown (value, 24) +
                       "\" (chromatic, minor, phrygian, dorian, blues, major-pentatonic, minor-pentatonic, "
                       "harmonic-minor)";
            read.scale = found->scale;
        }
        else
        {
            return "no generator setting \"" + shown (name, 24) +
                   "\" (density, accent, slide, octave, rests, scale, low, high, chance)";
        }
    }
    // Compared after the last item, so low and high may come in either order, even when the first
    // alone would cross the old value of the other.
    if (read.lowest > read.highest)
        return "the generator's low lies above its high";
    // A narrow range can miss the scale: low and high both 1 leave nothing in minor. Refusing it
    // here gives the generator at least one note to pick from.
    bool anyNote = false;
    for (int offset = read.lowest; offset <= read.highest; ++offset)
        anyNote = anyNote || offsetInScale (offset, read.scale);
    if (!anyNote)
        return "no note of the scale lies between the generator's low and high";
    settings = read;
    return {};
}

GeneratedPattern generatePattern (uint64_t seed, const PatternGeneratorSettings& settings)
{
    // Settings that did not come through the parser may leave this list empty; the pattern is then
    // all rests.
    std::vector<int> notes;
    for (int offset = settings.lowest; offset <= settings.highest; ++offset)
        if (offsetInScale (offset, settings.scale))
            notes.push_back (offset);

    GeneratedPattern result;
    // Rests keep 100; the chosen chance is written to playing steps alone.
    result.chances.fill (100);
    SeededRandom random{seed};
    for (int k = 0; k < 16; ++k)
    {
        // Every step takes the same draws, so one setting changes only what it names.
        const bool gate = random.below (1000) < settings.density || (k == 0 && settings.density > 0);
        // The index is a draw modulo the list size, so another scale or range changes the notes
        // but leaves gates, accents and slides as they were. An empty list skips this draw, which
        // changes nothing audible as every step then rests.
        int note = notes.empty() ? 0 : notes[(size_t) random.below ((int) notes.size())];
        // One draw serves two decisions from separate bits: bit 0 picks the direction tried first,
        // bits 11 and up decide whether the note moves at all.
        const uint64_t octaveDraw = random.next();
        const bool accent = random.below (1000) < settings.accent;
        const bool slide = random.below (1000) < settings.slide;

        // The other direction is tried when the first leaves the range, and a note that fits
        // neither way stays. With 0 to 12, note 0 can go to 12 and 12 to 0, but 3 would reach 15
        // or -9 and stays. Moving by 12 keeps the note in the scale.
        if ((int) ((octaveDraw >> 11) % 1000) < settings.octave)
        {
            const int first = (octaveDraw & 1) != 0 ? 12 : -12;
            if (note + first >= settings.lowest && note + first <= settings.highest)
                note += first;
            else if (note - first >= settings.lowest && note - first <= settings.highest)
                note -= first;
        }
        // Skipped after the draws, so a rest does not shift the random numbers of later steps.
        // With endRests 4, steps 12 to 15 rest whatever their gate says.
        if (!gate || k >= 16 - settings.endRests || notes.empty())
            continue;
        result.steps.stepFlags[(size_t) k] =
            (uint8_t) (StepFlag::Gate | (accent ? StepFlag::Accent : 0) | (slide ? StepFlag::Slide : 0));
        result.steps.stepSemis[(size_t) k] = (int8_t) note;
        result.chances[(size_t) k] = (uint8_t) settings.chance;
    }
    return result;
}
} // namespace morvel
