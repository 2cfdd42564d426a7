#pragma once

// This header is the whole contract between the engine and DSP-module libraries built apart from
// it: it needs nothing but the C++ standard library, and the order of the virtual operations and
// their argument lists must never change (a library compiled against an older copy calls them
// through their slots).

#include <cstddef>

namespace ovra
{

/** A small DSP object that a script runs on its own audio buffers: compiled into the engine or
    created by a library file. Owned and destroyed by the library that created it.

    The caller prepares it before the first processBlock, reads and writes parameters by index
    (0 .. getNumParameters() - 1) and constants by index (0 .. getNumConstants() - 1), and
    serialises all calls (one thread at a time). Only the first five operations must be provided;
    the others have neutral defaults.
*/
class DspBaseObject
{
public:
    virtual ~DspBaseObject() {}

    virtual void prepareToPlay (double sampleRate, int blockSize) = 0;

    /** Processes numChannels arrays of numSamples floats in place. */
    virtual void processBlock (float** data, int numChannels, int numSamples) = 0;

    virtual int getNumParameters() const = 0;
    virtual float getParameter (int index) const = 0;
    virtual void setParameter (int index, float newValue) = 0;

    /** A text parameter owned by the module, its length in textLength; null when there is none
        (textLength is then left as it was). */
    virtual const char* getStringParameter (int /*index*/, size_t& /*textLength*/) { return nullptr; }

    virtual void setStringParameter (int /*index*/, const char* /*text*/, size_t /*textLength*/) {}

    virtual int getNumConstants() const { return 0; }

    /** Writes the name of a constant into name (a caller buffer of 64 bytes) and its length into
        size. */
    virtual void getConstantName (int /*index*/, char* /*name*/, int& /*size*/) const {}

    /** A float array owned by the module. */
    virtual bool getBufferConstant (int /*index*/, float*& /*data*/, int& /*size*/) { return false; }

    /** Writes a text into text (a caller buffer of 512 bytes) and its length into size. */
    virtual bool getStringConstant (int /*index*/, char* /*text*/, size_t& /*size*/) { return false; }

    /** By default every constant below the parameter count is its own index, so a module that
        names its parameters as constants lets scripts write a name instead of a number. */
    virtual bool getIntConstant (int index, int& value)
    {
        if (index >= 0 && index < getNumParameters())
        {
            value = index;
            return true;
        }

        return false;
    }

    virtual bool getFloatConstant (int /*index*/, float& /*value*/) { return false; }
};

} // namespace ovra
