#pragma once

// DSP objects of the tests, carried into networks by a WrapperNode subclass of the tests' own that
// builds a wrapped node in the documented order (object, initialise, "Parameters", addParameters,
// one parameter per entry) and forwards the node's operations to the object. Registered in the
// "test" factory (TestNodes.h): "test.modsource", "test.ranged", "test.display", "test.params".

#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/nodes/ExtraComponent.h"
#include "nodegraph/nodes/WrapperNode.h"
#include "nodegraph/parameters/ParameterData.h"

#include <atomic>

namespace vennet::test
{
/** Carries one object of type T (an OvraDspBase with process (ProcessBlockData&) and reset ()). */
template <class T>
class WrappedTestNode : public WrapperNode
{
public:
    WrappedTestNode (DspNetwork* n, const juce::ValueTree& d) : WrapperNode (n, d)
    {
        obj.initialise (this);

        auto parameterTrees = data.getOrCreateChildWithName (PropertyIds::Parameters, getUndoManager());
        ParameterDataArray list;
        obj.addParameters (list);

        for (const auto& entry : list)
        {
            auto t = parameterTrees.getChildWithProperty (PropertyIds::ID, entry.id);

            if (! t.isValid())
            {
                t = entry.toParameterTree();
                parameterTrees.appendChild (t, getUndoManager());
            }

            auto* p = new Parameter (this, t);
            p->replaceCallback (entry.callback);
            p->valueNames = entry.valueNames;
            addParameter (p);
        }
    }

    static juce::Identifier getStaticId() { return T::getStaticId(); }

    void prepare (PrepareSpecs specs) override
    {
        ModulationSourceNode::prepare (specs);
        obj.prepare (specs);
    }

    void process (ProcessBlockData& d) override
    {
        if (! isBypassedForRendering())
            obj.process (d);
    }

    void reset() override { obj.reset(); }
    void handleEvent (ovra::OvraEvent& e) override { obj.handleEvent (e); }
    bool isPolyphonic() const override { return obj.isPolyphonic(); }
    bool isModulationSource() const override { return T::emitsModulation; }

    juce::Component* createDisplay() override
    {
        auto* network = getRootNetwork();
        return obj.createDisplay (network != nullptr ? network->getUIUpdater() : nullptr);
    }

    int getDisplayWidth() const override { return obj.getDisplayWidth(); }
    int getDisplayHeight() const override { return obj.getDisplayHeight(); }

    T obj;
};

/** Emits its "Value" once per block (numSamples = the block length), or at once through emit. */
class ModSourceObject : public OvraDspBase
{
public:
    static constexpr bool emitsModulation = true;
    static juce::Identifier getStaticId() { return "modsource"; }

    void initialise (NodeBase* n) override { source = dynamic_cast<ModulationSourceNode*> (n); }

    void addParameters (ParameterDataArray& data) override
    {
        ParameterData p ("Value", { 0.0, 1.0 });
        p.setDefaultValue (0.0);
        p.setCallback ([this] (double v) { value.store (v); });
        data.add (p);
    }

    void process (ProcessBlockData& d) noexcept
    {
        if (source != nullptr)
            source->emitModulationValue (value.load(), d.numSamples);
    }

    void reset() noexcept {}

    void emit (double v, int numSamples) noexcept
    {
        if (source != nullptr)
            source->emitModulationValue (v, numSamples);
    }

    ModulationSourceNode* source = nullptr;
    std::atomic<double> value { 0.0 };
};

/** A target: "Frequency" on 20 to 20000 Hz, recording what its setter receives. */
class RangedObject : public OvraDspBase
{
public:
    static constexpr bool emitsModulation = false;
    static juce::Identifier getStaticId() { return "ranged"; }

    void addParameters (ParameterDataArray& data) override
    {
        ParameterData p ("Frequency", { 20.0, 20000.0 });
        p.setDefaultValue (1000.0);
        p.setCallback ([this] (double v)
                       {
                           received.store (v);
                           ++calls;
                       });
        data.add (p);
    }

    void process (ProcessBlockData&) noexcept {}
    void reset() noexcept {}

    std::atomic<double> received { 0.0 };
    std::atomic<int> calls { 0 };
};

/** As many parameters as its tree's "NumTestParameters" says (read when the node binds it), with
    an optional display size from "TestDisplayWidth" and "TestDisplayHeight". */
class ParametersObject : public OvraDspBase
{
public:
    static constexpr bool emitsModulation = false;
    static juce::Identifier getStaticId() { return "params"; }

    void initialise (NodeBase* n) override
    {
        const auto t = n->getValueTree();
        numParameters = juce::jlimit (0, 64, (int) t.getProperty ("NumTestParameters", 0));
        displayWidth = (int) t.getProperty ("TestDisplayWidth", 0);
        displayHeight = (int) t.getProperty ("TestDisplayHeight", 0);
    }

    void addParameters (ParameterDataArray& data) override
    {
        for (int i = 0; i < numParameters; ++i)
            data.add (ParameterData ("P" + juce::String (i + 1), { 0.0, 1.0 }));
    }

    int getDisplayWidth() const override { return displayWidth; }
    int getDisplayHeight() const override { return displayHeight; }

    void process (ProcessBlockData&) noexcept {}
    void reset() noexcept {}

    int numParameters = 0, displayWidth = 0, displayHeight = 0;
};

/** Eight parameters and a display of 512 x 60 in its colour. */
class DisplayObject : public OvraDspBase
{
public:
    static constexpr bool emitsModulation = false;
    static juce::Identifier getStaticId() { return "display"; }

    void addParameters (ParameterDataArray& data) override
    {
        for (int i = 0; i < 8; ++i)
            data.add (ParameterData ("D" + juce::String (i + 1), { 0.0, 1.0 }));
    }

    int getDisplayWidth() const override { return 512; }
    int getDisplayHeight() const override { return 60; }

    juce::Component* createDisplay (ovra::PooledUIUpdater* u) override;

    void process (ProcessBlockData&) noexcept {}
    void reset() noexcept {}

    juce::Colour colour { 0xff20c040 };
};

/** Paints the object's colour over its whole area, and nothing without its object. */
class TestDisplay : public OvraDspBase::ExtraComponent<DisplayObject>
{
public:
    TestDisplay (DisplayObject* o, ovra::PooledUIUpdater* u) : ExtraComponent (o, u) {}

    void paint (juce::Graphics& g) override;
    void refresh (DisplayObject&) override
    {
        ++refreshes;
        repaint();
    }

    int refreshes = 0;
};

inline juce::Component* DisplayObject::createDisplay (ovra::PooledUIUpdater* u)
{
    return new TestDisplay (this, u);
}

inline void TestDisplay::paint (juce::Graphics& g)
{
    if (auto* o = getObject())
        g.fillAll (o->colour);
}

using ModSourceNode = WrappedTestNode<ModSourceObject>;
using RangedNode = WrappedTestNode<RangedObject>;
using ParametersNode = WrappedTestNode<ParametersObject>;
using DisplayNode = WrappedTestNode<DisplayObject>;
} // namespace vennet::test
