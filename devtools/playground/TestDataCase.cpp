/*
 * Checks one function of a source text against a metadata block inside that text. The constructors
 * parse the block, then run() compiles the text, looks the function up, calls it through a cast
 * pointer and judges what comes back. Parsing fails by throwing a juce::String, which ends up in
 * error, and run() goes no further while error is set. Block values point at samples held in
 * inputBuffers and outputBuffer, so those buffers must outlive the values. An expected wave file
 * that could not be loaded is kept as pendingOutputWaveFile, and checkResult() writes the
 * processed block there instead of comparing.
 */
#include "devtools/playground/TestDataCase.h"

#include "codec/zorv/CodecDebug.h"
#include "jit/scopes/ClassScope.h"
#include "jit/scopes/RootClassData.h"
#include "jit/types/LibraryTypes.h"
#include "vq_core/util/ModalDialogs.h"
#include "vq_core/util/OutsideText.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace tumo
{
namespace jit
{

namespace
{
juce::String waveFolderName() { return "wave_files"; }

// A name that stands for one entry of its folder, and nothing else.
bool isPlainFileName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf ("/\\")
           && ! juce::File::isAbsolutePath (name) && ! name.containsChar (0);
}

// Where the file really lies (links followed); empty when it cannot be told.
std::filesystem::path realLocation (const juce::File& f)
{
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and only tidies the rest, so a
    // file still to be created gets a location too. The error_code form reports a failure through
    // ec instead of throwing.
    auto p = std::filesystem::weakly_canonical (std::filesystem::path (f.getFullPathName().toStdString()), ec);
    return ec ? std::filesystem::path() : p;
}

// Compares path elements, not characters: with the folder /t/wave_files, the file
// /t/wave_files2/a.wav differs at the last folder element and is outside, although its text starts
// the same. A location that cannot be told counts as outside.
bool liesInside (const juce::File& f, const juce::File& folder)
{
    const auto file = realLocation (f);
    const auto root = realLocation (folder);

    if (file.empty() || root.empty())
        return false;

    auto r = root.begin();
    auto i = file.begin();

    for (; r != root.end(); ++r, ++i)
        if (i == file.end() || *i != *r)
            return false;

    // All elements of the folder matched; one more must follow, since the folder does not lie
    // inside itself.
    return i != file.end();
}

bool isRegularFile (const juce::File& f)
{
    std::error_code ec;
    return std::filesystem::is_regular_file (std::filesystem::path (f.getFullPathName().toStdString()), ec);
}

juce::StringArray splitKeepingQuotes (const juce::String& text, const juce::String& breaks)
{
    // A break character between quotes does not split, and the quotes stay in the piece, so
    // callers pass the pieces through unquotedText().
    juce::StringArray pieces;
    pieces.addTokens (text, breaks, "\"");
    return pieces;
}

juce::String normalisedLineEnds (const juce::String& text)
{
    // The pair has to go first: replacing "\r" before it would turn one "\r\n" into two line ends.
    return text.replace ("\r\n", "\n").replace ("\r", "\n");
}

// Arguments as the compiled code takes them: int, float, double, or the address of a block
// record.
struct Argument
{
    // This type, not the one inside value, decides in callWith() how the value is passed.
    Types::ID type = Types::Void;
    TypedValue value;
};

// The object's own lookup takes the final name only; a namespaced function is found by its
// whole id among the class's functions.
FunctionSignature findFunction (const JitObject& object, const QualifiedId& id)
{
    if (! object.isValid())
        return {};

    if (id.getNamespaces().isEmpty())
        return object.getFunction (id);

    // The function is returned as a copy, and either lookup may give null, which ends in the empty
    // signature below.
    if (auto* scope = object.getCompiledClass()->getClassScope())
        if (auto* data = scope->getOwnRootData())
            for (int i = 0; i < data->getNumFunctions(); ++i)
                if (auto* f = data->getFunction (i); f != nullptr && f->id == id)
                    return *f;

    return {};
}

// Builds the call one argument per recursion: each step adds args[i] to done with its C++ type,
// until Done is the parameter list. For Integer 3 and Float 0.5 with R = float, the steps are
// callWith<float>, callWith<float, int> and callWith<float, int, float>, which casts fp to float
// (*) (int, float) and calls it with 3 and 0.5f.
template <typename R, typename... Done>
R callWith (void* fp, const Argument* args, int numArgs, int i, Done... done)
{
    // The types are only known at run time, so the compiler generates each branch; this limit ends
    // that recursion. Three is the object plus two arguments, the same number as the array in
    // invoke().
    if constexpr (sizeof...(Done) < 3)
    {
        if (i < numArgs)
        {
            const auto& a = args[i];

            switch (a.type)
            {
                case Types::Integer: return callWith<R> (fp, args, numArgs, i + 1, done..., a.value.toInt());
                case Types::Float: return callWith<R> (fp, args, numArgs, i + 1, done..., a.value.toFloat());
                case Types::Double: return callWith<R> (fp, args, numArgs, i + 1, done..., a.value.toDouble());
                case Types::Pointer: return callWith<R> (fp, args, numArgs, i + 1, done..., a.value.getPointer());
                // Passes the address of the value inside args, so that array has to stay alive
                // until the call returns.
                default: return callWith<R> (fp, args, numArgs, i + 1, done..., const_cast<void*> (static_cast<const void*> (&a.value)));
            }
        }
    }

    // The cast holds only if R and Done agree with the compiled signature, which is why run()
    // compares signatures before invoke() gets here.
    return reinterpret_cast<R (*) (Done...)> (fp) (done...);
}
} // namespace

juce::String unquotedText (const juce::String& value)
{
    // Blanks outside the quotes go first, or the quotes would not be at the ends; blanks inside
    // them stay.
    return value.trim().trimCharactersAtStart ("\"").trimCharactersAtEnd ("\"");
}

juce::File waveFileFor (const juce::File& testFolder, const juce::String& value)
{
    const auto name = unquotedText (value);

    if (! isPlainFileName (name))
        return {};

    const auto folder = testFolder.getChildFile (waveFolderName());
    const auto f = folder.getChildFile (name);
    // Also works for a file that does not exist yet, which is the case when readValue() asks where
    // to write a result.
    return liesInside (f, folder) ? f : juce::File();
}

// Whether a result matches its expectation: within 0.0001 of it, or, for values that are no
// finite number, the same infinity or both not a number (a difference would be NaN there).
bool numbersMatch (double expected, double actual, double tolerance)
{
    if (std::isnan (expected) || std::isnan (actual))
        return std::isnan (expected) && std::isnan (actual);

    if (std::isinf (expected) || std::isinf (actual))
        return expected == actual;

    // The limit is absolute and strict: 0.5 against 0.50005 matches, 0.5 against 0.5002 does not.
    return std::abs (actual - expected) < tolerance;
}

juce::Result compareBlocks (const TypedValue& expected, const TypedValue& actual)
{
    if (expected.getType() != Types::Block)
        return juce::Result::fail ("Expected type not a block");

    if (actual.getType() != Types::Block)
        return juce::Result::fail ("Actual type not a block");

    const auto e = expected.toBlock();
    const auto a = actual.toBlock();

    if (e.size() != a.size())
        return juce::Result::fail ("size mismatch. Expected: " + juce::String (e.size()) + ", Actual: " + juce::String (a.size()));

    for (int i = 0; i < e.size(); ++i)
    {
        const auto expectedSample = static_cast<double> (e[i]);
        const auto actualSample = static_cast<double> (a[i]);
        // -100 stands for a match. For expected 0.5 and actual 0.51 the difference 0.01 gives 20 *
        // log10 (0.01) = -40 dB, which is above -80 and fails. A difference that is not finite is
        // set to 0 dB and fails as well.
        double level = -100.0;

        // -80 dB: a difference of 0.0001.
        if (! numbersMatch (expectedSample, actualSample, 0.0001))
            level = std::isfinite (actualSample - expectedSample)
                        ? juce::jmax (-100.0, 20.0 * std::log10 (std::abs (actualSample - expectedSample)))
                        : 0.0;

        if (level > -80.0)
            return juce::Result::fail ("Delta at [" + juce::String (i) + "]: " + juce::String (level, 1) + " dB. "
                                       + "Actual value: " + juce::String (a[i], 4) + ", " + "Expected value: "
                                       + juce::String (e[i], 4));
    }

    return juce::Result::ok();
}

// sourceFile stays empty here, which is what lets parseOrThrow() accept a "filename" entry for
// save().
TestDataCase::TestDataCase (GlobalScope& scope, const juce::String& text, const juce::File& folder)
    : memory (scope), testFolder (folder), code (text)
{
    parse();
}

TestDataCase::TestDataCase (juce::UnitTest* test, GlobalScope& scope, const juce::File& file, const juce::File& folder)
    : memory (scope), testFolder (folder), sourceFile (file), unitTest (test)
{
    // The checks run before the file is opened, so a pipe or a device is turned away without a
    // read. After a refusal nothing is parsed and code stays empty.
    if (! isRegularFile (file))
        error = "File " + file.getFullPathName() + " can not be opened";
    else if (file.getSize() > maxTestFileBytes)
        error = "File too large: " + file.getFullPathName();
    else
    {
        code = file.loadFileAsString();
        parse();
    }
}

// Catches juce::String only, so each throw of the parser must have that type: a bare literal has
// to be wrapped, while a literal joined to a juce::String already is one. Entries read before the
// throw keep their values.
void TestDataCase::parse()
{
    try
    {
        parseOrThrow();
    }
    catch (const juce::String& message)
    {
        error = message;
    }
}

// The order matters: the types come before the inputs that are read by them, and the inputs before
// the output, because a missing output wave file is only accepted when an input buffer exists.
void TestDataCase::parseOrThrow()
{
    juce::String metadata;
    // Without the begin mark the metadata stays empty and is refused below; without the end mark
    // it runs to the end of the text.
    const auto start = code.indexOf ("BEGIN_TEST_DATA");

    if (start >= 0)
    {
        metadata = code.substring (start + juce::String ("BEGIN_TEST_DATA").length());
        const auto end = metadata.indexOf ("END_TEST_DATA");

        if (end >= 0)
            metadata = metadata.substring (0, end);
    }

    juce::StringPairArray values;
    juce::StringArray lines;
    lines.addTokens (normalisedLineEnds (metadata), "\n", "");

    for (const auto& line : lines)
    {
        if (line.trim().isEmpty())
            continue;

        auto pieces = splitKeepingQuotes (line, ":");
        // With false, a piece of blanks only is kept: "error: " is a key with an empty value,
        // while "error:" with nothing behind it leaves one piece and is illegal. A second colon
        // needs quotes around it.
        pieces.removeEmptyStrings (false);

        if (pieces.size() != 2)
            throw line.trim() + ": Illegal line";

        // A repeated key replaces the earlier value.
        values.set (pieces[0].trim(), pieces[1].trim());
    }

    if (values.size() == 0)
        throw juce::String ("Can't find metadata");

    // Tells a missing key from an empty value, since values[] gives an empty string for both. The
    // key must match in case.
    auto has = [&values] (const char* key) { return values.getAllKeys().contains (key, false); };

    expectedFunction.id = QualifiedId::fromString (unquotedText (values["f"]));

    // Void stands for a missing entry as well as for a name read as Void, so the tested function
    // has to return a value.
    const auto returnType = has ("ret") ? Types::getTypeFromName (unquotedText (values["ret"])) : Types::Void;

    if (returnType == Types::Void)
        throw juce::String ("Can't find return type in metadata");

    expectedFunction.returnType = TypeDesc (returnType);

    auto argTypes = splitKeepingQuotes (values["args"], " \t");
    argTypes.trim();
    // Several blanks in a row give empty pieces, which would otherwise count as arguments. A
    // function without arguments may leave out both "args" and "input".
    argTypes.removeEmptyStrings();

    for (int i = 0; i < argTypes.size(); ++i)
    {
        const auto t = Types::getTypeFromName (unquotedText (argTypes[i]));

        if (t == Types::Void)
            throw "Can't parse argument type " + argTypes[i];

        expectedFunction.args.add (TypedSymbol (QualifiedId::fromString ("Param" + juce::String (i)), TypeDesc (t)));
    }

    auto inputValues = splitKeepingQuotes (values["input"], " \t");
    inputValues.trim();
    inputValues.removeEmptyStrings();

    // Has to come before the loop below, which uses one index for both lists.
    if (inputValues.size() != expectedFunction.args.size())
        throw juce::String ("Input amount mismatch");

    for (int i = 0; i < inputValues.size(); ++i)
        inputs.add (readValue (expectedFunction.args.getReference (i).typeInfo.type, inputValues[i], true));

    expectedError = unquotedText (values["error"]);

    if (sourceFile == juce::File())
    {
        const auto name = unquotedText (values["filename"]);

        if (name.isNotEmpty())
        {
            // Comes before the general name check to give the clearer message. The name "gain"
            // becomes gain.h in the test folder.
            if (name.containsChar ('.'))
                throw juce::String ("Don't append file extension in output file name");

            if (! isPlainFileName (name))
                throw "Illegal file name: " + name;

            outputFile = testFolder.getChildFile (name + ".h");
        }
    }

    // When an error is expected the output is not read, so its wave file need not exist.
    if (expectedError.isEmpty() && has ("output"))
        expectedResult = readValue (returnType, values["output"], false);
}

// Numbers are read from the text; any other type names a wave file. A file that fails to load is
// an error for an input, but for an output it may become the file to create.
TypedValue TestDataCase::readValue (Types::ID type, const juce::String& text, bool forInput)
{
    const auto value = unquotedText (text);

    switch (type)
    {
        case Types::Float: return TypedValue (static_cast<float> (ovra::OutsideText::toDouble (value)));
        case Types::Double: return TypedValue (ovra::OutsideText::toDouble (value));
        case Types::Integer: return TypedValue (value.getIntValue());
        default: break;
    }

    if (forInput)
    {
        // Growing the vector moves the earlier buffers, and a moved juce::AudioBuffer keeps its
        // sample memory, so blocks already handed out still point at valid samples.
        inputBuffers.push_back (loadWaveFile (value));
        auto& b = inputBuffers.back();
        // Only the first channel is handed to the function, however many were loaded.
        return TypedValue (block (b.getNumChannels() > 0 ? b.getWritePointer (0) : nullptr, b.getNumSamples()));
    }

    try
    {
        outputBuffer = loadWaveFile (value);
    }
    catch (const juce::String& message)
    {
        // Only a file that is not there (or cannot be read) is written from the result; a
        // refused name or an oversized file stays the error it is.
        if (! message.endsWith (" does not exist") && ! message.endsWith (" can not be opened"))
            throw;

        // The new file is written from the last input buffer, so there has to be one.
        if (inputBuffers.empty())
            throw juce::String ("Must supply input buffer");

        // The value returned here is no block to compare with, so checkResult() must look at
        // pendingOutputWaveFile before it compares.
        pendingOutputWaveFile = waveFileFor (testFolder, value);
        return {};
    }

    return TypedValue (block (outputBuffer.getNumChannels() > 0 ? outputBuffer.getWritePointer (0) : nullptr,
                              outputBuffer.getNumSamples()));
}

// The checks go from the name to the place, the kind and the size, so decoding starts only when
// all have passed. Failures leave as a thrown juce::String.
juce::AudioBuffer<float> TestDataCase::loadWaveFile (const juce::String& value)
{
    const auto name = unquotedText (value);

    if (! isPlainFileName (name))
        throw "Illegal file name: " + name;

    const auto folder = testFolder.getChildFile (waveFolderName());
    const auto f = folder.getChildFile (name);

    // A missing file skips this check, so it gets the message below that readValue() understands.
    if (f.exists() && ! liesInside (f, folder))
        throw "Illegal file name: " + name;

    // readValue() recognises this ending and " can not be opened". Changing either text here alone
    // would make a missing output file a plain error.
    if (! f.existsAsFile())
        throw "File " + f.getFullPathName() + " does not exist";

    // A pipe or a device would block the open or never end.
    if (! isRegularFile (f))
        throw "File " + f.getFullPathName() + " can not be opened";

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (f));

    if (reader == nullptr)
        throw "File " + f.getFullPathName() + " can not be opened";

    // lengthInSamples counts one channel. Ten seconds of stereo are 2 * 441000 = 882000 samples,
    // and the case limit of 14112000 holds 16 such files.
    const auto samples = reader->lengthInSamples * static_cast<juce::int64> (reader->numChannels);

    if (reader->lengthInSamples > maxWaveFileSamples || waveSamplesHeld + samples > maxCaseWaveSamples)
        throw "File too large: " + f.getFullPathName();

    // Lets go of the file before the decoder gets it.
    reader.reset();

    double speed = 0.0;
    auto buffer = zorv::CodecDebug::benchmarkDecoding (f, speed);
    // Adds what was really decoded, not what the reader announced.
    waveSamplesHeld += static_cast<juce::int64> (buffer.getNumSamples()) * buffer.getNumChannels();
    return buffer;
}

