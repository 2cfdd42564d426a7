// The link-text rule icon factories and documentation links share, as a table of cases.
#include <gtest/gtest.h>

#include "ui/markdown/MarkdownUrl.h"

namespace MarkdownUrlTest
{
TEST (MarkdownUrl, LinkTextsBecomeTheirUrlPaths)
{
    const std::pair<const char*, const char*> cases[] = {
        { "01 Getting Started/02 First Steps.md", "getting-started/first-steps" },
        { "\\01 Intro\\03 Basics (old).md", "/intro/basics-old" },
        { "http://Example.com/A B (c).md", "http://Example.com/A B (c).md" },
        { "Folder/", "folder" },
        { "Folder//", "folder/" },
        { "/05 a/17 b", "/a/b" },
        { "/5 a", "/5-a" },
        { "readme.md.md", "readme" },
        { "Voice Start Modulator", "voice-start-modulator" },
        { "Envelope", "envelope" },
        { "What? (Yes): a, b; [c]", "what-yes-a-b-c" },
        { "", "" },
        { "/", "" },
        { "12345", "" },
        { "/1", "/1" },
    };
    for (const auto& [text, url] : cases)
        EXPECT_EQ (ovra::getSanitizedMarkdownUrl (text), juce::String (url)) << text;
}
} // namespace MarkdownUrlTest
