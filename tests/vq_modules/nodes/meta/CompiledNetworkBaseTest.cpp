// The compiled-network base: registering inner objects (prefixes, nested networks, null), the
// combined target's update with ranges and converters (and without a target), the hard bypass,
// the inner modulation wrapper, and the display that stacks the inner objects' displays.
#include <gtest/gtest.h>

#include "nodegraph/export/HardcodedNodeComponent.h"
#include "vq_modules/nodes/meta/CompiledWrappers.h"
#include "vq_modules/nodes/meta/WidthBandpass.h"

#include <limits>

namespace CompiledNetworkBaseTest
{
using namespace vennet;

/** An inner object with one parameter "Frequency" and, when its height is set, a display of
    that height. */
struct Inner : public OvraDspBase
{
    explicit Inner (int h = 0) : height (h) {}

    void addParameters (ParameterDataArray& data) override
    {
        ParameterData p ("Frequency", { 20.0, 20000.0 });
        // The combined cases send values from 0 on; the object takes them as they are.
        p.setAcceptedRange (0.0, 20000.0);
        // The callback holds a pointer to this object, so an Inner must stay where it is for as
        // long as a network may call the parameter built here.
        p.setCallback ([this] (double v) { last = v; });
        data.add (p);
    }

    juce::Component* createDisplay (ovra::PooledUIUpdater*) override
    {
        // A null return is the "no display" answer that the stacking display has to skip, as
        // "silent" does in the last test.
        if (height <= 0)
            return nullptr;

        auto* c = new juce::Component();
        // The position (3, 7) and the width 50 differ from what the stack assigns, so a child that
        // was not laid out again shows up in the bounds checks. Only the height is meant to
        // survive.
        c->setBounds (3, 7, 50, height);
        return c;
    }