// With a unit test attached, a failed Result means that this run never called the function: the
// parse failed or the signature did not match. Verdicts on results and messages go to the test,
// and the Result is ok.
juce::Result TestDataCase::run()
{
    if (error.isNotEmpty())
        return juce::Result::fail (error);

    {
        Compiler compiler (memory);
        compiler.setDebugHandler (debugHandler);
        // Must precede the compile, so that the code can use these types.
        registerLibraryTypes (compiler);
        compiledObject = compiler.compileJitObject (code);

        // Taken even when no error was expected: checkErrorMessage() then finds a text where it
        // wants none and fails with the compiler's message.
        if (compiler.getLastError().isNotEmpty())
        {
            error = compiler.getLastError();
            return checkErrorMessage();
        }

        assembly = compiler.getAssemblyCode();
    }

    auto f = findFunction (compiledObject, expectedFunction.id);

    if (f.functionPointer == nullptr || f.args.size() != expectedFunction.args.size()
        || ! expectedFunction.matchesArgumentTypes (f, true))
    {
        error = "Compiled function doesn't match test data";
        return juce::Result::fail (error);
    }

    // Only the pointers are taken over; the types invoke() works with are those of the metadata.
    expectedFunction.functionPointer = f.functionPointer;
    expectedFunction.objectPointer = f.objectPointer;

    if (! expectedFunction.returnType.isComplexType())
    {
        // A block access out of range is recorded in the scope rather than trapped: the run
        // fails with it (or matches a test that expects it).
        memory.clearOutOfBoundsAccess();
        invoke();

        if (memory.hasOutOfBoundsAccess())
            error = memory.getOutOfBoundsMessage();
    }

    if (expectedError.isEmpty())
        return checkResult();

    return checkErrorMessage();
}

