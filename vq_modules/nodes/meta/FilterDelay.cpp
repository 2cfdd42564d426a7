/*
 * Builds the network's inner objects, ties its six outer parameters to theirs and runs the audio
 * through them. addParameters registers the objects under ids, and the defaults, properties and
 * parameter targets that follow refer to those ids. A block or frame first passes the switches and
 * the gain on its own channels, then goes through the loop as frames of two floats. The tempo step
 * sits between the two stages, so a new delay time arrives before the loop runs. Both entry points
 * share processLoop; the tempo is asked once per block in one and once per frame in the other.
 */
#include "vq_modules/nodes/meta/FilterDelay.h"

#include "pools/ValueTreeConverters.h"
#include "vq_modules/nodes/meta/NetworkSnippets.h"

namespace vennet::meta::filter_delay_impl
{
// Members stand in the order the signal meets them. registerNode and the modulation output receive
// their raw addresses, so they must stay where they are while the network uses them.
struct instance::Objects : hardcoded_pimpl::Implementation
{
    Switch leftOnly, stereo, rightOnly;
    TempoSync tempoSync;
    core::gain_impl<1> gain;
    routing::ReceiveNode receive;
    width_bandpass_impl::instance bandpass;
    core::fix_delay delay;
    routing::SendNode send;
};

instance::instance() { pimpl = std::make_unique<Objects>(); }

instance::Objects& instance::objects() const noexcept { return implementationAs<Objects>(); }

instance::Switch& instance::getLeftOnly() noexcept { return objects().leftOnly; }
instance::Switch& instance::getStereo() noexcept { return objects().stereo; }
instance::Switch& instance::getRightOnly() noexcept { return objects().rightOnly; }
instance::TempoSync& instance::getTempoSync() noexcept { return objects().tempoSync; }
core::gain_impl<1>& instance::getGain() noexcept { return objects().gain; }
routing::ReceiveNode& instance::getReceive() noexcept { return objects().receive; }
width_bandpass_impl::instance& instance::getBandpass() noexcept { return objects().bandpass; }
core::fix_delay& instance::getDelay() noexcept { return objects().delay; }
routing::SendNode& instance::getSend() noexcept { return objects().send; }

// The text for (0, -1) keeps source 0 on output 0 and drops source 1.
juce::String instance::createRoutingText (int left, int right)
{
    juce::ValueTree t ("RoutingMatrix");
    t.setProperty ("NumSourceChannels", 2, nullptr);
    t.setProperty ("Channel0", left, nullptr);
    t.setProperty ("Send0", -1, nullptr);
    t.setProperty ("Channel1", right, nullptr);
    t.setProperty ("Send1", -1, nullptr);
    return ovra::ValueTreeConverters::convertValueTreeToBase64 (t);
}

namespace
{
/** A parameter of the network with its range and default. */
ParameterData makeParameter (const char* id, juce::NormalisableRange<double> range, double defaultValue)
{
    ParameterData p (id, range);
    p.setDefaultValue (defaultValue);
    return p;
}

/** Whether the raw value lies in the target's own range taken as [min, max). */
bool isInside (double v, const juce::NormalisableRange<double>& r) noexcept
{
    // The end is excluded so that neighbouring ranges never both match: 2.0 lies in [2, 3) but not
    // in [1, 2). NaN lies in none.
    return v >= r.start && v < juce::jmax (r.start, r.end);
}

// Sends the default through the callback, so the inner objects start in step with the outer
// parameter. The call has to come before the move, which leaves p without its contents.
void finish (ParameterDataArray& data, ParameterData p)
{
    p.callback (p.defaultValue);
    data.add (std::move (p));
}
} // namespace

void instance::addParameters (ParameterDataArray& data)
{
    auto& o = objects();

    registerNode (&o.leftOnly, "left_only");
    registerNode (&o.stereo, "stereo");
    registerNode (&o.rightOnly, "right_only");
    registerNode (&o.tempoSync, "tempo_sync2");
    registerNode (&o.gain, "gain2");
    registerNode (&o.receive, "dly_fb_out");
    registerNode (&o.bandpass, "width_bandpass");
    registerNode (&o.delay, "fix_delay");
    registerNode (&o.send, "dly_fb_in");

    setParameterDefault ("tempo_sync2.Tempo", 11.0);
    setParameterDefault ("tempo_sync2.Multiplier", 4.0);
    setParameterDefault ("gain2.Gain", 0.0);
    setParameterDefault ("gain2.Smoothing", 20.0);
    setParameterDefault ("dly_fb_out.Feedback", 0.41);
    setParameterDefault ("width_bandpass.Frequency", 8811.2);
    setParameterDefault ("width_bandpass.Width", 0.58);
    setParameterDefault ("width_bandpass.Smoothing", 0.0);
    setParameterDefault ("fix_delay.DelayTime", 500.0);
    setParameterDefault ("fix_delay.FadeTime", 598.0);

    setNodeProperty ("left_only.EmbeddedData", createRoutingText (0, -1), false);
    setNodeProperty ("stereo.EmbeddedData", createRoutingText (0, 1), false);
    setNodeProperty ("right_only.EmbeddedData", createRoutingText (-1, 1), false);
    setNodeProperty ("gain2.ResetValue", "0", false);
    setNodeProperty ("gain2.UseResetValue", "0", false);
    setNodeProperty ("dly_fb_out.AddToSignal", "1", false);
    // The send names the receive by the id registered above; this link closes the feedback loop.
    setNodeProperty ("dly_fb_in.Connection", "dly_fb_out", false);

    // The tempo's time in milliseconds is the delay time as it is.
    const auto delayTime = getParameter ("fix_delay.DelayTime", { 0.0, 1000.0, 0.1, 0.30103 });
    // The handle is captured by value because the local one is gone by the time step calls this.
    // The value goes past the range, so the skew above does not bend it.
    setInternalModulationParameter (&o.tempoSync, [delayTime] (double v) { delayTime.callUnscaled (v); });

    {
        auto p = makeParameter ("Channel", { 0.0, 2.999, 0.01, 1.0 }, 1.46);
        const auto left = getParameter ("left_only.Bypassed", { 0.0, 1.0, 0.5, 1.0 });
        const auto both = getParameter ("stereo.Bypassed", { 1.0, 2.0, 0.5, 1.0 });
        const auto right = getParameter ("right_only.Bypassed", { 2.0, 3.0, 0.5, 1.0 });

        // The three target ranges act as selectors here, not as scales: the switch whose range
        // holds v gets 0 (runs), the others get 1 (skipped). The default 1.46 lies in [1, 2), so
        // only the stereo matrix runs. The parameter ends at 2.999 because 3.0 would lie in none
        // and bypass all three.
        p.setCallback ([left, both, right] (double v)
                       {
                           for (const auto* target : { &left, &both, &right })
                               target->callUnscaled (isInside (v, target->range) ? 0.0 : 1.0);
                       });
        finish (data, std::move (p));
    }

    {
        auto p = makeParameter ("Feedback", { 0.0, 1.0, 0.01, 1.0 }, 0.41);
        const auto feedback = getParameter ("dly_fb_out.Feedback", { 0.0, 1.0, 0.01, 1.0 });
        p.setCallback ([feedback] (double v) { feedback (v); });
        finish (data, std::move (p));
    }

    {
        auto p = makeParameter ("Time", { 1.0, 16.0, 1.0, 1.0 }, 4.0);
        const auto multiplier = getParameter ("tempo_sync2.Multiplier", { 1.0, 16.0, 1.0, 1.0 });
        const auto range = p.range;
        // The target expects 0 to 1, so the value is normalised first: 4 becomes (4 - 1) / 15 =
        // 0.2, which the target's equal range turns back into 4. The limit holds stray values at 1
        // or 16.
        p.setCallback ([multiplier, range] (double v) { multiplier (range.convertTo0to1 (juce::jlimit (range.start, range.end, v))); });
        finish (data, std::move (p));
    }

    {
        auto p = makeParameter ("Frequency", { 0.0, 1.0, 0.01, 1.0 }, 0.44);
        const auto frequency = getParameter ("width_bandpass.Frequency", { 20.0, 20000.0, 0.1, 1.0 });
        // Already 0 to 1, so it goes on as it is; 0.44 gives 20 + 0.44 * 19980 = 8811.2, the inner
        // default set above.
        p.setCallback ([frequency] (double v) { frequency (v); });
        finish (data, std::move (p));
    }

    {
        auto p = makeParameter ("Width", { 0.0, 1.0, 0.01, 1.0 }, 0.58);
        const auto width = getParameter ("width_bandpass.Width", { 0.0, 1.0, 0.01, 1.0 });
        p.setCallback ([width] (double v) { width (v); });
        finish (data, std::move (p));
    }

    {
        auto p = makeParameter ("Input", { 0.0, 1.0, 0.01, 1.0 }, 1.0);
        const auto gain = getParameter ("gain2.Gain", { -100.0, 0.0, 0.1, 5.42227 });
        // The skew spreads the upper levels over most of the travel: 1.0 gives 0 dB, 0.5 about -12
        // dB and 0.0 gives -100 dB.
        p.setCallback ([gain] (double v) { gain (v); });
        finish (data, std::move (p));
    }
}

void instance::initialise (NodeBase* node)
{
    auto& o = objects();

    // The element type is spelled out because pointers to different classes do not deduce to one
    // list type.
    for (auto* object : std::initializer_list<OvraDspBase*> { &o.leftOnly, &o.stereo, &o.rightOnly, &o.tempoSync, &o.gain, &o.receive,
                                                              &o.bandpass, &o.delay, &o.send })
        object->initialise (node);

    hardcoded_base::initialise (node);
}

void instance::prepare (PrepareSpecs specs)
{
    auto& o = objects();

    // The switches pass prepare on even while bypassed, since Channel can turn one on later
    // without another prepare.
    for (auto* object : std::initializer_list<OvraDspBase*> { &o.leftOnly, &o.stereo, &o.rightOnly, &o.tempoSync, &o.gain })
        object->prepare (specs);

    auto loop = specs;
    // processLoop hands these objects two channels whatever the block has, so they are prepared
    // for two even in a mono network.
    loop.numChannels = 2;

    for (auto* object : std::initializer_list<OvraDspBase*> { &o.receive, &o.bandpass, &o.delay, &o.send })
        object->prepare (loop);
}

void instance::handleEvent (ovra::OvraEvent& e)
{
    auto& o = objects();

    for (auto* object : std::initializer_list<OvraDspBase*> { &o.leftOnly, &o.stereo, &o.rightOnly, &o.tempoSync, &o.gain, &o.receive,
                                                              &o.bandpass, &o.delay, &o.send })
        object->handleEvent (e);
}

// Works in place on all channels of the block. Normally one of the three matrices runs and the
// other two return at once.
void instance::processSerial (ProcessBlockData& d) noexcept
{
    auto& o = objects();
    o.leftOnly.process (d);
    o.stereo.process (d);
    o.rightOnly.process (d);
    // Must come before the loop: a changed time is sent to the delay here and then holds for the
    // whole block.
    o.tempoSync.step();
    o.gain.process (d);
}

void instance::processLoop (float* frame2) noexcept
{
    auto& o = objects();
    // The receive adds the fed-back signal before the filter and the send takes the frame after
    // the delay, so what the receive adds comes from earlier frames. The order of these four calls
    // is the loop itself.
    o.receive.processFrame (frame2, 2);
    o.bandpass.processFrame (frame2, 2);
    o.delay.processFrame (frame2, 2);
    o.send.processFrame (frame2, 2);
}

void instance::process (ProcessBlockData& d) noexcept
{
    processSerial (d);

    // The loop always runs on two channels; a mono block feeds silence into the second and keeps
    // only its first.
    const int n = juce::jmin (2, d.numChannels);

    // Every object of the loop sees a frame before the next one starts; running each over the
    // whole block in turn would hold the feedback back until the next block. Channels beyond the
    // second keep what the gain left in them.
    for (int i = 0; i < d.numSamples; ++i)
    {
        float frame[2] = { 0.0f, 0.0f };

        for (int c = 0; c < n; ++c)
            frame[c] = d.data[c][i];

        processLoop (frame);

        for (int c = 0; c < n; ++c)
            d.data[c][i] = frame[c];
    }
}

void instance::processFrame (float* frame, int numChannels) noexcept
{
    auto& o = objects();
    o.leftOnly.processFrame (frame, numChannels);
    o.stereo.processFrame (frame, numChannels);
    o.rightOnly.processFrame (frame, numChannels);
    o.tempoSync.step();
    o.gain.processFrame (frame, numChannels);

    const int n = juce::jlimit (0, 2, numChannels);
    // The loop writes two floats, but a mono caller's frame may hold just one, so it runs on a
    // copy.
    float frame2[2] = { 0.0f, 0.0f };

    for (int c = 0; c < n; ++c)
        frame2[c] = frame[c];

    processLoop (frame2);

    for (int c = 0; c < n; ++c)
        frame[c] = frame2[c];
}

void instance::reset() noexcept
{
    auto& o = objects();
    // Clears the wrapper's remembered value and sends nothing to the delay.
    o.tempoSync.reset();
    o.gain.reset();
    o.receive.reset();
    o.bandpass.reset();
    o.delay.reset();
}

juce::String instance::getSnippetText() const
{
    return getNetworkSnippet (NetworkSnippet::filterDelay);
}
} // namespace vennet::meta::filter_delay_impl
