#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_modules/nodes/stk/RateScope.h"
#include "vq_modules/nodes/stk/SampleRateWrapper.h"
#include "vq_modules/nodes/stk/StkParameters.h"

#include <array>
#include <atomic>
#include <cmath>

namespace stk
{
/** The DSP object that runs one class of the synthesis toolkit in a node: one object per voice
    (NumVoices 1, or 256 for a polyphonic network), made in place in its voice slot, with the
    parameter set of HelperType. NumChannels is the number of per-voice object sets (1: one object
    per voice).

    The objects are made when the wrapper is built (at the toolkit's rate as it is then) and made
    again, cleared and given every stored parameter value on each prepare, at the prepared rate;
    the toolkit's own rate is put back after each call section (RateScope). The current voice is
    the low eight bits of the prepared voice index (-1 selects voice 255), voice 0 without one.
    A reset and each setter reach the current voice only while a voice renders on a thread other
    than the message thread; otherwise every voice (voice 0 alone without a voice index, which
    until the first prepare is the wrapper's own -1, so that values then reach every voice).

    Threads: built and prepared by the thread that builds or prepares the network; blocks,
    frames and events on the rendering thread; setters and resets on any thread. Every touch of
    an object, of the voices' amplitudes and of the stored values happens inside one RateScope
    section, which serialises them across threads and networks. Blocks, frames, events and
    setters never allocate; making objects (construction and prepare) does. */
template <class HelperType, size_t ObjectSize, class StkType, int NumChannels, int NumVoices>
class WrapperBase : public vennet::OvraDspBase
{
public:
    static_assert (NumChannels >= 1, "one object set at least");
    static_assert (HelperType::numParameters <= 8, "eight stored values");

    using Helper = HelperType;
    using Slot = SampleRateWrapper<StkType, ObjectSize>;
    using Voices = vennet::PerVoiceData<Slot, NumVoices>;

    static constexpr int numVoices = NumVoices;
    static constexpr int numParameters = HelperType::numParameters;

    static juce::Identifier getStaticId() { return HelperType::getNodeId(); }

    WrapperBase()
    {
        {
            const RateScope scope;
            sampleRate = RateScope::getLibraryRate();
        }

        // Until the first prepare the wrapper's own -1 is the voice index: every slot is made,
        // and values reach every voice.
        for (auto& v : objects)
            v.prepare (&fallbackVoiceIndex);

        makeObjects();
        reset();

        for (int k = 0; k < numParameters; ++k)
            setParameter (k, parameterValues[(size_t) k]);
    }

    ~WrapperBase() override
    {
        for (auto& v : objects)
        {
            for (int i = 0; i < NumVoices; ++i)
            {
                const RateScope scope;
                v[i].destroy();
            }
        }
    }

    // ------------------------------------------------------------------------------ node interface

    void addParameters (vennet::ParameterDataArray& data) override
    {
        for (int k = 0; k < numParameters; ++k)
        {
            auto p = HelperType::getDefinition (k);
            p.setCallback ([this, k] (double v) { setParameter (k, v); });
            data.add (std::move (p));
        }
    }

    /** Makes every object again at the prepared rate (the slots the previous voice index
        reaches), takes the new voice index, clears the objects and sends every stored value
        again. Under the network lock, never on the audio thread. */
    void prepare (vennet::PrepareSpecs specs) override
    {
        {
            const RateScope scope;
            sampleRate = std::isfinite (specs.sampleRate) && specs.sampleRate > 0.0 ? specs.sampleRate : RateScope::getLibraryRate();
        }

        for (auto& v : objects)
        {
            v.forEachSlot ([this] (Slot& s)
                           {
                               const RateScope scope;
                               s.destroy();
                           });
        }

        makeObjects();

        for (auto& v : objects)
            v.prepare (specs.voiceIndex);

        reset();

        for (int k = 0; k < numParameters; ++k)
            setParameter (k, getStoredValue (k));
    }

    bool isPolyphonic() const override { return NumVoices == 256; }

    // ------------------------------------------------------------------------------ parameters

    /** The setter of parameter k (0 to numParameters - 1; others change nothing): stores the
        value, then applies it to the voices the calling thread reaches. A value that is not
        finite changes nothing (the node holds infinities at the range before they come here).
        Any thread. */
    void setParameter (int k, double v) noexcept
    {
        if (k < 0 || k >= numParameters || ! std::isfinite (v))
            return;

        RateScope scope;
        scope.makeCurrent (sampleRate);
        parameterValues[(size_t) k] = v;

        for (auto& voices : objects)
        {
            voices.forCurrentOrAll ([k, v] (Slot& s)
                                    {
                                        if (s.object != nullptr)
                                            HelperType::apply (*s.object, helper::VoiceState { s.noteOffAmplitude, s.sampleRate }, k, v);
                                    });
        }
    }

    // ------------------------------------------------------------------------------ rendering

    /** Clears the objects of the voices the calling thread reaches. Any thread. */
    void reset() noexcept
    {
        RateScope scope;
        scope.makeCurrent (sampleRate);

        for (auto& voices : objects)
        {
            voices.forCurrentOrAll ([] (Slot& s)
                                    {
                                        if (s.object != nullptr)
                                            s.object->clear();
                                    });
        }
    }

