// The language's test files: the metadata block read into a case, the case run and judged in
// both modes, block comparison, the self-test suite over a folder, and a folder of hostile files.
#include "devtools/playground/OvraJITUnitTest.h"
#include "devtools/playground/TestDataCase.h"
#include "frontend/files/FrontendHandler.h"

#include "tests/support/RegisteredUnitTests.h"
#include "tests/support/TestPaths.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/stat.h>

using namespace tumo;
using namespace tumo::jit;

namespace
{
// Wraps the metadata lines in a C comment, so the source appended after it still compiles with the
// block in place. The result ends in a newline, so that source starts on a line of its own.
juce::String meta (const juce::String& lines)
{
    return "/*\nBEGIN_TEST_DATA\n" + lines + "\nEND_TEST_DATA\n*/\n";
}

// Writes the same samples to each channel as 16-bit audio at 44.1 kHz. The ASSERT needs a void
// function, and on failure it leaves only this helper, not the calling test.
void writeWave (const juce::File& f, const std::vector<float>& samples, int numChannels = 1)
{
    f.getParentDirectory().createDirectory();
    // A FileOutputStream appends to an existing file, so old contents have to go before the new
    // header is written.
    f.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the stream. Its destruction at the end of the function completes the
    // file, so callers can read it as soon as this returns.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), 44100.0,
                                                                          (unsigned int) numChannels, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    juce::AudioBuffer<float> b (numChannels, (int) samples.size());
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < (int) samples.size(); ++i)
            b.setSample (c, i, samples[(size_t) i]);
    writer->writeFromAudioSampleBuffer (b, 0, b.getNumSamples());
}

// Reads the raw bytes, so a test can compare a file before and after a run without decoding it.
juce::MemoryBlock contents (const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData (m);
    return m;
}

// Sample i is scale * i / 128, a distinct level per index. With 64 samples the last is 63/128,
// about 0.49, so doubling it stays below 1.0 and does not clip in a 16-bit file.
std::vector<float> ramp (int n, float scale = 1.0f)
{
    std::vector<float> v;
    for (int i = 0; i < n; ++i)
        v.push_back (scale * (float) i / 128.0f);
    return v;
}

// The suite over one folder: runFileTests reports to the runner of the test it belongs to.
struct FolderSuite : OvraJITUnitTest
{
    // As a juce::UnitTest, an instance is in JUCE's global test list for as long as it lives. It
    // must be destroyed before a test looks up the registered suite.
    explicit FolderSuite (juce::File f) : folder (std::move (f)) {}
    void runTest() override { runFileTests ({}, folder); }
    juce::File folder;
};

// Takes the place of the modal dialogs, so that no window waits for a user while the tests run.
struct Answers : ovra::ModalDialogs::Handler
{
    void showMessage (const juce::String&, const juce::String&, int) override {}
    // Questions are appended to the record as title|text. An empty record therefore proves that
    // nothing was asked, and a repeated question would show up in the text.
    bool askYesNo (const juce::String& title, const juce::String& text, int) override
    {
        asked << title << "|" << text;
        return answer;
    }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }
    bool answer = false;
    juce::String asked;
};
} // namespace

