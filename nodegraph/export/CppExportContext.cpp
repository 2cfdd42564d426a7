/*
 * Writes the C++ statements that set up an exported node container: node registration, embedded
 * data, parameter defaults, node properties, and the callbacks that drive targets. The constructor
 * gathers the nodes and their index paths, and the create functions read these and return text
 * without keeping results. Connections are first turned into a list of CallbackTarget, which then
 * supplies both the captures and the calls of a generated lambda. The embedded data writer is the
 * one piece of state shared by all contexts.
 */
#include "nodegraph/export/CppExportContext.h"

#include "nodegraph/export/CodeNodeClassSource.h"
#include "nodegraph/export/SourceEmitter.h"
#include "nodegraph/nodes/ModulationSourceNode.h"
#include "nodegraph/parameters/MacroParameter.h"
#include "nodegraph/parameters/ParameterData.h"

#include <atomic>

namespace vennet
{
namespace
{
using SE = SourceEmitter;

// Escapes nothing, so the text must already be fit to stand between quotes.
juce::String quote (const juce::String& s)
{
    return "\"" + s + "\"";
}

// A missing property reads as an empty text, which callers use as "no expression" or "no
// converter".
juce::String readText (const juce::ValueTree& t, const juce::Identifier& id)
{
    return t.getProperty (id).toString();
}

/** "name1, name2" of the targets. */
juce::StringArray variableNames (const juce::Array<CppExportContext::CallbackTarget>& targets)
{
    juce::StringArray names;

    for (const auto& t : targets)
        names.add (t.variableName);

    return names;
}

/** The argument a target is called with: the rewritten expression, or input (inverted: 1.0 - input). */
juce::String argumentOf (const CppExportContext::CallbackTarget& t)
{
    return t.inverted ? "1.0 - input" : "input";
}

// Leaves values as they are. It stands in for the connection's range where an expression's result
// must not be mapped again.
const juce::NormalisableRange<double> expressionRange { 0.0, 1.0, 0.0, 1.0 };

// A static inside the function is created on first use, so a writer can be set from another
// static's initialiser.
std::atomic<CppExportContext::EmbeddedDataWriter>& embeddedDataWriter() noexcept
{
    static std::atomic<CppExportContext::EmbeddedDataWriter> writer { nullptr };
    return writer;
}

/** Text that stays one string literal between double quotes. */
bool isPlainLiteral (const juce::String& s)
{
    // Characters beyond ASCII pass, and so does an empty text; createEmbeddedData tests for
    // emptiness separately.
    for (auto c : s)
        if (c < 0x20 || c == '"' || c == '\\' || c == 0x7f)
            return false;

    return true;
}
} // namespace

CppExportContext::CppExportContext (NodeContainer& exported) : nodes (exported.collectAllNodes()), container (&exported)
{
    // Starts from an empty path, as the exported container is itself the root that the paths count
    // from.
    exported.collectLeafNodePaths ({}, *this);
}

// Kind 1 is the lookup of the node, kind 2 its quoted ID, and kind 0 the whole statement made of
// both; another kind gives an empty text. Path {0, 2} with ID "gain1" gives
// registerNode(FIND_NODE(obj, 0, 2), "gain1"); for kind 0.
juce::String CppExportContext::NodeEntry::toCode (int kind) const
{
    switch (kind)
    {
        case 0: return "registerNode(" + toCode (1) + ", " + toCode (2) + ");\n";
        case 1:
        {
            juce::StringArray indices;

            for (auto i : path)
                indices.add (juce::String (i));

            return "FIND_NODE(obj, " + indices.joinIntoString (", ") + ")";
        }
        case 2: return quote (nodeId);
        default: return {};
    }
}

juce::String CppExportContext::convertExpression (const juce::String& expression)
{
    // A plain text replacement: "Math.sin(input)" becomes "ravir::sin(input)". The name input
    // stays, and the generated lambdas call their argument the same.
    return expression.replace ("Math.", "ravir::");
}

// The writer applies to every context from now on; null turns the embedded data off.
void CppExportContext::setEmbeddedDataWriter (EmbeddedDataWriter writer) noexcept
{
    embeddedDataWriter().store (writer);
}

juce::String CppExportContext::createEmbeddedData() const
{
    // Loaded once, so the null test and all calls below use the same writer even if another is set
    // meanwhile.
    auto* writer = embeddedDataWriter().load();

    if (writer == nullptr)
        return {};

    juce::String lines;

    for (const auto& e : entries)
    {
        for (auto* n : nodes)
        {
            // Containers are passed over even when the ID matches.
            if (n->readId() != e.nodeId || dynamic_cast<NodeContainer*> (n) != nullptr)
                continue;

            const auto text = writer (*n);

            // The writers produce base64 and separators; anything else would break the literal.
            jassert (isPlainLiteral (text));

            if (text.isNotEmpty() && isPlainLiteral (text))
                lines << "restoreEmbeddedData(" << e.toCode (1) << ", " << quote (text) << ");\n";

            break;
        }
    }

    // With nothing to restore, the comment header is left out as well.
    if (lines.isEmpty())
        return {};

    juce::String s;
    SE::appendCommentHeader (s, "Embedded data");
    return s + lines + "\n";
}

juce::String CppExportContext::createRegistrationLines() const
{
    juce::String s;

    for (const auto& e : entries)
        s << e.toCode (0);

    return s + "\n";
}

juce::String CppExportContext::createParameterInitialisation() const
{
    juce::String s;
    SE::appendCommentHeader (s, "Parameter Initalisation");

    // Goes through all collected nodes and not the entries, so each parameter of each node gets a
    // line, keyed as "gain1.Gain".
    for (auto* n : nodes)
        for (int i = 0; i < n->getNumParameters(); ++i)
        {
            auto* p = n->getParameter (i);
            s << "setParameterDefault(" << quote (n->readId() + "." + p->getId()) << ", " << SE::doubleToLiteral (p->getValue()) << ");\n";
        }

    return s + "\n";
}

juce::String CppExportContext::createNodeProperties() const
{
    juce::String s;
    SE::appendCommentHeader (s, "Setting node properties");

    for (auto* n : nodes)
    {
        // Although this method is const, a node without a "Properties" child gets an empty one
        // here.
        const auto properties = n->getValueTree().getOrCreateChildWithName (PropertyIds::Properties, n->getUndoManager());

        for (const auto& p : properties)
        {
            const auto id = readText (p, PropertyIds::ID);

            // The code of a code node travels in its own class text; any other node's "Code" (an
            // expression node's) exists only here.
            if (id == PropertyIds::Code.toString() && dynamic_cast<CodeNodeClassSource*> (n) != nullptr)
                continue;

            s << "setNodeProperty(" << quote (n->readId() + "." + id) << ", " << SE::varToLiteral (p.getProperty (PropertyIds::Value)) << ", "
              << ((bool) p.getProperty (PropertyIds::Public) ? "true" : "false") << ");\n";
        }
    }

    return s;
}

// Builds the text in the order the generated code needs: the parameter p, a variable for each
// target, the callback that captures them, and last the move of p into its list. The names p and
// param_target1 recur in each definition, so two definitions can only stand in separate scopes.
juce::String CppExportContext::createParameterDefinition (NodeContainer::MacroParameter& parameter, bool isInner) const
{
    juce::String t;
    auto* owner = parameter.parent.get();
    // An inner parameter carries its owner's ID, as in "chain1.Mix", while an outer one is plain
    // "Mix".
    const auto name = (isInner && owner != nullptr ? owner->readId() + "." : juce::String()) + parameter.getId();

    t << "ParameterData p(" << quote (name) << ", " << SE::rangeToLiteral (parameter.getMacroRange()) << ");\n";

    // A value of zero writes no line and leaves the default that ParameterData starts with.
    if (const auto v = parameter.getValue(); v != 0.0)
        t << "p.setDefaultValue(" << SE::doubleToLiteral (v) << ");\n";

    t << "\n";

    juce::Array<CallbackTarget> targets;
    int counter = 1;

    for (const auto& x : parameter.getOrCreateConnectionTree())
    {
        const auto parameterId = readText (x, PropertyIds::ParameterId);
        const auto path = readText (x, PropertyIds::NodeId) + "." + parameterId;

        CallbackTarget target;
        // One counter serves both prefixes, so the names can run param_target1, bypass_target2,
        // param_target3. The prefix matters later: the lambda recognises a bypass target by it.
        target.variableName = (parameterId == PropertyIds::Bypassed.toString() ? "bypass_target" : "param_target") + juce::String (counter++);
        target.expression = convertExpression (readText (x, PropertyIds::Expression));
        // An expression takes precedence, and the inverted flag then has no effect.
        target.inverted = target.expression.isEmpty() && (bool) x.getProperty (PropertyIds::Inverted);

        const auto op = readText (x, PropertyIds::OpType);

        // A connection with no operation type also comes this way; its callName stays empty, so it
        // is written as a plain parameter.
        if (op != PropertyIds::SetValue.toString())
        {
            target.callName = op;
        }
        else
        {
            // A target that several macros set is a combined parameter in the compiled class.
            for (auto* n : nodes)
                for (int i = 0; i < n->getNumParameters(); ++i)
                    if (auto* p = n->getParameter (i); ConnectionBase::matchesTarget (p, x) && p->getConnectedMacroParameters().size() > 1)
                        target.callName = op;
        }

        // A non-empty callName selects the combined parameter, which the generated code uses
        // through a pointer ("->"); the plain one is used as an object (".").
        t << "auto " << target.variableName << " = " << (target.callName.isNotEmpty() ? "getCombinedParameter" : "getParameter") << "("
          << quote (path) << ", " << SE::rangeToLiteral (target.expression.isEmpty() ? createRangeFromTree (x) : expressionRange);

        if (target.callName.isNotEmpty())
            t << ", " << quote (target.callName);

        t << ");\n";

        // A tree without "Converter" converts nothing, like "Identity".
        const auto converter = readText (x, PropertyIds::Converter);

        // An expression replaces the converter just as it replaces the range.
        if (converter.isNotEmpty() && converter != PropertyIds::Identity.toString() && target.expression.isEmpty())
        {
            if (target.callName.isNotEmpty())
                t << target.variableName << "->addConversion(ConverterIds::" << converter << ", " << quote (target.callName) << ");\n";
            else
                t << target.variableName << ".addConversion(ConverterIds::" << converter << ");\n";
        }

        targets.add (target);
    }

    const bool outerIsIdentity = isNeutralRange (parameter.getMacroRange());
    t << "\n";

    auto captures = variableNames (targets);

    // The range is copied into the lambda under its own name because p is moved into the list
    // after the callback is set; a reference to p would be left dangling.
    if (! outerIsIdentity)
        captures.add ("outer = p.range");

    SE::FunctionText lambda;
    lambda.name = "[" + captures.joinIntoString (", ") + "]";
    lambda.arguments.add ("double input");
    lambda.addNewLine = false;

    // The targets and their expressions expect 0..1. With an outer range of 0 to 100 and skew 1,
    // an input of 25 reaches them as 0.25.
    if (! outerIsIdentity)
        lambda.body << "input = outer.convertTo0to1(input);\n";

    for (const auto& target : targets)
    {
        const bool isBypass = target.variableName.startsWith ("bypass_target");
        // Gives param_target1->Add(input) for a combined parameter and param_target1(input) for a
        // plain one.
        const auto call = target.callName.isNotEmpty() ? "->" + target.callName : juce::String();

        if (target.expression.isEmpty())
            lambda.body << target.variableName << (isBypass ? ".setBypass" : call) << "(" << argumentOf (target) << ");\n";
        else if (! isBypass)
            lambda.body << target.variableName << call << "(" << target.expression << ");\n";
    }

    t << "p.setCallback(";
    lambda.appendTo (t);
    t << ");\n";
    // Inner parameters go into a separate list from the ones the exported container offers itself.
    t << (isInner ? "internalParameterList" : "data") << ".add(std::move(p)); \n";

    return SE::braceBlock (t);
}

// Writes the code that feeds a modulation source's output directly to its targets. A node that is
// no modulation source, or has no targets, gives an empty text. The layout follows
// createParameterDefinition, but the lambda is stored in f and handed to the source's node.
juce::String CppExportContext::createInternalModulation (NodeBase& node) const
{
    auto* source = dynamic_cast<ModulationSourceNode*> (&node);

    if (source == nullptr)
        return {};

    const auto targetTrees = source->getOrCreateModulationTargetTree();

    if (targetTrees.getNumChildren() == 0)
        return {};

    juce::String t;
    juce::Array<CallbackTarget> targets;
    int counter = 1;

    for (const auto& g : targetTrees)
    {
        CallbackTarget target;
        target.variableName = "mod_target" + juce::String (counter++);
        target.expression = convertExpression (readText (g, PropertyIds::Expression));
        target.inverted = target.expression.isEmpty() && (bool) g.getProperty (PropertyIds::Inverted);

        const auto path = readText (g, PropertyIds::NodeId) + "." + readText (g, PropertyIds::ParameterId);
        const auto op = readText (g, PropertyIds::OpType);

        // Any other operation type, SetValue included, takes the plain branch.
        if (op == PropertyIds::Multiply.toString() || op == PropertyIds::Add.toString())
        {
            // The operation's input of a combined parameter, as the graph's target writes the
            // parameter's multiplier or offset; an unscaled source's values go in as they are.
            target.callName = op;
            // A combined parameter has no unscaled call, so whether to map is settled here by the
            // range it is given.
            const auto range = target.expression.isEmpty() && source->shouldScaleModulationValue() ? createRangeFromTree (g) : expressionRange;
            t << "auto " << target.variableName << " = getCombinedParameter(" << quote (path) << ", " << SE::rangeToLiteral (range) << ", "
              << quote (op) << ");\n";
        }
        else
        {
            // The range is written even if the source is unscaled, because a plain parameter can
            // bypass it at the call with callUnscaled.
            const auto range = target.expression.isEmpty() ? createRangeFromTree (g) : expressionRange;
            t << "auto " << target.variableName << " = getParameter(" << quote (path) << ", " << SE::rangeToLiteral (range) << ");\n";
        }

        targets.add (target);
    }

    SE::FunctionText lambda;
    // The return type slot holds the start of a variable definition, so the lambda becomes the f
    // that the last statement passes on.
    lambda.returnType = "auto f = ";
    lambda.name = "[" + variableNames (targets).joinIntoString (", ") + "]";
    lambda.arguments.add ("double input");
    lambda.addSemicolon = true;

    for (const auto& target : targets)
    {
        // The call form depends on the target: a combined one takes the value in its operation's
        // input, an expression's result goes in unscaled, and otherwise the source decides. An
        // inverted target of a scaling source thus reads mod_target1(1.0 - input).
        if (target.callName.isNotEmpty())
            lambda.body << target.variableName << "->" << target.callName << "("
                        << (target.expression.isNotEmpty() ? target.expression : argumentOf (target)) << ");\n";
        else if (target.expression.isNotEmpty())
            lambda.body << target.variableName << ".callUnscaled(" << target.expression << ");\n";
        else if (source->shouldScaleModulationValue())
            lambda.body << target.variableName << "(" << argumentOf (target) << ");\n";
        else
            lambda.body << target.variableName << ".callUnscaled(" << argumentOf (target) << ");\n";
    }

    lambda.appendTo (t);

    juce::String path;

    // Finds the source's index path by its ID; the first matching entry gives the FIND_NODE text.
    for (const auto& e : entries)
    {
        if (e.nodeId == node.readId())
        {
            path = e.toCode (1);
            break;
        }
    }

    t << "\nsetInternalModulationParameter(" << path << ", f);\n";
    return SE::braceBlock (t);
}
} // namespace vennet
