// Fuzz target: the bytes are a program of the JIT language, compiled with "Inlining" absent and
// present. Both compiles must agree (both fail with a located error, or both succeed); compiled,
// every class-level function whose parameters are int, float or double (at most three) is called
// on fixed arguments in id order, then processChannel (when the program has one) on a fixed
// block, and the results, the written block and the class-data bytes must be equal in both
// modes. Anything else (a crash, a sanitizer report, an escaped exception, a difference) aborts.
#include "tests/jit/support/DifferentialRun.h"
#include "tests/jit/support/LexerFuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>

namespace
{
using namespace tumo;
using namespace tumo::jit;

test::DifferentialRun runProgram (const juce::String& text, bool inlining)
{
    return test::runProgramWith (text, inlining ? juce::StringArray ("Inlining") : juce::StringArray());
}

[[noreturn]] void fail (const juce::String& what, const juce::String& text)
{
    std::cerr << "JIT differential fault: " << what << "\n--- program\n" << text << "\n";
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Longer texts only slow the search down; the longest of the corpus (a chain of 1,000
    // functions, 4,000 ifs) stay below this.
    if (size > 262144)
        return 0;

    const auto text = tumo::jit::test::textFromBytes (reinterpret_cast<const char*> (data), size);
    test::DifferentialRun runs[2];

    for (int inlining = 0; inlining < 2; ++inlining)
    {
        try
        {
            runs[inlining] = runProgram (text, inlining != 0);
        }
        catch (...)
        {
            fail ("an exception escaped the compiler", text);
        }

        if (! runs[inlining].compiled && ! runs[inlining].error.startsWith ("Line "))
            fail ("unlocated error: " + runs[inlining].error, text);
    }

    if (runs[0].compiled != runs[1].compiled)
        fail ("compiles in one mode only: \"" + runs[0].error + "\" without Inlining, \"" + runs[1].error + "\" with it", text);

    if (runs[0].results != runs[1].results)
        fail ("results differ:\n" + runs[0].results.joinIntoString ("\n") + "\nwith Inlining:\n" + runs[1].results.joinIntoString ("\n"), text);

    return 0;
}
