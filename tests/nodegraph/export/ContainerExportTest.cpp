// The class text of an exported container: the worked chain over an oscillator and a gain line by
// line (mono and poly), the alias chain of nested, bypassed, channel-locked and multi children,
// inner code-node classes, and trees the export refuses.
#include <gtest/gtest.h>

#include "tests/nodegraph/export/ExportTestNetwork.h"

#include "nodegraph/export/CppExportContext.h"
#include "vq_core/notification/text/BoundedTreeReader.h"

#include <utility>
#include <vector>

namespace ContainerExportTest
{
using namespace vennet;
using namespace vennet::test;

using Lines = std::vector<std::pair<juce::String, juce::String>>; // text, line end

/** The text split into lines with their exact line ends ("\n" or "\r\n"). */
Lines splitKeepingEnds (const juce::String& text)
{
    // Walks the text once, with start at the first character of the line being collected, and
    // stores a line whenever it meets '\n'. Tracing "a\r\nb": at i = 2 the pair "a" and "\r\n" is
    // stored and start becomes 3, then the tail "b" is stored with an empty end. Keeping the ends
    // apart from the words lets expectLines report a wrong line end separately from wrong text.
    Lines lines;
    int start = 0;

    for (int i = 0; i < text.length(); ++i)
    {
        if (text[i] != '\n')
            continue;

        // The test i > start keeps the look-back inside the current line, so a '\n' that opens the
        // text never reads index -1. A '\r' that is not directly before '\n' stays part of the
        // line's text.
        const bool crlf = i > start && text[i - 1] == '\r';
        lines.push_back ({ text.substring (start, crlf ? i - 1 : i), crlf ? "\r\n" : "\n" });
        start = i + 1;
    }

    // A tail counts as a line only if it has characters. A text ending in '\n' therefore gives no
    // extra empty entry, and an empty text gives no lines at all, which matters because
    // expectLines compares the counts first.
    if (start < text.length())
        lines.push_back ({ text.substring (start), "" });

    return lines;
}

juce::String eq (int n)
{
    // The counts passed in make each section heading 84 characters long before its indentation:
    // "// Template Alias Definition " has 29 characters and takes 55, "// Node Registration " has
    // 21 and takes 63. A changed heading text needs its count changed with it.
    return juce::String::repeatedString ("=", n);
}

/** The worked example's class text as its table gives it, with the snippet of the chain. */
Lines workedExample (bool poly, const juce::String& snippet)
{
    // Both line ends occur in one text and are part of the expectation: the namespace lines and
    // everything from the REGISTER line on end in LF, while the alias and the struct between them
    // end in CRLF. Blank lines inside the struct still carry their indentation of four or eight
    // spaces, so trimming them would break the comparison.
    const juce::String LF ("\n"), CRLF ("\r\n"), b4 ("    "), b8 ("        ");
    Lines l = {
        { "", LF },
        { "namespace dsp_impl", LF },
        { "{", LF },
        { "", LF },
        { "// Template Alias Definition " + eq (55), CRLF },
        { poly ? "using dsp_ = container::chain<core::oscillator_poly, core::gain_poly>;" : "using dsp_ = container::chain<core::oscillator, core::gain>;",
          CRLF },
        { "", CRLF },
        { (poly ? "template <int NV> " : "") + juce::String ("struct instance: public hardcoded<dsp_>"), CRLF },
        { "{", CRLF },
    };

    // Only the polyphonic form is a template, so only it has NV to pass on as NumVoices. These two
    // lines must go in before the identity macros, which is why the table is built in two pieces.
    if (poly)
    {
        l.push_back ({ b4 + "static constexpr int NumVoices = NV;", CRLF });
        l.push_back ({ b4, CRLF });
    }

    const Lines rest = {
        { b4 + (poly ? "SET_OVRA_POLY_NODE_ID (\"dsp\");" : "SET_OVRA_NODE_ID (\"dsp\");"), CRLF },
        { b4 + "GET_SELF_AS_OBJECT (instance);", CRLF },
        { b4 + "SET_OVRA_NODE_IS_MODULATION_SOURCE (false);", CRLF },
        { b4, CRLF },
        { b4 + "String getSnippetText() const override", CRLF },
        { b4 + "{", CRLF },
        { b8 + "return \"" + snippet + "\";", CRLF },
        { b4 + "}", CRLF },
        { b4, CRLF },
        { b4 + "void createParameters(Array<ParameterData>& data)", CRLF },
        { b4 + "{", CRLF },
        { b8 + "// Node Registration " + eq (63), CRLF },
        { b8 + "registerNode(FIND_NODE(obj, 0), \"oscillator\");", CRLF },
        { b8 + "registerNode(FIND_NODE(obj, 1), \"gain\");", CRLF },
        { b8, CRLF },
        { b8 + "// Parameter Initalisation " + eq (57), CRLF },
        { b8 + "setParameterDefault(\"oscillator.Frequency\", 440.0);", CRLF },
        { b8 + "setParameterDefault(\"gain.Gain\", 0.5);", CRLF },
        { b8, CRLF },
        { b8 + "// Setting node properties " + eq (57), CRLF },
        { b4 + "}", CRLF },
        { b4, CRLF },
        { "};", CRLF },
        { "", CRLF },
        { poly ? "REGISTER_POLY;" : "REGISTER_MONO;", LF },
        { "", LF },
        { "}", LF },
    };

    l.insert (l.end(), rest.begin(), rest.end());

    // The two forms close differently: poly has one blank line and two macro lines, mono has two
    // blank lines and a plain alias. Altogether that makes 9 + 27 + 3 = 39 lines for mono and two
    // more, 41, for poly.
    if (poly)
    {
        l.push_back ({ "", LF });
        l.push_back ({ "DEFINE_EXTERN_NODE_TEMPLATE (dsp, dsp_poly, dsp_impl::instance);", LF });
        l.push_back ({ "DEFINE_EXTERN_NODE_TEMPIMPL (dsp_impl::instance);", LF });
    }
    else
    {
        l.push_back ({ "", LF });
        l.push_back ({ "", LF });
        l.push_back ({ "using dsp = dsp_impl::instance;", LF });
    }

    return l;
}

void expectLines (const juce::String& text, const Lines& expected)
{
    const auto actual = splitKeepingEnds (text);
    // A failed assertion here leaves this helper only, and the calling test carries on. It has to
    // come before the loop, since expected is indexed by the positions of actual.
    ASSERT_EQ (actual.size(), expected.size()) << text;

    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_EQ (actual[i].first, expected[i].first) << "line " << (i + 1);
        EXPECT_EQ (actual[i].second, expected[i].second) << "line end of line " << (i + 1);
    }
}

