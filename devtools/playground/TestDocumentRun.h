#pragma once

#include "jit/scopes/DebugHandlers.h"
#include "jit/scopes/GlobalScope.h"

#include <juce_core/juce_core.h>

namespace tumo
{
namespace jit
{

/** What one test-mode compile of the playground shows: the verdict for the result line and the
    listing for the assembly view (empty when nothing compiled). */
struct TestDocumentOutcome
{
    juce::String message;
    juce::String assembly;
};

/** Treats the text as a test file: optionally saves it first (asking through the modal seam
    before it replaces a file), then compiles and runs it once with the compiler's messages going
    to the console. The message is the failure or "Test passed OK". On the message thread when it
    saves (the question needs it); without saving, any thread that owns the scope. */
TestDocumentOutcome runTestDocument (GlobalScope& scope, const juce::String& text, const juce::File& testFolder,
                                     bool saveFirst, DebugHandler* console);

/** The save step of runTestDocument on its own (message thread). */
void saveTestDocument (GlobalScope& scope, const juce::String& text, const juce::File& testFolder);

} // namespace jit
} // namespace tumo