// Errors are read straight after construction, before any run: parsing alone has to find them.
TEST (TestDataCase, MetadataBlocksParseIntoTheCaseOrTheirError)
{
    ovra::test::ScopedTempDir tmp;
    GlobalScope scope;
    const juce::String fn = "int main(int x) { return x; }\n";

    // An empty error means the block must be accepted.
    struct Row { juce::String text, error; };
    // Type names are case-sensitive: "Float" gets the same message as a missing return type. Two
    // declared arguments with one input are a count mismatch. Wave names are looked up in the
    // folder's wave_files, and a path that leads out of it is refused by name, not reported as
    // missing. The last row mixes CRLF, a lone CR and blank lines, all of which must separate or
    // be skipped.
    const Row rows[] = {
        { fn, "Can't find metadata" },
        { meta ("f: main\nret: Float\nargs: int\ninput: 1"), "Can't find return type in metadata" },
        { meta ("f: main\nargs: int\ninput: 1"), "Can't find return type in metadata" },
        { meta ("f: main\nret: bool\nargs: bool\ninput: 1\noutput: 1"), "" },
        { meta ("f: main\nret: int\nargs: integer\ninput: 1"), "Can't parse argument type integer" },
        { meta ("f: main\nret: int\nargs: int int\ninput: 1"), "Input amount mismatch" },
        { meta ("f: main\nret: int\nargs: int\ninput: 1\nfilename: case.h"), "Don't append file extension in output file name" },
        { meta ("f: main\nret: int\nargs: int\ninput: 1\nfilename: \"a/b\""), "Illegal file name: a/b" },
        { meta ("f: main\nret: int\nargs: int\ninput: 1\nodd: one: two"), "odd: one: two: Illegal line" },
        { meta ("f: main\nret: block\nargs: block\ninput: \"../outside.wav\""), "Illegal file name: ../outside.wav" },
        { meta ("f: main\nret: block\nargs: block\ninput: \"/etc/passwd\""), "Illegal file name: /etc/passwd" },
        { meta ("f: main\nret: block\nargs: block\ninput: missing.wav"),
          "File " + tmp.dir.getChildFile ("wave_files/missing.wav").getFullPathName() + " does not exist" },
        { meta ("f: main\nret: block\nargs: \noutput: missing.wav"), "Must supply input buffer" },
        // No end marker: the block runs to the end of the text.
        { "/*\nBEGIN_TEST_DATA\nf: main\nret: int\nargs: int\ninput: 4\noutput: 4\n", "" },
        { "BEGIN_TEST_DATA\r\n\r\n   \r\nf: main\r\nret: int\rargs: int\r\ninput: 4\r\nEND_TEST_DATA\r\n" + fn, "" },
    };

    for (const auto& row : rows)
    {
        TestDataCase c (scope, row.text, tmp.dir);
        EXPECT_EQ (c.getError(), row.error) << row.text;
    }

    {
        // The metadata says bool while the function returns int; the case still runs, because bool
        // is held as Integer. An empty error string counts as no expected error, so the output
        // decides the result.
        TestDataCase c (scope, meta ("f: main\nret: bool\nargs: bool\ninput: 1\noutput: 1\nerror: \"\"") + fn, tmp.dir);
        EXPECT_EQ (c.getExpectedFunction().returnType.type, Types::Integer);
        EXPECT_EQ (c.getExpectedError(), "");
        EXPECT_TRUE (c.run().wasOk());
    }
    {
        // Quotes keep the colons inside the value, so the expected message arrives whole. The file
        // name is given without an extension, and the case adds ".h" under its folder.
        TestDataCase c (scope, meta ("f: main\nret: int\nargs: int\ninput: 1\nerror: \"Line 2: x: y\"\nfilename: saved") + fn, tmp.dir);
        EXPECT_EQ (c.getError(), "");
        EXPECT_EQ (c.getExpectedError(), "Line 2: x: y");
        EXPECT_EQ (c.getOutputFile(), tmp.dir.getChildFile ("saved.h"));
    }
    {
        // There is no source after this block and still no error, since construction does not
        // compile. Inputs pair with argument types by position: 1.5 becomes a float and -2 a
        // double.
        TestDataCase c (scope, meta ("f: \"A::B::f\"\nret: double\nargs: float double\ninput: 1.5 -2\noutput: 0.25"), tmp.dir);
        ASSERT_EQ (c.getError(), "");
        EXPECT_EQ (c.getExpectedFunction().id.toString(), "A::B::f");
        ASSERT_EQ (c.getInputs().size(), 2);
        EXPECT_EQ (c.getInputs()[0].getType(), Types::Float);
        EXPECT_EQ (c.getInputs()[1].toDouble(), -2.0);
        EXPECT_EQ (c.getExpectedOutput().toDouble(), 0.25);
    }
}

