// Reading JSON objects of many keys (a control value, a script's data file, a web answer): the
// bounded reader against JUCE's parser on the same text. JUCE's costs n * n / 2 name comparisons
// for n keys, so it runs at the smaller sizes only.
#include "bench/support/PeerConfiguration.h"
#include "vq_core/notification/text/BoundedJson.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace ovra;

namespace
{
/** An object of n keys in an order unlike their sorted one, "key<k>": <i>. */
juce::String objectOfKeys (int n)
{
    std::string text = "{";

    for (int i = 0; i < n; ++i)
        text += (i > 0 ? ",\"key" : "\"key") + std::to_string ((i * 7919LL) % n) + "\":" + std::to_string (i);

    return juce::String (text + "}");
}
} // namespace

static void JsonObject_BoundedReader (benchmark::State& s)
{
    const auto text = objectOfKeys ((int) s.range (0));
    juce::var v;

    for (auto _ : s)
    {
        if (BoundedJson::parse (text, v).failed())
            s.SkipWithError ("refused");
        benchmark::DoNotOptimize (v);
    }

    s.counters["MB"] = (double) text.getNumBytesAsUTF8() / 1.0e6;
}
BENCHMARK (JsonObject_BoundedReader)->Arg (1000)->Arg (25000)->Arg (100000)->Arg (400000)->Unit (benchmark::kMillisecond);

static void JsonObject_JuceParser (benchmark::State& s)
{
    static const bool said = []
    {
        ovra::bench::printPeerConfiguration ("JUCE", "juce::JSON::parse on the same text",
                                             "it is the parser the bounded reader replaced");
        return true;
    }();
    juce::ignoreUnused (said);
    const auto text = objectOfKeys ((int) s.range (0));
    juce::var v;

    for (auto _ : s)
    {
        juce::JSON::parse (text, v);
        benchmark::DoNotOptimize (v);
    }

    s.counters["MB"] = (double) text.getNumBytesAsUTF8() / 1.0e6;
}
BENCHMARK (JsonObject_JuceParser)->Arg (1000)->Arg (25000)->Arg (100000)->Unit (benchmark::kMillisecond)->Iterations (1);
