/*
 * Compiles short interface scripts that create knobs, then checks the resulting slider objects
 * from C++. The script side sets modes, ranges, styles and links; the checks look a slider up by
 * its name and read its properties, its typed getters or its saved tree. Values that only exist
 * while the script runs are passed out through Probe.record and compared in the order they were
 * recorded. Much of it is about precedence: what a mode may fill in, and what a range given by the
 * script keeps.
 */
#include "tests/scripting/components/ComponentTestHelpers.h"

namespace ScriptSliderTest
{
using namespace ovra;
using namespace ovra::test;
using Slider = ScriptingApi::Content::ScriptSlider;

struct Sliders : public ContentFixture
{
    // Gives null when the component is no slider. number() and text() dereference the result
    // unchecked, so the name has to be that of a slider the compiled script has created.
    Slider* slider (const char* name) { return dynamic_cast<Slider*> (component (name)); }

    double number (const char* name, const char* property) { return (double) slider (name)->getScriptObjectPropertyById (property); }
    juce::String text (const char* name, const char* property) { return slider (name)->getScriptObjectPropertyById (property).toString(); }
};

TEST_F (Sliders, ANewSliderIsLinearWithoutMiddleAndKeepsItsConstructionInItsNode)
{
    compile ("const var k = Content.addKnob(\"K\", 3, 4);\n");
    auto* k = slider ("K");
    k->setValue (0.4);
    k->setValueNormalized (0.5);

    EXPECT_EQ (k->getMode(), Slider::Linear);
    EXPECT_EQ (k->getStyle(), Slider::Style::RotaryHorizontalVerticalDrag);
    // -1 stands for "no middle set"; the tests below rely on the same marker.
    EXPECT_EQ (number ("K", "middlePosition"), -1.0);
    EXPECT_EQ (number ("K", "stepSize"), 0.01);
    EXPECT_EQ (k->getValueNormalized(), 0.0);
    EXPECT_DOUBLE_EQ ((double) k->getValue(), 0.4) << "no usable middle: setValueNormalized does nothing";
    // The script gives only x and y; 128 x 48 is the default size.
    EXPECT_EQ (k->getPosition(), juce::Rectangle<int> (3, 4, 128, 48));

    // Written while default removal was off: the node holds the construction's values.
    const auto node = k->getPropertyTree();

    for (auto* id : { "style", "middlePosition", "stepSize", "min", "max", "suffix", "filmstripImage" })
        EXPECT_TRUE (node.hasProperty (id)) << id;

    EXPECT_FALSE (node.hasProperty ("mode")) << "only marked: the node held no mode";
    EXPECT_FALSE (k->isPropertyDeactivated ("isPluginParameter"));
}

// A mode brings its own range, step, suffix and middle, but only while the script has not set a
// range itself. F changes from one mode to another and gets the second one's values, since a range
// filled by a mode still counts as untouched.
TEST_F (Sliders, ModesFillAnUntouchedRangeOnly)
{
    compile (R"(
const var f = Content.addKnob("F", 0, 0);
f.setMode("Frequency");
Probe.record(f.getValueNormalized());
f.setMode("Decibel");

const var t = Content.addKnob("T", 0, 0);
t.setRange(0, 10, 1);
t.setMode("Time");

const var left = Content.addKnob("Left", 0, 0);
left.setMode("Pan");
const var right = Content.addKnob("Right", 0, 0);
right.setValue(0.5);
right.setMode("Pan");

const var wrongCase = Content.addKnob("Case", 0, 0);
wrongCase.setMode("Time");
wrongCase.setMode("decibel");
)");

    EXPECT_EQ (number ("F", "min"), -100.0);
    EXPECT_EQ (number ("F", "max"), 0.0);
    EXPECT_EQ (number ("F", "stepSize"), 0.1);
    EXPECT_EQ (text ("F", "suffix"), " dB");
    EXPECT_NEAR (number ("F", "middlePosition"), -18.0, 1.0e-9);
    EXPECT_EQ (slider ("F")->getMode(), Slider::Decibel);
    EXPECT_EQ ((double) p->probe.get()[0].value, 0.0) << "0 lies below the frequency range";

    // T had its range set before the mode, so the mode is stored but fills in nothing: the step
    // stays 1, and neither suffix nor middle arrives.
    EXPECT_EQ (text ("T", "mode"), "Time");
    EXPECT_EQ (slider ("T")->getMode(), Slider::Time);
    EXPECT_EQ (number ("T", "min"), 0.0);
    EXPECT_EQ (number ("T", "max"), 10.0);
    EXPECT_EQ (number ("T", "stepSize"), 1.0);
    EXPECT_EQ (text ("T", "suffix"), "");
    EXPECT_EQ (number ("T", "middlePosition"), -1.0);

    // The Pan suffix follows the value at the time of the call: Left still has its initial value,
    // Right was set to 0.5 first.
    EXPECT_EQ (text ("Left", "suffix"), "L");
    EXPECT_EQ (text ("Right", "suffix"), "R");
    EXPECT_EQ (number ("Right", "middlePosition"), 0.0) << "the middle of -100..100";

    // Mode names are case-sensitive. The unknown "decibel" leaves the property at "Time", while
    // getMode() falls back to Linear, so the two differ here.
    EXPECT_EQ (text ("Case", "mode"), "Time");
    EXPECT_EQ (slider ("Case")->getMode(), Slider::Linear);
}

TEST_F (Sliders, ARangeSetAfterTheModeStaysThroughRecompilesAndRebuilds)
{
    // Every way a script can give a range after the mode: the mode fills the untouched range
    // first, the range given after it wins, and neither a recompile nor a rebuild from the
    // interface data brings the mode's own range back.
    const juce::String script = R"(
const var bySet = Content.addKnob("BySet", 0, 0);
bySet.set("mode", "Frequency");
bySet.set("min", 50);
bySet.set("max", 500);
const var byRange = Content.addKnob("ByRange", 0, 0);
byRange.setMode("Decibel");
byRange.setRange(-60, 6, 0.5);
const var byJson = Content.addKnob("ByJson", 0, 0);
Content.setPropertiesFromJSON("ByJson", {"min": 10, "max": 100, "mode": "Time"});
const var toDefaults = Content.addKnob("ToDefaults", 0, 0);
toDefaults.set("mode", "Frequency");
toDefaults.set("min", 0);
toDefaults.set("max", 1);
)";

