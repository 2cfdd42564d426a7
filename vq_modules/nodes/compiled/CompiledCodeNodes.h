#pragma once

// The code node written out as C++: the class text pastes the node's code inside a struct that
// derives from jit_base, so the code's globals become members and its functions member
// functions. jit_base gives the code the language's types and maths under the names the
// language uses (block, span, dyn, wrap, Math, OvraEvent) with the language's rules where C++'s
// differ: a wrap holds its value by floor modulo, its division and remainder by 0 (and by -1)
// give 0, Math's max and min answer as the compiled code's inlined forms do (and differ from
// std::max for NaN and signed zeros), abs clears the sign bit. hardcoded_jit runs the struct as
// the code node runs its compiled callbacks: the block and frame modes the text names, one
// struct per voice, the set functions as parameters 0 to 1.
//
// What C++ does not let a prelude change stays C++: division and remainder of plain ints (not
// wraps) by 0, a float remainder, and the promotions of mixed float and double arithmetic. The
// export refuses a node whose code divides ints by a value that may be 0 or takes a float
// remainder (JitNodeBase::whyNotExportable); code meant for export keeps to float literals next
// to floats ("0.5f").

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_core/events/OvraEvent.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace vennet
{
/** The base of a code node's struct: the language's types and maths. */
struct jit_base
{
    /** The callback modes (SET_OVRA_FRAME_CALLBACK, SET_OVRA_BLOCK_CALLBACK). */
    enum CallbackMode
    {
        Channel = 0,
        Frame,
        Sample,
        Inactive = -1
    };

    using OvraEvent = ovra::OvraEvent;

    virtual ~jit_base() = default;

    /** The code node's tree the struct was written from (the class text overrides it). */
    virtual juce::String getSnippetText() const { return {}; }

    /** A view of floats: a channel or a frame. */
    struct block
    {
        block() = default;
        block (float* d, int n) noexcept : data (d), numElements (n) {}

        float& operator[] (int i) const noexcept { return data[i]; }
        int size() const noexcept { return numElements; }
        float* begin() const noexcept { return data; }
        float* end() const noexcept { return data + numElements; }

        float* data = nullptr;
        int numElements = 0;
    };

    /** A fixed array, zeros until written. */
    template <typename T, int N>
    struct span
    {
        T& operator[] (int i) noexcept { return data[i]; }
        const T& operator[] (int i) const noexcept { return data[i]; }
        T* begin() noexcept { return data; }
        T* end() noexcept { return data + N; }
        const T* begin() const noexcept { return data; }
        const T* end() const noexcept { return data + N; }
        static constexpr int size() noexcept { return N; }

        T data[N] {};
    };

    /** A view of a span's elements (bound by assigning the span), as the language's dyn. */
    template <typename T>
    struct dyn
    {
        dyn() = default;

        template <int N>
        dyn (span<T, N>& s) noexcept : data (s.data), numElements (N) {}

        T& operator[] (int i) const noexcept { return data[i]; }
        int size() const noexcept { return numElements; }
        T* begin() const noexcept { return data; }
        T* end() const noexcept { return data + numElements; }

        T* data = nullptr;
        int numElements = 0;
    };

    /** An index held to 0 .. N - 1 by floor modulo after every change. */
    template <int N>
    struct wrap
    {
        static_assert (N > 0, "a wrap of at least one value");

        static int fold (int v) noexcept
        {
            const int r = v % N;
            return r < 0 ? r + N : r;
        }

        // The language's int arithmetic wraps around; division and remainder by 0 or -1 give 0.
        static int add (int a, int b) noexcept { return (int) ((unsigned) a + (unsigned) b); }
        static int sub (int a, int b) noexcept { return (int) ((unsigned) a - (unsigned) b); }
        static int mul (int a, int b) noexcept { return (int) ((unsigned) a * (unsigned) b); }
        static int div (int a, int b) noexcept { return b == 0 ? 0 : (b == -1 ? (int) (0u - (unsigned) a) : a / b); }
        static int mod (int a, int b) noexcept { return (b == 0 || b == -1) ? 0 : a % b; }

        wrap() = default;
        wrap (int v) noexcept : value (fold (v)) {}

        wrap& operator= (int v) noexcept { value = fold (v); return *this; }
        wrap& operator+= (int v) noexcept { value = fold (add (value, v)); return *this; }
        wrap& operator-= (int v) noexcept { value = fold (sub (value, v)); return *this; }
        wrap& operator*= (int v) noexcept { value = fold (mul (value, v)); return *this; }
        wrap& operator/= (int v) noexcept { value = fold (div (value, v)); return *this; }
        wrap& operator%= (int v) noexcept { value = fold (mod (value, v)); return *this; }
        wrap& operator++() noexcept { return *this += 1; }
        wrap& operator--() noexcept { return *this -= 1; }
        int operator++ (int) noexcept { const int old = value; *this += 1; return old; }
        int operator-- (int) noexcept { const int old = value; *this -= 1; return old; }

        operator int() const noexcept { return value; }

        int value = 0;
    };

    /** The language's Math: library routines of the argument's type, and the inlined forms of
        abs, min, max and range. */
    struct MathFunctions
    {
        static constexpr double PI = 3.141592653589793;
        static constexpr double E = 2.718281828459045;
        static constexpr double SQRT2 = 1.4142135623730951;
        static constexpr double FORTYTWO = 42.0;

#define OVRA_JIT_MATH_ROUTINE(name)                                     \
    float name (float x) const noexcept { return std::name (x); }     \
    double name (double x) const noexcept { return std::name (x); }

        OVRA_JIT_MATH_ROUTINE (sin)
        OVRA_JIT_MATH_ROUTINE (asin)
        OVRA_JIT_MATH_ROUTINE (cos)
        OVRA_JIT_MATH_ROUTINE (acos)
        OVRA_JIT_MATH_ROUTINE (sinh)
        OVRA_JIT_MATH_ROUTINE (cosh)
        OVRA_JIT_MATH_ROUTINE (tan)
        OVRA_JIT_MATH_ROUTINE (tanh)
        OVRA_JIT_MATH_ROUTINE (atan)
        OVRA_JIT_MATH_ROUTINE (atanh)
        OVRA_JIT_MATH_ROUTINE (log)
        OVRA_JIT_MATH_ROUTINE (log10)
        OVRA_JIT_MATH_ROUTINE (exp)
        OVRA_JIT_MATH_ROUTINE (sqrt)
        OVRA_JIT_MATH_ROUTINE (ceil)
        OVRA_JIT_MATH_ROUTINE (floor)
        OVRA_JIT_MATH_ROUTINE (round)
#undef OVRA_JIT_MATH_ROUTINE

        template <typename T>
        static T sqr (T x) noexcept { return x * x; }
        float pow (float b, float e) const noexcept { return std::pow (b, e); }
        double pow (double b, double e) const noexcept { return std::pow (b, e); }
        float fmod (float a, float b) const noexcept { return std::fmod (a, b); }
        double fmod (double a, double b) const noexcept { return std::fmod (a, b); }

        template <typename T>
        static T db2gain (T x) noexcept { return x > T (-100) ? std::pow (T (10), x * T (0.05)) : T (0); }
        template <typename T>
        static T gain2db (T x) noexcept { return x > T (0) ? std::max (std::log10 (x) * T (20), T (-100)) : T (-100); }
        template <typename T>
        static T map (T x, T lower, T upper) noexcept { return (upper - lower) * x + lower; }
        template <typename T>
        static T sign (T x) noexcept { return x > T (0) ? T (1) : T (-1); }

        float abs (float x) const noexcept { return std::fabs (x); }
        double abs (double x) const noexcept { return std::fabs (x); }
        float max (float a, float b) const noexcept { return a > b ? a : b; }
        double max (double a, double b) const noexcept { return a > b ? a : b; }
        int max (int a, int b) const noexcept { return a < b ? b : a; }
        float min (float a, float b) const noexcept { return a < b ? a : b; }
        double min (double a, double b) const noexcept { return a < b ? a : b; }
        int min (int a, int b) const noexcept { return b < a ? b : a; }
        float range (float x, float lo, float hi) const noexcept { return min (max (x, lo), hi); }
        double range (double x, double lo, double hi) const noexcept { return min (max (x, lo), hi); }
    };

    static constexpr MathFunctions Math {};
};

namespace compiled
{
template <class T, class = void>
struct HasJitPrepare : std::false_type
{
};
template <class T>
struct HasJitPrepare<T, std::void_t<decltype (std::declval<T&>().prepare (0.0, 0, 0))>> : std::true_type
{
};

template <class T, class = void>
struct HasJitReset : std::false_type
{
};
template <class T>
struct HasJitReset<T, std::void_t<decltype (std::declval<T&>().reset())>> : std::true_type
{
};

template <class T, class = void>
struct HasJitEvent : std::false_type
{
};
template <class T>
struct HasJitEvent<T, std::void_t<decltype (std::declval<T&>().handleEvent (std::declval<ovra::OvraEvent&>()))>> : std::true_type
{
};
} // namespace compiled

/** The DSP object of an exported code node: one struct T per voice (NV 1 or 256), run by the
    block and frame modes the class text names, with one parameter (0 to 1, default 0) per set
    function the text lists. Threads: as every DSP object; nothing here allocates after
    construction. */
template <class T, int NV>
class hardcoded_jit : public OvraDspBase
{
public:
    static_assert (NV == 1 || NV == 256, "one voice or the 256 of a polyphonic network");
    static constexpr int NumVoices = NV;
    static constexpr int maxParameters = 13;
    static constexpr int maxFrameChannels = ProcessBlockData::maxFrameChannels;

    static juce::Identifier getStaticId() { return T::getStaticId(); }
    bool isPolyphonic() const override { return NV > 1; }

    void addParameters (ParameterDataArray& data) override
    {
        const auto names = T::getParameterNames();

        for (int i = 0; i < juce::jmin (names.size(), maxParameters); ++i)
        {
            ParameterData p (names[i], juce::NormalisableRange<double> (0.0, 1.0));
            p.setDefaultValue (0.0);
            p.setCallback ([this, i] (double v) { voices.forCurrentOrAll ([i, v] (T& t) { t.setParameter (i, v); }); });
            p.convertsNormalisedInput = true;
            data.add (std::move (p));
        }
    }

    /** Every voice's prepare, then its reset, as a code node prepares its compiled voices (only
        with a positive finite rate, block size and channel count). */
    void prepare (PrepareSpecs specs) override
    {
        voices.prepare (specs.voiceIndex);

        if (! (std::isfinite (specs.sampleRate) && specs.sampleRate > 0.0 && specs.blockSize > 0 && specs.numChannels > 0))
            return;

        voices.forEachSlot ([specs] (T& t)
                            {
                                if constexpr (compiled::HasJitPrepare<T>::value)
                                    t.prepare (specs.sampleRate, specs.blockSize, specs.numChannels);

                                if constexpr (compiled::HasJitReset<T>::value)
                                    t.reset();
                            });
    }

    void reset() noexcept
    {
        if constexpr (compiled::HasJitReset<T>::value)
            voices.forCurrentOrAll ([] (T& t) { t.reset(); });
    }

    void handleEvent (ovra::OvraEvent& e) override
    {
        if constexpr (compiled::HasJitEvent<T>::value)
        {
            if (! voices.isMonophonicOrInsideVoiceRendering())
                return;

            auto copy = e;
            voices.get().handleEvent (copy);
        }
    }

    void process (ProcessBlockData& d) noexcept
    {
        if (d.data == nullptr || d.numSamples <= 0 || d.numChannels <= 0)
            return;

        auto& t = voices.get();

        if constexpr (T::blockCallback == jit_base::Channel)
        {
            for (int ch = 0; ch < d.numChannels; ++ch)
                t.processChannel (jit_base::block (d.data[ch], d.numSamples), ch);
        }
        else if constexpr (T::blockCallback == jit_base::Frame)
        {
            auto cursor = d.toFrameCursor();
            float frame[maxFrameChannels] {};

            for (int i = 0; i < d.numSamples; ++i)
            {
                cursor.read (frame);
                t.processFrame (jit_base::block (frame, cursor.numChannels));
                cursor.write (frame);
            }
        }
        else if constexpr (T::blockCallback == jit_base::Sample)
        {
            for (int ch = 0; ch < d.numChannels; ++ch)
                for (int i = 0; i < d.numSamples; ++i)
                    d.data[ch][i] = t.processSample (d.data[ch][i]);
        }
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        if (frame == nullptr || numChannels <= 0)
            return;

        const int n = juce::jmin (numChannels, maxFrameChannels);
        auto& t = voices.get();

        if constexpr (T::frameCallback == jit_base::Frame)
        {
            t.processFrame (jit_base::block (frame, n));
        }
        else if constexpr (T::frameCallback == jit_base::Sample)
        {
            for (int ch = 0; ch < n; ++ch)
                frame[ch] = t.processSample (frame[ch]);
        }
        else if constexpr (T::frameCallback == jit_base::Channel)
        {
            for (int ch = 0; ch < n; ++ch)
                t.processChannel (jit_base::block (frame + ch, 1), ch);
        }
    }

private:
    PerVoiceData<T, NV> voices;
};
} // namespace vennet

/** The callback modes of a code node's struct. */
#define SET_OVRA_FRAME_CALLBACK(mode) static constexpr int frameCallback = (int) mode
#define SET_OVRA_BLOCK_CALLBACK(mode) static constexpr int blockCallback = (int) mode
