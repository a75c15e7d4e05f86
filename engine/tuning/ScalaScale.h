#pragma once

#include <string>
#include <vector>

namespace morvel
{
/** A Scala scale: degree 0 is 1/1; degrees 1..n are the file's pitches, the last being the period. */
struct ScalaScale
{
    static constexpr int maxNotes = 1024;

    std::string description;
    std::vector<double> cents; ///< degrees 1..n, in cents above degree 0

    int size() const noexcept { return (int) cents.size(); }
    double periodCents() const noexcept { return cents.back(); }
    /** Cents of any degree, the scale repeated by its period above and below. */
    double degreeCents (long long degree) const noexcept;
};

/** The outcome of reading a scale: ok, or a one-line message and no scale. */
struct ScalaScaleResult
{
    bool ok = false;
    ScalaScale scale;
    std::string message;
};

/** Reads the text of a .scl file. */
ScalaScaleResult parseScalaScale (const std::string& bytes);

/** The 12-note equal scale, for the default keyboard and the tests. */
ScalaScale twelveToneEqualScale();
} // namespace morvel
