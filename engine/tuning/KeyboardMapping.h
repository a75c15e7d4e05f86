#pragma once

#include <limits>
#include <string>
#include <vector>

namespace morvel
{
/** A Scala keyboard mapping (.kbm): which scale degree each key plays and the reference pitch. */
struct KeyboardMapping
{
    static constexpr int unmapped = -1;                                           ///< an entry of degrees
    static constexpr long long silentKey = std::numeric_limits<long long>::min(); ///< from degreeOfKey

    int firstKey = 0;                       ///< keys below are not retuned
    int lastKey = 127;                      ///< keys above are not retuned
    int middleKey = 60;                     ///< the key of mapping entry 0 (scale degree 0 for a linear map)
    int referenceKey = 60;                  ///< the key tuned to referenceHz
    double referenceHz = 261.6255653005986; ///< 12-TET's middle C
    int periodDegree = 0;                   ///< degrees between repeats of the mapping; 0 = the scale's size
    std::vector<int> degrees;               ///< per key from middleKey, repeating; empty = one degree per key

    /** The scale degree of a key, or silentKey; scaleSize decides the period of a linear or 0 map. */
    long long degreeOfKey (int key, int scaleSize) const noexcept;
};

struct KeyboardMappingResult
{
    bool ok = false;
    KeyboardMapping mapping;
    std::string message;
};

/** Reads the text of a .kbm file. */
KeyboardMappingResult parseKeyboardMapping (const std::string& bytes);
} // namespace morvel
