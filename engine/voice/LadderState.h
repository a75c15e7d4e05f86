#pragma once

/** One channel of the four-stage ladder: stage outputs, their saturated values, the previous input. */
struct LadderState
{
    float y1 = 0.0f, y2 = 0.0f, y3 = 0.0f, y4 = 0.0f;
    float t1 = 0.0f, t2 = 0.0f, t3 = 0.0f, t4 = 0.0f;
    float lastInput = 0.0f;
};
