/*
 * Runs or saves one editor text through a TestDataCase that lives only for the call, so the
 * outcome leaves as strings.
 */
#include "devtools/playground/TestDocumentRun.h"

#include "devtools/playground/TestDataCase.h"

namespace tumo
{
namespace jit
{

TestDocumentOutcome runTestDocument (GlobalScope& scope, const juce::String& text, const juce::File& testFolder,
                                     bool saveFirst, DebugHandler* console)
{
    TestDataCase c (scope, text, testFolder);
    c.debugHandler = console;

    // Saving first means the text reaches its file even if it then fails to compile.
    if (saveFirst)
        c.save();

    auto r = c.run();
    return { r.wasOk() ? juce::String ("Test passed OK") : r.getErrorMessage(), c.getAssembly() };
}

void saveTestDocument (GlobalScope& scope, const juce::String& text, const juce::File& testFolder)
{
    TestDataCase c (scope, text, testFolder);
    c.save();
}

} // namespace jit
} // namespace tumo
