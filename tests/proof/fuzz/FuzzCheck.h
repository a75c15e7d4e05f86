/*
 * Gives a fuzz target its two shared pieces: the entry point the fuzzing engine calls, and a check
 * that prints the failed condition with its file and line, then aborts.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

/* C linkage keeps the name unmangled, which is how libFuzzer finds the function at link time. The
   size may be zero, and no terminating zero follows the data. */
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

/** A broken invariant inside a fuzz target: say which, then abort so the fuzzer keeps the input. */
#define MORVEL_FUZZ_CHECK(condition)                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
        {                                                                                                    \
            std::fprintf (stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, #condition);       \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