TEST (TestDataCase, CasesRunAndAreJudgedAsThePlaygroundShowsThem)
{
    ovra::test::ScopedTempDir tmp;
    GlobalScope scope;

    // The message is compared only for rows that must fail.
    struct Row { juce::String text; bool passes; juce::String message; };
    // An interactive run allows a small difference: 1.00005 against 1 passes, 1.5 against 1 does
    // not. A wrong return type and an unknown function name give the same mismatch message.
    // Division by zero supplies the special values: 1/0 is inf, -1/0 is -inf and 0/0 is nan.
    const Row rows[] = {
        { meta ("f: zero\nret: int\noutput: 7") + "int zero() { return 7; }", true, "" },
        { meta ("f: one\nret: float\nargs: float\ninput: 1.5\noutput: 3.0") + "float one(float x) { return x * 2.0f; }", true, "" },
        { meta ("f: two\nret: double\nargs: double int\ninput: 1.25 3\noutput: 4.25") + "double two(double x, int y) { return x + (double)y; }", true, "" },
        { meta ("f: \"N::inner\"\nret: int\nargs: int\ninput: 5\noutput: 6") + "namespace N { int inner(int x) { return x + 1; } }", true, "" },
        // An int argument given a fractional input is truncated, as the call converts it.
        { meta ("f: f\nret: int\nargs: int\ninput: 2.9\noutput: 2") + "int f(int x) { return x; }", true, "" },
        { meta ("f: f\nret: float\nargs: float\ninput: 1\noutput: 1.00005") + "float f(float x) { return x; }", true, "" },
        { meta ("f: f\nret: float\nargs: float\ninput: 1\noutput: 1.5") + "float f(float x) { return x; }", false, "FAIL: Expected: 1.5f, Actual: 1.f" },
        { meta ("f: f\nret: float\nargs: int\ninput: 1\noutput: 1") + "int f(int x) { return x; }", false, "Compiled function doesn't match test data" },
        { meta ("f: g\nret: int\nargs: int\ninput: 1\noutput: 1") + "int f(int x) { return x; }", false, "Compiled function doesn't match test data" },
        // values that are no finite number match the same infinity, or not-a-number
        { meta ("f: f\nret: float\nargs: float\ninput: 1\noutput: inf") + "float f(float x) { return x / 0.0f; }", true, "" },
        { meta ("f: f\nret: double\nargs: double\ninput: -1\noutput: -inf") + "double f(double x) { return x / 0.0; }", true, "" },
        { meta ("f: f\nret: float\nargs: float\ninput: 0\noutput: nan") + "float f(float x) { return x / 0.0f; }", true, "" },
        { meta ("f: f\nret: float\nargs: float\ninput: 1\noutput: nan") + "float f(float x) { return x / 0.0f; }", false, "FAIL: Expected: nanf, Actual: inff" },
        { meta ("f: f\nret: float\nargs: float\ninput: 1\noutput: 1") + "float f(float x) { return x / 0.0f; }", false, "FAIL: Expected: 1.f, Actual: inff" },
    };

    for (const auto& row : rows)
    {
        TestDataCase c (scope, row.text, tmp.dir);
        const auto r = c.run();
        EXPECT_EQ (r.wasOk(), row.passes) << row.text << "\n" << r.getErrorMessage();
        if (row.passes)
        {
            // A passing run must also leave assembly text behind.
            EXPECT_TRUE (c.getAssembly().isNotEmpty());
        }
        else
        {
            EXPECT_EQ (r.getErrorMessage(), row.message);
        }
    }

    // The compiler's own message decides an expected error; a wrong one names both.
    const juce::String broken = "int f(int x) { return y; }";
    // The placeholder only makes this a case that expects an error. Its run is there to obtain the
    // compiler's real message, so the test does not depend on the wording.
    TestDataCase probe (scope, meta ("f: f\nret: int\nargs: int\ninput: 1\nerror: \"placeholder\"") + broken, tmp.dir);
    probe.run();
    // After the run, getError returns the compile error, although the metadata itself parsed
    // without one.
    const auto compilerMessage = probe.getError();
    ASSERT_TRUE (compilerMessage.isNotEmpty());
    EXPECT_TRUE (probe.getAssembly().isEmpty());

    // The real message is quoted back into the metadata, so a failed compile now counts as a pass.
    TestDataCase matching (scope, meta ("f: f\nret: int\nargs: int\ninput: 1\nerror: \"" + compilerMessage + "\"") + broken, tmp.dir);
    EXPECT_TRUE (matching.run().wasOk());

    TestDataCase other (scope, meta ("f: f\nret: int\nargs: int\ninput: 1\nerror: \"Line 9: other\"") + broken, tmp.dir);
    EXPECT_EQ (other.run().getErrorMessage(), "FAIL: Expected message: Line 9: other\nActual message: " + compilerMessage);

    // Source that compiles although an error was expected must fail, with a fixed text standing in
    // for the absent message.
    TestDataCase compiles (scope, meta ("f: f\nret: int\nargs: int\ninput: 1\nerror: \"Line 1: expected\"") + "int f(int x) { return x; }", tmp.dir);
    EXPECT_EQ (compiles.run().getErrorMessage(), "FAIL: Expected message: Line 1: expected\nActual message: [No error message]");
}

