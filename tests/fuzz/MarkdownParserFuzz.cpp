// Fuzz target: the bytes are a markdown page handed to the parser. An input that begins with the
// byte 0x01 is a repeat: a 32-bit little-endian count, then a unit repeated that often (up to 4 MB
// in all, 64 KB under the sanitizers), so that a few bytes of corpus stand for megabytes of bars,
// backticks or dashes. Every outcome is fine but a crash, a sanitizer report, more elements than
// characters, stored text longer than the page, memory beyond a fixed multiple of the page, or a
// link span outside its block. What parses is then laid out at two widths, every height must be finite, and
// every element is drawn at both, at its top and (when taller than the small screen) its middle.
#include "docs/markdown/MarkdownElements.h"
#include "vq_core/util/OutsideText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
  #define OVRA_FOREIGN_ALLOCATOR 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__)
 #define OVRA_FOREIGN_ALLOCATOR 1
#endif
#if defined(__GLIBC__) && ! defined(OVRA_FOREIGN_ALLOCATOR)
 #include <malloc.h>
 #define OVRA_COUNT_HEAP 1
#endif

namespace
{
[[noreturn]] void fault (const char* what)
{
    std::cerr << "markdown parser fault: " << what << "\n";
    std::abort();
}

/** How long a repeat may make a page. The sanitizers' build runs ten to fifty times slower, and
    libFuzzer gives each input 10 s: there a repeat stops at 64 KB. The ordinary build replays the
    corpus at 4 MB (the CTest entry fuzz_replay_MarkdownParser), and the benchmarks hold the growth
    linear. */
#if defined(OVRA_FOREIGN_ALLOCATOR)
constexpr size_t maxRepeatedBytes = (size_t) 64 << 10;
#else
constexpr size_t maxRepeatedBytes = (size_t) 4 << 20;
#endif

juce::String pageOf (const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);

    if (size >= 5 && data[0] == 0x01)
    {
        const auto count = (size_t) data[1] | ((size_t) data[2] << 8) | ((size_t) data[3] << 16) | ((size_t) data[4] << 24);
        const auto unitSize = size - 5;
        std::string page;

        if (unitSize > 0)
        {
            const auto times = std::min (count, maxRepeatedBytes / unitSize);
            page.reserve (times * unitSize);

            for (size_t i = 0; i < times; ++i)
                page.append (bytes + 5, unitSize);
        }

        return juce::String (juce::CharPointer_UTF8 (page.data()), juce::CharPointer_UTF8 (page.data() + page.size()));
    }

    // The bytes as they are, broken UTF-8 included (String::fromUTF8 asserts on such bytes).
    return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + size));
}

using P = ovra::MarkdownParser;

/** Bytes in use on the heap (glibc's count, mapped blocks included); 0 where it is not known. */
std::int64_t heapInUse()
{
#if OVRA_COUNT_HEAP
    const auto info = mallinfo2();
    return (std::int64_t) info.uordblks + (std::int64_t) info.hblkhd;
#else
    return 0;
#endif
}

void checkSpans (const juce::Array<P::LinkSpan>& spans, int textLength)
{
    for (const auto& s : spans)
        if (s.urlRange.getStart() < 0 || s.urlRange.getEnd() > textLength)
            fault ("a link span lies outside its block");
}

/** The characters an element keeps of the page. */
std::int64_t storedCharacters (const P::Element& e)
{
    if (auto* t = dynamic_cast<const P::TextBlock*> (&e))
    {
        checkSpans (t->linkSpans, t->content.getText().length());
        return t->content.getText().length();
    }

    if (auto* b = dynamic_cast<const P::BulletPointList*> (&e))
    {
        std::int64_t n = 0;

        for (const auto& r : b->rows)
        {
            checkSpans (r.links, r.content.getText().length());
            n += r.content.getText().length();
        }

        return n;
    }

    if (auto* t = dynamic_cast<const P::MarkdownTable*> (&e))
    {
        std::int64_t n = 0;
        const auto add = [&] (const juce::Array<P::TableCell>& cells)
        {
            for (const auto& c : cells)
            {
                checkSpans (c.linkSpans, c.content.getText().length());
                n += c.content.getText().length();
            }
        };

        add (t->headerCells);

        for (const auto& r : t->rows)
            add (r);

        return n;
    }

    return e.getPlainText().length();
}

/** Lays every element out at a wide and a narrow width, and draws each into a small screen
    scrolled to its top and, when it is taller than the screen, to its middle. The screen is small
    because a page may hold ten thousand listings, each of which fills what it covers several
    times, and the sanitizers' build must still draw them all within libFuzzer's time. */
void layOutAndDraw (P& parser)
{
    juce::Image screen (juce::Image::ARGB, 160, 60, true);

    for (const auto width : { 600.0f, 37.0f })
    {
        for (int i = 0; i < parser.getNumElements(); ++i)
        {
            auto& e = *parser.getElement (i);
            const auto height = e.getHeightForWidth (width);

            if (! (height >= 0.0f && height < 1.0e30f))
                fault ("an element measures no finite height");

            for (const auto top : { 0.0f, height / 2.0f })
            {
                if (top > 0.0f && height <= (float) screen.getHeight())
                    continue;

                juce::Graphics g (screen);
                g.setOrigin ({ 0, -(int) top });
                e.draw (g, { 0.0f, 0.0f, width, height });
            }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto page = pageOf (data, size);
    // The parser reads the page with its broken UTF-8 repaired, one character for each byte that
    // begins no sequence: that page is the measure of what it may keep (JUCE counts the characters
    // and bytes of broken text by what its lead bytes announce).
    const auto readPage = ovra::OutsideText::repaired (page);
    const auto length = (std::int64_t) readPage.length();

    P parser ({});
    const auto heapBefore = heapInUse();
    parser.setNewText (page);

    // What a page keeps grows with the page: a few hundred bytes for each element of a couple of
    // characters, never kilobytes per character.
    if (heapInUse() - heapBefore > 1024 * (std::int64_t) readPage.getNumBytesAsUTF8() + (32 << 20))
        fault ("the parsed page holds far more memory than the page has bytes");

    if (parser.getNumElements() > length + 1)
        fault ("more elements than characters");

    std::int64_t stored = 0;

    for (int i = 0; i < parser.getNumElements(); ++i)
        stored += storedCharacters (*parser.getElement (i));

    // A "[" whose text has no "]" before the line's end is shown with the "]" it lacks: the one
    // character a page may gain, once per bracket (counted in bytes: "[" is never part of a
    // longer UTF-8 sequence).
    std::int64_t brackets = 0;

    for (auto* c = page.toRawUTF8(); *c != 0; ++c)
        brackets += *c == '[' ? 1 : 0;

    if (stored > length + brackets)
        fault ("the elements keep more text than the page has");

    parser.collectImageLinks();

    static const juce::ScopedJuceInitialiser_GUI gui; // fonts and the listings' components
    layOutAndDraw (parser);

    // A style change parses the page again, to the same outcome.
    const auto elements = parser.getNumElements();
    const auto result = parser.getParseResult().getErrorMessage();
    auto style = parser.getStyleData();
    style.fontSize = 1.0e30f;
    parser.setStyleData (style);

    if (parser.getNumElements() != elements || parser.getParseResult().getErrorMessage() != result)
        fault ("a second parse of the same page differs");

    return 0;
}
