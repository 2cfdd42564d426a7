// The statements of the generated createParameters: container parameter callbacks with their
// connections, defaults and properties, registration and internal modulation.
#include <gtest/gtest.h>

#include "tests/nodegraph/export/ExportTestNetwork.h"

#include "nodegraph/export/CppExportContext.h"

namespace ParameterExportTest
{
using namespace vennet;
using namespace vennet::test;

// Ends every entry with a line feed, the last one too, so { "a", "" } gives "a\n\n" and an empty
// entry stands for an empty line.
juce::String lines (std::initializer_list<juce::String> l)
{
    juce::String s;

    for (const auto& x : l)
        s << x << "\n";

    return s;
}

// Starts each test with a root chain that holds an oscillator as child 0 and a gain as child 1.
// The index paths in the expected text depend on that order, so further nodes come after them
// unless a test moves them.
struct ParameterExport : public ::testing::Test
{
    ParameterExport()
    {
        osc = rig.add (dsp, "core.oscillator", "osc");
        gain = rig.add (dsp, "core.gain", "gain");
    }

    // Makes a new CppExportContext for each call, so nothing is carried from one definition to the
    // next and the targets of each text count from 1.
    juce::String definition (NodeContainer::MacroParameter& m, bool inner = false) { return CppExportContext (dsp).createParameterDefinition (m, inner); }

