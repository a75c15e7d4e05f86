// The renderer's one reader of numbers on its command line.

#include "tools/render/OptionNumbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Runs a table of texts through readDecimal and a few doubles through isWhole. Each row says
// whether its text must be accepted and, if so, the exact value; in refused rows the value is a
// filler that is not compared.
struct DecimalCase
{
    const char* text;
    bool isNumber;
    double value;
};

// clang-format off
const DecimalCase decimalCases[] = {
    {"256", true, 256.0},      {"+90", true, 90.0},       {"-0.5", true, -0.5},
    {".5", true, 0.5},         {"5.", true, 5.0},         {"4.41e4", true, 44100.0},
    {"1E-2", true, 0.01},      {" 12 ", true, 12.0},      {"1e308", true, 1e308},
    {"", false, 0.0},          {" ", false, 0.0},         {"+", false, 0.0},
    {".", false, 0.0},         {"e5", false, 0.0},        {"5e", false, 0.0},
    {"5e+", false, 0.0},       {"0x10", false, 0.0},      {"0x1p3", false, 0.0},
    {"inf", false, 0.0},       {"-infinity", false, 0.0}, {"nan", false, 0.0},
    {"1e999", false, 0.0},     {"1,5", false, 0.0},       {"1 2", false, 0.0},
    {"12abc", false, 0.0},     {"--1", false, 0.0},       {"1.2.3", false, 0.0},
};
// clang-format on
} // namespace

TEST (OptionNumbers, OnlyDecimalNumbersAreRead)
{
    for (const auto& c : decimalCases)
    {
        const auto read = morvel::readDecimal (c.text);
        EXPECT_EQ (read.has_value(), c.isNumber) << "'" << c.text << "'";
        // An empty optional must not be dereferenced, and a refused text that was read all the
        // same has already failed above.
        if (read && c.isNumber)
        {
            EXPECT_EQ (*read, c.value) << "'" << c.text << "'";
        }
    }
}

TEST (OptionNumbers, WholeMeansNoFraction)
{
    EXPECT_TRUE (morvel::isWhole (60.0));
    EXPECT_TRUE (morvel::isWhole (-3.0));
    EXPECT_TRUE (morvel::isWhole (1.0e9));
    EXPECT_FALSE (morvel::isWhole (60.5));
    // A value close to a whole number is still not whole; there is no tolerance around 0.
    EXPECT_FALSE (morvel::isWhole (1.0e-9));
    // NaN counts as not whole, so it takes the same branch as a fraction.
    EXPECT_FALSE (morvel::isWhole (std::nan ("")));
}
