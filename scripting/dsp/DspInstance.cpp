/*
 * Wraps one DSP module for scripts: it creates the module through its factory, publishes its
 * constants and functions, and passes audio buffers and parameters to it. The order is
 * construction, initialise, prepareToPlay, then processBlock, which throws if the module was never
 * prepared. A spin lock keeps rendering apart from preparing, parameter changes, bypassing and
 * destruction of the module; it is not re-entrant, so code that runs under it must not call a
 * method that takes it. Each block is checked by the debug logger, sanitized, processed, tested
 * for values that are not finite and sanitized again. Errors reach the script as thrown
 * juce::String texts.
 */
#include "scripting/dsp/DspInstance.h"

#include "devtools/DebugLogger.h"
#include "dsp/blocks/FloatSanitizers.h"
#include "scripting/dsp/DynamicDspFactory.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/util/FiniteCheck.h"

#include <cmath>
#include <cstring>

namespace ovra
{

namespace
{
juce::String debugIdCharacters() { return "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-:#@$%"; }

/** A text from a caller buffer: at most maxSize bytes, stopping at a zero byte. */
juce::String textFromBuffer (const char* data, long long size, int maxSize)
{
    // Limits the size the module reported: a negative one becomes 0 and gives an empty text, one
    // above maxSize is cut to maxSize.
    const auto limit = (size_t) juce::jlimit (0LL, (long long) maxSize, size);
    // The zero byte is searched only within the limit. For "gain" followed by a zero and a size of
    // 10, the length is 4.
    const auto* end = static_cast<const char*> (std::memchr (data, 0, limit));
    const auto length = end != nullptr ? (size_t) (end - data) : limit;
    return juce::String (juce::CharPointer_UTF8 (data), length);
}

// Through a reference: the calls always come with their object, and a pointer cast would give the
// optimiser a null path to warn about.
DspInstance* instanceOf (ApiClass* a) { return &static_cast<DspInstance&> (*a); }
} // namespace

// Only stores the name and the factory. The module is created in initialise, which can fail with
// an error text.
DspInstance::DspInstance (DspFactory* f, const juce::String& name)
    : ConstScriptingObject (nullptr, numConstantSlots), moduleName (name), factory (f)
{
}

// A name that is empty or has other characters leaves the earlier debugId in place.
void DspInstance::setDebugId (const juce::String& name)
{
    if (name.isNotEmpty() && name.containsOnly (debugIdCharacters()))
        debugId = juce::Identifier (name);
}

DspInstance::~DspInstance()
{
    // A script may still hold these buffers after the instance is gone. They point into the
    // module's memory, so they are emptied before unload destroys the module.
    for (auto& c : bufferConstants)
        if (c.buffer != nullptr)
            c.buffer->referToData (nullptr, 0);

    unload();
}

// Can be called repeatedly: the first call gives up the factory, and later ones return at once.
// The destructor relies on this.
void DspInstance::unload()
{
    if (factory == nullptr)
        return;

    // Done before the lock is taken and while the factory is still held.
    if (auto* dynamic = dynamic_cast<DynamicDspFactory*> (factory.get()))
        dynamic->removeInstance (this);

    DspFactory::Ptr library;

    {
        // Waits for a running block to finish. A block that starts afterwards finds object null
        // and leaves its buffers untouched.
        const juce::SpinLock::ScopedLockType sl (lock);

        if (object != nullptr)
            factory->destroyDspBaseObject (object);

        object = nullptr;
        library = std::move (factory); // released outside the lock: it may be the last reference
    }
}

// The logger is looked up once and kept; without a processor or main controller it stays null, and
// the sample checks are skipped.
void DspInstance::setProcessor (Processor* p)
{
    processor = p;
    debugLogger = p != nullptr && p->getMainController() != nullptr ? &getDebugLogger (*p->getMainController()) : nullptr;
}

// Unlike unload, this keeps the factory. The object must be destroyed by the library that created
// it, so it is never deleted directly here.
void DspInstance::destroyObject()
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (factory != nullptr && object != nullptr)
        factory->destroyDspBaseObject (object);

    object = nullptr;
}

// Same order as in the destructor: first the script's buffers let go of the module's memory, then
// the module is destroyed.
void DspInstance::releaseObject()
{
    for (auto& c : bufferConstants)
        if (c.buffer != nullptr)
            c.buffer->referToData (nullptr, 0);

    destroyObject();
}

