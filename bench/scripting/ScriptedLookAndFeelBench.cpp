// A linear slider painted through the scripted look-and-feel, three ways in one run (rounds
// alternate, medians compared): with the framework's look-and-feel, with the scripted one while
// the script registered no function for it (the registration test spares building the
// properties: the ratio should stay near 1), and with a registered function that fills a
// rectangle (a properties object of 22 entries and a script call per paint). Counters: ns per
// paint of each and the ratios scripted/framework.
#include "bench/support/PeerComparison.h"
#include "scripting/graphics/ScriptedLookAndFeelLaf.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "vq_core/chains/MidiProcessorChain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace ScriptedLookAndFeelBench
{
using namespace ovra;

constexpr int paintsPerRound = 500;

/** A script processor whose onInit made the look-and-feel object and registered the functions. */
struct Tree
{
    explicit Tree (const juce::String& functions)
    {
        auto* p = new JavascriptMidiProcessor (&mc, "Script");
        p->setOwnerSynth (mc.synth);
        mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
        p->snippetAt (JavascriptMidiProcessor::onInit)->replaceText ("const var laf = Engine.createGlobalScriptLookAndFeel();\n" + functions);
        bool ok = false;
        p->requestCompile ([&ok] (const JavascriptProcessor::CompileOutcome& o) { ok = o.result.wasOk(); });

        if (! ok)
            bench::failLoudly ("scripting_bench", "the look-and-feel script did not compile");
    }

    test::AudioTestController mc;
};

double paintRound (juce::Slider& slider, juce::LookAndFeel& lf)
{
    juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true);
    slider.setLookAndFeel (&lf);
    const auto t0 = std::chrono::steady_clock::now();

    for (int i = 0; i < paintsPerRound; ++i)
    {
        juce::Graphics g (image);
        slider.paintEntireComponent (g, false);
    }

    const auto t1 = std::chrono::steady_clock::now();
    slider.setLookAndFeel (nullptr);
    return std::chrono::duration<double, std::nano> (t1 - t0).count() / paintsPerRound;
}

void BM_ScriptedSliderPaint (benchmark::State& state)
{
    Tree withoutFunction ("");
    Tree withFunction ("laf.registerFunction(\"drawLinearSlider\", function(g, obj) { g.setColour(obj.itemColour1); "
                       "g.fillRect([0, 0, obj.area[2] * obj.valueNormalized, obj.area[3]]); });");
    ScriptingObjects::ScriptedLookAndFeel::Laf lafWithout (&withoutFunction.mc), lafWith (&withFunction.mc);
    GlobalOvraLookAndFeel framework;

    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider.setSize (128, 24);
    slider.setValue (0.4, juce::dontSendNotification);

    std::vector<double> plain, untested, scripted;

    for (auto _ : state)
    {
        plain.push_back (paintRound (slider, framework));
        untested.push_back (paintRound (slider, lafWithout));
        scripted.push_back (paintRound (slider, lafWith));
    }

    const auto medianOf = [] (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v[v.size() / 2];
    };

    const double p = medianOf (plain), u = medianOf (untested), s = medianOf (scripted);
    state.counters["framework_ns"] = p;
    state.counters["no_function_ns"] = u;
    state.counters["function_ns"] = s;
    state.counters["no_function_per_framework"] = u / p;
    state.counters["function_per_framework"] = s / p;
    std::printf ("RATIO scripted slider paint: framework %.0f ns, scripted without function %.0f ns (%.2f), "
                 "with function %.0f ns (%.2f)\n", p, u, u / p, s, s / p);
}

BENCHMARK (BM_ScriptedSliderPaint)->Iterations (15)->Unit (benchmark::kMillisecond);
} // namespace ScriptedLookAndFeelBench
