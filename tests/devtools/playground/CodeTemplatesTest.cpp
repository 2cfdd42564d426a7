// The playground's starting texts: each must be what its mode can use at once, a test file that
// passes as it stands and callbacks that compile into the node's entry points.

#include "devtools/playground/CodeTemplates.h"
#include "devtools/playground/TestDataCase.h"
#include "jit/compiler/JitObject.h"
#include "jit/compiler/NodeCallbacks.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

namespace CodeTemplatesTest
{
using namespace tumo;
using namespace tumo::jit;

TEST (CodeTemplates, TheTestTemplatePassesAsItStands)
{
    auto text = makeCodeTemplate (true);
    // The header's "f: main" names the function that the case is expected to find below.
    EXPECT_TRUE (text.startsWith ("/*\nBEGIN_TEST_DATA\n  f: main\n"));
    EXPECT_TRUE (text.contains ("  error: \"\"\n  filename: \"\"\nEND_TEST_DATA\n*/\n\nint main(int input)\n{\n\treturn input;\n}\n\n"));

    ovra::test::ScopedTempDir tmp;
    GlobalScope scope;
    // The case is built from scope and the temporary folder, which are declared before it and so
    // outlive it.
    TestDataCase c (scope, text, tmp.dir);
    EXPECT_EQ (c.getError(), "");
    EXPECT_EQ (c.getExpectedFunction().id.toString(), "main");
    // The template's filename entry gives a default File, not a path inside the temporary folder.
    EXPECT_TRUE (c.getOutputFile() == juce::File());

    auto r = c.run();
    EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
}

TEST (CodeTemplates, TheCallbackTemplateCompilesIntoTheCallbacks)
{
    auto text = makeCodeTemplate (false);
    // The start and end checks also fix the order: prepare comes first and processFrame last.
    EXPECT_TRUE (text.startsWith ("/** Initialise the processing here. */\nvoid prepare(double sampleRate, int blockSize, int numChannels)\n{\n\t\n}\n\n"));
    EXPECT_TRUE (text.contains ("float processSample(float input)\n{\n\treturn input;\n}\n\n"));
    EXPECT_TRUE (text.endsWith ("/** Interleaved processing callback */\nvoid processFrame(block frame)\n{\n\t\n}\n\n"));

    GlobalScope scope;
    Compiler compiler (scope);
    CallbackCollection callbacks;
    // The compiled object has to be in place before setupCallbacks, and the function pointers are
    // read only after that call.
    callbacks.obj = compiler.compileJitObject (text);
    ASSERT_EQ (compiler.getLastError(), "");
    EXPECT_TRUE (compiler.getAssemblyCode().isNotEmpty());

    callbacks.setupCallbacks();
    // One program serves both answers, so the flag alone decides: Channel for true, Frame for
    // false. The sample callback is chosen by neither, yet is still set up, as the call below
    // shows.
    EXPECT_EQ (callbacks.getBestCallback (true), CallbackCollection::Channel);
    EXPECT_EQ (callbacks.getBestCallback (false), CallbackCollection::Frame);
    EXPECT_NE (callbacks.prepareFunction.functionPointer, nullptr);
    EXPECT_NE (callbacks.resetFunction.functionPointer, nullptr);

    // The stored pointer carries no signature, so the cast must match the template's float
    // processSample(float). The template returns its input, so 0.25 comes back exactly and needs
    // no tolerance.
    auto* sample = reinterpret_cast<float (*) (float)> (callbacks.callbacks[CallbackCollection::Sample].functionPointer);
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample (0.25f), 0.25f);
}

} // namespace CodeTemplatesTest
