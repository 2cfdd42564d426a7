#pragma once

// Code-node test support: the node tree of a code node, the test programs, and the same text
// compiled directly into a callback set of its own, run by hand the way the programs expect
// their callbacks to be called (block by the block mode, frame by the frame mode), as the
// reference a code node's output must equal.

#include "jit/compiler/NodeCallbacks.h"
#include "jit/types/LibraryTypes.h"
#include "tests/vq_modules/nodes/fx/EffectNodeRig.h"
#include "vq_core/events/OvraEvent.h"
#include "vq_modules/nodes/jit/JitNode.h"

namespace vennet::jittest
{
using namespace vennet::effecttest;

inline juce::ValueTree jitTree (const juce::String& id, const juce::String& code)
{
    return withProperty (nodeTree (id, "core.jit"), "Code", code);
}

/** The "Code" "Value" of a node's tree. */
inline void setCode (NodeBase& node, const juce::String& code)
{
    node.getValueTree().getChildWithName (PropertyIds::Properties).getChildWithProperty (PropertyIds::ID, "Code").setProperty (PropertyIds::Value, code, nullptr);
}

inline juce::StringArray parameterIds (NodeBase& node)
{
    juce::StringArray ids;

    for (int i = 0; i < node.getNumParameters(); ++i)
        ids.add (node.getParameter (i)->getId());

    return ids;
}

inline juce::StringArray parameterTreeIds (NodeBase& node)
{
    juce::StringArray ids;

    for (auto t : node.getValueTree().getChildWithName (PropertyIds::Parameters))
        ids.add (t.getProperty (PropertyIds::ID).toString());

    return ids;
}

namespace programs
{
inline const char* const gain = "float gain = 1.0f;\n"
                                "void setGain(double v) { gain = (float)v; }\n"
                                "void processChannel(block b, int c) { for (auto& s : b) { s *= gain; } }\n";

inline const char* const onePole = "float state = 0.0f;\n"
                                   "float coeff = 0.0f;\n"
                                   "void setFreq(double v) { coeff = (float)v; }\n"
                                   "void reset() { state = 0.0f; }\n"
                                   "float processSample(float x) { state = state + coeff * (x - state); return state; }\n";

inline const char* const stereoSwap = "void processFrame(block f) { float t = f[0]; f[0] = f[1]; f[1] = t; }\n";

inline const char* const clip = "float processSample(float x) { return x > 0.5f ? 0.5f : (x < -0.5f ? -0.5f : x); }\n";

inline const char* const byIndex = "void processChannel(block b, int c) { for (auto& s : b) { s = s * (float)(c + 1) - 0.25f; } }\n";

inline const char* const prepareAndReset = "double rate = 0.0;\nint size = 0;\nint channels = 0;\nint resets = 0;\n"
                                           "void prepare(double sr, int bs, int ch) { rate = sr; size = bs; channels = ch; resets = 0; }\n"
                                           "void reset() { resets = 1; }\n"
                                           "float processSample(float x) { return x + (float)(rate * 0.00001) + (float)size * 0.001f + (float)channels * 0.01f + (float)resets * 0.1f; }\n";

inline const char* const countNotes = "int notes = 0;\n"
                                      "void handleEvent(OvraEvent& e) { notes += 1; }\n"
                                      "float processSample(float x) { return x + (float)notes * 0.125f; }\n";

/** Channel and frame callbacks both, a parameter in each: modes 0 and 1. */
inline const char* const channelAndFrame = "float g = 1.0f;\n"
                                           "void setGain(double v) { g = (float)v; }\n"
                                           "void processChannel(block b, int c) { for (auto& s : b) { s *= g; } }\n"
                                           "void processFrame(block f) { f[0] = f[0] * g + 1.0f; }\n";
} // namespace programs

/** The text compiled directly: its own scope and compiler, the callbacks called by hand. */
struct Direct
{
    explicit Direct (const juce::String& code)
    {
        for (auto* pass : { "ConstantFolding", "DeadCodeElimination", "Inlining", "BinaryOpOptimisation" })
            scope.addOptimizationPass (juce::Identifier (pass));

        tumo::jit::Compiler compiler (scope);
        tumo::jit::registerLibraryTypes (compiler);
        cc.obj = compiler.compileJitObject (code);
        error = compiler.getLastError();
        cc.setupCallbacks();
    }