// Creates the module and then fills in what scripts see. When a step throws, the scoped lock is
// released and the error goes to the caller.
void DspInstance::initialise()
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (factory == nullptr)
        throw juce::String ("The module " + moduleName + " wasn't found in the Library.");

    // Asked before any module is created, so a file library that failed to load reports its own
    // error instead of a missing module.
    const auto code = factory->getErrorCode();

    if (auto* file = dynamic_cast<DynamicDspFactory*> (factory.get()); file != nullptr && (int) code != 0)
        throw juce::String ("Library is not correctly loaded. Error code: " + code.toString()
                            + (file->getLoadError().isNotEmpty() ? " (" + file->getLoadError() + ")" : juce::String()));

    object = factory->createDspBaseObject (moduleName);

    if (object == nullptr)
        throw juce::String ("The module " + moduleName + " wasn't found in the Library.");

    // Only an instance with a module is registered with the file library; unload takes it out
    // again.
    if (auto* dynamic = dynamic_cast<DynamicDspFactory*> (factory.get()))
        dynamic->addInstance (this);

    registerMethods();

    // Each constant is offered to the typed getters in turn, and the first that accepts the index
    // decides its type: int, float, string, then buffer. An index that none accepts adds no
    // constant.
    for (int i = 0; i < object->getNumConstants(); ++i)
    {
        char nameBuffer[constantNameSize] = {};
        int size = 0;
        object->getConstantName (i, nameBuffer, size);
        const auto constantName = textFromBuffer (nameBuffer, size, constantNameSize);

        juce::var value;
        bool found = false;
        int intValue = 0;
        float floatValue = 0.0f;
        char text[stringConstantSize] = {};
        size_t textSize = 0;
        float* data = nullptr;
        int dataSize = 0;

        if (object->getIntConstant (i, intValue))
        {
            value = intValue;
            found = true;
        }
        else if (object->getFloatConstant (i, floatValue))
        {
            value = floatValue;
            found = true;
        }
        else if (object->getStringConstant (i, text, textSize))
        {
            value = textFromBuffer (text, (long long) textSize, stringConstantSize);
            found = true;
        }
        else if (object->getBufferConstant (i, data, dataSize))
        {
            // The buffer refers to the module's own samples. It is remembered with its index so
            // that prepareToPlay can point it to new memory and the destructor can detach it.
            juce::VariantBuffer::Ptr b (new juce::VariantBuffer (data, juce::jmax (0, dataSize)));
            bufferConstants.add ({ i, b });
            value = juce::var (b.get());
            found = true;
        }

        // A constant without a name cannot be reached by scripts; it still takes its slot.
        if (found)
            addConstant (constantName.isEmpty() ? juce::Identifier ("-") : juce::Identifier (constantName), value);
    }
}

// Binds the script names to the methods and converts the arguments from var. It runs after the
// module was created, so an instance whose initialise failed for lack of one offers no functions.
void DspInstance::registerMethods()
{
    addFunction ("processBlock", [] (ApiClass* a, juce::var data) -> juce::var
    {
        instanceOf (a)->processBlock (data);
        return juce::var::undefined();
    });
    addFunction ("prepareToPlay", [] (ApiClass* a, juce::var sampleRate, juce::var blockSize) -> juce::var
    {
        instanceOf (a)->prepareToPlay ((double) sampleRate, (int) blockSize);
        return juce::var::undefined();
    });
    addFunction ("setParameter", [] (ApiClass* a, juce::var index, juce::var value) -> juce::var
    {
        instanceOf (a)->setParameter ((int) index, (float) value);
        return juce::var::undefined();
    });
    addFunction ("getParameter", [] (ApiClass* a, juce::var index) -> juce::var
    {
        return instanceOf (a)->getParameter ((int) index);
    });
    addFunction ("setStringParameter", [] (ApiClass* a, juce::var index, juce::var text) -> juce::var
    {
        instanceOf (a)->setStringParameter ((int) index, text.toString());
        return juce::var::undefined();
    });
    addFunction ("getStringParameter", [] (ApiClass* a, juce::var index) -> juce::var
    {
        return instanceOf (a)->getStringParameter ((int) index);
    });
    addFunction ("isBypassed", [] (ApiClass* a) -> juce::var { return instanceOf (a)->isBypassed(); });
    addFunction ("setBypassed", [] (ApiClass* a, juce::var shouldBeBypassed) -> juce::var
    {
        instanceOf (a)->setBypassed ((bool) shouldBeBypassed);
        return juce::var::undefined();
    });
    addFunction ("getInfo", [] (ApiClass* a) -> juce::var { return instanceOf (a)->getInfo(); });
    addFunction ("getNumParameters", [] (ApiClass* a) -> juce::var { return instanceOf (a)->getNumParameters(); });
    addFunction ("getNumConstants", [] (ApiClass* a) -> juce::var { return instanceOf (a)->getNumConstants(); });
    addFunction ("getConstant", [] (ApiClass* a, juce::var index) -> juce::var
    {
        return instanceOf (a)->getConstant ((int) index);
    });
    addFunction ("getConstantId", [] (ApiClass* a, juce::var index) -> juce::var
    {
        return instanceOf (a)->getConstantId ((int) index);
    });
}