    int height;
    double last = 0.0;
};

// Makes the base concrete with no parameters of its own, so each entry in its list comes from a
// registered inner object.
struct Network : public hardcoded_base
{
    void addParameters (ParameterDataArray&) override {}
};

juce::StringArray parameterIds (const HardcodedNode& h)
{
    juce::StringArray ids;

    for (const auto& p : h.internalParameterList)
        ids.add (p.id);

    return ids;
}

TEST (CompiledNetworkBase, RegisteringPrefixesParametersAndTakesNestedNetworksEntriesUnprefixed)
{
    Network n;
    Inner plain, lfo;
    meta::width_bandpass_impl::instance nested;

    // The null object comes first, so an entry made for it would shift both expected lists.
    n.registerNode (nullptr, "none");
    n.registerNode (&plain, "");
    n.registerNode (&lfo, "lfo");
    n.registerNode (&nested, "bp");

    // An empty prefix adds no dot. The nested network's own three parameters get "bp." like those
    // of a plain object.
    EXPECT_EQ (parameterIds (n), juce::StringArray ({ "Frequency", "lfo.Frequency", "bp.Frequency", "bp.Width", "bp.Smoothing" }));

    juce::StringArray ids;

    for (const auto& r : n.registeredNodes)
        ids.add (r.second);

    // The nested network's inner objects "hp" and "lp" arrive under their own ids, without "bp.",
    // and stand before the entry of the nested network itself.
    EXPECT_EQ (ids, juce::StringArray ({ "", "lfo", "hp", "lp", "bp" }));
    EXPECT_EQ (n.findRegisteredNode ("hp"), &nested.getHighPass());
    EXPECT_EQ (n.findRegisteredNode ("none"), nullptr);

    // The copies call the inner object's own setter.
    n.getParameter ("lfo.Frequency").callUnscaled (440.0);
    EXPECT_EQ (lfo.last, 440.0);
}

TEST (CompiledNetworkBase, CombinedTargetSendsMultiplierTimesValuePlusOffsetThroughRangesAndConverters)
{
    struct Case
    {
        const char* name;
        juce::NormalisableRange<double> setValueRange;
        const char* multiplyConverter;
        double value, multiplier, expected;
    };

    // Nothing is sent to Add, so each expected value is multiplier times value after range and
    // converter. The range 20..20000 turns 0.5 into 20 + 0.5 * 19980 = 10010. SubtractFromOne
    // turns 0.25 into 0.75, and 0.75 * 0.5 = 0.375; 1.5 would give -0.5 and is held at 0, while -2
    // would give 3 and is held at 1.
    const Case cases[] = {
        { "no range, no converter", { 0.0, 1.0 }, "", 0.5, 1.0, 0.5 },
        { "SetValue range 20..20000", { 20.0, 20000.0 }, "", 0.5, 1.0, 10010.0 },
        { "SubtractFromOne of a multiplier above 1 is held at 0", { 0.0, 1.0 }, "SubtractFromOne", 0.5, 1.5, 0.0 },
        { "SubtractFromOne of a negative multiplier is held at 1", { 0.0, 1.0 }, "SubtractFromOne", 0.5, -2.0, 0.5 },
        { "SubtractFromOne inside", { 0.0, 1.0 }, "SubtractFromOne", 0.5, 0.25, 0.375 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Network n;
        Inner inner;
        n.registerNode (&inner, "a");

        auto* p = n.getCombinedParameter ("a.Frequency", c.setValueRange, "SetValue");

        // An empty name stands for "no converter" in the table, so the multiplier goes through
        // unchanged.
        if (*c.multiplyConverter != 0)
            p->addConversion (c.multiplyConverter, "Multiply");

        // The multiplier is set before the value because the inner object keeps only the last
        // number it received, which should be the complete product.
        p->Multiply (c.multiplier);
        p->SetValue (c.value);
        EXPECT_NEAR (inner.last, c.expected, 1e-9);

        // A second connection to the same target shares the entry.
        EXPECT_EQ (n.getCombinedParameter ("a.Frequency", { 0.0, 1.0 }, "Add"), p);
    }
}

TEST (CompiledNetworkBase, TargetsThatNoInnerObjectHasIgnoreTheirValues)
{
    Network n;
    // An unknown target still yields an object that can be called, so the lines below dereference
    // the result without a null check.
    auto* combined = n.getCombinedParameter ("nowhere.Frequency", { 20.0, 20000.0 }, "SetValue");
    EXPECT_NO_THROW (combined->SetValue (0.5));
    EXPECT_NO_THROW (combined->Multiply (2.0));
    EXPECT_NO_THROW (n.getParameter ("nowhere.Frequency", { 0.0, 10.0 }) (0.5));
    EXPECT_NO_THROW (n.setParameterDefault ("nowhere.Frequency", 1.0));
    EXPECT_EQ (n.getParameter ("nowhere.Frequency").id, "undefined");

    // Neither an empty function nor a null node may crash here. There is nothing to compare: the
    // calls only have to return.
    wrap::mod<Inner> unwired;
    Network m;
    m.setInternalModulationParameter (&unwired, {});
    m.setInternalModulationParameter (nullptr, [] (double) {});
}

TEST (CompiledNetworkBase, HardBypassSwitchesAboveOneHalfAndComesFirst)
{
    struct Adder : public OvraDspBase
    {
        void addParameters (ParameterDataArray& data) override { data.add (ParameterData ("Amount", { 0.0, 1.0 })); }
        void process (ProcessBlockData&) noexcept {}
        void processFrame (float* f, int) noexcept { f[0] += 1.0f; }
        void reset() noexcept {}
    };

    bypass::yes<Adder, 1> y;
    ParameterDataArray list;
    y.addParameters (list);
    ASSERT_EQ (list.size(), 2);
    EXPECT_EQ (list.getReference (0).id, "Bypassed");
    EXPECT_EQ (list.getReference (1).id, "Amount");

    // The threshold itself does not bypass: 0.5 stays active and 0.51 switches. NaN compares false
    // with everything, so it has to leave the node active too.
    const std::pair<double, bool> cases[] = { { 0.0, false }, { 0.5, false }, { 0.51, true }, { 1.0, true },
                                              { std::numeric_limits<double>::quiet_NaN(), false } };

    for (const auto& [value, bypassed] : cases)
    {
        list.getReference (0).callback (value);
        // The frame starts at 0, so a result of 1 proves that the adder ran and 0 that it was
        // skipped.
        float frame[1] = { 0.0f };
        y.processFrame (frame, 1);
        EXPECT_EQ (y.isBypassed(), bypassed) << value;
        EXPECT_EQ (frame[0], bypassed ? 0.0f : 1.0f) << value;
    }
}

TEST (CompiledNetworkBase, InnerModulationReachesItsFunctionOncePerNewValue)
{
    struct Source : public OvraDspBase
    {
        void addParameters (ParameterDataArray&) override {}

        // Reports a change only when "next" differs from the value handed out last. Both start at
        // 0, so a source that was never touched reports nothing.
        bool handleModulation (double& v) noexcept
        {
            if (next == last)
                return false;

            v = last = next;
            return true;
        }

        double next = 0.0, last = 0.0;
    };

    Network n;
    wrap::mod<Source> m;
    n.registerNode (&m, "src");
    std::vector<double> sent;
    n.setInternalModulationParameter (&m, [&sent] (double v) { sent.push_back (v); });

    // The first step hands out 250 and the second finds nothing new, so "sent" gets one entry from
    // the two calls.
    m.getObject().next = 250.0;
    m.step();
    m.step();
    EXPECT_EQ (m.getModValue(), 250.0);

    // After a reset an unchanged value is not sent again.
    m.reset();
    m.step();
    // The reset puts the wrapper's value back to 0, while the source still remembers 250 as handed
    // out. The step after it therefore reports no change and the value stays 0.
    EXPECT_EQ (m.getModValue(), 0.0);

    m.getObject().next = 125.0;
    m.step();
    EXPECT_EQ (sent, (std::vector<double> { 250.0, 125.0 }));
}

TEST (CompiledNetworkBase, DisplayStacksTheInnerDisplaysOfItsIds)
{
    struct Case
    {
        const char* name;
        juce::StringArray ids;
        bool shows;
        int height;
    };

    // The heights add up: 40 + 100 = 140. An empty id list gives no component at all, whereas ids
    // that lead to no display still give a component, of height 0.
    const Case cases[] = {
        { "two displays", { "a", "b" }, true, 140 },
        { "no ids", {}, false, 0 },
        { "an id without an object and one without a display", { "missing", "silent" }, true, 0 },
        { "of two equal ids the first shows", { "twice" }, true, 40 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Network n;
        Inner a (40), b (100), silent, firstTwice (40), secondTwice (100);
        n.registerNode (&a, "a");
        n.registerNode (&b, "b");
        n.registerNode (&silent, "silent");
        n.registerNode (&firstTwice, "twice");
        n.registerNode (&secondTwice, "twice");
        n.displayIds = c.ids;

        // The size is 0 until a display has been created, even when the ids are already set.
        EXPECT_EQ (n.getDisplayWidth(), 0);
        EXPECT_EQ (n.getDisplayHeight(), 0);

        // The caller owns the component. It is declared after the network and the inner objects,
        // so it is destroyed before them.
        std::unique_ptr<juce::Component> display (n.createDisplay (nullptr));
        EXPECT_EQ (display != nullptr, c.shows);
        EXPECT_EQ (n.getDisplayWidth(), c.shows ? 256 : 0);
        EXPECT_EQ (n.getDisplayHeight(), c.height);

        if (display != nullptr)
        {
            EXPECT_EQ (display->getHeight(), c.height);
            // Runs the layout explicitly, so the child bounds below do not depend on whether a
            // size change has triggered it already.
            display->resized();

            for (int i = 0; i < display->getNumChildComponents(); ++i)
                EXPECT_EQ (display->getChildComponent (i)->getWidth(), 256);

            if (c.height == 140)
            {
                // The second child starts where the first ends, at y = 40, and both lose the x of
                // 3 and the y of 7 they were created with.
                EXPECT_EQ (display->getChildComponent (0)->getBounds(), juce::Rectangle<int> (0, 0, 256, 40));
                EXPECT_EQ (display->getChildComponent (1)->getBounds(), juce::Rectangle<int> (0, 40, 256, 100));
            }
        }
    }
}
} // namespace CompiledNetworkBaseTest
