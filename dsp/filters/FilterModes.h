#pragma once

namespace ovra
{

/** The filter modes of the filter bank, as scripts see them in "FilterModes". Each mode names a
    kernel (by its kernel number) and a kernel mode; two modes have no kernel and only change what
    the display shows.
*/
struct FilterModes
{
    enum Mode
    {
        LowPass = 0,
        HighPass,
        LowShelf,
        HighShelf,
        Peak,
        ResoLow,
        StateVariableLP,
        StateVariableHP,
        MoogLP,
        OnePoleLowPass,
        OnePoleHighPass,
        StateVariablePeak,
        StateVariableNotch,
        StateVariableBandPass,
        Allpass,
        LadderFourPoleLP,
        LadderFourPoleHP,
        RingMod,
        numModes
    };

    /** Kernel numbers: the filter bank's index of each kernel. 3 belongs to no kernel. */
    enum Kernel
    {
        MoogKernel = 0,
        LadderKernel = 1,
        StateVariableKernel = 2,
        BiquadKernel = 4,
        OnePoleKernel = 5,
        PhaserKernel = 6,
        RingModKernel = 7,
        NoKernel = 9
    };

    struct Entry
    {
        const char* name;
        int kernel;     ///< NoKernel for the modes that keep the current filters
        int kernelMode;
    };

    static constexpr Entry table[numModes] = {
        { "LowPass",               BiquadKernel,        0 },
        { "HighPass",              BiquadKernel,        1 },
        { "LowShelf",              BiquadKernel,        2 },
        { "HighShelf",             BiquadKernel,        3 },
        { "Peak",                  BiquadKernel,        4 },
        { "ResoLow",               BiquadKernel,        5 },
        { "StateVariableLP",       StateVariableKernel, 0 },
        { "StateVariableHP",       StateVariableKernel, 1 },
        { "MoogLP",                MoogKernel,          0 },
        { "OnePoleLowPass",        OnePoleKernel,       0 },
        { "OnePoleHighPass",       OnePoleKernel,       1 },
        { "StateVariablePeak",     NoKernel,           -1 },
        { "StateVariableNotch",    StateVariableKernel, 3 },
        { "StateVariableBandPass", StateVariableKernel, 2 },
        { "Allpass",               PhaserKernel,        0 },
        { "LadderFourPoleLP",      LadderKernel,        0 },
        { "LadderFourPoleHP",      NoKernel,           -1 },
        { "RingMod",               RingModKernel,       0 },
    };
};

} // namespace ovra
