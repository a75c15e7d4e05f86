// How long the renderer takes to read MIDI files shaped to cost the most: many note-ons without
// note-offs, many tracks, many tempo changes. A program that prints figures, never part of the test run.
// Usage: morvel-midi-load-bench [events] (default 1,000,000)

#include "tools/render/StandardMidiFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

void bigEndian (Bytes& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back ((uint8_t) (value >> (8 * i)));
}

/** A format 1 file, 480 ticks per quarter, of the given track bodies (End of Track added). */
Bytes midiFile (const std::vector<Bytes>& tracks)
{
    Bytes file{'M', 'T', 'h', 'd'};
    bigEndian (file, 6, 4);
    bigEndian (file, 1, 2);
    bigEndian (file, (uint32_t) tracks.size(), 2);
    bigEndian (file, 480, 2);
    for (const auto& body : tracks)
    {
        file.insert (file.end(), {'M', 'T', 'r', 'k'});
        bigEndian (file, (uint32_t) body.size() + 4, 4);
        file.insert (file.end(), body.begin(), body.end());
        file.insert (file.end(), {0x00, 0xff, 0x2f, 0x00});
    }
    return file;
}

/** Note-ons a tick apart, none ever released, on keys chosen by the index. */
Bytes unmatchedNoteOns (int count, const std::function<int (int)>& key)
{
    Bytes body;
    for (int i = 0; i < count; ++i)
    {
        const int k = key (i);
        body.push_back (i == 0 ? 0 : 1);
        body.insert (body.end(), {(uint8_t) (0x90 | (k >> 7)), (uint8_t) (k & 0x7f), 100});
    }
    return body;
}

void measure (const char* shape, const Bytes& file)
{
    const auto start = std::chrono::steady_clock::now();
    const auto reading = morvel::readStandardMidiFile (file.data(), file.size());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf ("%-58s %9zu bytes  %9d events  %8.3f s%s\n", shape, file.size(),
                 reading.phrase.getNumEvents(), took.count(),
                 reading.error.isEmpty() ? "" : (" refused: " + reading.error).toRawUTF8());
}
} // namespace

int main (int argc, char** argv)
{
    const int events = argc > 1 ? std::atoi (argv[1]) : 1000000;
    std::printf ("%d events per file\n", events);
    measure ("note-ons on one key, no note-offs",
             midiFile ({unmatchedNoteOns (events, [] (int) { return 60; })}));
    measure ("note-ons cycling over 128 keys, no note-offs",
             midiFile ({unmatchedNoteOns (events, [] (int i) { return i % 128; })}));
    measure ("note-ons over 16 channels x 128 keys, no note-offs",
             midiFile ({unmatchedNoteOns (events, [] (int i) { return i % 2048; })}));

    std::vector<Bytes> tracks ((size_t) std::min (events / 16, 65535));
    for (auto& track : tracks)
        track = unmatchedNoteOns (16, [] (int i) { return 40 + i; });
    measure ("tracks of 16 note-ons each", midiFile (tracks));

    Bytes tempi;
    for (int i = 0; i < events / 2; ++i)
    {
        tempi.push_back (1);
        tempi.insert (tempi.end(), {0xff, 0x51, 0x03, 0x07, (uint8_t) (0xa1 + (i & 1)), 0x20});
    }
    measure ("half tempo changes, half note-ons",
             midiFile ({tempi, unmatchedNoteOns (events / 2, [] (int i) { return i % 128; })}));
    return 0;
}