void TestDataCase::invoke()
{
    const auto returnType = expectedFunction.returnType.type;
    const auto numArgs = expectedFunction.args.size();

    if (numArgs > 2)
    {
        actualResult = returnType == Types::Float ? TypedValue (0.0f)
                     : returnType == Types::Double ? TypedValue (0.0)
                     : returnType == Types::Integer ? TypedValue (0)
                                                    : TypedValue (block());
        return;
    }

    // One slot for the object and two for arguments. This size, the argument limit above and the
    // limit in callWith() have to change together.
    Argument args[3];
    int n = 0;

    // A function of an object takes the object first.
    if (expectedFunction.objectPointer != nullptr)
    {
        args[0].type = Types::Pointer;
        args[0].value = TypedValue (expectedFunction.objectPointer, 0);
        n = 1;
    }

    // n runs one ahead of i when there is an object: with one float argument, args[0] is the
    // object, args[1] the float, and n ends at 2.
    for (int i = 0; i < numArgs; ++i, ++n)
    {
        const auto type = expectedFunction.args.getReference (i).typeInfo.type;
        const auto input = i < inputs.size() ? inputs[i] : TypedValue (0);
        args[n].type = type;

        // A block argument is passed by address, so its slot must hold a block record even if the
        // input is something else.
        if (type == Types::Block)
            args[n].value = input.getType() == Types::Block ? input : TypedValue (block());
        else
            args[n].value = input;
    }

    auto* fp = expectedFunction.functionPointer;

    switch (returnType)
    {
        case Types::Integer: actualResult = TypedValue (callWith<int> (fp, args, n, 0)); break;
        case Types::Float: actualResult = TypedValue (callWith<float> (fp, args, n, 0)); break;
        case Types::Double: actualResult = TypedValue (callWith<double> (fp, args, n, 0)); break;
        default:
        {
            // A block function works in place: its result is the last block it was given.
            callWith<void*> (fp, args, n, 0);
            // The call has overwritten the loaded input, so another run() of the same case would
            // start from processed samples.
            actualResult = inputBuffers.empty() ? TypedValue (block())
                                                : TypedValue (block (inputBuffers.back().getNumChannels() > 0 ? inputBuffers.back().getWritePointer (0) : nullptr,
                                                                     inputBuffers.back().getNumSamples()));
            break;
        }
    }
}

