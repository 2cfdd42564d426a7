/*
 * Filters the signal in place, first through a high-pass and then through a low-pass, so that what
 * passes is the band between the two cutoffs. "Frequency" sets one centre for both, "Width"
 * multiplies that centre by a different factor for each filter and raises both Q values, and
 * "Smoothing" goes to both alike. addParameters does this wiring once through callbacks; after
 * that the audio, event and reset calls only forward to the two filters, high-pass first.
 */
#include "vq_modules/nodes/meta/WidthBandpass.h"

#include "vq_modules/nodes/meta/NetworkSnippets.h"

namespace vennet::meta::width_bandpass_impl
{
namespace
{
/** The skew of the cutoffs' combined ranges: the centre's normalised value goes up by a curve
    that puts 1000 Hz at 0.5. */
constexpr double frequencySkew = 0.229905;
} // namespace

// Held by value, so the addresses registered in addParameters stay good for as long as the pimpl
// lives.
struct instance::Objects : hardcoded_pimpl::Implementation
{
    Filter hp, lp;
};

instance::instance() { pimpl = std::make_unique<Objects>(); }

instance::Objects& instance::objects() const noexcept { return implementationAs<Objects>(); }

instance::Filter& instance::getHighPass() noexcept { return objects().hp; }
instance::Filter& instance::getLowPass() noexcept { return objects().lp; }

void instance::addParameters (ParameterDataArray& data)
{
    auto& o = objects();
    registerNode (&o.hp, "hp");
    registerNode (&o.lp, "lp");

    for (const char* filter : { "hp", "lp" })
    {
        const juce::String f (filter);
        setParameterDefault (f + ".Frequency", 20000.0);
        setParameterDefault (f + ".Q", 1.0);
        setParameterDefault (f + ".Gain", 0.0);
        setParameterDefault (f + ".Smoothing", 0.00873185);
        // Both objects share one filter type; among these defaults only the mode tells them apart.
        setParameterDefault (f + ".Mode", f == "hp" ? 1.0 : 0.0);
    }

    const juce::Identifier setValue ("SetValue"), multiply ("Multiply");
    const juce::Identifier identity ("Identity"), subtractFromOne ("SubtractFromOne");

    {
        ParameterData p ("Frequency", { 20.0, 20000.0, 0.1, 1.0 });
        p.setDefaultValue (20000.0);

        auto* hpF = getCombinedParameter ("hp.Frequency", { 20.0, 20000.0, 0.1, frequencySkew }, setValue);
        hpF->addConversion (identity, setValue);
        auto* lpF = getCombinedParameter ("lp.Frequency", { 20.0, 20000.0, 0.1, frequencySkew }, setValue);
        lpF->addConversion (identity, setValue);

        // Copied because p is moved into data below, and a captured reference to its range would
        // dangle.
        const auto range = p.range;
        p.setCallback ([range, hpF, lpF] (double v)
                       {
                           // The centre is normalised linearly here and the skew is applied by the
                           // combined ranges: 10010 Hz gives x = 0.5, which lands at about 1000 Hz
                           // (20 + 19980 x 0.5^(1 / 0.229905)).
                           const auto x = juce::jlimit (0.0, 1.0, range.convertTo0to1 (juce::jlimit (range.start, range.end, v)));
                           hpF->SetValue (x);
                           lpF->SetValue (x);
                       });
        // Sends the default to both filters at once; it has to run before the move, which takes
        // the callback away from p.
        p.callback (p.defaultValue);
        data.add (std::move (p));
    }

    {
        ParameterData p ("Width", { 0.0, 1.0, 0.01, 1.0 });
        p.setDefaultValue (0.0);

        // These factors join the centre set above on the same two targets. Width 0 gives 0 for the
        // high-pass and 16 for the low-pass, the widest band; width 1 gives 1 for both, so the
        // cutoffs meet at the centre.
        auto* hpM = getCombinedParameter ("hp.Frequency", { 0.0, 1.0, 0.1, frequencySkew }, multiply);
        hpM->addConversion (identity, multiply);
        auto* lpM = getCombinedParameter ("lp.Frequency", { 1.0, 16.0, 0.1, frequencySkew }, multiply);
        lpM->addConversion (subtractFromOne, multiply);
        const auto hpQ = getParameter ("hp.Q", { 1.0, 4.0, 0.1, 1.0 });
        const auto lpQ = getParameter ("lp.Q", { 1.0, 4.0, 0.1, 1.0 });

        p.setCallback ([hpM, lpM, hpQ, lpQ] (double w)
                       {
                           hpM->Multiply (w);
                           lpM->Multiply (w);
                           hpQ (w);
                           lpQ (w);
                       });
        p.callback (p.defaultValue);
        data.add (std::move (p));
    }

    {
        ParameterData p ("Smoothing", { 0.0, 1.0, 0.01, 1.0 });
        p.setDefaultValue (0.24);

        // The skew spends most of the travel on small values: 0.5 maps to 0.1, and the default
        // 0.24 to the 0.00873 registered above.
        const auto hpS = getParameter ("hp.Smoothing", { 0.0, 1.0, 0.01, 0.30103 });
        const auto lpS = getParameter ("lp.Smoothing", { 0.0, 1.0, 0.01, 0.30103 });

        p.setCallback ([hpS, lpS] (double s)
                       {
                           hpS (s);
                           lpS (s);
                       });
        p.callback (p.defaultValue);
        data.add (std::move (p));
    }
}

void instance::initialise (NodeBase* node)
{
    auto& o = objects();
    o.hp.initialise (node);
    o.lp.initialise (node);
    hardcoded_base::initialise (node);
}

void instance::prepare (PrepareSpecs specs)
{
    auto& o = objects();
    o.hp.prepare (specs);
    o.lp.prepare (specs);
}

void instance::handleEvent (ovra::OvraEvent& e)
{
    auto& o = objects();
    o.hp.handleEvent (e);
    o.lp.handleEvent (e);
}

void instance::process (ProcessBlockData& d) noexcept
{
    auto& o = objects();
    o.hp.process (d);
    o.lp.process (d);
}

void instance::processFrame (float* frame, int numChannels) noexcept
{
    auto& o = objects();
    o.hp.processFrame (frame, numChannels);
    o.lp.processFrame (frame, numChannels);
}

void instance::reset() noexcept
{
    auto& o = objects();
    o.hp.reset();
    o.lp.reset();
}

juce::String instance::getSnippetText() const
{
    return getNetworkSnippet (NetworkSnippet::widthBandpass);
}
} // namespace vennet::meta::width_bandpass_impl
