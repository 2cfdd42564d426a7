/*
 * Builds starter source text line by line, either as a self-describing test or as a set of empty
 * node callbacks.
 */
#include "devtools/playground/CodeTemplates.h"

namespace tumo
{
namespace jit
{

namespace
{
void addLine (juce::String& s, const juce::String& line)
{
    s << line << "\n";
}

void addEmptyBody (juce::String& s)
{
    addLine (s, "{");
    addLine (s, "\t");
    addLine (s, "}");
    addLine (s, "");
}

// Returns a variable called `input`, so the signature written before it must have a parameter of
// that name and a matching return type.
void addReturningBody (juce::String& s)
{
    addLine (s, "{");
    addLine (s, "\treturn input;");
    addLine (s, "}");
    addLine (s, "");
}

// Writes comment, signature and empty body. It suits void functions only, since the body returns
// nothing.
void addCallback (juce::String& s, const juce::String& comment, const juce::String& signature)
{
    addLine (s, "/** " + comment + " */");
    addLine (s, signature);
    addEmptyBody (s);
}
} // namespace

juce::String makeCodeTemplate (bool testMode)
{
    juce::String s;

    if (testMode)
    {
        // The metadata sits inside a block comment, so only main is left as code. Its input and
        // output are both 12, which matches a main that hands its argument back.
        for (auto* line : { "/*", "BEGIN_TEST_DATA", "  f: main", "  ret: int", "  args: int", "  input: 12",
                            "  output: 12", "  error: \"\"", "  filename: \"\"", "END_TEST_DATA", "*/", "",
                            "int main(int input)" })
            addLine (s, line);

        // An empty body would not compile (main must return its int), so the test that the
        // block describes returns its input and passes as it stands.
        addReturningBody (s);
        return s;
    }

    addCallback (s, "Initialise the processing here.", "void prepare(double sampleRate, int blockSize, int numChannels)");
    addCallback (s, "Reset the processing pipeline", "void reset()");
    addCallback (s, "Mono sample processing callback", "void processChannel(block channel, int channelIndex)");

    // Written out by hand because addCallback would add an empty body, and this function has to
    // return a float.
    addLine (s, "/** Mono sample processing callback */");
    addLine (s, "float processSample(float input)");
    addReturningBody (s);

    addCallback (s, "Interleaved processing callback", "void processFrame(block frame)");
    return s;
}

} // namespace jit
} // namespace tumo
