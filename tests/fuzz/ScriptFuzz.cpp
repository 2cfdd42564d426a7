// Fuzz target: the bytes are a script, compiled and run by a fresh engine with a short time limit.
// Every outcome is fine except a crash, a sanitizer report, a leak or a hang.
#include "scripting/engine/OvraJavascriptEngine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto code = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);

    ovra::OvraJavascriptEngine engine;
    engine.executionTimeLimit = 0.5;
    engine.addCallback ("onInit", 0, 0.0);

    if (engine.execute (code).wasOk())
    {
        juce::Result r = juce::Result::ok();
        engine.executeCallback (0, &r);
    }

    return 0;
}
