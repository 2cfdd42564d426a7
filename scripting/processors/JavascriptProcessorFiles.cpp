#include "scripting/processors/JavascriptProcessor.h"

#include "frontend/files/FrontendHandler.h"
#include "scripting/processors/SnippetDocument.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/util/DeviceType.h"
#include "vq_core/util/ModalDialogs.h"
#include "vq_core/util/OutsideText.h"

#include <regex>

namespace ovra
{
// ---------------------------------------------------------------------------------- folders

juce::File JavascriptProcessor::getScriptFolder() const
{
    if (mainController == nullptr)
        return {};

    auto& handler = mainController->getSampleManager().getFileHandler();

    if (auto folder = handler.getSubDirectory (PoolFileHandler::Scripts); folder != juce::File())
        return folder;

    return handler.getRootFolder().getChildFile ("Scripts");
}

bool JavascriptProcessor::isInsideScriptFolder (const juce::File& f) const
{
    const auto folder = getScriptFolder();
    return folder != juce::File() && f.isAChildOf (folder);
}

bool JavascriptProcessor::writeScriptFile (const juce::File& f, const juce::String& text)
{
    // Every line end is written as "\r\n", whatever the text held.
    const auto normalised = text.replace ("\r\n", "\n").replace ("\n", "\r\n");

    f.getParentDirectory().createDirectory();
    juce::TemporaryFile temp (f);

    {
        juce::FileOutputStream out (temp.getFile());

        if (out.failedToOpen())
            return false;

        out.setPosition (0);
        out.truncate();

        if (! out.writeText (normalised, false, false, nullptr))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

// ---------------------------------------------------------------------------------- external scripts

bool JavascriptProcessor::loadExternalScript (const juce::String& reference)
{
    if (reference.isEmpty())
        return false;

    const auto text = getExternalScriptText (reference);

    // A reference whose text cannot be used changes nothing: the script that runs stays.
    if (const auto check = checkScriptText (text); check.failed())
    {
        reportUnusableScript ("the external script \"" + reference + "\": " + check.getErrorMessage());
        return false;
    }

    externalScriptReference = reference;
    splitScriptIntoSnippets (text, ! reference.endsWith (".cjs"));

    if (auto* p = asProcessor())
        p->sendChangeMessage();

    return true;
}

juce::String JavascriptProcessor::getExternalScriptText (const juce::String& reference) const
{
    const auto text = getExternalScriptFromCollectionOnly (reference);
    return reference.endsWith (".cjs") ? decompressScriptText (text) : text;
}

juce::String JavascriptProcessor::getExternalScriptFromCollectionOnly (const juce::String& reference) const
{
    if (mainController == nullptr)
        return {};

    return mainController->getEmbeddedFileContent (
        reference.replace ("{DEVICE}", getDeviceTypeName (getCurrentDeviceTypeIndex())));
}

// ---------------------------------------------------------------------------------- compressed scripts

juce::String JavascriptProcessor::compressScriptText (const juce::String& text)
{
    juce::MemoryOutputStream block;

    {
        juce::GZIPCompressorOutputStream zipper (block, 9);
        zipper.writeString (text); // UTF-8 and the terminating zero byte
        zipper.flush();
    }

    return block.getMemoryBlock().toBase64Encoding();
}

juce::String JavascriptProcessor::decompressScriptText (const juce::String& encodedText)
{
    // Through the bounded inflater: a compressed script comes from files and trees of outside
    // data, and a few kilobytes of zlib stream can stand for gigabytes of text.
    juce::MemoryBlock text;

    if (const auto r = BoundedTreeReader::inflateBase64 (encodedText, text); r.failed())
    {
        if (encodedText.isNotEmpty())
            juce::Logger::writeToLog ("A compressed script was not read: " + r.getErrorMessage());

        return {};
    }

    // The text ends at its zero byte, as JUCE's string reader reads it.
    juce::MemoryInputStream source (text, false);
    return source.readString();
}

bool JavascriptProcessor::loadCompressedScript (const juce::String& encodedText)
{
    return splitScriptIntoSnippets (decompressScriptText (encodedText), false);
}

juce::String JavascriptProcessor::createCompressedScript()
{
    auto text = joinSnippetsWithIncludes();

    if (showYesNoWindow ("Uglify Script", "Do you want to strip comments & whitespace before compressing?", 2))
        text = uglifyScript (text);

    return compressScriptText (text);
}

juce::String JavascriptProcessor::uglifyScript (const juce::String& text)
{
    auto result = juce::Result::ok();
    auto stripped = OvraJavascriptEngine::compactScript (text, &result);

    if (result.failed())
    {
        juce::Logger::writeToLog (result.getErrorMessage());
        return text;
    }

    return stripped;
}

// ---------------------------------------------------------------------------------- includes

juce::String JavascriptProcessor::joinSnippetsWithIncludes() const
{
    juce::String joined;
    joinSnippets (joined, "\r\n");

    juce::StringArray included;
    return resolveIncludes (joined, included);
}

juce::String JavascriptProcessor::resolveIncludes (const juce::String& text, juce::StringArray& includedPaths) const
{
    // No blank is allowed outside the quotes: `include( "a.js");` stays as it is.
    static const std::regex includeStatement (R"re(include\("([\w\s]+\.\w+)"\);)re", std::regex::ECMAScript);

    const auto source = text.toStdString();
    juce::StringArray statements, replacements;

    for (std::sregex_iterator it (source.begin(), source.end(), includeStatement), end; it != end; ++it)
    {
        const auto statement = juce::String::fromUTF8 ((*it)[0].str().c_str());
        const auto name = juce::String::fromUTF8 ((*it)[1].str().c_str());

        const auto file = juce::File::isAbsolutePath (name) ? juce::File (name) : getScriptFolder().getChildFile (name);
        const auto path = file.getFullPathName();

        statements.add (statement);

        if (includedPaths.contains (path))
        {
            replacements.add ({});
            continue;
        }

        includedPaths.add (path);

        // A file that cannot be read is counted as included and inserts nothing.
        const auto content = file.existsAsFile() ? OutsideText::fromFile (file) : juce::String();
        replacements.add (resolveIncludes (content, includedPaths));
    }

    auto result = text;

    for (int i = 0; i < statements.size(); ++i)
    {
        const auto& statement = statements[i];
        const auto& replacement = replacements[i];
        int start = 0;

        for (;;)
        {
            const int at = result.indexOf (start, statement);

            if (at < 0)
                break;

            result = result.substring (0, at) + replacement + result.substring (at + statement.length());
            start = at + replacement.length();
        }
    }

    return result;
}
} // namespace ovra
