#pragma once

#include <cstdint>

namespace morvel
{
/** Every engine parameter field in declaration order, with how the raw parameter value converts:
    Int = nearest integer, Rounded = nearest integer kept as float, Float = as is, Bool = v > 0.5. */
// clang-format off
#define MORVEL_ENGINE_PARAM_FIELDS(X)                                                                        \
    X(Int, osc1_wave) X(Int, osc2_wave) X(Int, osc3_wave)                                                    \
    X(Rounded, osc1_oct) X(Rounded, osc2_semi) X(Rounded, osc3_semi)                                         \
    X(Float, osc2_fine) X(Float, osc3_fine) X(Float, osc1_level) X(Float, osc2_level) X(Float, osc3_level)   \
    X(Float, sub_level) X(Float, noise_level) X(Float, pulse_width) X(Float, uni_detune) X(Float, glide)     \
    X(Float, vel_sens)                                                                                       \
    X(Bool, mono)                                                                                            \
    X(Float, cutoff) X(Float, resonance) X(Float, env_amt) X(Float, key_track) X(Float, filter_drive)        \
    X(Int, filter_mode)                                                                                      \
    X(Float, f_attack) X(Float, f_decay) X(Float, f_sustain) X(Float, f_release)                             \
    X(Float, a_attack) X(Float, a_decay) X(Float, a_sustain) X(Float, a_release)                             \
    X(Int, lfo1_shape) X(Int, lfo1_dest) X(Int, lfo2_shape) X(Int, lfo2_dest)                                \
    X(Float, lfo1_rate) X(Float, lfo1_depth) X(Float, lfo2_rate) X(Float, lfo2_depth)                        \
    X(Float, tube_drive) X(Float, tube_warmth)                                                               \
    X(Bool, arp_on) X(Bool, arp_latch) X(Bool, arp_sync) X(Bool, arp_pattern)                                \
    X(Int, arp_mode) X(Int, arp_rate) X(Int, arp_oct)                                                        \
    X(Float, arp_gate) X(Float, arp_swing) X(Float, arp_bpm)                                                 \
    X(Bool, fx_od_on) X(Bool, fx_fuzz_on) X(Bool, fx_dly_on) X(Bool, fx_rev_on)                              \
    X(Float, fx_od_drive) X(Float, fx_od_tone) X(Float, fx_fuzz_gain) X(Float, fx_fuzz_level)                \
    X(Float, fx_dly_time) X(Float, fx_dly_fb) X(Float, fx_dly_mix)                                           \
    X(Int, fx_dly_sync)                                                                                      \
    X(Float, fx_rev_size) X(Float, fx_rev_damp) X(Float, fx_rev_mix) X(Float, master_vol)
// clang-format on

namespace engine_param_types
{
using Int = int32_t;
using Rounded = float;
using Float = float;
using Bool = bool;
} // namespace engine_param_types

/** Per-block snapshot of all 68 parameters, one field per parameter ID, in the parameter's own unit.
    Fields start at zero; the processor fills every one from the parameter tree each block. */
struct EngineParams
{
#define MORVEL_DECLARE_ENGINE_FIELD(kind, name) engine_param_types::kind name{};
    MORVEL_ENGINE_PARAM_FIELDS (MORVEL_DECLARE_ENGINE_FIELD)
#undef MORVEL_DECLARE_ENGINE_FIELD
};
} // namespace morvel
