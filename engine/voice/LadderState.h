#pragma once

namespace morvel
{
namespace lane
{
/** One channel of the four-stage ladder over a lane type: stage outputs, their saturated values, the
    previous input. */
template <class L>
struct LadderChannel
{
    L y1{}, y2{}, y3{}, y4{};
    L t1{}, t2{}, t3{}, t4{};
    L lastInput{};
};

/** f (a.field, b.field) for every field of a ladder channel, where a and b are anything with those fields
    (a channel, or the lanes' arrays): moves channels between layouts. */
template <class A, class B, class F>
inline void forEachLadderField (A& a, B& b, F&& f)
{
    f (a.y1, b.y1);
    f (a.y2, b.y2);
    f (a.y3, b.y3);
    f (a.y4, b.y4);
    f (a.t1, b.t1);
    f (a.t2, b.t2);
    f (a.t3, b.t3);
    f (a.t4, b.t4);
    f (a.lastInput, b.lastInput);
}

/** The same over three things with those fields. */
template <class A, class B, class C, class F>
inline void forEachLadderField (A& a, B& b, C& c, F&& f)
{
    f (a.y1, b.y1, c.y1);
    f (a.y2, b.y2, c.y2);
    f (a.y3, b.y3, c.y3);
    f (a.y4, b.y4, c.y4);
    f (a.t1, b.t1, c.t1);
    f (a.t2, b.t2, c.t2);
    f (a.t3, b.t3, c.t3);
    f (a.t4, b.t4, c.t4);
    f (a.lastInput, b.lastInput, c.lastInput);
}
} // namespace lane

/** One channel of one voice. */
using LadderState = lane::LadderChannel<float>;
} // namespace morvel
