#pragma once

#include "nodegraph/containers/ControlRateBlock.h"
#include "nodegraph/containers/SplitCopies.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/export/CompiledInnerObjects.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "vq_core/events/OvraEvent.h"
#include "vq_core/events/OvraEventBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vennet
{
/** The compile-time forms of the containers and child wrappers a network is spelled in when it is
    written out as a class: each holds its children by value in a tuple and runs them in the order
    and on the data the run-time container of the same name gives them, so that a network renders
    the same compiled as it does in the graph. Children are DSP objects (their process, processFrame,
    reset, prepare, handleEvent and initialise are called on the concrete type, so they inline) or
    containers of this file.

    Threads: as for the DSP objects: prepare on the preparing thread (never the audio thread),
    process, processFrame, handleEvent and reset on the rendering thread. Only prepare allocates. */
namespace compiled
{
template <class T, class = void>
struct HasReset : std::false_type
{
};
template <class T>
struct HasReset<T, std::void_t<decltype (std::declval<T&>().reset())>> : std::true_type
{
};

template <class T, class = void>
struct HasFrame : std::false_type
{
};
template <class T>
struct HasFrame<T, std::void_t<decltype (std::declval<T&>().processFrame (std::declval<float*>(), 0))>> : std::true_type
{
};

template <class T, class = void>
struct HasEvents : std::false_type
{
};
template <class T>
struct HasEvents<T, std::void_t<decltype (std::declval<T&>().handleEvent (std::declval<ovra::OvraEvent&>()))>> : std::true_type
{
};

template <class T, class = void>
struct HasInitialise : std::false_type
{
};
template <class T>
struct HasInitialise<T, std::void_t<decltype (std::declval<T&>().initialise (std::declval<NodeBase*>()))>> : std::true_type
{
};

/** The channel count a child insists on (fix<N, T>), -1 for one that takes what it is given. */
template <class T, class = void>
struct FixedChannels : std::integral_constant<int, -1>
{
};
template <class T>
struct FixedChannels<T, std::void_t<decltype (T::fixedNumChannels)>> : std::integral_constant<int, T::fixedNumChannels>
{
};

/** Whether a child is bypassed now: for good (skip<T>), or by its parameter (a wrapper that
    answers isBypassed). */
template <class T, class = void>
struct AnswersBypass : std::false_type
{
};
template <class T>
struct AnswersBypass<T, std::void_t<decltype (std::declval<const T&>().isBypassed())>> : std::true_type
{
};

template <class T>
bool isBypassed (const T& t) noexcept
{
    if constexpr (AnswersBypass<T>::value)
        return t.isBypassed();
    else
        return false;
}

template <class T>
void initialise (T& t, NodeBase* n)
{
    if constexpr (HasInitialise<T>::value)
        t.initialise (n);
}

template <class T>
void reset (T& t) noexcept
{
    if constexpr (HasReset<T>::value)
        t.reset();
}

/** As a container prepares a child of the graph: prepare, then reset. */
template <class T>
void prepareAndReset (T& t, PrepareSpecs specs)
{
    t.prepare (specs);
    reset (t);
}

template <class T>
void processFrame (T& t, float* frame, int numChannels) noexcept
{
    if constexpr (HasFrame<T>::value)
        t.processFrame (frame, numChannels);
}

template <class T>
void handleEvent (T& t, ovra::OvraEvent& e)
{
    if constexpr (HasEvents<T>::value)
        t.handleEvent (e);
}

/** The children of a container, held by value, with the loops over them. A container is a DSP
    object without parameters of its own, so that the wrappers of single objects (a dynamic
    bypass, bypass::yes) hold containers too. */
template <class... Nodes>
class ChildTuple : public OvraDspBase
{
public:
    static constexpr int numChildren = (int) sizeof...(Nodes);

    void addParameters (ParameterDataArray&) override {}

    /** The child at I, for the exported lookups of inner objects (FIND_NODE). */
    template <int I>
    auto& get() noexcept
    {
        return std::get<(size_t) I> (children);
    }

    template <class F>
    void forEach (F&& f)
    {
        std::apply ([&] (auto&... c) { (f (c), ...); }, children);
    }

    void initialise (NodeBase* n) override
    {
        forEach ([n] (auto& c) { compiled::initialise (c, n); });
    }

    void reset() noexcept
    {
        forEach ([] (auto& c) { compiled::reset (c); });
    }

    void handleEvent (ovra::OvraEvent& e) override
    {
        forEach ([&] (auto& c) { compiled::handleEvent (c, e); });
    }

protected:
    void prepareChildren (PrepareSpecs specs)
    {
        forEach ([specs] (auto& c) { prepareAndReset (c, specs); });
    }

    std::tuple<Nodes...> children;
};

/** The base of the wrappers around one child: holds it by value, is the DSP object a compiled
    network registers for it (so the child's parameters and node properties appear under the
    wrapper's registered ID), and reaches through to the children of a wrapped container. */
template <class T>
class WrapperOf : public OvraDspBase,
                  public CompiledWrapper
{
public:
    static constexpr bool wrapsObject = std::is_base_of_v<OvraDspBase, T>;

    void addParameters (ParameterDataArray& data) override
    {
        if constexpr (wrapsObject)
            obj.addParameters (data);
    }

    void initialise (NodeBase* n) override { compiled::initialise (obj, n); }
    void handleEvent (ovra::OvraEvent& e) override { compiled::handleEvent (obj, e); }
    void reset() noexcept { compiled::reset (obj); }

    HardcodedNode* asHardcodedNode() override
    {
        if constexpr (wrapsObject)
            return obj.asHardcodedNode();
        else
            return nullptr;
    }

    const OvraDspBase* getWrappedObject() const noexcept override
    {
        if constexpr (wrapsObject)
            return &obj;
        else
            return nullptr;
    }

    template <int I>
    auto& get() noexcept
    {
        return obj.template get<I>();
    }

    T obj;
};
} // namespace compiled

namespace core
{
/** The type of a container without children: passes everything through. */
struct empty
{
    void prepare (PrepareSpecs) {}
    void process (ProcessBlockData&) noexcept {}
    void processFrame (float*, int) noexcept {}
    void reset() noexcept {}
    void handleEvent (ovra::OvraEvent&) {}
};
} // namespace core

namespace container
{
/** Serial: every child processes the block in place, in order. */
template <class... Nodes>
class chain : public compiled::ChildTuple<Nodes...>
{
public:
    void prepare (PrepareSpecs specs) { this->prepareChildren (specs); }

    void process (ProcessBlockData& d) noexcept
    {
        this->forEach ([&] (auto& c) { c.process (d); });
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        this->forEach ([&] (auto& c) { compiled::processFrame (c, frame, numChannels); });
    }
};

/** Parallel on copies: the first child processes the block itself, every other child a copy of
    the input, and the copies are added to the block in child order. */
template <class... Nodes>
class split : public compiled::ChildTuple<Nodes...>
{
public:
    static constexpr int maxChannels = 16;

    void prepare (PrepareSpecs specs)
    {
        this->prepareChildren (specs);
        const int numChannels = 2 * juce::jlimit (0, maxChannels, specs.numChannels);

        if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() < specs.blockSize)
            buffer.setSize (numChannels, specs.blockSize);
    }

    /** A block longer or wider than prepared passes untouched and is counted. A child that is
        bypassed (for good, or by its parameter now) adds nothing, as in the graph. */
    void process (ProcessBlockData& d) noexcept
    {
        SplitCopies copies (buffer, d);

        if (! copies.holdsBlock())
        {
            ++numOversizedBlocks;
            return;
        }

        bool first = true;

        this->forEach ([&] (auto& child)
                       {
                           const bool isFirst = std::exchange (first, false);

                           if (compiled::isBypassed (child))
                               return;

                           if (isFirst)
                               child.process (copies.getInput());
                           else
                               copies.processCopy ([&] (ProcessBlockData& copy) { child.process (copy); });
                       });
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        SplitFrameCopies copies (frame, numChannels);
        bool first = true;

        this->forEach ([&] (auto& child)
                       {
                           if (std::exchange (first, false))
                               compiled::processFrame (child, frame, copies.getNumValues());
                           else
                               copies.processCopy ([&] (float* copy, int n) { compiled::processFrame (child, copy, n); });
                       });
    }

    int getNumOversizedBlocks() const noexcept { return numOversizedBlocks; }

private:
    juce::AudioBuffer<float> buffer;
    int numOversizedBlocks = 0;
};

/** Parallel on channels: each child takes the next fixed number of channels (every child is a
    fix<N, T>, as the writer spells the children of this container); a child whose channels the
    block does not have is left out, channels after the last child pass. */
template <class... Nodes>
class multi : public compiled::ChildTuple<Nodes...>
{
public:
    static_assert (((compiled::FixedChannels<Nodes>::value >= 0) && ...),
                   "every child of container::multi needs its channel count (fix<N, T>)");

    void prepare (PrepareSpecs specs)
    {
        this->forEach ([specs] (auto& c)
                       {
                           auto childSpecs = specs;
                           childSpecs.numChannels = compiled::FixedChannels<std::decay_t<decltype (c)>>::value;
                           compiled::prepareAndReset (c, childSpecs);
                       });
    }

    void process (ProcessBlockData& d) noexcept
    {
        int start = 0;

        this->forEach ([&] (auto& c)
                       {
                           constexpr int count = compiled::FixedChannels<std::decay_t<decltype (c)>>::value;

                           if (start + count <= d.numChannels)
                           {
                               std::array<float*, (size_t) juce::jmax (1, count)> channels {};

                               for (int i = 0; i < count; ++i)
                                   channels[(size_t) i] = d.data[start + i];

                               ProcessBlockData part;
                               part.data = channels.data();
                               part.numChannels = count;
                               part.numSamples = d.numSamples;
                               c.process (part);
                           }

                           start += count;
                       });
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        int start = 0;

        this->forEach ([&] (auto& c)
                       {
                           constexpr int count = compiled::FixedChannels<std::decay_t<decltype (c)>>::value;

                           if (count > 0 && start + count <= numChannels)
                               compiled::processFrame (c, frame + start, count);

                           start += count;
                       });
    }
};

/** The control-rate chain: the children run at one eighth of the rate (prepared with rate / 8 and
    max (1, block size / 8) samples) on a silent one-channel block carrying the input's events,
    for modulation sources that drive parameters; the audio passes unchanged. */
template <class... Nodes>
class modchain : public compiled::ChildTuple<Nodes...>
{
public:
    void prepare (PrepareSpecs specs)
    {
        auto childSpecs = specs;
        childSpecs.sampleRate = specs.sampleRate / ControlRateBlock::divider;
        childSpecs.blockSize = ControlRateBlock::getControlSize (specs.blockSize);
        this->prepareChildren (childSpecs);
        control.setSize (1, childSpecs.blockSize);
    }

    /** A block longer than prepared runs its children on the prepared length only (counted). */
    void process (ProcessBlockData& d) noexcept
    {
        if (! ControlRateBlock::process (control, d, [this] (ProcessBlockData& c) { this->forEach ([&] (auto& child) { child.process (c); }); }))
            ++numOversizedBlocks;
    }

    /** The children run on a silent frame at the first frame after a reset and every eighth. */
    void processFrame (float*, int) noexcept
    {
        if (! ControlRateBlock::isFrameDue (frameCounter))
            return;

        float silent = 0.0f;
        this->forEach ([&] (auto& child) { compiled::processFrame (child, &silent, 1); });
    }

    void reset() noexcept
    {
        compiled::ChildTuple<Nodes...>::reset();
        frameCounter = 0;
    }

    int getNumOversizedBlocks() const noexcept { return numOversizedBlocks; }

private:
    juce::AudioBuffer<float> control;
    int frameCounter = 0;
    int numOversizedBlocks = 0;
};

/** The channels of a block walked in consecutive pieces, in place (at most 16 channels): each
    piece goes as a block of its own, without events. */
class BlockPieces
{
public:
    static constexpr int maxChannels = 16;

    explicit BlockPieces (const ProcessBlockData& d) : numChannels (juce::jlimit (0, maxChannels, d.numChannels))
    {
        for (int c = 0; c < numChannels; ++c)
            channels[(size_t) c] = d.data[c];
    }

    /** Hands the next numSamples samples to f, then moves past them. */
    template <class F>
    void next (int numSamples, F&& f)
    {
        ProcessBlockData piece;
        piece.data = channels.data();
        piece.numChannels = numChannels;
        piece.numSamples = numSamples;
        f (piece);

        for (int c = 0; c < numChannels; ++c)
            channels[(size_t) c] += numSamples;
    }

private:
    std::array<float*, maxChannels> channels {};
    const int numChannels;
};

/** Serial, with each block split at its events: every event reaches the children at its own
    sample (events flagged as ignored are skipped). */
template <class... Nodes>
class midichain : public chain<Nodes...>
{
public:
    void process (ProcessBlockData& d) noexcept
    {
        if (d.eventBuffer == nullptr || d.eventBuffer->isEmpty())
        {
            chain<Nodes...>::process (d);
            return;
        }

        BlockPieces pieces (d);
        auto piece = [&] (int numSamples) { pieces.next (numSamples, [this] (ProcessBlockData& p) { chain<Nodes...>::process (p); }); };

        int position = 0;
        int remaining = d.numSamples;

        for (const auto& e : *d.eventBuffer)
        {
            if (e.isIgnored())
                continue;

            const int timestamp = e.getTimestamp();
            const int n = juce::jmin (timestamp - position, remaining);

            if (n > 0)
            {
                piece (n);
                position = timestamp;
                remaining = juce::jmax (0, remaining - n);
            }

            auto copy = e;
            this->handleEvent (copy);
        }

        if (remaining > 0)
            piece (remaining);
    }
};
/** Serial on pieces of at most N samples: the children are prepared for N and run on
    consecutive pieces of each block, in place; a block shorter than N goes whole (with its
    events), the pieces of a longer one without events. A frame goes as a one-sample block. */
template <int N, class... Nodes>
class fixed_block : public chain<Nodes...>
{
public:
    static_assert (N == 8 || N == 16 || N == 32 || N == 64 || N == 128 || N == 256, "a fixed block of 8 to 256 samples");
    static constexpr int maxChannels = 16;

    void prepare (PrepareSpecs specs)
    {
        specs.blockSize = N;
        chain<Nodes...>::prepare (specs);
    }

    void process (ProcessBlockData& d) noexcept
    {
        if (d.numSamples < N)
        {
            chain<Nodes...>::process (d);
            return;
        }

        BlockPieces pieces (d);

        for (int remaining = d.numSamples; remaining > 0;)
        {
            const int n = juce::jmin (remaining, N);
            pieces.next (n, [this] (ProcessBlockData& p) { chain<Nodes...>::process (p); });
            remaining -= n;
        }
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        std::array<float*, maxChannels> channels {};
        const int n = juce::jlimit (0, maxChannels, numChannels);

        for (int c = 0; c < n; ++c)
            channels[(size_t) c] = frame + c;

        ProcessBlockData d;
        d.data = channels.data();
        d.numChannels = n;
        d.numSamples = 1;
        process (d);
    }
};

template <class... Nodes>
using fix8_block = fixed_block<8, Nodes...>;
template <class... Nodes>
using fix16_block = fixed_block<16, Nodes...>;
template <class... Nodes>
using fix32_block = fixed_block<32, Nodes...>;
template <class... Nodes>
using fix64_block = fixed_block<64, Nodes...>;
template <class... Nodes>
using fix128_block = fixed_block<128, Nodes...>;
template <class... Nodes>
using fix256_block = fixed_block<256, Nodes...>;

/** Frame by frame on exactly N values (N = 0: as many as the block has, at most 16): the children
    are prepared for one sample and each frame goes through every child's frame path in order.
    A block with fewer channels than N gives the children zeros for the missing values and
    throws their results away; channels beyond N pass. */
template <int N, class... Nodes>
class frame_block : public chain<Nodes...>
{
public:
    static constexpr int maxChannels = 16;

    void prepare (PrepareSpecs specs)
    {
        specs.blockSize = 1;
        chain<Nodes...>::prepare (specs);
    }

    void process (ProcessBlockData& d) noexcept
    {
        const int given = juce::jlimit (0, maxChannels, d.numChannels);
        const int width = N > 0 ? N : given;
        const int used = juce::jmin (width, given);
        std::array<float, maxChannels> frame {};

        for (int i = 0; i < d.numSamples; ++i)
        {
            for (int c = 0; c < width; ++c)
                frame[(size_t) c] = c < used ? d.data[c][i] : 0.0f;

            chain<Nodes...>::processFrame (frame.data(), width);

            for (int c = 0; c < used; ++c)
                d.data[c][i] = frame[(size_t) c];
        }
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        const int n = juce::jlimit (0, maxChannels, numChannels);
        const int width = N > 0 ? N : n;

        if (n >= width)
        {
            chain<Nodes...>::processFrame (frame, width);
            return;
        }

        std::array<float, maxChannels> copy {};
        std::copy (frame, frame + n, copy.begin());
        chain<Nodes...>::processFrame (copy.data(), width);
        std::copy (copy.begin(), copy.begin() + n, frame);
    }
};

template <class... Nodes>
using frame1_block = frame_block<1, Nodes...>;
template <class... Nodes>
using frame2_block = frame_block<2, Nodes...>;
template <class... Nodes>
using framex_block = frame_block<0, Nodes...>;
} // namespace container

/** A child that the network holds to a channel count: prepared for N channels and run on the
    first N channels of what it is given (all of them when there are fewer). */
template <int N, class T>
class fix : public compiled::WrapperOf<T>
{
public:
    static constexpr int fixedNumChannels = N;

    void prepare (PrepareSpecs specs)
    {
        specs.numChannels = N;
        this->obj.prepare (specs);
    }

    void process (ProcessBlockData& d) noexcept
    {
        auto part = d;
        part.numChannels = juce::jmin (N, d.numChannels);
        this->obj.process (part);
    }

    void processFrame (float* frame, int numChannels) noexcept { compiled::processFrame (this->obj, frame, juce::jmin (N, numChannels)); }

    bool isBypassed() const noexcept { return compiled::isBypassed (this->obj); }
};

/** A child that is bypassed for good: it is built and prepared (its parameters exist), never run. */
template <class T>
class skip : public compiled::WrapperOf<T>
{
public:
    static constexpr bool isBypassed() noexcept { return true; }

    void prepare (PrepareSpecs specs) { this->obj.prepare (specs); }
    void process (ProcessBlockData&) noexcept {}
    void processFrame (float*, int) noexcept {}
};
} // namespace vennet
