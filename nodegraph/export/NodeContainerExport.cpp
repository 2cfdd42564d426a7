// The source export of a container (NodeContainer's export operations): the generated class of a
// compiled network, built from the container's tree and the statements of CppExportContext.

#include "jit/compiler/NodeCallbacks.h"
#include "nodegraph/containers/ParallelNode.h"
#include "nodegraph/export/CodeNodeClassSource.h"
#include "nodegraph/export/CppExportContext.h"
#include "nodegraph/export/SourceEmitter.h"
#include "nodegraph/nodes/ModulationSourceNode.h"
#include "nodegraph/parameters/MacroParameter.h"
#include "pools/ValueTreeConverters.h"

namespace vennet
{
namespace
{
using SE = SourceEmitter;

/** Text that stays one string literal when written between double quotes as it is. */
bool isPlainLiteralText (const juce::String& s)
{
    // A line feed would end the literal's line, and a quote or backslash would end it or start an
    // escape. Empty text and characters above 0x7f pass.
    for (auto c : s)
        if (c < 0x20 || c == '"' || c == '\\' || c == 0x7f)
            return false;

    return true;
}

// createTemplateAlias turns each "." of this path into "::" and writes the result as a type name,
// so each part has to be an identifier. An empty path gives no parts and is refused.
bool isFactoryPath (const juce::String& path)
{
    juce::StringArray parts;
    parts.addTokens (path, ".", "");

    for (const auto& p : parts)
        if (! SE::isCppIdentifier (p))
            return false;

    return ! parts.isEmpty();
}

// Returns the reason as a sentence fragment, empty when the connection can be written. The
// operation and converter are checked only for parameter connections (withConverter); for
// modulation targets just the names and the expression are.
juce::String checkConnectionTree (const juce::ValueTree& c, bool withConverter)
{
    const auto nodeId = c.getProperty (PropertyIds::NodeId).toString();
    const auto parameterId = c.getProperty (PropertyIds::ParameterId).toString();
    const auto target = nodeId + "." + parameterId;

    if (! isPlainLiteralText (nodeId) || ! isPlainLiteralText (parameterId))
        return "a connection target holds a quote, backslash or control character";

    if (withConverter)
    {
        const auto op = c.getProperty (PropertyIds::OpType).toString();

        // An empty operation passes, as does an empty converter below; any other text has to match
        // a known name exactly, including case.
        if (op.isNotEmpty() && op != PropertyIds::SetValue.toString() && op != PropertyIds::Multiply.toString()
            && op != PropertyIds::Add.toString())
            return "the connection to " + target + " has the unknown operation \"" + op + "\"";

        const auto converter = c.getProperty (PropertyIds::Converter).toString();
        static const juce::StringArray converters { "Identity", "Decibel2Gain", "Gain2Decibel", "SubtractFromOne", "WetAmount", "DryAmount" };

        if (converter.isNotEmpty() && ! converters.contains (converter))
            return "the connection to " + target + " has the unknown converter \"" + converter + "\"";
    }

    const auto expression = c.getProperty (PropertyIds::Expression).toString();

    if (expression.isNotEmpty())
    {
        // The expression is written into the class as code: only what compiles as one maths
        // expression over input may go there.
        tumo::JitExpression e (expression, nullptr);

        if (! e.isValid())
            return "the expression \"" + expression + "\" of the connection to " + target + " does not compile ("
                   + e.getErrorMessage().trim() + ")";
    }

    return {};
}

/** Why the node cannot be written; empty when it can. */
juce::String checkNode (NodeBase& n, bool isExportedContainer)
{
    const auto id = n.readId();

    if (! SE::isCppIdentifier (id))
        return "its ID is not a C++ identifier (letters, digits and \"_\", not beginning with a digit)";

    // Only the exported container's ID is written as a bare name, in the final alias or macro
    // call. Inner containers get a "_" appended, so one called "float" becomes "float_" and is no
    // keyword.
    if (isExportedContainer && SE::isCppKeyword (id))
        return "its ID is a C++ keyword";

    if (! isFactoryPath (n.getValueTree().getProperty (PropertyIds::FactoryPath).toString()))
        return "its factory path is not a list of identifiers separated by \".\"";

    for (int i = 0; i < n.getNumParameters(); ++i)
        if (! isPlainLiteralText (n.getParameter (i)->getId()))
            return "a parameter ID holds a quote, backslash or control character";

    // A missing "Properties" child yields an invalid tree, over which the loop runs zero times;
    // the connection loops below rely on the same.
    for (const auto& p : n.getValueTree().getChildWithName (PropertyIds::Properties))
        if (! isPlainLiteralText (p.getProperty (PropertyIds::ID).toString()))
            return "a property ID holds a quote, backslash or control character";

    if (dynamic_cast<NodeContainer*> (&n) != nullptr)
        for (const auto& p : n.getValueTree().getChildWithName (PropertyIds::Parameters))
            for (const auto& c : p.getChildWithName (PropertyIds::Connections))
                if (auto why = checkConnectionTree (c, true); why.isNotEmpty())
                    return why;

    if (dynamic_cast<ModulationSourceNode*> (&n) != nullptr)
        for (const auto& c : n.getValueTree().getChildWithName (PropertyIds::ModulationTargets))
            if (auto why = checkConnectionTree (c, false); why.isNotEmpty())
                return why;

    // Any text returned here counts as a refusal, so a code node that can be exported has to
    // answer with an empty string.
    if (auto* code = dynamic_cast<CodeNodeClassSource*> (&n))
        return code->whyNotExportable();

    return {};
}
} // namespace

// Checks the exported container first, then everything below it, and reports only the first
// failure. The reasons carry no full stop because the message adds it.
juce::Result NodeContainer::checkCppExport()
{
    auto check = [] (NodeBase& n, bool top)
    {
        const auto why = checkNode (n, top);
        return why.isEmpty() ? juce::Result::ok() : juce::Result::fail ("The node \"" + n.readId() + "\" cannot be exported: " + why + ".");
    };

    if (auto r = check (asNode(), true); r.failed())
        return r;

    for (auto* n : collectAllNodes())
        if (auto r = check (*n, false); r.failed())
            return r;

    return juce::Result::ok();
}

// For an inner container only the alias name is returned. For the exported one the text is put
// together in the order C++ needs: classes of code nodes, template aliases, then the instance
// struct with its identity, snippet and createParameters, all inside the namespace id_impl. The
// public name of the network follows outside that namespace.
juce::String NodeContainer::createCppClass (bool isOuterClass)
{
    const auto id = asNode().readId();

    if (! isOuterClass)
        return id + "_";

    // The caller gets only an empty string here; the reason has to be fetched from checkCppExport.
    if (checkCppExport().failed())
        return {};

    // One polyphonic node is enough to switch the ID macro, the instance struct, the registration
    // line and the closing definitions together; they have to agree with each other.
    const bool poly = hasPolyphonicNodes();
    juce::String body;

    // Written ahead of the aliases, since a C++ type has to be declared before an alias can name
    // it.
    if (const auto inner = emitCppClass (CppSection::InnerClasses); inner.isNotEmpty())
    {
        SE::appendCommentHeader (body, "Inner TUMO classes");
        body << inner << "\n";
    }

    SE::appendCommentHeader (body, "Template Alias Definition");
    body << emitCppClass (CppSection::TemplateAliases) << "\n";

    auto structBody = emitCppClass (CppSection::NodeIdentity) + "\n";

    SE::FunctionText snippet;
    snippet.returnType = "String";
    snippet.name = "getSnippetText";
    snippet.qualifiers = " const override";
    // Base64 text holds no quote or backslash, so it can stand in the literal without escaping.
    snippet.body = "return \"" + ovra::ValueTreeConverters::convertValueTreeToBase64 (asNode().getValueTree()) + "\";\n";
    snippet.appendTo (structBody);

    CppExportContext context (*this);
    // The order of these statements is the order in which the generated code runs. Embedded data
    // comes before registration because an object's parameters may depend on it; defaults follow
    // registration because setParameterDefault finds only entries that registerNode has added.
    auto parameters = context.createEmbeddedData();
    SE::appendCommentHeader (parameters, "Node Registration");
    parameters << context.createRegistrationLines();
    parameters << context.createParameterInitialisation();
    parameters << context.createNodeProperties();

    juce::String modulation;

    // Collected into a separate string first, so that the heading appears only when at least one
    // source has targets; the callbacks below are handled the same way.
    for (auto* n : context.nodes)
        modulation << context.createInternalModulation (*n);

    if (modulation.isNotEmpty())
    {
        parameters << "\n";
        SE::appendCommentHeader (parameters, "Internal Modulation");
        parameters << modulation;
    }

    juce::String callbacks;

    // Parameters of inner containers are defined before those of the exported container, whose
    // callbacks may look them up in internalParameterList. The exported container is not in
    // context.nodes, so its own parameters are not written twice.
    for (auto* n : context.nodes)
    {
        if (dynamic_cast<NodeContainer*> (n) == nullptr)
            continue;

        for (int i = 0; i < n->getNumParameters(); ++i)
        {
            if (auto* m = dynamic_cast<MacroParameter*> (n->getParameter (i)))
            {
                SE::appendCommentHeader (callbacks, "Internal parameter definition");
                callbacks << context.createParameterDefinition (*m, true);
            }
        }
    }

    for (int i = 0; i < asNode().getNumParameters(); ++i)
        if (auto* m = dynamic_cast<MacroParameter*> (asNode().getParameter (i)))
            callbacks << context.createParameterDefinition (*m, false);

    if (callbacks.isNotEmpty())
    {
        parameters << "\n";
        SE::appendCommentHeader (parameters, "Parameter Callbacks");
        parameters << callbacks;
    }

    SE::FunctionText createParameters;
    createParameters.returnType = "void";
    createParameters.name = "createParameters";
    createParameters.arguments.add ("Array<ParameterData>& data");
    createParameters.body = parameters;
    createParameters.appendTo (structBody);

    // The name id_ is the alias createTemplateAlias wrote for this container; both places have to
    // form it in the same way.
    body << SE::hardcodedInstanceStruct (structBody, id + "_", poly);
    body = SE::formatIndentation (body);
    body << SE::registrationLine (poly, false);

    auto result = SE::wrapInNamespace (id + "_impl", body);

    // With the ID "synth", the polyphonic form names synth, synth_poly and synth_impl::instance in
    // macro calls, while the other form makes synth an alias of synth_impl::instance.
    if (poly)
    {
        SE::appendMacroCall (result, "DEFINE_EXTERN_NODE_TEMPLATE", id + ", " + id + "_poly, " + id + "_impl::instance", false);
        SE::appendMacroCall (result, "DEFINE_EXTERN_NODE_TEMPIMPL", id + "_impl::instance", false);
    }
    else
    {
        result << "\n" << SE::usingAlias (id, id + "_impl::instance");
    }

    return result;
}

juce::String NodeContainer::emitCppClass (CppSection section)
{
    switch (section)
    {
        case CppSection::InnerClasses: return createInnerClasses();
        case CppSection::TemplateAliases: return createTemplateAlias();
        case CppSection::NodeIdentity:
        {
            juce::String s;
            SE::appendMacroCall (s, hasPolyphonicNodes() ? "SET_OVRA_POLY_NODE_ID" : "SET_OVRA_NODE_ID", asNode().readId(), true);
            SE::appendMacroCall (s, "GET_SELF_AS_OBJECT", "instance", false);
            return s;
        }
    }

    // Reached only by a value outside the three sections.
    return {};
}

// Differs from the plain version only in the identity section, which gains the line saying that
// the node is no modulation source.
juce::String NodeContainer::emitCppClassOfSignalContainer (CppSection section)
{
    auto s = NodeContainer::emitCppClass (section);

    if (section == CppSection::NodeIdentity)
        SE::appendMacroCall (s, "SET_OVRA_NODE_IS_MODULATION_SOURCE", "false", false);

    return s;
}

// Works depth first: the aliases of nested containers are written before the alias that uses them.
// A container "main" with the factory path "container.chain" becomes main_, built from
// container::chain and the types of its children.
juce::String NodeContainer::createTemplateAlias()
{
    const auto alias = asNode().readId() + "_";

    // Without children there are no template arguments to write, so the factory path is ignored
    // and the alias names core::empty.
    if (getNumChildNodes() == 0)
        return SE::usingAlias (alias, "core::empty");

    juce::String s;
    juce::StringArray childTypes;

    forEachChild ([&] (NodeBase& child)
                  {
                      if (auto* c = dynamic_cast<NodeContainer*> (&child))
                          s << c->createTemplateAlias();
                  });

    // The types are added in child order, which makes them the template arguments in that order;
    // the paths of collectLeafNodePaths count children in the same way.
    forEachChild ([&] (NodeBase& child) { childTypes.add (wrapChildCppClass (child.getCppClass (false), child)); });

    const auto templateName = asNode().getValueTree().getProperty (PropertyIds::FactoryPath).toString().replace (".", "::");
    s << SE::usingTemplateAlias (alias, templateName, childTypes);
    return s;
}

juce::String NodeContainer::createInnerClasses()
{
    juce::String s;
    // Each container decides for its direct children: the recursion works this out anew, so a code
    // node gets 256 voices only when the container right around it is polyphonic.
    const int numVoices = isPolyphonicContainer() ? 256 : 1;

    forEachChild ([&] (NodeBase& child)
                  {
                      if (auto* c = dynamic_cast<NodeContainer*> (&child))
                          s << c->createInnerClasses();
                      else if (auto* code = dynamic_cast<CodeNodeClassSource*> (&child))
                          s << code->createCppClass (numVoices, false);
                  });

    return s;
}

// Wraps from the inside out, bypass first and channel count last. A bypassed child gain_ with two
// locked channels becomes skip around gain_, then fix with 2 around that.
juce::String NodeContainer::wrapChildCppClass (const juce::String& childType, const NodeBase& child) const
{
    const auto tree = child.getValueTree();
    auto t = childType;

    // A parameter that switches the bypass takes precedence over the stored state: skip would
    // leave the parameter nothing to switch.
    if (tree.getProperty (PropertyIds::DynamicBypass).toString().isNotEmpty())
        t = SE::templateInstance ("bypass::yes", t);
    else if ((bool) tree.getProperty (PropertyIds::Bypassed))
        t = SE::templateInstance ("skip", t);

    // A direct child of a MultiChannelNode gets its own channel count written down even when the
    // count is not locked.
    if (child.isNumChannelsLocked() || dynamic_cast<const MultiChannelNode*> (child.findParentNode()) != nullptr)
        t = SE::templateInstance ("fix", juce::String (child.readNumChannels()) + ", " + t);

    return t;
}

// Lists each container ahead of its own contents and leaves out the container it is called on,
// which is why checkCppExport checks that one separately.
NodeBase::List NodeContainer::collectAllNodes() const
{
    NodeBase::List list;

    forEachChild ([&] (NodeBase& child)
                  {
                      list.add (&child);

                      if (auto* c = dynamic_cast<NodeContainer*> (&child))
                          list.addArray (c->collectAllNodes());
                  });

    return list;
}

// Records where each leaf sits in the nested template type, as child indices from the exported
// container down. The third child of the second child gets the path 1, 2.
void NodeContainer::collectLeafNodePaths (const juce::Array<int>& pathSoFar, CppExportContext& context) const
{
    int index = 0;

    for (const auto& w : childNodes)
    {
        const juce::WeakReference<NodeBase> child (w);
        auto path = pathSoFar;
        // The index advances even when the weak reference turns out to be empty, so the later
        // siblings keep their positions.
        path.add (index++);

        if (auto* n = child.get())
        {
            const auto id = n->getValueTree().getProperty (PropertyIds::ID).toString();

            if (auto* c = dynamic_cast<NodeContainer*> (n))
            {
                // A container a parameter switches is registered as well: the bypass wrapper it
                // sits in holds the "Bypassed" entry the parameter's callback looks up.
                if (n->getValueTree().getProperty (PropertyIds::DynamicBypass).toString().isNotEmpty())
                    context.entries.add ({ id, path });

                // Containers without a switched bypass add no entry of their own; their index
                // still becomes part of the path of every leaf below.
                c->collectLeafNodePaths (path, context);
            }
            else
            {
                context.entries.add ({ id, path });
            }
        }
    }
}
} // namespace vennet