void DspInstance::prepareToPlay (double sampleRate, int blockSize)
{
    // Written as a negated comparison so that a sample rate that is not a number is refused too. A
    // refused call changes nothing, and an earlier preparation stays valid.
    if (object == nullptr || blockSize <= 0 || ! (sampleRate > 0.0))
        return;

    const juce::SpinLock::ScopedLockType sl (lock);

    // Looked at again under the lock, because unload or destroyObject may have cleared it in
    // between.
    if (object == nullptr)
        return;

    object->prepareToPlay (sampleRate, blockSize);
    preparedSampleRate = sampleRate;
    preparedBlockSize = blockSize;
    // Allocated here so that the bypass crossfade needs no memory while rendering; its length is
    // also the largest block the crossfade accepts.
    bypassBuffer.setSize (2, blockSize);

    // The module may have moved its arrays.
    for (auto& c : bufferConstants)
    {
        float* data = nullptr;
        int size = 0;

        if (object->getBufferConstant (c.index, data, size))
            c.buffer->referToData (data, juce::jmax (0, size));
    }

    // Set last, after the module and the crossfade buffer are ready; processBlock throws until
    // then.
    prepared = true;
}

void DspInstance::checkSamples (int location, const float* data, int numSamples, bool right) noexcept
{
    if (debugLogger != nullptr)
        debugLogger->checkSampleData (processor.get(), location, right, data, numSamples, debugId.toString());
}

// Accepts one buffer or an array of buffers, one per channel, and processes them in place.
void DspInstance::processBlock (const juce::var& data)
{
    if (! prepared)
        throw juce::String (moduleName + ": prepareToPlay must be called before processing buffers.");

    // Has to come before the lock is taken, since afterwards this thread would hold it itself.
    if (debugLogger != nullptr && debugLogger->isLogging())
        debugLogger->checkPriorityInversion (lock, processor.get(), debugId.toString());

    const juce::SpinLock::ScopedLockType sl (lock);

    // While bypassed, the buffers keep their input. After a change of bypass the module still has
    // to run, because the crossfade needs its output. This returns before the argument is looked
    // at, so a bypassed instance does not report a wrong one.
    if (object == nullptr || (bypassed.load() && ! bypassChangePending))
        return;

    if (data.isArray())
    {
        processArray (*data.getArray());
        return;
    }

    auto* buffer = juce::VariantBuffer::getBuffer (data);

    if (buffer == nullptr)
        throw juce::String ("Data Buffer is not valid");

    processSingle (*buffer);
}

// Runs with the lock held by processBlock. All buffers are checked before the first is written, so
// a wrong type or size leaves every channel as it was.
void DspInstance::processArray (const juce::Array<juce::var>& buffers)
{
    const auto numChannels = buffers.size();

    if (numChannels > maxChannels)
        throw juce::String ("processBlock can process at most " + juce::String (maxChannels) + " buffers");

    float* channels[maxChannels] = {};
    int numSamples = 0;

    for (int c = 0; c < numChannels; ++c)
    {
        auto* b = juce::VariantBuffer::getBuffer (buffers.getReference (c));

        if (b == nullptr)
            throw juce::String ("processBlock must be called on array of buffers");

        // The first buffer sets the length that the others must match: 512 and 256 samples
        // together throw.
        if (c == 0)
            numSamples = b->getNumSamples();
        else if (b->getNumSamples() != numSamples)
            throw juce::String ("Buffer size mismatch");
    }

    // Another channel count is only passed to the logger as a failed condition; processing goes on
    // with it. An empty array is reported too, as it returns only after this.
    if (debugLogger != nullptr)
        debugLogger->checkAssertion (processor.get(), DebugLogger::ScriptFXRendering, numChannels == 2, 165.0);

    if (numChannels == 0)
        return;

    for (int c = 0; c < numChannels; ++c)
        channels[c] = juce::VariantBuffer::getBuffer (buffers.getReference (c))->getWritePointer(); // drops the clear flag

    if (numSamples <= 0)
        return;

    // The first block after setBypassed blends the dry input with the module's output, so that
    // switching does not jump.
    if (bypassChangePending)
    {
        if (numChannels < 2)
            throw juce::String ("Array wasn't initialized correctly");

        // The crossfade buffer has the prepared block size.
        if (numSamples > bypassBuffer.getNumSamples())
            throw juce::String ("Buffer size " + juce::String (numSamples) + " exceeds the prepared block size "
                                + juce::String (bypassBuffer.getNumSamples()) + " of the bypass crossfade");

        checkSamples (DebugLogger::DspInstanceRendering, channels[0], numSamples, false);
        checkSamples (DebugLogger::DspInstanceRendering, channels[1], numSamples, true);

        // The dry signal has to be saved first, because the module overwrites the channels in
        // place.
        for (int c = 0; c < 2; ++c)
        {
            FloatSanitizers::sanitizeArray (channels[c], numSamples);
            bypassBuffer.copyFrom (c, 0, channels[c], numSamples);
        }

        object->processBlock (channels, numChannels, numSamples);
        resetIfNotFinite (channels, numChannels, numSamples);

        // Bypass just switched off means fading the module in: dry runs from 1 to 0 and the output
        // from 0 to 1, half of each in the middle of the block. Switching bypass on runs both
        // ramps the other way.
        const bool fadeIn = ! bypassed.load();

        for (int c = 0; c < 2; ++c)
        {
            bypassBuffer.applyGainRamp (c, 0, numSamples, fadeIn ? 1.0f : 0.0f, fadeIn ? 0.0f : 1.0f);
            bypassBuffer.addFromWithRamp (c, 0, channels[c], numSamples, fadeIn ? 0.0f : 1.0f, fadeIn ? 1.0f : 0.0f);
            juce::FloatVectorOperations::copy (channels[c], bypassBuffer.getReadPointer (c), numSamples);
            FloatSanitizers::sanitizeArray (channels[c], numSamples);
        }

        checkSamples (DebugLogger::DspInstanceRenderingPost, channels[0], numSamples, false);
        checkSamples (DebugLogger::DspInstanceRenderingPost, channels[1], numSamples, true);
        // Cleared only after a complete crossfade; if one of the checks above throws, the next
        // block tries again.
        bypassChangePending = false;
        return;
    }

    checkSamples (DebugLogger::DspInstanceRendering, channels[0], numSamples, false);

    if (numChannels > 1)
        checkSamples (DebugLogger::DspInstanceRendering, channels[1], numSamples, true);

    for (int c = 0; c < numChannels; ++c)
        FloatSanitizers::sanitizeArray (channels[c], numSamples);

    object->processBlock (channels, numChannels, numSamples);
    // Looks at the raw output, before the channels are sanitized again below.
    resetIfNotFinite (channels, numChannels, numSamples);

    checkSamples (DebugLogger::DspInstanceRenderingPost, channels[0], numSamples, false);

    if (numChannels > 1)
        checkSamples (DebugLogger::DspInstanceRenderingPost, channels[1], numSamples, true);

    for (int c = 0; c < numChannels; ++c)
        FloatSanitizers::sanitizeArray (channels[c], numSamples);
}

// The one-channel path, also run under the lock of processBlock. The module gets an array with a
// single channel pointer.
void DspInstance::processSingle (juce::VariantBuffer& buffer)
{
    auto* data = buffer.getWritePointer(); // drops the clear flag
    const auto numSamples = buffer.getNumSamples();

    if (data == nullptr || numSamples <= 0)
        return;

    checkSamples (DebugLogger::DspInstanceRendering, data, numSamples, false);
    FloatSanitizers::sanitizeArray (data, numSamples);
    float* channels[1] = { data };
    object->processBlock (channels, 1, numSamples);
    resetIfNotFinite (channels, 1, numSamples);
    checkSamples (DebugLogger::DspInstanceRenderingPost, data, numSamples, false);
    FloatSanitizers::sanitizeArray (data, numSamples);
}