/** The text between "return \"" and the closing quote of getSnippetText. */
juce::String snippetOf (const juce::String& text)
{
    // Relies on getSnippetText holding the first quoted return in the text and on the snippet
    // itself containing no quote. Without such a return the result is empty.
    return text.fromFirstOccurrenceOf ("return \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
}

/** The alias lines of a class text, in order. */
juce::StringArray aliasLines (const juce::String& text)
{
    // The pattern "_ = " picks container aliases such as "using inner_ = ..." and passes over
    // "using dsp = dsp_impl::instance;", whose name has no trailing underscore. Trimming makes the
    // result independent of indentation.
    juce::StringArray lines, aliases;
    lines.addLines (text);

    for (const auto& l : lines)
        if (l.trim().startsWith ("using ") && l.contains ("_ = "))
            aliases.add (l.trim());

    return aliases;
}

TEST (ContainerExport, TheWorkedChainMatchesItsTableAndItsSnippetReadsBack)
{
    for (bool poly : { false, true })
    {
        SCOPED_TRACE (poly ? "poly" : "mono");
        ExportRig rig (poly);
        auto& dsp = rig.root();
        ASSERT_NE (rig.add (dsp, "core.oscillator", "oscillator"), nullptr);
        ASSERT_NE (rig.add (dsp, "core.gain", "gain"), nullptr);

        // With false the call gives just the alias name by which a parent would refer to this
        // container; with true it gives the whole class text.
        EXPECT_EQ (dsp.getCppClass (false), "dsp_");

        // The copy must be taken before the export, because exporting changes the live tree and
        // the snippet would then be compared with something newer than what it holds.
        const auto before = dsp.getValueTree().createCopy();
        const auto text = dsp.getCppClass (true);
        // The snippet is taken from the text under test and put into the expected table, so the
        // line comparison checks only where it stands. Its content is checked by reading it back
        // into a tree below.
        const auto snippet = snippetOf (text);
        expectLines (text, workedExample (poly, snippet));

        juce::Result r = juce::Result::ok();
        const auto readBack = ovra::BoundedTreeReader::readCompressedText (snippet, r);
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
        EXPECT_TRUE (readBack.isEquivalentTo (before)) << readBack.toXmlString() << before.toXmlString();

        // The export gives the nodes their empty "Properties" (which the next snippet holds);
        // from then on it writes the same text.
        const auto second = dsp.getCppClass (true);
        EXPECT_EQ (dsp.getCppClass (true), second);
    }
}

TEST (ContainerExport, AliasChainsOfNestedBypassedLockedAndMultiChildren)
{
    ExportRig rig;
    // The order in which children are added fixes both their place in the chain alias and the
    // first index of their paths: inner is 0, skipped 1, dynamic 2, locked 3, m 4, x 5 and mc 6.
    auto& outer = rig.root ("outer");
    auto* inner = rig.add<SplitNode> (outer, "container.split", "inner");
    ASSERT_NE (inner, nullptr);
    rig.add (*inner, "core.gain", "g1");

    auto* skipped = rig.add (outer, "core.gain", "skipped");
    skipped->setValueTreeProperty (PropertyIds::Bypassed, true);

    // Bypassed like the node before it, but with a DynamicBypass source as well. That turns the
    // expected wrapper from skip into bypass::yes.
    auto* dynamic = rig.add (outer, "core.gain", "dynamic");
    dynamic->setValueTreeProperty (PropertyIds::Bypassed, true);
    dynamic->setValueTreeProperty (PropertyIds::DynamicBypass, "outer.Macro");

    // Combines two wrappers to pin down their nesting: the channel count goes outside the bypass,
    // giving fix<2, skip<core::gain>>.
    auto* locked = rig.add (outer, "core.gain", "locked");
    locked->setValueTreeProperty (PropertyIds::Bypassed, true);
    locked->setValueTreeProperty (PropertyIds::LockNumChannels, true);
    locked->setValueTreeProperty (PropertyIds::NumChannels, 2);

    auto* multi = rig.add<MultiChannelNode> (outer, "container.multi", "m");
    rig.add (*multi, "core.oscillator", "left");
    rig.add (*multi, "core.gain", "right");

    // A container without children still has to fill its position in the parent, so it becomes
    // core::empty. Leaving it out would shift the indices of the children after it.
    auto* empty = rig.add<ChainNode> (outer, "container.chain", "x");
    ASSERT_NE (empty, nullptr);
    auto* mod = rig.add<NodeContainer> (outer, "container.modchain", "mc");
    ASSERT_NE (mod, nullptr);

    const auto text = outer.getCppClass (true);
    // Nested aliases come before the container that uses them, as C++ needs a name declared before
    // its use, so outer_ is last. The channel counts of the multi container's children are read
    // from the nodes, so the test does not depend on a particular split.
    const juce::StringArray expected {
        "using inner_ = container::split<core::gain>;",
        "using m_ = container::multi<fix<" + juce::String (multi->getChildNode (0)->readNumChannels()) + ", core::oscillator>, fix<"
            + juce::String (multi->getChildNode (1)->readNumChannels()) + ", core::gain>>;",
        "using x_ = core::empty;",
        "using mc_ = core::empty;",
        "using outer_ = container::chain<inner_, skip<core::gain>, bypass::yes<core::gain>, fix<2, skip<core::gain>>, m_, x_, mc_>;",
    };
    EXPECT_EQ (aliasLines (text), expected);

    // Only the exported container has a struct and a namespace; the nested ones only aliases.
    EXPECT_EQ (text.indexOf ("struct instance"), text.lastIndexOf ("struct instance"));
    EXPECT_FALSE (text.contains ("inner_impl"));
    EXPECT_FALSE (text.contains ("Inner TUMO classes"));

    // Leaves registered depth first by their paths; containers not at all.
    EXPECT_TRUE (text.contains ("registerNode(FIND_NODE(obj, 0, 0), \"g1\");\r\n"));
    // The path 4, 1 means the fifth child of outer, which is m, and then its second child.
    EXPECT_TRUE (text.contains ("registerNode(FIND_NODE(obj, 4, 1), \"right\");\r\n"));
    EXPECT_FALSE (text.contains ("\"inner\");"));

    CppExportContext context (outer);
    juce::StringArray ids;

    for (auto* n : context.nodes)
        ids.add (n->readId());

    // The context lists nodes depth first, with each container ahead of its own children, and
    // leaves out the exported container itself.
    EXPECT_EQ (ids, juce::StringArray ({ "inner", "g1", "skipped", "dynamic", "locked", "m", "left", "right", "x", "mc" }));
    // Entries exist for the six leaves only: g1, skipped, dynamic, locked, left and right. The
    // empty containers x and mc add none, although they appear among the nodes.
    ASSERT_EQ (context.entries.size(), 6);
    EXPECT_EQ (context.entries[4].nodeId, "left");
    EXPECT_EQ (context.entries[4].path, juce::Array<int> ({ 4, 0 }));

    // The identity lines: the modulation chain writes none of its own.
    EXPECT_EQ (inner->emitCppClass (NodeContainer::CppSection::NodeIdentity),
               "SET_OVRA_NODE_ID (\"inner\");\nGET_SELF_AS_OBJECT (instance);\nSET_OVRA_NODE_IS_MODULATION_SOURCE (false);\n");
    EXPECT_EQ (mod->emitCppClass (NodeContainer::CppSection::NodeIdentity), "SET_OVRA_NODE_ID (\"mc\");\nGET_SELF_AS_OBJECT (instance);\n");
    // Added after the text and the context have been checked, so it does not disturb the lists
    // expected above. It shows that a MIDI chain keeps the line which the modulation chain leaves
    // out.
    auto* midi = rig.add<NodeContainer> (outer, "container.midichain", "mid");
    EXPECT_TRUE (midi->emitCppClass (NodeContainer::CppSection::NodeIdentity).contains ("SET_OVRA_NODE_IS_MODULATION_SOURCE (false);"));
}

TEST (ContainerExport, InnerCodeNodesAndPolyphonicNetworksOfMonoNodes)
{
    for (bool poly : { false, true })
    {
        SCOPED_TRACE (poly ? "poly" : "mono");
        ExportRig rig (poly);
        auto& dsp = rig.root();
        auto* inner = rig.add<ChainNode> (dsp, "container.chain", "inner");
        rig.add (*inner, "core.code", "code1");
        // A core.gain would not do here: in a polyphonic network it is written as core::gain_poly,
        // as in the worked chain, and the class would take the polyphonic form.
        rig.add (dsp, "test.gain", "g");

        const auto text = dsp.getCppClass (true);
        const auto headerAt = text.indexOf ("// Inner TUMO classes " + eq (62));
        // indexOf gives -1 for a missing heading, and -1 would pass the order comparison that
        // follows, so presence is asserted first. The inner classes have to precede the aliases
        // because inner_ names code1.
        ASSERT_GE (headerAt, 0);
        EXPECT_LT (headerAt, text.indexOf ("// Template Alias Definition"));
        EXPECT_TRUE (text.contains (poly ? "using code1 = hardcoded_jit<code1_impl::instance, NUM_POLYPHONIC_VOICES>;"
                                         : "using code1 = hardcoded_jit<code1_impl::instance, 1>;"))
            << "the voice count follows the position, not the polyphonic test";
        EXPECT_FALSE (text.contains ("REGISTER_MONO_TUMO")) << "inner classes come without their registration";
        EXPECT_TRUE (text.contains ("using inner_ = container::chain<code1>;"));

        // No polyphonic node: the mono form whatever the network.
        EXPECT_TRUE (text.contains ("SET_OVRA_NODE_ID (\"dsp\");"));
        // The "\n" directly after the semicolon also checks the line end, as "REGISTER_MONO;\r\n"
        // would not match.
        EXPECT_TRUE (text.contains ("REGISTER_MONO;\n"));
        EXPECT_TRUE (text.endsWith ("using dsp = dsp_impl::instance;\n"));
    }
}

TEST (ContainerExport, TreesThatWouldBreakTheGeneratedCodeAreRefusedNamingTheNode)
{
    struct Case
    {
        const char* name;
        // Receives a fresh rig and its root, and puts one bad value into an otherwise exportable
        // tree.
        std::function<void (ExportRig&, ChainNode&)> spoil;
        // A part of the error message, chosen to show which rule refused the tree or which node
        // was named.
        juce::String expected;
    };

    const Case cases[] = {
        { "container ID", [] (ExportRig&, ChainNode& c) { c.setValueTreeProperty (PropertyIds::ID, "my dsp"); }, "\"my dsp\"" },
        { "keyword ID", [] (ExportRig&, ChainNode& c) { c.setValueTreeProperty (PropertyIds::ID, "class"); }, "C++ keyword" },
        { "leaf ID", [] (ExportRig& r, ChainNode& c) { r.add (c, "core.gain", "g")->setValueTreeProperty (PropertyIds::ID, "g\"); evil(); (\""); },
          "not a C++ identifier" },
        { "factory path", [] (ExportRig& r, ChainNode& c) { r.add (c, "core.gain", "g")->setValueTreeProperty (PropertyIds::FactoryPath, "core.gain>; int x; <"); },
          "\"g\" cannot be exported: its factory path" },
        { "expression",
          [] (ExportRig& r, ChainNode& c)
          {
              // The expression ends up as the argument of a param_target1 call. This one closes
              // the parenthesis early and opens another at the end, so the pasted result would
              // still be well-formed C++; it has to be refused as an expression.
              r.add (c, "core.gain", "g");
              ExportRig::connect (r.addMacro (c, "Macro", 0, 1, 0, 1, 0), "g", "Gain", { { PropertyIds::Expression, "input); system(\"x\"); (input" } });
          },
          "does not compile" },
        { "converter",
          [] (ExportRig& r, ChainNode& c)
          {
              r.add (c, "core.gain", "g");
              ExportRig::connect (r.addMacro (c, "Macro", 0, 1, 0, 1, 0), "g", "Gain", { { PropertyIds::Converter, "Identity); evil(" } });
          },
          "unknown converter" },
        { "op type",
          [] (ExportRig& r, ChainNode& c)
          {
              r.add (c, "core.gain", "g");
              ExportRig::connect (r.addMacro (c, "Macro", 0, 1, 0, 1, 0), "g", "Gain", { { PropertyIds::OpType, "Multiply(0); evil" } });
          },
          "unknown operation" },
        { "modulation expression",
          [] (ExportRig& r, ChainNode& c)
          {
              auto* lfo = r.add<ModulationSourceNode> (c, "test.modsource", "lfo");
              auto* g = r.add (c, "core.gain", "g");
              // The connection must be made first, since it creates the child tree whose
              // expression the next line spoils. The message is expected to name lfo, the source
              // that holds the connection, and not the target g.
              lfo->addModulationTarget (g->getParameter (0));
              lfo->getOrCreateModulationTargetTree().getChild (0).setProperty (PropertyIds::Expression, "input +* 2", nullptr);
          },
          "\"lfo\" cannot be exported: the expression" },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        // Built anew for each case, so that one spoiled tree cannot cause the refusal seen in the
        // next.
        ExportRig rig;
        auto& dsp = rig.root();
        k.spoil (rig, dsp);

        // checkCppExport carries the reason, while getCppClass reports the same refusal only by
        // returning an empty text, never a partial class.
        const auto r = dsp.checkCppExport();
        ASSERT_TRUE (r.failed());
        EXPECT_TRUE (r.getErrorMessage().contains (k.expected)) << r.getErrorMessage();
        EXPECT_EQ (dsp.getCppClass (true), "");
    }

    // The same trees with sound values are written.
    ExportRig rig;
    auto& dsp = rig.root();
    rig.add (dsp, "core.gain", "g");
    ExportRig::connect (rig.addMacro (dsp, "Macro", 0, 1, 0, 1, 0), "g", "Gain", { { PropertyIds::Expression, "Math.sin(input) * 0.5" } });
    EXPECT_TRUE (dsp.checkCppExport().wasOk()) << dsp.checkCppExport().getErrorMessage();
    // Shows that a valid expression is translated and not copied: Math.sin(input) becomes
    // ravir::sin(input), and the rest of the formula is kept.
    EXPECT_TRUE (dsp.getCppClass (true).contains ("param_target1(ravir::sin(input) * 0.5);"));
}
} // namespace ContainerExportTest