    ExportRig rig;
    // Must stay below rig: members are initialised in the order of their declaration, and this
    // reference is taken from the finished rig.
    ChainNode& dsp = rig.root();
    NodeBase* osc = nullptr;
    NodeBase* gain = nullptr;
};

TEST_F (ParameterExport, TheFrequencyExampleLineByLine)
{
    auto& m = rig.addMacro (dsp, "Frequency", 20.0, 20000.0, 0.1, 1.0, 440.0);
    ExportRig::connect (m, "osc", "Frequency", { { PropertyIds::MinValue, 20.0 }, { PropertyIds::MaxValue, 20000.0 }, { PropertyIds::StepSize, 0.1 } });

    // The macro's range is not 0 to 1, so the callback first brings its input back to 0 to 1 with
    // a captured copy of that range; p itself is moved into the list afterwards. The target then
    // gets the normalised value together with the connection's range. The space after
    // data.add(std::move(p)); is part of the expected text.
    EXPECT_EQ (definition (m), lines ({ "{",
                                        "ParameterData p(\"Frequency\", { 20.0, 20000.0, 0.1, 1.0 });",
                                        "p.setDefaultValue(440.0);",
                                        "",
                                        "auto param_target1 = getParameter(\"osc.Frequency\", { 20.0, 20000.0, 0.1, 1.0 });",
                                        "",
                                        "p.setCallback( [param_target1, outer = p.range](double input)",
                                        "{",
                                        "input = outer.convertTo0to1(input);",
                                        "param_target1(input);",
                                        "});",
                                        "data.add(std::move(p)); ",
                                        "}" }));

    // Inside a nested container the name carries the container's ID and the entry goes to the
    // inner list.
    auto* inner = rig.add<ChainNode> (dsp, "container.chain", "inner");
    auto& im = rig.addMacro (*inner, "Frequency", 20.0, 20000.0, 0.1, 1.0, 440.0);
    // The flag changes two places in the text: the ID gains the prefix inner. and the last
    // statement adds to internalParameterList instead of data.
    const auto innerText = definition (im, true);
    EXPECT_TRUE (innerText.startsWith ("{\nParameterData p(\"inner.Frequency\", ")) << innerText;
    EXPECT_TRUE (innerText.endsWith ("internalParameterList.add(std::move(p)); \n}\n")) << innerText;

    // The whole class writes it under its own header, after the outer parameter.
    const auto text = dsp.getCppClass (true);
    // Equal first and last positions mean that the header is not repeated.
    EXPECT_EQ (text.indexOf ("// Internal parameter definition"), text.lastIndexOf ("// Internal parameter definition"));
    EXPECT_LT (text.indexOf ("// Parameter Callbacks"), text.indexOf ("ParameterData p(\"inner.Frequency\""));
    // The nested definition comes before the outer one in the text. The search for the outer one
    // cannot hit the nested one, since its opening quote stands directly before Frequency.
    EXPECT_LT (text.indexOf ("ParameterData p(\"inner.Frequency\""), text.indexOf ("ParameterData p(\"Frequency\""));
}

TEST_F (ParameterExport, DefaultsOuterRangesAndEmptyCallbacks)
{
    // Value 0: no default line; neutral range without connections: one empty callback line.
    auto& plain = rig.addMacro (dsp, "Plain", 0.0, 1.0, 0.25, 1.0, 0.0);
    // An interval of 0.25 still counts as neutral, as start, end and skew are those of 0 to 1. The
    // two empty lines are the ones that otherwise follow the default and the targets; they stay
    // when both are absent.
    EXPECT_EQ (definition (plain), lines ({ "{", "ParameterData p(\"Plain\", { 0.0, 1.0, 0.25, 1.0 });", "", "", "p.setCallback( [](double input) {});",
                                            "data.add(std::move(p)); ", "}" }));

    auto& wide = rig.addMacro (dsp, "Wide", 0.0, 100.0, 0.0, 1.0, 0.0);
    // With a range of 0 to 100 the conversion of the input is written even though no target uses
    // the result.
    EXPECT_TRUE (definition (wide).contains ("p.setCallback( [outer = p.range](double input)\n{\ninput = outer.convertTo0to1(input);\n});\n"))
        << definition (wide);

    // The value the tree holds when the class is written is the default.
    auto& odd = rig.addMacro (dsp, "Odd", 0.0, 1.0, 0.0, 1.0, 0.0);
    // The macro was added with 0.0, so finding 0.75 in the text shows that the default is read
    // from the tree at the time of writing.
    odd.data.setProperty (PropertyIds::Value, 0.75, nullptr);
    EXPECT_TRUE (definition (odd).contains ("p.setDefaultValue(0.75);\n"));
}

TEST_F (ParameterExport, ConnectionsTable)
{
    // One connection from a macro to the gain node: extra holds the properties set on the
    // connection, and expected lists fragments that must all occur in the definition, in no
    // checked order.
    struct Case
    {
        const char* name;
        juce::String parameterId;
        juce::NamedValueSet extra;
        juce::StringArray expected;
    };

    // The expression row sets an inversion, a converter and a minimum of -100 as well, and the
    // expression overrides all three: the range stays { 0.0, 1.0, 0.0, 1.0 }. Multiply and Add go
    // through a combined parameter, which is a pointer and so is called with an arrow. A bypass
    // with an expression is captured, but its callback body stays empty.
    const Case cases[] = {
        { "inverted", "Gain", { { PropertyIds::Inverted, true } }, { "param_target1(1.0 - input);" } },
        { "expression",
          "Gain",
          { { PropertyIds::Inverted, true }, { PropertyIds::Expression, "Math.sin(input)" }, { PropertyIds::Converter, "Decibel2Gain" },
            { PropertyIds::MinValue, -100.0 } },
          { "getParameter(\"gain.Gain\", { 0.0, 1.0, 0.0, 1.0 });\n\n", "param_target1(ravir::sin(input));" } },
        { "multiply",
          "Gain",
          { { PropertyIds::OpType, "Multiply" }, { PropertyIds::Converter, "Decibel2Gain" } },
          { "auto param_target1 = getCombinedParameter(\"gain.Gain\", { 0.0, 1.0, 0.01, 1.0 }, \"Multiply\");\n",
            "param_target1->addConversion(ConverterIds::Decibel2Gain, \"Multiply\");\n", "param_target1->Multiply(input);" } },
        { "add", "Gain", { { PropertyIds::OpType, "Add" } }, { "getCombinedParameter(\"gain.Gain\", { 0.0, 1.0, 0.01, 1.0 }, \"Add\");", "param_target1->Add(input);" } },
        { "converter", "Gain", { { PropertyIds::Converter, "Gain2Decibel" } }, { "param_target1.addConversion(ConverterIds::Gain2Decibel);\n" } },
        { "bypass with expression", "Bypassed", { { PropertyIds::Expression, "input * 2.0" } }, { "p.setCallback( [bypass_target1](double input) {});" } },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        // Each row needs its own network: several macros on the same Gain would make it a combined
        // parameter and change the text of the plain rows.
        ExportRig one;
        auto& c = one.root();
        one.add (c, "core.gain", "gain");
        auto& m = one.addMacro (c, k.name, 0.0, 1.0, 0.01, 1.0, 0.0);
        ExportRig::connect (m, "gain", k.parameterId, k.extra);
        const auto text = CppExportContext (c).createParameterDefinition (m, false);

        for (const auto& e : k.expected)
            EXPECT_TRUE (text.contains (e)) << e << "\n" << text;

        // The loop above only proves that text is present; this proves that neither the converter
        // nor the inversion was written next to the expression.
        if (juce::String (k.name) == "expression")
        {
            EXPECT_FALSE (text.contains ("addConversion") || text.contains ("1.0 - ")) << text;
        }
    }

    // Bypass and parameter targets share the counter.
    auto& both = rig.addMacro (dsp, "Both", 0.0, 1.0, 0.0, 1.0, 0.0);
    // The order of the two connections decides the numbers: the bypass becomes bypass_target1, and
    // the parameter after it param_target2 rather than param_target1. The neutral range of the
    // macro also keeps outer out of the capture list.
    ExportRig::connect (both, "gain", "Bypassed");
    ExportRig::connect (both, "gain", "Gain");
    const auto text = definition (both);
    EXPECT_TRUE (text.contains ("auto bypass_target1 = getParameter(\"gain.Bypassed\", ")) << text;
    EXPECT_TRUE (text.contains ("auto param_target2 = getParameter(\"gain.Gain\", ")) << text;
    EXPECT_TRUE (text.contains ("[bypass_target1, param_target2](double input)\n{\nbypass_target1.setBypass(input);\nparam_target2(input);\n});")) << text;
}

TEST_F (ParameterExport, ATargetOfTwoMacrosIsACombinedParameterInBoth)
{
    auto& a = rig.addMacro (dsp, "A", 0.0, 1.0, 0.0, 1.0, 0.0);
    auto& b = rig.addMacro (dsp, "B", 0.0, 1.0, 0.0, 1.0, 0.0);
    // Neither connection sets an operation, so the second macro alone causes the combined form,
    // with SetValue as the operation.
    ExportRig::connect (a, "osc", "Frequency");
    ExportRig::connect (b, "osc", "Frequency");
    // Asserted first, because the text below only makes sense if the parameter knows both of its
    // macros.
    ASSERT_EQ (osc->getParameter (0)->getConnectedMacroParameters().size(), 2);

    for (auto* m : { &a, &b })
    {
        const auto text = definition (*m);
        // The step of 0.01 does not come from the macros, whose own interval is 0.0.
        EXPECT_TRUE (text.contains ("getCombinedParameter(\"osc.Frequency\", { 0.0, 1.0, 0.01, 1.0 }, \"SetValue\");")) << text;
        EXPECT_TRUE (text.contains ("param_target1->SetValue(input);")) << text;
    }
}

// The conversion is a plain replacement of the text "Math." at every place it occurs, even inside
// a longer name such as myMath. A lower-case math or a Math without the full stop is left alone.
TEST (ParameterExportExpressions, MathBecomesRavirWithoutWordBoundaries)
{
    EXPECT_EQ (CppExportContext::convertExpression ("Math.sin(input)"), "ravir::sin(input)");
    EXPECT_EQ (CppExportContext::convertExpression ("myMath.abs(input)"), "myravir::abs(input)");
    EXPECT_EQ (CppExportContext::convertExpression ("Math.Math."), "ravir::ravir::");
    EXPECT_EQ (CppExportContext::convertExpression ("math.x + Math"), "math.x + Math") << "case-sensitive, with its full stop";
    EXPECT_EQ (CppExportContext::convertExpression (""), "");
}

TEST_F (ParameterExport, RegistrationDefaultsAndProperties)
{
    // Fixes the current values, because the default lines further down are written from them and
    // expect 0.0 for both nodes.
    osc->getParameter (0)->storeVoiceValue (0.0);
    gain->getParameter (0)->storeVoiceValue (0.0);

    auto properties = gain->getValueTree().getOrCreateChildWithName (PropertyIds::Properties, nullptr);
    // Appends one property to the gain node. The type of the value decides how it is written: text
    // becomes a quoted literal, while the integer 2 stays a bare 2.
    auto addProperty = [&] (const juce::String& id, const juce::var& value, bool isPublic)
    {
        juce::ValueTree p (PropertyIds::Property);
        p.setProperty (PropertyIds::ID, id, nullptr);
        p.setProperty (PropertyIds::Value, value, nullptr);
        p.setProperty (PropertyIds::Public, isPublic, nullptr);
        properties.appendChild (p, nullptr);
    };

    addProperty ("Code", "void process() {}", true);
    addProperty ("File", "abc", true);
    addProperty ("Mode", 2, false);
    addProperty ("Quoted", "say \"hi\"", false);

    CppExportContext context (dsp);
    // The number in FIND_NODE is the child's index below the root: 0 for the oscillator, 1 for the
    // gain. An empty line closes the block.
    EXPECT_EQ (context.createRegistrationLines(), "registerNode(FIND_NODE(obj, 0), \"osc\");\nregisterNode(FIND_NODE(obj, 1), \"gain\");\n\n");

    juce::String header;
    // Built with the exporter's own helper, so the test does not depend on the header's layout.
    // The title must match the exported one letter for letter, spelling included.
    SourceEmitter::appendCommentHeader (header, "Parameter Initalisation");
    EXPECT_EQ (context.createParameterInitialisation(), header + "setParameterDefault(\"osc.Frequency\", 0.0);\nsetParameterDefault(\"gain.Gain\", 0.0);\n\n");

    const auto props = context.createNodeProperties();
    EXPECT_TRUE (props.startsWith ("// Setting node properties ")) << props;
    EXPECT_TRUE (props.contains ("setNodeProperty(\"gain.Code\", \"void process() {}\", true);\n"))
        << "the Code of a node that is no code node (an expression) has no other way into the class";
    EXPECT_TRUE (props.contains ("setNodeProperty(\"gain.File\", \"abc\", true);\n"));
    EXPECT_TRUE (props.contains ("setNodeProperty(\"gain.Mode\", 2, false);\n"));
    // The escapes here are doubled by the test's own literal: the exported line reads say \"hi\"
    // between its quotes, which compiles back to the original value.
    EXPECT_TRUE (props.contains ("setNodeProperty(\"gain.Quoted\", \"say \\\"hi\\\"\", false);\n"));
    EXPECT_TRUE (props.endsWith (");\n")) << "no closing empty line";

    // A code node's code travels in its own class text, not as a property.
    auto* code = rig.add (dsp, "core.code", "code1");
    juce::ValueTree c (PropertyIds::Property);
    c.setProperty (PropertyIds::ID, "Code", nullptr);
    c.setProperty (PropertyIds::Value, "void process() {}", nullptr);
    code->getValueTree().getOrCreateChildWithName (PropertyIds::Properties, nullptr).appendChild (c, nullptr);
    EXPECT_FALSE (CppExportContext (dsp).createNodeProperties().contains ("code1.Code"));
    EXPECT_TRUE (osc->getValueTree().getChildWithName (PropertyIds::Properties).isValid()) << "a node without the child gains an empty one";

    // No leaves: the registration text is one line feed, and both headers are written anyway.
    ExportRig other;
    // A root chain without children, to show what remains of each block when there is nothing to
    // list.
    auto& empty = other.root ("empty");
    CppExportContext none (empty);
    // This is the closing empty line of the block, which is written whether or not any
    // registration stands before it.
    EXPECT_EQ (none.createRegistrationLines(), "\n");
    EXPECT_EQ (none.createParameterInitialisation(), header + "\n");
    EXPECT_TRUE (none.createNodeProperties().startsWith ("// Setting node properties"));
}

TEST_F (ParameterExport, ModulationSourcesWriteTheirTargetBlock)
{
    auto* inner = rig.add<ChainNode> (dsp, "container.chain", "c");
    // The container was added third, at index 2, and moves to the front. The source is the second
    // node inside it, so its path becomes 0, 1, and the oscillator and gain shift to 1 and 2.
    dsp.getValueTree().getChildWithName (PropertyIds::Nodes).moveChild (2, 0, nullptr);
    rig.add (*inner, "core.oscillator", "first");
    auto* lfo = rig.add<ModulationSourceNode> (*inner, "test.modsource", "lfo");
    ASSERT_NE (lfo, nullptr);

    // Without a target the block is empty, and the class text leaves out the section's header too.
    EXPECT_EQ (CppExportContext (dsp).createInternalModulation (*lfo), "") << "no targets";
    EXPECT_FALSE (dsp.getCppClass (true).contains ("Internal Modulation"));

    lfo->addModulationTarget (gain->getParameter (0));
    // Child 0 is the target that was just added. Its range is set by hand so that the expected
    // text holds values of its own, -100 to 0 in steps of 0.1, and not some default.
    auto target = lfo->getOrCreateModulationTargetTree().getChild (0);
    target.setProperty (PropertyIds::MinValue, -100.0, nullptr);
    target.setProperty (PropertyIds::MaxValue, 0.0, nullptr);
    target.setProperty (PropertyIds::StepSize, 0.1, nullptr);
    target.setProperty (PropertyIds::SkewFactor, 1.0, nullptr);

    // The input goes straight to the target, with no outer range to undo as in a macro's callback.
    // The braces give the block its own scope, so f and mod_target1 can be declared again for
    // another source in the same function. The double space after the equals sign and the two
    // empty lines are compared too.
    const auto expected = lines ({ "{",
                                   "auto mod_target1 = getParameter(\"gain.Gain\", { -100.0, 0.0, 0.1, 1.0 });",
                                   "auto f =  [mod_target1](double input)",
                                   "{",
                                   "mod_target1(input);",
                                   "};",
                                   "",
                                   "",
                                   "setInternalModulationParameter(FIND_NODE(obj, 0, 1), f);",
                                   "}" });
    EXPECT_EQ (CppExportContext (dsp).createInternalModulation (*lfo), expected);

    // Turning the scaling off changes the call inside the callback from mod_target1(input) to
    // mod_target1.callUnscaled(input).
    lfo->setScaleModulationValue (false);
    EXPECT_TRUE (CppExportContext (dsp).createInternalModulation (*lfo).contains ("mod_target1.callUnscaled(input);"));

    const auto text = dsp.getCppClass (true);
    EXPECT_TRUE (text.contains ("// Internal Modulation")) << text;
    // In the class text the source's type appears wrapped in wrap::mod, beside the block that
    // connects it.
    EXPECT_TRUE (text.contains ("wrap::mod<test::modsource>"));
}
} // namespace ParameterExportTest
