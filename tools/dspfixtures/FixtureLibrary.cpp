// A DSP-module library file for the tests of file libraries, built as "foo_x64.so" and
// "bar_x64.so". "initialise" answers the integer value of its argument text (0 for an empty
// text), so one file gives every loading code.

#include "dsp/modules/DspBaseObject.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstring>
#include <string>

namespace
{
std::atomic<int> liveObjects { 0 };

/** "gain": multiplies by its one parameter; a string parameter, an int constant and a buffer
    constant. */
struct GainModule : ovra::DspBaseObject
{
    GainModule() { ++liveObjects; }
    ~GainModule() override { --liveObjects; }

    void prepareToPlay (double, int) override { table[0] = 1.0f; }

    void processBlock (float** data, int numChannels, int numSamples) override
    {
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                data[c][i] *= gain;
    }

    int getNumParameters() const override { return 1; }
    float getParameter (int) const override { return gain; }
    void setParameter (int, float v) override { gain = v; }

    const char* getStringParameter (int, size_t& length) override
    {
        length = text.size();
        return text.c_str();
    }

    void setStringParameter (int, const char* t, size_t length) override { text.assign (t, length); }

    int getNumConstants() const override { return 2; }

    void getConstantName (int index, char* name, int& size) const override
    {
        const char* n = index == 0 ? "Gain" : "Table";
        std::strcpy (name, n);
        size = (int) std::strlen (n);
    }

    bool getBufferConstant (int index, float*& data, int& size) override
    {
        if (index != 1)
            return false;

        data = table;
        size = 4;
        return true;
    }

    bool getIntConstant (int index, int& value) override
    {
        if (index != 0)
            return false;

        value = 0;
        return true;
    }

    float gain = 1.0f;
    std::string text;
    float table[4] = { 0.5f, 0.25f, 0.125f, 0.0f };
};

/** "x": one parameter at 0.5 and no constants. */
struct PlainModule : ovra::DspBaseObject
{
    PlainModule() { ++liveObjects; }
    ~PlainModule() override { --liveObjects; }

    void prepareToPlay (double, int) override {}
    void processBlock (float**, int, int) override {}
    int getNumParameters() const override { return 1; }
    float getParameter (int) const override { return value; }
    void setParameter (int, float v) override { value = v; }

    float value = 0.5f;
};
} // namespace

extern "C"
{
__attribute__ ((visibility ("default"))) int initialise (const char* args)
{
    return args == nullptr ? 0 : std::atoi (args);
}

__attribute__ ((visibility ("default"))) juce::StringArray* getModuleList()
{
    static juce::StringArray names ("gain", "x");
    return &names;
}

__attribute__ ((visibility ("default"))) ovra::DspBaseObject* createDspObject (const char* name)
{
    if (std::strcmp (name, "gain") == 0)
        return new GainModule();

    if (std::strcmp (name, "x") == 0)
        return new PlainModule();

    return nullptr;
}

__attribute__ ((visibility ("default"))) void destroyDspObject (ovra::DspBaseObject* object)
{
    delete object;
}

/** For the tests: the objects this file created that were not destroyed yet. */
__attribute__ ((visibility ("default"))) int getNumLiveObjects()
{
    return liveObjects.load();
}
}
