#pragma once

#include <pthread.h>

namespace morvel
{
/** Runs body, a callback of ours on one of libjack's threads (the client's process thread or its
    notification thread), with cancellation held off until it has returned.

    libjack ends those threads with an asynchronous pthread_cancel when their client is closed or
    deactivated, wherever they are: for a client whose server has shut down, that may be in the middle
    of a period or of the shutdown notice. Unwinding from there hits noexcept frames, ours and the
    framework's (std::terminate: "terminate called without an active exception"), or leaves a lock or
    an allocation half done. Held off, the cancellation acts once the body has returned, inside the call
    that restores it, so the thread ends in libjack's own code; the close waits for the body meanwhile. */
template <typename Body>
void runHoldingOffCancellation (Body&& body)
{
    int previousState = PTHREAD_CANCEL_ENABLE;
    pthread_setcancelstate (PTHREAD_CANCEL_DISABLE, &previousState);
    body();
    // Not in a destructor: a cancellation that waited unwinds from this call, through no noexcept frame.
    pthread_setcancelstate (previousState, nullptr);
}
} // namespace morvel