    struct Case
    {
        const char* name;
        double min, max, step;
        const char* suffix;
    };

    // Steps and suffixes the script does not give come from the mode: BySet sets only min and max,
    // so 1.0 and " Hz" are Frequency's. ByJson lists its mode last, yet its min and max still win
    // and the mode supplies the rest.
    const Case cases[] = {
        { "BySet", 50.0, 500.0, 1.0, " Hz" },
        { "ByRange", -60.0, 6.0, 0.5, " dB" },
        { "ByJson", 10.0, 100.0, 1.0, " ms" },
        { "ToDefaults", 0.0, 1.0, 1.0, " Hz" }, // the base defaults, given after the mode
    };

    // Looks each slider up by name on every call, so no pointer is held across a compile or a
    // rebuild.
    const auto check = [&] (const char* when)
    {
        for (const auto& c : cases)
        {
            EXPECT_EQ (number (c.name, "min"), c.min) << c.name << " " << when;
            EXPECT_EQ (number (c.name, "max"), c.max) << c.name << " " << when;
            EXPECT_EQ (number (c.name, "stepSize"), c.step) << c.name << " " << when;
            EXPECT_EQ (text (c.name, "suffix"), c.suffix) << c.name << " " << when;
        }
    };

    compile (script);
    check ("after the first compile");
    compile (script);
    check ("after a recompile");
    content().rebuildComponentListFromValueTree();
    check ("after a rebuild");
    compile (script);
    check ("after a compile of the rebuilt list");
}

TEST_F (Sliders, FrequencyModeGivesAWorkingSkewedRange)
{
    compile ("const var f = Content.addKnob(\"F\", 0, 0);\nf.setMode(\"Frequency\");\n");
    auto* f = slider ("F");
    f->setValue (1500);

    EXPECT_EQ (number ("F", "min"), 20.0);
    EXPECT_EQ (number ("F", "max"), 20000.0);
    EXPECT_EQ (text ("F", "suffix"), " Hz");
    // The middle is the value at normalised 0.5. On a linear scale 1500 would sit at (1500 - 20) /
    // 19980, about 0.07, so the next check fails if the skew is not applied.
    EXPECT_NEAR (number ("F", "middlePosition"), 1500.0, 1.0e-6);
    EXPECT_NEAR (f->getValueNormalized(), 0.5, 1.0e-9);

    f->setValueNormalized (1.0);
    EXPECT_NEAR ((double) f->getValue(), 20000.0, 1.0e-6);
}

TEST_F (Sliders, MidPointAndDefaultValueAreKeptInsideTheRange)
{
    compile ("const var k = Content.addKnob(\"K\", 0, 0);\n");
    auto* k = slider ("K");

    // In the range 0..1 a middle has to lie strictly inside: both ends and 2.0 are replaced by the
    // centre, 0.5, and 0.25 is kept. -1 is stored as it is, because it means "no middle".
    const std::pair<double, double> midPoints[] = { { 0.0, 0.5 }, { 1.0, 0.5 }, { 2.0, 0.5 }, { 0.25, 0.25 }, { -1.0, -1.0 } };

    for (auto [given, stored] : midPoints)
    {
        k->setMidPoint (given);
        EXPECT_EQ (number ("K", "middlePosition"), stored) << given;
    }

    // Defaults are clamped to 0..1 and pass through a float, hence 0.1f rather than 0.1. 1.0e-40
    // is below the smallest normal float and ends up as 0.
    const std::pair<double, double> defaults[] = { { 5.0, 1.0 }, { 0.1, (double) 0.1f }, { -3.0, 0.0 }, { 1.0e-40, 0.0 } };

    for (auto [given, stored] : defaults)
    {
        k->setScriptObjectProperty ("defaultValue", given);
        EXPECT_EQ (number ("K", "defaultValue"), stored) << given;
    }

    // Uses the last default stored by the loop, 0.0.
    k->resetToDefaultValue();
    EXPECT_EQ ((double) k->getValue(), 0.0);
}

TEST_F (Sliders, RangeStyleThumbsAndTheirSavedState)
{
    compile (R"(
const var knob = Content.addKnob("Knob", 0, 0);
Probe.record(knob.getMinValue());
Probe.record(knob.getMaxValue());
Probe.record(knob.contains(0.5));
knob.setMinValue(0.3);

const var r = Content.addKnob("R", 0, 0);
r.setStyle("Range");
r.setMinValue(0.2);
r.setMaxValue(0.8);
Probe.record(r.contains(0.8));
Probe.record(r.contains(0.81));
Probe.record(r.contains(0.2));

const var odd = Content.addKnob("Odd", 0, 0);
odd.setStyle("Diagonal");
)");

    // The first three records are Knob's: the full range, and contains() false although 0.5 lies
    // inside it. The last three are R's with thumbs at 0.2 and 0.8: both ends count as contained,
    // 0.81 does not.
    EXPECT_EQ (p->probe.values(), "0.0 1.0 0 1 0 1");
    EXPECT_EQ (slider ("Knob")->getMinValue(), 0.0) << "another style ignores the thumbs";

    auto* r = slider ("R");
    const auto state = r->exportAsValueTree();
    EXPECT_EQ ((double) state["rangeMin"], 0.2);
    EXPECT_EQ ((double) state["rangeMax"], 0.8);
    EXPECT_FALSE (slider ("Knob")->exportAsValueTree().hasProperty ("rangeMin"));

    // A saved state without thumb values resets them to the ends of the range instead of leaving
    // 0.2 and 0.8 in place.
    r->restoreFromValueTree (juce::ValueTree ("Control"));
    EXPECT_EQ (r->getMinValue(), 0.0);
    EXPECT_EQ (r->getMaxValue(), 1.0);

    // Unlike an unknown mode, an unknown style name is kept as the property's text; only the typed
    // style stays at the knob's default.
    EXPECT_EQ (text ("Odd", "style"), "Diagonal");
    EXPECT_EQ (slider ("Odd")->getStyle(), Slider::Style::RotaryHorizontalVerticalDrag);
}

TEST_F (Sliders, FilmstripTextAndOptionLists)
{
    compile ("const var k = Content.addKnob(\"K\", 0, 0);\nk.set(\"filmstripImage\", \"\");\n");
    auto* k = slider ("K");

    EXPECT_EQ (text ("K", "filmstripImage"), "Use default skin");
    // The default-skin text goes with a null image, so callers have to expect null here.
    EXPECT_EQ (k->getFilmstripImage().get(), nullptr);

    EXPECT_EQ (k->getOptionsFor ("mode").size(), 8);
    EXPECT_EQ (k->getOptionsFor ("style"), juce::StringArray ({ "Knob", "Horizontal", "Vertical", "Range" }));
    EXPECT_EQ (k->getOptionsFor ("filmstripImage")[0], "Load new File");
    EXPECT_EQ (k->getOptionsFor ("macroControl").size(), 9) << "other ids: the base lists";
}

TEST_F (Sliders, LinkingTakesTheModeAndTheRangeOver)
{
    compile (R"(
const var a = Content.addKnob("A", 0, 0);
a.setMode("Decibel");
const var b = Content.addKnob("B", 0, 0);
b.set("linkedTo", "A");
)");

    // B never sets a mode of its own: linking alone gives it A's mode along with the range, suffix
    // and middle that Decibel filled in for A.
    EXPECT_EQ (text ("B", "mode"), "Decibel");
    EXPECT_EQ (number ("B", "min"), -100.0);
    EXPECT_EQ (text ("B", "suffix"), " dB");
    EXPECT_NEAR (number ("B", "middlePosition"), -18.0, 1.0e-9);
}
} // namespace ScriptSliderTest