juce::String TestDataCase::getTestName() const
{
    return sourceFile.getFileName();
}

void TestDataCase::report (bool passed, const juce::String& failureMessage)
{
    if (unitTest != nullptr)
        unitTest->expect (passed, failureMessage);
}

// A stored error is judged first, then a pending output file, and only then are values compared.
juce::Result TestDataCase::checkResult()
{
    const bool isBlock = actualResult.getType() == Types::Block;

    auto writePendingOutput = [this]
    {
        // The dump folder is a setting shared through static calls, so the previous one is put
        // back after writing. The whole last input buffer is written, with all its channels, while
        // actualResult covers just the first.
        const auto previous = zorv::CodecDebug::getDumpFolder();
        zorv::CodecDebug::setDumpFolder (testFolder.getChildFile (waveFolderName()));
        juce::AudioBuffer<float> empty;
        const auto written = zorv::CodecDebug::dumpBuffer (inputBuffers.empty() ? empty : inputBuffers.back(),
                                                           pendingOutputWaveFile.getFullPathName());
        zorv::CodecDebug::setDumpFolder (previous);
        return written;
    };

    if (unitTest != nullptr)
    {
        // Plain values are compared here by their text, without the tolerance used further down.
        if (error.isNotEmpty())
            report (false, getTestName() + ": " + error);
        else if (! isBlock)
            unitTest->expectEquals (actualResult.toString(), expectedResult.toString(), getTestName());
        else if (pendingOutputWaveFile != juce::File())
            writePendingOutput();
        else
        {
            const auto r = compareBlocks (expectedResult, actualResult);
            report (r.wasOk(), getTestName() + ": " + r.getErrorMessage());
        }

        return juce::Result::ok();
    }

    if (error.isNotEmpty())
        return juce::Result::fail (error);

    // The run that creates the file never counts as passed. The next case built from the same text
    // can load it and compare.
    if (isBlock && pendingOutputWaveFile != juce::File())
    {
        writePendingOutput();
        return juce::Result::fail (pendingOutputWaveFile.getFullPathName() + " was created");
    }

    if (isBlock)
        return compareBlocks (expectedResult, actualResult);

    if (actualResult.getType() == expectedResult.getType())
    {
        // A mismatch leaves the switch and ends in the common failure below.
        switch (actualResult.getType())
        {
            case Types::Float:
            case Types::Double:
                if (numbersMatch (expectedResult.toDouble(), actualResult.toDouble(), 0.0001))
                    return juce::Result::ok();
                break;
            case Types::Integer:
                if (actualResult.toInt() == expectedResult.toInt())
                    return juce::Result::ok();
                break;
            case Types::Pointer:
                if (actualResult.getPointer() == expectedResult.getPointer() && actualResult.getSize() == expectedResult.getSize())
                    return juce::Result::ok();
                break;
            case Types::Void: return juce::Result::ok();
            default: break;
        }
    }

    return juce::Result::fail ("FAIL: Expected: " + expectedResult.toString() + ", Actual: " + actualResult.toString());
}

