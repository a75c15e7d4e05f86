#pragma once

#include <cstdint>

namespace morvel
{
/** Which per-note zone a channel's messages belong to. */
enum class MpeZone : uint8_t
{
    none = 0,
    lower = 1,
    upper = 2
};

/** What a channel (0..15) is in the zone layout. */
struct MpeChannelRole
{
    MpeZone zone = MpeZone::none;
    bool master = false;
};

/** The lower zone (master channel 1, members from channel 2 up) and the upper zone (master channel 16,
    members from channel 15 down); a zone without members is off. The zones never overlap: configuring
    one shrinks the other. */
class MpeZoneLayout
{
public:
    static constexpr int lowerMaster = 0, upperMaster = 15; ///< channels, counted from 0
    static constexpr int maxMembers = 15;

    /** The configuration message (RPN 6) on a master channel; on any other channel it changes nothing. */
    void configure (int channel, int members) noexcept
    {
        members = members < 0 ? 0 : (members > maxMembers ? maxMembers : members);
        if (channel == lowerMaster)
        {
            lowerMembers = members;
            if (lowerMembers + upperMembers > maxMembers - 1)
                upperMembers = lowerMembers >= maxMembers - 1 ? 0 : maxMembers - 1 - lowerMembers;
        }
        else if (channel == upperMaster)
        {
            upperMembers = members;
            if (lowerMembers + upperMembers > maxMembers - 1)
                lowerMembers = upperMembers >= maxMembers - 1 ? 0 : maxMembers - 1 - upperMembers;
        }
    }

    MpeChannelRole roleOf (int channel) const noexcept
    {
        if (lowerMembers > 0 && channel >= lowerMaster && channel <= lowerMaster + lowerMembers)
            return {MpeZone::lower, channel == lowerMaster};
        if (upperMembers > 0 && channel <= upperMaster && channel >= upperMaster - upperMembers)
            return {MpeZone::upper, channel == upperMaster};
        return {};
    }

    int members (MpeZone zone) const noexcept
    {
        return zone == MpeZone::lower ? lowerMembers : (zone == MpeZone::upper ? upperMembers : 0);
    }

    /** The layout a receiver starts with: the lower zone with all 15 member channels. */
    int lowerMembers = maxMembers;
    int upperMembers = 0;
};

/** A channel's registered-parameter messages (CC 101, 100, then data entry 6 and 38) read into whole
    values; a non-registered selection (CC 99, 98) or the null parameter ends the selection. */
class RpnReader
{
public:
    struct Value
    {
        int parameter = -1; ///< MSB x 128 + LSB; -1 when the message completed nothing
        int msb = 0, lsb = 0;
    };

    Value controller (int number, int value) noexcept
    {
        switch (number)
        {
        case 101:
            parameterMsb = value;
            dataMsb = -1;
            break;
        case 100:
            parameterLsb = value;
            dataMsb = -1;
            break;
        case 99:
        case 98:
            parameterMsb = parameterLsb = 127;
            break;
        case 6:
            if (selected())
            {
                dataMsb = value;
                return {parameterMsb * 128 + parameterLsb, value, 0};
            }
            break;
        case 38:
            if (selected() && dataMsb >= 0)
                return {parameterMsb * 128 + parameterLsb, dataMsb, value};
            break;
        default:
            break;
        }
        return {};
    }

    static bool isRpnController (int number) noexcept
    {
        return number == 101 || number == 100 || number == 99 || number == 98 || number == 6 || number == 38;
    }

private:
    bool selected() const noexcept { return !(parameterMsb == 127 && parameterLsb == 127); }

    int parameterMsb = 127, parameterLsb = 127, dataMsb = -1;
};
} // namespace morvel
