// The program table the audio thread reads while the message thread stores saved slots into it: every
// read is one whole stored program, never a mix of two.

#include "processor/ProgramValueTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace morvel;

namespace
{
ProgramValues filledWith (float value, uint8_t flags)
{
    ProgramValues values;
    values.fieldValues.fill (value);
    values.pattern.stepFlags.fill (flags);
    values.pattern.stepSemis.fill ((int8_t) flags);
    return values;
}

bool isWholly (const ProgramValues& read, float value, uint8_t flags)
{
    for (const float v : read.fieldValues)
        if (v != value)
            return false;
    for (size_t i = 0; i < 16; ++i)
        if (read.pattern.stepFlags[i] != flags || read.pattern.stepSemis[i] != (int8_t) flags)
            return false;
    return true;
}
} // namespace

TEST (ProgramValueTable, AReadDuringStoresIsAlwaysOneWholeProgram)
{
    ProgramValueTable table;
    constexpr int program = 105;
    table.store (program, filledWith (1.0f, 1));
    std::atomic<bool> done{false};
    std::thread writer (
        [&]
        {
            for (int round = 0; round < 200000; ++round)
                table.store (program, round % 2 == 0 ? filledWith (2.0f, 2) : filledWith (1.0f, 1));
            done.store (true);
        });
    int torn = 0, reads = 0;
    ProgramValues read;
    while (!done.load() || reads < 1000)
    {
        table.read (program, read);
        ++reads;
        if (!isWholly (read, 1.0f, 1) && !isWholly (read, 2.0f, 2))
            ++torn;
    }
    writer.join();
    EXPECT_EQ (torn, 0) << "of " << reads << " reads";

    // Out of range: the nearest program, as program numbers are limited everywhere.
    table.store (0, filledWith (3.0f, 3));
    table.store (ProgramValueTable::numPrograms - 1, filledWith (4.0f, 4));
    table.read (-7, read);
    EXPECT_TRUE (isWholly (read, 3.0f, 3));
    table.read (250, read);
    EXPECT_TRUE (isWholly (read, 4.0f, 4));
}