// The whole text has to be equal. It serves compile errors and, after a call, an out of bounds
// message; an expected error that never came shows as "[No error message]".
juce::Result TestDataCase::checkErrorMessage()
{
    if (unitTest != nullptr)
    {
        unitTest->expectEquals (error, expectedError, getTestName());
        return juce::Result::ok();
    }

    if (error != expectedError)
        return juce::Result::fail ("FAIL: Expected message: " + expectedError + "\n" + "Actual message: " + error
                                   + (error.isEmpty() ? "[No error message]" : ""));

    return juce::Result::ok();
}

void TestDataCase::save()
{
    // A parse that threw before reaching "filename", for instance over a missing input wave,
    // leaves no output file and nothing is saved.
    if (outputFile == juce::File())
        return;

    if (outputFile.existsAsFile()
        && ! ovra::showOkCancelWindow ("Replace test file", "Do you want to replace the test file " + outputFile.getFullPathName()))
        return;

    // The text goes to a temporary file that then takes the target's place, so a failed write
    // leaves the existing file as it was.
    juce::TemporaryFile temporary (outputFile);

    // Line ends are made uniform first; otherwise an existing "\r\n" would become "\r\r\n". The
    // null line end argument keeps them as given.
    if (temporary.getFile().replaceWithText (normalisedLineEnds (code).replace ("\n", "\r\n"), false, false, nullptr))
        temporary.overwriteTargetFileWithTemporary();
}

} // namespace jit
} // namespace tumo
