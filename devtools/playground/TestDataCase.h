#pragma once

#include "jit/compiler/JitObject.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/types/FunctionSignature.h"
#include "jit/types/TypedValue.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace tumo
{
namespace jit
{

/** Trimmed, with leading and trailing double quotes removed. */
juce::String unquotedText (const juce::String& value);

/** The child of the folder's "wave_files" named by the unquoted value; a default File when the
    value is not one plain file name (a separator, "..", an absolute path) or the file would lie
    outside "wave_files" (a link that points elsewhere). */
juce::File waveFileFor (const juce::File& testFolder, const juce::String& value);

/** Expected against actual block: types, sizes, then the first sample whose difference lies
    above -80 dB. */
juce::Result compareBlocks (const TypedValue& expected, const TypedValue& actual);

/** One test of the language: a source text carrying a metadata block (between "BEGIN_TEST_DATA"
    and "END_TEST_DATA") that names a function, its types, the inputs and the expected output or
    compile error. A case attached to a unit test reports every check to that test's runner; a
    case without one (the playground's) answers with a Result. Files are read only from the test
    folder and its "wave_files", and only up to the sizes below. */
class TestDataCase
{
public:
    /** A test file above this size is refused before it is read. */
    static constexpr juce::int64 maxTestFileBytes = 1024 * 1024;

    /** A wave file longer than ten seconds at 44100 Hz is refused before it is decoded. */
    static constexpr juce::int64 maxWaveFileSamples = 10 * 44100;

    /** All wave data one case may hold (every channel of every file it loads). */
    static constexpr juce::int64 maxCaseWaveSamples = 16 * 2 * maxWaveFileSamples;

    /** An interactive case built from a text. */
    TestDataCase (GlobalScope& scope, const juce::String& code, const juce::File& testFolder);

    /** A case of the suite, reading its file whole. */
    TestDataCase (juce::UnitTest* test, GlobalScope& scope, const juce::File& file, const juce::File& testFolder);

    /** Compiles, checks the signature, calls the function and judges the result. */
    juce::Result run();

    /** Writes the code to the output file, asking before it replaces one; nothing without an
        output file. */
    void save();

    juce::String getError() const { return error; }
    juce::String getAssembly() const { return assembly; }
    const juce::File& getOutputFile() const noexcept { return outputFile; }
    const juce::File& getPendingOutputWaveFile() const noexcept { return pendingOutputWaveFile; }
    const FunctionSignature& getExpectedFunction() const noexcept { return expectedFunction; }
    const juce::Array<TypedValue>& getInputs() const noexcept { return inputs; }
    TypedValue getExpectedOutput() const noexcept { return expectedResult; }
    TypedValue getActualResult() const noexcept { return actualResult; }
    juce::String getExpectedError() const { return expectedError; }

    juce::String assembly;
    DebugHandler* debugHandler = nullptr;

private:
    void parse();
    void parseOrThrow();
    TypedValue readValue (Types::ID type, const juce::String& text, bool forInput);
    juce::AudioBuffer<float> loadWaveFile (const juce::String& value);
    void invoke();
    juce::Result checkResult();
    juce::Result checkErrorMessage();
    juce::String getTestName() const;
    void report (bool passed, const juce::String& failureMessage);

    GlobalScope& memory;
    juce::File testFolder;
    juce::File sourceFile;
    juce::File outputFile;
    juce::String error;
    juce::String code;
    FunctionSignature expectedFunction;
    juce::UnitTest* unitTest = nullptr;
    juce::Array<TypedValue> inputs;
    TypedValue expectedResult;
    TypedValue actualResult;
    juce::String expectedError;
    std::vector<juce::AudioBuffer<float>> inputBuffers;
    juce::AudioBuffer<float> outputBuffer;
    juce::File pendingOutputWaveFile;
    juce::int64 waveSamplesHeld = 0;
    JitObject compiledObject;

    JUCE_DECLARE_NON_COPYABLE (TestDataCase)
};

} // namespace jit
} // namespace tumo