    /** One block in place with the current voice's object. Fewer than two channels leave the
        two-channel kinds as they are, no channel the others. Rendering thread. */
    void process (vennet::ProcessBlockData& d) noexcept
    {
        if (d.numSamples <= 0 || d.data == nullptr || d.numChannels < minimumChannels())
            return;

        RateScope scope;
        scope.makeCurrent (sampleRate);

        if (auto* o = getCurrentSlot (0).object)
            processSamples (*o, d.data[0], minimumChannels() > 1 ? d.data[1] : nullptr, d.numSamples);
    }

    /** One frame in place, by the same rule. Rendering thread. */
    void processFrame (float* frame, int numChannels) noexcept
    {
        if (frame == nullptr || numChannels < minimumChannels())
            return;

        RateScope scope;
        scope.makeCurrent (sampleRate);

        if (auto* o = getCurrentSlot (0).object)
            processSamples (*o, frame, minimumChannels() > 1 ? frame + 1 : nullptr, 1);
    }

    // ------------------------------------------------------------------------------ inspection

    /** The slot of a voice (its low eight bits) in an object set; tests look into the objects
        (while nothing renders). */
    Slot& getSlot (int voice, int channel = 0) noexcept { return objects[(size_t) channel][voice]; }

    /** The slot the voice index selects now. */
    Slot& getCurrentSlot (int channel = 0) noexcept
    {
        auto& voices = objects[(size_t) channel];
        const auto* source = voices.getVoiceIndexSource();
        return source == nullptr ? voices[0] : voices[source->load (std::memory_order_relaxed)];
    }

    const std::atomic<int>* getVoiceIndexSource() const noexcept { return objects[0].getVoiceIndexSource(); }
    double getSampleRate() const noexcept { return sampleRate; }

    /** The last value of parameter k that reached the setter. */
    double getStoredValue (int k) const noexcept
    {
        return k >= 0 && k < numParameters ? parameterValues[(size_t) k] : 0.0;
    }

protected:
    static constexpr int minimumChannels() noexcept
    {
        return HelperType::processing == helper::Processing::sharedFilter || HelperType::processing == helper::Processing::stereoEffect ? 2 : 1;
    }

    /** Makes an object in each slot the voice index reaches, one section each. */
    void makeObjects()
    {
        for (auto& v : objects)
        {
            v.forEachSlot ([this] (Slot& s)
                           {
                               RateScope scope;
                               scope.makeCurrent (sampleRate);
                               s.destroy();
                               s.setObject (HelperType::make (s.storage), RateScope::getLibraryRate());
                           });
        }
    }

    static void processSamples (StkType& o, float* x0, float* x1, int numSamples) noexcept
    {
        using helper::Processing;

        if constexpr (HelperType::processing == Processing::oneChannelEffect)
        {
            for (int i = 0; i < numSamples; ++i)
                x0[i] = (float) o.tick ((double) x0[i]);
        }
        else if constexpr (HelperType::processing == Processing::sharedFilter)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                x0[i] = (float) o.tick ((double) x0[i]);
                x1[i] = (float) o.tick ((double) x1[i]);
            }
        }
        else if constexpr (HelperType::processing == Processing::stereoEffect)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                x0[i] = (float) o.tick ((double) x0[i], 0);
                x1[i] = (float) o.tick ((double) x1[i], 1);
            }
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
                x0[i] = (float) ((double) x0[i] + HelperType::tick (o));
        }
    }

    std::array<double, 8> parameterValues {};
    std::atomic<int> fallbackVoiceIndex { -1 };
    double sampleRate = 0.0;
    std::array<Voices, (size_t) NumChannels> objects;

    JUCE_DECLARE_NON_COPYABLE (WrapperBase)
};

/** A toolkit effect (delays, formant filter, chorus, reverbs): a wrapper with no events. */
template <class HelperType, size_t ObjectSize, class StkType, int NumChannels, int NumVoices>
class EffectWrapper : public WrapperBase<HelperType, ObjectSize, StkType, NumChannels, NumVoices>
{
};

/** A toolkit instrument (plucked string, guitar): a note-on plays the current voice's object at
    the event's frequency with velocity / 127, a note-off releases it with the amplitude the
    voice's "Release" left; other events are ignored. Channel, note number and event id are not
    compared. Rendering thread. */
template <class HelperType, size_t ObjectSize, class StkType, int NumChannels, int NumVoices>
class InstrumentWrapper : public WrapperBase<HelperType, ObjectSize, StkType, NumChannels, NumVoices>
{
public:
    void handleEvent (ovra::OvraEvent& e) override
    {
        if (! e.isNoteOn() && ! e.isNoteOff())
            return;

        RateScope scope;
        scope.makeCurrent (this->sampleRate);
        auto& slot = this->getCurrentSlot (0);

        if (slot.object == nullptr)
            return;

        if (e.isNoteOn())
        {
            const auto amplitude = (float) e.getVelocity() / 127.0f;
            HelperType::noteOn (*slot.object, e.getFrequency(), (double) amplitude);
        }
        else
        {
            HelperType::noteOff (*slot.object, (double) slot.noteOffAmplitude);
        }
    }
};
} // namespace stk