// Prepares the module again with the last valid rate and block size when its output holds a value
// that is not finite. The callers already hold the lock, so this calls the module directly;
// DspInstance::prepareToPlay would wait for that lock forever.
void DspInstance::resetIfNotFinite (float** data, int numChannels, int numSamples)
{
    bool finite = true;

    for (int c = 0; c < numChannels; ++c)
        finite = allFinite (data[c], numSamples) && finite;

    if (finite || object == nullptr || ! (preparedSampleRate > 0.0))
        return;

    object->prepareToPlay (preparedSampleRate, preparedBlockSize);
}

void DspInstance::setParameter (int index, float newValue)
{
    // A value that is not finite would poison the module's state: refused, the old one stays.
    if (! std::isfinite (newValue))
        return;

    const juce::SpinLock::ScopedLockType sl (lock);

    // An index outside the module's parameters is ignored without an error: with 4 parameters, 0
    // to 3 are passed on.
    if (object != nullptr && index >= 0 && index < object->getNumParameters())
        object->setParameter (index, newValue);
}

juce::var DspInstance::getParameter (int index) const
{
    if (object == nullptr)
        return juce::var::undefined();

    return object->getParameter (index);
}

void DspInstance::setStringParameter (int index, const juce::String& text)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    // The size is in bytes and leaves out the terminating zero, so it can be larger than the
    // number of characters.
    if (object != nullptr)
        object->setStringParameter (index, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String DspInstance::getStringParameter (int index) const
{
    if (object == nullptr)
        return {};

    // Filled in by the module together with the pointer; the text is then copied into the returned
    // string. A null pointer gives an empty string.
    size_t length = 0;

    if (auto* text = object->getStringParameter (index, length))
        return juce::String (text, length);

    return {};
}

void DspInstance::setBypassed (bool shouldBeBypassed)
{
    // Both flags change under the lock, so a block sees either the old pair or the new one.
    const juce::SpinLock::ScopedLockType sl (lock);
    bypassed.store (shouldBeBypassed);
    bypassChangePending = true;
}

// Lists the parameters with their current values, as in "Parameter #0: current value: 0.5", then
// the constants. Parameters are read from the module, constant names and values from the slots
// filled by initialise.
juce::String DspInstance::getInfo() const
{
    if (object == nullptr)
        return "No module loaded";

    juce::String info;
    info << "Name: " << moduleName << "\n";
    info << "Parameters: " << object->getNumParameters() << "\n";

    for (int j = 0; j < object->getNumParameters(); ++j)
        info << "Parameter #" << j << ": current value: " << juce::String (object->getParameter (j)) << "\n";

    info << "\n";
    info << "Constants: " << object->getNumConstants() << "\n";

    for (int i = 0; i < object->getNumConstants(); ++i)
        info << "Constant #" << i << ": " << getConstantName (i).toString() << " = "
             << getConstantValue (i).toString() << "\n";

    return info;
}

int DspInstance::getNumParameters() const { return object != nullptr ? object->getNumParameters() : 0; }
int DspInstance::getNumConstants() const { return object != nullptr ? object->getNumConstants() : 0; }

// Without a module the answer is 0, whereas getConstantId gives an empty string.
juce::var DspInstance::getConstant (int index) const
{
    if (object == nullptr)
        return 0;

    return getConstantValue (index);
}

juce::String DspInstance::getConstantId (int index) const
{
    if (object == nullptr || index < 0 || index >= numConstantSlots)
        return {};

    return getConstantName (index).toString();
}

// Goes through setParameter, so values that are not finite and indices out of range are dropped
// here as well.
void DspInstance::assign (int index, juce::var newValue) { setParameter (index, (float) newValue); }

juce::var DspInstance::getAssignedValue (int index) const { return getParameter (index); }

// Lets an integer constant stand for an index: if slot 1 holds the integer 3, an expression of 1
// gives 3. If the slot holds a float, a text or a buffer, the result is 1 itself.
int DspInstance::getCachedIndex (const juce::var& indexExpression) const
{
    const auto index = (int) indexExpression;
    const auto constant = getConstantValue (index);
    return constant.isInt() || constant.isInt64() ? (int) constant : index;
}

} // namespace ovra
