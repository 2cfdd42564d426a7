// Fuzz target: the bytes are JSON text from outside (a stored control value, a script's file, a
// web answer), read by the bounded reader. Whatever it accepts is written back by the bounded
// writer, and that text reads back to the same text. A crash, a stack overflow or a hang fails.
#include "vq_core/notification/text/BoundedJson.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);

    juce::var value;

    if (ovra::BoundedJson::parse (text, value).wasOk())
    {
        juce::String written;

        if (ovra::BoundedJson::write (value, written, true, 15).failed())
            std::abort(); // what was read within the limits can be written

        juce::var again;

        if (ovra::BoundedJson::parse (written, again).failed() || ovra::BoundedJson::toString (again, true, 15) != written)
            std::abort();
    }

    ovra::BoundedJson::parseValue (text);
    return 0;
}
