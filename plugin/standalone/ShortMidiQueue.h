#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace morvel
{
/** Short MIDI messages (channel messages of up to three bytes) handed from one real-time thread to
    another: one writer, one reader, no lock and no allocation. When the reader falls behind and the
    queue is full, further messages are dropped rather than waited for. */
class ShortMidiQueue
{
public:
    struct Message
    {
        std::array<std::uint8_t, 3> bytes{};
        std::uint8_t size = 0;
        std::uint32_t offset = 0; ///< sample position within the period it arrived in
    };

    static constexpr int capacity = 1024;

    /** The message as it stands, when it is one whole channel message; its size otherwise is 0. */
    static Message channelMessage (const std::uint8_t* data, std::size_t size, std::uint32_t offset) noexcept
    {
        Message message;
        if (data == nullptr || size == 0 || data[0] < 0x80 || data[0] >= 0xf0)
            return message;
        const auto expected = (std::size_t) juce::MidiMessage::getMessageLengthFromFirstByte (data[0]);
        if (size != expected)
            return message;
        for (std::size_t i = 1; i < size; ++i)
            if (data[i] >= 0x80)
                return message;
        for (std::size_t i = 0; i < size; ++i)
            message.bytes[i] = data[i];
        message.size = (std::uint8_t) size;
        message.offset = offset;
        return message;
    }

    /** Writer side; false when the queue is full and the message was dropped. */
    bool push (const Message& message) noexcept
    {
        const auto scope = fifo.write (1);
        if (scope.blockSize1 + scope.blockSize2 != 1)
            return false;
        messages[(std::size_t) (scope.blockSize1 == 1 ? scope.startIndex1 : scope.startIndex2)] = message;
        return true;
    }

    /** Reader side: hands every queued message to use (const Message&), oldest first. */
    template <typename Use>
    void popAll (Use&& use) noexcept
    {
        const auto scope = fifo.read (fifo.getNumReady());
        for (int i = 0; i < scope.blockSize1; ++i)
            use (messages[(std::size_t) (scope.startIndex1 + i)]);
        for (int i = 0; i < scope.blockSize2; ++i)
            use (messages[(std::size_t) (scope.startIndex2 + i)]);
    }

private:
    juce::AbstractFifo fifo{capacity};
    std::array<Message, capacity> messages{};
};
} // namespace morvel