    void set (int index, double v)
    {
        if (index < cc.parameters.size())
            if (auto* f = cc.parameters.getReference (index).second.functionPointer)
                reinterpret_cast<void (*) (double)> (f) (v);
    }

    void reset()
    {
        if (auto* f = cc.resetFunction.functionPointer)
            reinterpret_cast<void (*)()> (f)();
    }

    void event()
    {
        if (auto* f = cc.eventFunction.functionPointer)
        {
            ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);
            reinterpret_cast<void (*) (void*)> (f) (&e);
        }
    }

    /** Samples start .. start + n of every channel, by the block mode. */
    void block (Signal& y, int start, int n)
    {
        const int numChannels = (int) y.size();

        switch (cc.bestCallback[1])
        {
            case tumo::CallbackCollection::Channel:
                for (int c = 0; c < numChannels; ++c)
                {
                    tumo::TypedValue r (tumo::block (y[(size_t) c].data() + start, n));
                    reinterpret_cast<void (*) (void*, int)> (cc.callbacks[0].functionPointer) (&r, c);
                }
                break;
            case tumo::CallbackCollection::Frame:
                for (int i = start; i < start + n; ++i)
                    frame (y, i, 1);
                break;
            case tumo::CallbackCollection::Sample:
                for (int c = 0; c < numChannels; ++c)
                    for (int i = start; i < start + n; ++i)
                        y[(size_t) c][(size_t) i] = reinterpret_cast<float (*) (float)> (cc.callbacks[2].functionPointer) (y[(size_t) c][(size_t) i]);
                break;
            default:
                break;
        }
    }

    /** The frame at sample i, by the frame mode (forBlock 1: as the block mode's frame step). */
    void frame (Signal& y, int i, int forBlock = 0)
    {
        const int numChannels = (int) y.size();
        float f[16] {};

        for (int c = 0; c < numChannels; ++c)
            f[c] = y[(size_t) c][(size_t) i];

        switch (forBlock == 1 ? tumo::CallbackCollection::Frame : cc.bestCallback[0])
        {
            case tumo::CallbackCollection::Frame:
            {
                tumo::TypedValue r (tumo::block (f, numChannels));
                reinterpret_cast<void (*) (void*)> (cc.callbacks[1].functionPointer) (&r);
                break;
            }
            case tumo::CallbackCollection::Sample:
                for (int c = 0; c < numChannels; ++c)
                    f[c] = reinterpret_cast<float (*) (float)> (cc.callbacks[2].functionPointer) (f[c]);
                break;
            case tumo::CallbackCollection::Channel:
                for (int c = 0; c < numChannels; ++c)
                {
                    tumo::TypedValue r (tumo::block (f + c, 1));
                    reinterpret_cast<void (*) (void*, int)> (cc.callbacks[0].functionPointer) (&r, c);
                }
                break;
            default:
                break;
        }

        for (int c = 0; c < numChannels; ++c)
            y[(size_t) c][(size_t) i] = f[c];
    }

    tumo::jit::GlobalScope scope;
    tumo::CallbackCollection cc;
    juce::String error;
};

/** The value a compiled getter of one voice's object answers. */
inline double callGetter (tumo::CallbackCollection& c, const char* name)
{
    auto f = c.obj.getFunction (juce::Identifier (name));

    if (f.functionPointer == nullptr)
        return -12345.0;

    // A polyphonic node's voices share one program and pass their own data to it.
    if (f.returnType.type == tumo::Types::Integer)
        return (double) c.call<int> (f);

    if (f.returnType.type == tumo::Types::Float)
        return (double) c.call<float> (f);

    return c.call<double> (f);
}
} // namespace vennet::jittest
