#pragma once

#include "dsp/modules/DspBaseObject.h"
#include "scripting/dsp/DspFactory.h"
#include "scripting/engine/AssignableObject.h"
#include "scripting/engine/ScriptStreamTarget.h"
#include "scripting/engine/ScriptingObject.h"
#include "vq_core/data/VariantBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace ovra
{

class DebugLogger;

/** The script object that wraps one module of a library: publishes its parameters, constants and
    methods to scripts and runs it on script buffers in place, cleaning non-normal numbers before
    and after, with a one-block crossfade when it is switched on or off.

    processBlock may run on the audio thread while other script code changes the module: a spin
    lock guards the module object (initialisation, prepareToPlay, the setters, setBypassed,
    processBlock, release and destruction take it); reads go without it. Errors are thrown as
    juce::String and reach the script. */
class DspInstance final : public ConstScriptingObject, public AssignableObject, public ScriptStreamTarget
{
public:
    /** The most buffers one call processes (the channel table). */
    static constexpr int maxChannels = 16;
    static constexpr int numConstantSlots = 48;
    static constexpr int constantNameSize = 64;
    static constexpr int stringConstantSize = 512;

    DspInstance (DspFactory* factory, const juce::String& moduleName);
    ~DspInstance() override;

    /** Reports to this processor's main controller (debug logger); may be null. */
    void setProcessor (Processor* p);
    Processor* getProcessor() const { return processor.get(); }

    /** Names the instance in debug-logger records: a module name made only of letters, digits and
        "_-:#@$%" becomes the id; any other leaves it as it was. */
    void setDebugId (const juce::String& name);

    /** Creates the module object and registers methods and constants; throws on failure. */
    void initialise();

    juce::Identifier getObjectName() const override { return "DspModule"; }
    bool objectExists() const override { return object != nullptr; }
    bool objectDeleted() const override { return object == nullptr; }

    // The script methods.
    void prepareToPlay (double sampleRate, int blockSize);
    void processBlock (const juce::var& data);
    void setParameter (int index, float newValue);
    juce::var getParameter (int index) const;
    void setStringParameter (int index, const juce::String& text);
    juce::String getStringParameter (int index) const;
    bool isBypassed() const noexcept { return bypassed.load(); }
    void setBypassed (bool shouldBeBypassed);
    juce::String getInfo() const;
    int getNumParameters() const;
    int getNumConstants() const;
    juce::var getConstant (int index) const;
    juce::String getConstantId (int index) const;

    // AssignableObject: module[index] = value sets a parameter, module[index] reads it.
    void assign (int index, juce::var newValue) override;
    juce::var getAssignedValue (int index) const override;
    int getCachedIndex (const juce::var& indexExpression) const override;

    /** module << data and module >> data. */
    void processStream (const juce::var& data) override { processBlock (data); }

    /** What the debugger shows. */
    juce::String getDebugValue() const { return moduleName; }
    juce::String getDebugName() const { return "DSP object"; }
    juce::Identifier getDebugId() const { return debugId; }

    /** Destroys the module object through its still open library and leaves the instance inert
        ("No module loaded", data passes unchanged). Called before a file library closes. */
    void releaseObject();

    /** Gives the module object back to its library and drops the library (also done when the
        instance is destroyed). */
    void unload();

    bool isPrepared() const noexcept { return prepared; }

private:
    void registerMethods();
    void processArray (const juce::Array<juce::var>& buffers);
    void processSingle (juce::VariantBuffer& buffer);
    void destroyObject();

    /** Sample checks of the debug logger (only while it logs). */
    void checkSamples (int location, const float* data, int numSamples, bool right) noexcept;

    juce::WeakReference<Processor> processor;
    DebugLogger* debugLogger = nullptr;
    juce::SpinLock lock;
    juce::String moduleName;
    DspBaseObject* object = nullptr;
    DspFactory::Ptr factory;
    juce::AudioBuffer<float> bypassBuffer;
    std::atomic<bool> bypassed { false };
    bool bypassChangePending = false;
    bool prepared = false;
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;

    /** A module whose output turned non-finite has a poisoned state (filters, smoothers and
        oscillators feed their last values back): it is prepared again, which starts its state
        afresh. Off the normal path: only after a block that held such a sample. */
    void resetIfNotFinite (float** data, int numChannels, int numSamples);
    juce::Identifier debugId;

    /** The constants that view a float array of the module, by the module's constant index. */
    struct BufferConstant
    {
        int index = 0;
        juce::VariantBuffer::Ptr buffer;
    };

    juce::Array<BufferConstant> bufferConstants;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DspInstance)
};

} // namespace ovra
