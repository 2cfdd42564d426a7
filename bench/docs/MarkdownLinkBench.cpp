// Link normalisation and HTML escaping of long texts cost one pass over the text: the time per
// character of a megabyte text stays within a small factor of that of a 10,000-character text.
// Every step of the normalisation replaces texts everywhere, which with juce::String::replace (one
// search from the start per occurrence) would grow with the square of the length. There is no other
// library doing this job; the reference is the same code on the short text, in the same run.

#include "bench/support/PeerConfiguration.h"
#include "docs/markdown/MarkdownLink.h"
#include "docs/markdown/MarkdownParser.h"

#include <benchmark/benchmark.h>

using namespace ovra;

namespace
{
juce::String cyclingPrefixes (int characters)
{
    juce::String s;
    s.preallocateBytes ((size_t) characters + 8);
    for (int i = 0; i < characters / 4; ++i)
        s << "/" << juce::String (i % 100).paddedLeft ('0', 2) << " ";
    return s;
}

struct Shape
{
    const char* name;
    std::function<juce::String (int)> make;
    std::function<void (const juce::String&)> work;
};

void sanitize (const juce::String& s) { benchmark::DoNotOptimize (MarkdownLink::getSanitizedUrl (s)); }

const Shape shapes[] = {
    { "folder prefixes", [] (int n) { return juce::String::repeatedString ("/01 a", n / 5); }, sanitize },
    { "cycling prefixes", cyclingPrefixes, sanitize },
    { ".md everywhere", [] (int n) { return juce::String::repeatedString (".md", n / 3); }, sanitize },
    { "brackets and colons", [] (int n) { return juce::String::repeatedString ("[((../:", n / 7); }, sanitize },
    { "words and blanks", [] (int n) { return juce::String::repeatedString ("Getting Started ", n / 16); }, sanitize },
    { "html escaping", [] (int n) { return juce::String::repeatedString ("<a & b>\n", n / 8); },
      [] (const juce::String& s) { benchmark::DoNotOptimize (MarkdownParser::escapeHtml (s, true)); } },
};

constexpr int shortLength = 10000;
constexpr int longLength = 1000000;
constexpr double allowedGrowth = 4.0; // per character; a quadratic cost would be about 100

void BM_LinearInTheTextLength (benchmark::State& state)
{
    for (auto _ : state)
    {
        for (const auto& shape : shapes)
        {
            const auto shortText = shape.make (shortLength), longText = shape.make (longLength);
            const auto shortRepetitions = bench::repetitionsFor ([&] { shape.work (shortText); });

            const auto medians = bench::alternate ([&] { return bench::timed ([&] { shape.work (longText); }); },
                                                   [&] { return bench::timed ([&] { shape.work (shortText); }, shortRepetitions); });

            const auto perCharLong = medians.ours / longText.length();
            const auto perCharShort = medians.peer / shortText.length();
            const auto growth = perCharLong / juce::jmax (perCharShort, 1.0e-15);

            std::printf ("SCALING %s: %.2f ns per character at %d, %.2f ns at %d, growth %.2f (allowed %.1f)\n", shape.name,
                         perCharLong * 1.0e9, longText.length(), perCharShort * 1.0e9, shortText.length(), growth, allowedGrowth);

            if (growth > allowedGrowth)
                bench::missGoal ("docs_bench", juce::String (shape.name) + ": the time per character grows " + juce::String (growth, 2)
                                                   + " times from " + juce::String (shortLength) + " to " + juce::String (longLength) + " characters");
        }
    }
}
BENCHMARK (BM_LinearInTheTextLength)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace
