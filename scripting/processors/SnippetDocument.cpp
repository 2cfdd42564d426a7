#include "scripting/processors/SnippetDocument.h"

namespace ovra
{
namespace
{
struct ScopedTextLock
{
    explicit ScopedTextLock (const JavascriptProcessor::SnippetDocument::TextLock& l) noexcept : lock (l) { lock.enter(); }
    ~ScopedTextLock() { lock.exit(); }
    const JavascriptProcessor::SnippetDocument::TextLock& lock;
};

juce::String withoutBlanksAndLineBreaks (const juce::String& text)
{
    return text.removeCharacters (" \t\n\r");
}
} // namespace

void JavascriptProcessor::SnippetDocument::TextLock::enter() const noexcept
{
    for (int i = 0; i < 21; ++i)
    {
        int expected = 0;

        if (state.compare_exchange_weak (expected, 1, std::memory_order_acquire))
            return;
    }

    for (;;)
    {
        int expected = 0;

        if (state.compare_exchange_weak (expected, 1, std::memory_order_acquire))
            return;

        juce::Thread::yield();
    }
}

JavascriptProcessor::SnippetDocument::SnippetDocument (const juce::Identifier& id, const juce::String& parameters)
    : callbackId (id)
{
    parameterNames.addTokens (parameters, " ", "");
    parameterNames.removeEmptyStrings();
    parameterCount = parameterNames.size();
    templateText = createTemplateText (callbackId, parameterNames);
    replaceAllContent (templateText);
}

JavascriptProcessor::SnippetDocument::~SnippetDocument() = default;

juce::String JavascriptProcessor::SnippetDocument::createTemplateText (const juce::Identifier& id,
                                                                      const juce::StringArray& names)
{
    if (id == juce::Identifier ("onInit"))
        return " ";

    return "function " + id.toString() + "(" + names.joinIntoString (", ") + ")\n" + "{\n" + "\t\n" + "}\n" + " ";
}

bool JavascriptProcessor::SnippetDocument::isEmptyOrTemplate (const juce::String& text, const juce::String& templ)
{
    bool onlyWhitespace = true;

    for (auto c : text)
    {
        if (c != ' ' && ! (c >= 9 && c <= 13))
        {
            onlyWhitespace = false;
            break;
        }
    }

    return onlyWhitespace || withoutBlanksAndLineBreaks (text) == withoutBlanksAndLineBreaks (templ);
}

juce::String JavascriptProcessor::SnippetDocument::readUnderLock() const
{
    ScopedTextLock sl (textLock);
    return getAllContent();
}

void JavascriptProcessor::SnippetDocument::updateActiveState()
{
    active.store (! isEmptyOrTemplate (readUnderLock(), templateText));
}

juce::String JavascriptProcessor::SnippetDocument::getSnippetText() const
{
    return active.load() ? readUnderLock() : templateText;
}

void JavascriptProcessor::SnippetDocument::replaceText (const juce::String& newText)
{
    ScopedTextLock sl (textLock);
    replaceAllContent (newText);
}
} // namespace ovra