TEST (TestDataCase, BlocksCompareSampleBySampleAndAMissingOutputIsWrittenFromTheInput)
{
    std::vector<float> a (8, 0.25f), b = a;
    // Called afresh for each comparison, so that it picks up the edits made to b in between.
    auto value = [] (std::vector<float>& v) { return TypedValue (tumo::block (v.data(), (int) v.size())); };

    // A difference of 0.00005 is about -86 dB and is accepted. The next one, 0.0002, is 20 *
    // log10(0.0002), about -74 dB, and is reported, so the limit lies between them.
    b[3] = 0.25f + 0.00005f;
    EXPECT_TRUE (compareBlocks (value (a), value (b)).wasOk());

    b[3] = 0.25f + 0.0002f;
    EXPECT_EQ (compareBlocks (value (a), value (b)).getErrorMessage(),
               "Delta at [3]: -74.0 dB. Actual value: 0.2502, Expected value: 0.2500");

    // Ordered comparisons with not-a-number are false, so a plain "difference above the limit"
    // check would let this sample through. The test requires it to be reported at its index.
    b[3] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE (compareBlocks (value (a), value (b)).getErrorMessage().startsWith ("Delta at [3]: "));

    // The first argument is the expected block and the second the actual one; the sizes in the
    // message show which is which.
    std::vector<float> shorter (7, 0.25f);
    EXPECT_EQ (compareBlocks (value (a), value (shorter)).getErrorMessage(), "size mismatch. Expected: 8, Actual: 7");
    EXPECT_EQ (compareBlocks (TypedValue (1), value (a)).getErrorMessage(), "Expected type not a block");
    EXPECT_EQ (compareBlocks (value (a), TypedValue (1.0f)).getErrorMessage(), "Actual type not a block");

    ovra::test::ScopedTempDir tmp;
    GlobalScope scope;
    // The input has to exist before the case is built, because a missing input wave is an error at
    // construction.
    writeWave (tmp.dir.getChildFile ("wave_files/in.wav"), ramp (64));

    const juce::String gain = "block gain(block b) { for (auto& s : b) s *= 2.0f; return b; }";
    TestDataCase c (scope, meta ("f: gain\nret: block\nargs: block\ninput: in.wav\noutput: out.wav") + gain, tmp.dir);
    ASSERT_EQ (c.getError(), "");
    const auto target = tmp.dir.getChildFile ("wave_files/out.wav");
    // A missing output wave is no error when there is an input block: the case keeps the path as
    // pending and the run creates the file.
    EXPECT_EQ (c.getPendingOutputWaveFile(), target);
    // A juce::Result with a message is a failure, so the run that creates the reference does not
    // count as a pass.
    EXPECT_EQ (c.run().getErrorMessage(), target.getFullPathName() + " was created");

    // The written file is the doubled input, and the same case now passes against it.
    TestDataCase again (scope, meta ("f: gain\nret: block\nargs: block\ninput: in.wav\noutput: out.wav") + gain, tmp.dir);
    ASSERT_EQ (again.getError(), "");
    // 16-bit samples: the writer's scale is 32767, the reader's 32768.
    EXPECT_NEAR (again.getExpectedOutput().toBlock()[63], 2.0f * 63.0f / 128.0f, 1.0f / 32768.0f);
    // Input and reference are each rounded to 16 bits, so they can differ by a step of 1/32768,
    // about -90 dB. That is within the limit tested above.
    EXPECT_TRUE (again.run().wasOk());

    // a block access out of range fails the case, interactively and in the suite
    const juce::String poke = meta ("f: poke\nret: int\nargs: block\ninput: in.wav\noutput: 0")
                              + "int poke(block b) { int i = 100; b[i] = 1.0f; return 0; }";
    TestDataCase outOfRange (scope, poke, tmp.dir);
    EXPECT_EQ (outOfRange.run().getErrorMessage(), "Out of bounds buffer access: 100");

    // Infinity minus infinity is not-a-number, so equal special values cannot be recognised by
    // their difference and need a rule of their own.
    std::vector<float> inf (4, std::numeric_limits<float>::infinity()), nan (4, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (compareBlocks (value (inf), value (inf)).wasOk());
    EXPECT_TRUE (compareBlocks (value (nan), value (nan)).wasOk());
    EXPECT_FALSE (compareBlocks (value (inf), value (nan)).wasOk());

    // The reference rises by 3/128 per sample and the doubled input by 2/128. Both are 0 at index
    // 0, so the first difference is at index 1.
    writeWave (tmp.dir.getChildFile ("wave_files/wrong.wav"), ramp (64, 3.0f));
    TestDataCase wrong (scope, meta ("f: gain\nret: block\nargs: block\ninput: in.wav\noutput: wrong.wav") + gain, tmp.dir);
    EXPECT_TRUE (wrong.run().getErrorMessage().startsWith ("Delta at [1]: "));
}

// Unlike the single cases above, these runs go through JUCE's runner, and the checks are read from
// its pass and failure counts and its log.
TEST (TestDataCase, TheSuiteReportsEachCheckAndTheRegisteredRunTakesOneFile)
{
    ovra::test::ScopedTempDir tmp;
    auto write = [&] (const juce::String& name, const juce::String& text)
    {
        tmp.dir.getChildFile (name).getParentDirectory().createDirectory();
        tmp.dir.getChildFile (name).replaceWithText (text);
    };

    write ("pass.h", meta ("f: f\nret: int\nargs: int\ninput: 3\noutput: 3") + "int f(int x) { return x; }");
    // Lies in a subfolder, so the count of three files below also shows that the search descends
    // into folders. The .txt file must not be counted.
    write ("sub/close.h", meta ("f: f\nret: float\nargs: float\ninput: 1\noutput: 1.00005") + "float f(float x) { return x; }");
    write ("error.h", meta ("f: f\nret: int\nerror: \"Line 1: nothing like it\"") + "int f() { return y; }");
    write ("ignored.txt", "not a test");

    ovra::test::CapturingUnitTestRunner runner;
    std::unique_ptr<FolderSuite> wrapper;
    // A second instance, made only for its runs and gone before the registered list is read.
    wrapper = std::make_unique<FolderSuite> (tmp.dir);
    runner.runTests (juce::Array<juce::UnitTest*> { wrapper.get() });
    // The whole folder is reported as one JUCE test, so the counts below are totals over its
    // files.
    ASSERT_EQ (runner.getNumResults(), 1);
    const auto* result = runner.getResult (0);
    // pass.h passes; close.h fails in suite mode (the texts differ); error.h fails on its message.
    EXPECT_EQ (result->passes, 1) << runner.log;
    EXPECT_EQ (result->failures, 2) << runner.log;
    EXPECT_TRUE (runner.log.contains ("Found 3 files to test")) << runner.log;
    EXPECT_TRUE (runner.log.contains ("close.h -- Expected value: 1.00005f, Actual value: 1.f")) << runner.log;

    // Takes the wrapper off JUCE's global list; otherwise the lookup by name below could find it
    // besides the registered suite.
    wrapper.reset();

    // The registered suite's folder is the setting's, else the application data's (no path of the
    // build machine); on the checkout's files it runs double_member_2 alone and passes.
    auto registered = ovra::test::findRegisteredUnitTests ("OvraJIT UnitTest");
    ASSERT_EQ (registered.size(), 1);
    EXPECT_EQ (registered[0]->getCategory(), "");
    const auto folder = ovra::test::sourceDir().getChildFile ("tests/jit/test_files");
    ::unsetenv ("OVRA_JIT_TEST_FILES");
    EXPECT_EQ (OvraJITUnitTest::getTestFolder(), ovra::FrontendHandler::getAppDataDirectory().getChildFile ("JIT Tests"));
    ::setenv ("OVRA_JIT_TEST_FILES", folder.getFullPathName().toRawUTF8(), 1);
    // The same call now gives another folder, so the variable is read on each call and not kept
    // from the first.
    EXPECT_EQ (OvraJITUnitTest::getTestFolder(), folder);
    ovra::test::CapturingUnitTestRunner registeredRunner;
    registeredRunner.runTests (juce::Array<juce::UnitTest*> { registered[0] });
    ASSERT_EQ (registeredRunner.getNumResults(), 1);
    EXPECT_EQ (registeredRunner.getResult (0)->passes, 1) << registeredRunner.log;
    EXPECT_EQ (registeredRunner.getResult (0)->failures, 0) << registeredRunner.log;

    // Every file of the checkout's folder passes.
    wrapper = std::make_unique<FolderSuite> (folder);
    ovra::test::CapturingUnitTestRunner allRunner;
    allRunner.runTests (juce::Array<juce::UnitTest*> { wrapper.get() });
    EXPECT_EQ (allRunner.getResult (0)->failures, 0) << allRunner.log;
    // A lower bound leaves room for more test files, while a run that found none would still fail
    // here.
    EXPECT_GE (allRunner.getResult (0)->passes, 4) << allRunner.log;
}

TEST (TestDataCase, HostileFilesAreRefusedWithTheirMessageAndTheRunGoesOn)
{
    ovra::test::ScopedTempDir tmp;
    // The test folder sits one level down, so paths that climb out of it still end inside the
    // temporary folder, where their effects can be checked.
    const auto root = tmp.dir.getChildFile ("tests");
    const auto outside = tmp.dir.getChildFile ("outside");
    outside.createDirectory();
    root.getChildFile ("wave_files").createDirectory();
    writeWave (outside.getChildFile ("secret.wav"), ramp (16));
    const auto outsideBefore = contents (outside.getChildFile ("secret.wav"));

    auto write = [&] (const juce::String& name, const juce::String& text) { root.getChildFile (name).replaceWithText (text); };
    const auto good = meta ("f: f\nret: int\nargs: int\ninput: 3\noutput: 3") + "int f(int x) { return x; }";

    // The cut falls inside the argument line, which ends as "args: i".
    write ("a_truncated.h", good.substring (0, 40));
    {
        // The file begins with a complete, valid test, so its size is the only reason to refuse
        // it. The inner scope closes the stream before the file is resized.
        juce::FileOutputStream big (root.getChildFile ("b_big.h"));
        big.write (good.toRawUTF8(), good.getNumBytesAsUTF8());
    }
    // truncate also lengthens a file: this extends it with zero bytes to 52,428,800 without
    // writing them one by one.
    ASSERT_EQ (truncate (root.getChildFile ("b_big.h").getFullPathName().toRawUTF8(), 50 * 1024 * 1024), 0);
    {
        juce::MemoryBlock noise (4096);
        // The fixed seed gives the same noise on each run.
        juce::Random r (3);
        r.fillBitsRandomly (noise.getData(), noise.getSize());
        root.getChildFile ("c_noise.h").replaceWithData (noise.getData(), noise.getSize());
    }
    // From wave_files this path leads to the real secret.wav, so the refusal has to come from the
    // name and not from a missing file.
    write ("d_dots.h", meta ("f: f\nret: block\nargs: block\ninput: \"../../outside/secret.wav\"") + "block f(block b) { return b; }");
    write ("e_filename.h", meta ("f: f\nret: int\nargs: int\ninput: 1\noutput: 1\nfilename: \"../escape\"") + "int f(int x) { return x; }");
    // Here the name is plain and only the link's target lies outside, so checking the text of the
    // name would not be enough.
    ASSERT_TRUE (outside.getChildFile ("secret.wav").createSymbolicLink (root.getChildFile ("wave_files/link.wav"), true));
    write ("f_link.h", meta ("f: f\nret: block\nargs: block\ninput: link.wav") + "block f(block b) { return b; }");
    {
        // Twenty minutes of silence.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (root.getChildFile ("wave_files/long.wav")),
                                                                         44100.0, 1, 16, {}, 0));
        // One minute of samples, written twenty times, gives 52,920,000 samples or about 106 MB
        // without holding them all in memory.
        juce::AudioBuffer<float> silence (1, 44100 * 60);
        silence.clear();
        for (int i = 0; i < 20; ++i)
            w->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
    }
    write ("g_long.h", meta ("f: f\nret: block\nargs: block\ninput: long.wav") + "block f(block b) { return b; }");
    {
        juce::String many;
        for (int i = 0; i < 10000; ++i)
            many << "1 ";
        write ("h_many.h", meta ("f: f\nret: int\nargs: int\ninput: " + many) + "int f(int x) { return x; }");
    }
    // Opening a pipe for reading normally waits until something opens it for writing. Nothing does
    // here, so a plain open would hang the test.
    ASSERT_EQ (mkfifo (root.getChildFile ("wave_files/pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
    write ("i_pipe.h", meta ("f: f\nret: block\nargs: block\ninput: pipe.wav") + "block f(block b) { return b; }");
    // The linked test is valid in itself, which leaves the link as the only reason for refusing
    // it.
    ASSERT_TRUE (outside.getChildFile ("x.h").replaceWithText (good));
    ASSERT_TRUE (outside.getChildFile ("x.h").createSymbolicLink (root.getChildFile ("j_linked.h"), true));
    write ("z_good.h", good);

    GlobalScope scope;
    struct Row { const char* file; juce::String error; };
    const Row rows[] = {
        { "b_big.h", "File too large: " + root.getChildFile ("b_big.h").getFullPathName() },
        { "c_noise.h", "Can't find metadata" },
        { "d_dots.h", "Illegal file name: ../../outside/secret.wav" },
        { "f_link.h", "Illegal file name: link.wav" },
        { "g_long.h", "File too large: " + root.getChildFile ("wave_files/long.wav").getFullPathName() },
        { "h_many.h", "Input amount mismatch" },
        { "i_pipe.h", "File " + root.getChildFile ("wave_files/pipe.wav").getFullPathName() + " can not be opened" },
    };

    for (const auto& row : rows)
    {
        TestDataCase c (nullptr, scope, root.getChildFile (row.file), root);
        EXPECT_EQ (c.getError(), row.error) << row.file;
        // A case that failed while loading must also fail when run, instead of going on to the
        // source.
        EXPECT_FALSE (c.run().wasOk()) << row.file;
    }

    // A suite case never takes its output file from the metadata; a playground case refuses a
    // name that would leave the folder.
    TestDataCase fromFile (nullptr, scope, root.getChildFile ("e_filename.h"), root);
    EXPECT_EQ (fromFile.getOutputFile(), juce::File());

    // An interactive case with the same text refuses the name.
    TestDataCase fromText (scope, root.getChildFile ("e_filename.h").loadFileAsString(), root);
    EXPECT_EQ (fromText.getError(), "Don't append file extension in output file name");
    // The dots in "../escape" already draw the extension message. This name has none, so it
    // reaches the check for leaving the folder.
    TestDataCase sideways (scope, meta ("f: f\nret: int\nfilename: \"sub/escape\"") + "int f() { return 1; }", root);
    EXPECT_EQ (sideways.getError(), "Illegal file name: sub/escape");

    FolderSuite wrapper (root);

    ovra::test::CapturingUnitTestRunner runner;
    runner.runTests (juce::Array<juce::UnitTest*> { &wrapper });
    ASSERT_EQ (runner.getNumResults(), 1);
    // The good files' checks pass (e_filename.h is a good test in the suite), the linked test
    // file is refused, the rest fail without a check.
    EXPECT_EQ (runner.getResult (0)->passes, 2) << runner.log;
    EXPECT_EQ (runner.getResult (0)->failures, 1) << runner.log;
    EXPECT_TRUE (runner.log.contains ("Illegal file name: " + root.getChildFile ("j_linked.h").getFullPathName())) << runner.log;

    EXPECT_EQ (contents (outside.getChildFile ("secret.wav")), outsideBefore);
    // This is where "../escape" would have landed, seen from the test folder.
    EXPECT_FALSE (tmp.dir.getChildFile ("escape.h").exists());
    // The two entries are secret.wav and x.h, both made by this test, so the run added nothing
    // outside its folder.
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

TEST (TestDataCase, SaveAsksBeforeItReplacesAndWritesWindowsLineEnds)
{
    ovra::test::ScopedTempDir tmp;
    GlobalScope scope;
    Answers answers;
    // Dialogs go to answers while this object lives. It is declared after answers and so is
    // destroyed first.
    ovra::ModalDialogs::ScopedHandler scoped (answers);

    const auto text = meta ("f: f\nret: int\nargs: int\ninput: 1\noutput: 1\nfilename: saved") + "int f(int x)\n{\n    return x;\n}\n";
    TestDataCase c (scope, text, tmp.dir);
    const auto target = tmp.dir.getChildFile ("saved.h");
    ASSERT_EQ (c.getOutputFile(), target);

    c.save();
    // No file exists yet, so there is nothing to replace and no question to ask.
    EXPECT_TRUE (answers.asked.isEmpty());
    // The whole text is saved, metadata block included, so the file can be loaded again as a test.
    EXPECT_EQ (target.loadFileAsString(), text.replace ("\n", "\r\n"));

    // Different contents make it visible whether the next save touched the file.
    target.replaceWithText ("older");
    answers.answer = false;
    c.save();
    EXPECT_EQ (answers.asked, "Replace test file|Do you want to replace the test file " + target.getFullPathName());
    EXPECT_EQ (target.loadFileAsString(), "older");

    answers.answer = true;
    c.save();
    EXPECT_EQ (target.loadFileAsString(), text.replace ("\n", "\r\n"));

    TestDataCase noName (scope, meta ("f: f\nret: int\nargs: int\ninput: 1") + "int f(int x) { return x; }", tmp.dir);
    noName.save();
    // Without a filename in the metadata, save writes nothing: saved.h from the earlier saves is
    // still the only file.
    EXPECT_EQ (tmp.dir.getNumberOfChildFiles (juce::File::findFiles), 1);
}
