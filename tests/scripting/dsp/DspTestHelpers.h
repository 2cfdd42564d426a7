#pragma once

// An interpreter with the "Libraries" object of a test processor, a small built-in library of test
// modules, and the library files of the fixture build copied into a temporary application-data
// folder.

#include "scripting/dsp/DspFactory.h"
#include "scripting/dsp/DspInstance.h"
#include "scripting/engine/OvraJavascriptEngine.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <vector>

namespace ovra::test
{

/** "x": one parameter at 0.5, no constants; processing adds 1 to every sample of every channel
    (so a test sees that it ran); a hook may run inside setParameter. */
struct PlainTestModule : DspBaseObject
{
    PlainTestModule() { ++live; }
    ~PlainTestModule() override { --live; }

    void prepareToPlay (double, int) override {}

    void processBlock (float** data, int numChannels, int numSamples) override
    {
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                data[c][i] += 1.0f;
    }

    int getNumParameters() const override { return 1; }
    float getParameter (int) const override { return value; }

    void setParameter (int, float v) override
    {
        value = v;

        if (onSetParameter)
            onSetParameter();
    }

    float value = 0.5f;
    static inline std::function<void()> onSetParameter;
    static inline std::atomic<int> live { 0 };
};

/** "passive": does nothing to the audio. */
struct PassiveTestModule : DspBaseObject
{
    void prepareToPlay (double, int) override {}
    void processBlock (float**, int, int) override {}
    int getNumParameters() const override { return 0; }
    float getParameter (int) const override { return 0.0f; }
    void setParameter (int, float) override {}
};

/** "constants": one constant of each kind, with a name and a text that overrun their buffers'
    sizes, and a table it moves when prepared. */
struct ConstantsTestModule : DspBaseObject
{
    ConstantsTestModule() : table (4, 0.25f) {}

    void prepareToPlay (double, int blockSize) override { table.assign ((size_t) blockSize, 0.75f); }
    void processBlock (float**, int, int) override {}
    int getNumParameters() const override { return 0; }
    float getParameter (int) const override { return 0.0f; }
    void setParameter (int, float) override {}

    int getNumConstants() const override { return 4; }

    void getConstantName (int index, char* name, int& size) const override
    {
        if (index == 0)
        {
            std::memset (name, 'n', 64); // no terminating zero, and a size beyond the buffer
            size = 200;
            return;
        }

        const char* names[] = { "", "Ratio", "Text", "Table" };
        std::strcpy (name, names[index]);
        size = (int) std::strlen (names[index]);
    }

    bool getIntConstant (int index, int& value) override
    {
        if (index != 0)
            return false;

        value = 7;
        return true;
    }

    bool getFloatConstant (int index, float& value) override
    {
        if (index != 1)
            return false;

        value = 1.5f;
        return true;
    }

    bool getStringConstant (int index, char* text, size_t& size) override
    {
        if (index != 2)
            return false;

        std::memset (text, 't', 512);
        size = 100000;
        return true;
    }

    bool getBufferConstant (int index, float*& data, int& size) override
    {
        if (index != 3)
            return false;

        data = table.data();
        size = (int) table.size();
        return true;
    }

    std::vector<float> table;
};

struct TestModuleLibrary : StaticDspFactory
{
    juce::Identifier getId() const override { return "test_modules"; }

    void registerModules() override
    {
        registerModule<PlainTestModule> ("x");
        registerModule<PassiveTestModule> ("passive");
        registerModule<ConstantsTestModule> ("constants");
    }
};

/** A processor with a main controller, and an interpreter whose "Libraries" object belongs to it. */
struct ScriptRig
{
    ScriptRig() : processor (&mc, "p")
    {
        engine.setGlobalObject ("Libraries", new DspFactory::LibraryLoader (&processor));
    }

    /** Runs a script; fails the test on an error. */
    void execute (const juce::String& code)
    {
        const auto r = engine.execute (code);
        EXPECT_TRUE (r.wasOk()) << code << "\n -> " << r.getErrorMessage();
    }

    /** The error text of a script that must fail. */
    juce::String errorOf (const juce::String& code)
    {
        const auto r = engine.execute (code);
        EXPECT_TRUE (r.failed()) << code;
        return r.getErrorMessage();
    }

    juce::var eval (const juce::String& expression)
    {
        juce::Result r = juce::Result::ok();
        auto v = engine.evaluate (expression, &r);
        EXPECT_TRUE (r.wasOk()) << expression << " -> " << r.getErrorMessage();
        return v;
    }

    TestMainController mc;
    TestLeaf processor;
    OvraJavascriptEngine engine;
};

/** A module instance of the test library, prepared or not. */
inline juce::ReferenceCountedObjectPtr<DspInstance> makeTestInstance (const juce::String& id, Processor* p = nullptr)
{
    static DspFactory::Ptr library = []
    {
        auto* l = new TestModuleLibrary();
        l->registerModules();
        return DspFactory::Ptr (l);
    }();

    static const int loaderToken = 0;
    library->removeUser (&loaderToken);

    if (p != nullptr)
        library->addUser (&loaderToken, p);

    auto v = library->createModule (id);
    return dynamic_cast<DspInstance*> (v.getObject());
}

/** The fixture library files (<build>/dspfixtures). */
inline juce::File fixtureLibrary (const juce::String& name)
{
    return binaryDir().getChildFile ("dspfixtures").getChildFile (name + "_x64.so");
}

} // namespace ovra::test
