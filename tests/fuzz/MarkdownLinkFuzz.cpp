// Fuzz target: the bytes are the text of a markdown link (and the text of a page run). Every outcome
// is fine but a crash, a sanitizer report, a rootless link that names a file, or page text that
// comes out of the HTML helpers as markup.
#include "docs/markdown/MarkdownLink.h"
#include "docs/markdown/MarkdownParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>

namespace
{
[[noreturn]] void fault (const char* what)
{
    std::cerr << "markdown link fault: " << what << "\n";
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The bytes as they are, broken UTF-8 included (String::fromUTF8 asserts on such bytes).
    const auto* bytes = reinterpret_cast<const char*> (data);
    const juce::String text (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + size));

    const auto link = ovra::MarkdownLink::createWithoutRoot (text);

    if (link.file.isNotEmpty())
        fault ("a link without a root names a file");

    for (auto type : { ovra::MarkdownLink::HtmlFile, ovra::MarkdownLink::MarkdownFile, ovra::MarkdownLink::Directory,
                       ovra::MarkdownLink::ImageFile })
        if (link.toFile (type) != juce::File())
            fault ("a link without a root gives a file");

    for (int format = ovra::MarkdownLink::FullText; format <= ovra::MarkdownLink::FileHeader; ++format)
        link.toString ((ovra::MarkdownLink::Format) format);

    link.getPrettyName();
    auto width = 600.0f;
    link.applyImageSize (width);

    if (! (width >= 0.0f && width <= 600.0f))
        fault ("the image size hint left the available width");

    juce::AttributedString run;
    run.append (text, juce::Font ("Nowhere Sans", 14.0f, juce::Font::plain), juce::Colours::black);
    int counter = 0;
    const auto html = ovra::MarkdownParser::createHtmlFromStyledText (run, counter).replace ("<br>", "");

    if (html.containsChar ('<') || html.containsChar ('>'))
        fault ("page text became markup");

    return 0;
}
