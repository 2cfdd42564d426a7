#include "devtools/playground/CompiledProgramHelp.h"

#include "jit/compiler/ClassCompiler.h"
#include "jit/scopes/EditorHelp.h"

namespace tumo
{
namespace jit
{

namespace
{
/** One function of the compiled program as the editor shows it. */
struct CompiledFunction : public ovra::ManualDebugObject
{
    CompiledFunction (const juce::Identifier& n, const juce::String& signatureText, const juce::String& returnText)
        : name (n), signature (signatureText), returnType (returnText)
    {
    }

    juce::Identifier getObjectName() const override { return name; }
    juce::String getDebugValue() const override { return signature; }
    juce::String getDebugDataType() const override { return returnType; }
    juce::String getCategory() const override { return "Function"; }
    int getTypeNumber() const override { return 9000; }
    juce::AttributedString getDescription() const override { return juce::AttributedString (signature); }

    juce::Identifier name;
    juce::String signature, returnType;
};
} // namespace

void describeCompiledProgram (JitObject& compiled)
{
    auto* compiledClass = compiled.getCompiledClass();

    if (compiledClass == nullptr)
        return;

    auto& list = compiledClass->debugObjects;
    fillBasicTypeDebugInfo (compiledClass->getClassScope(), list);

    for (const auto& id : compiledClass->getFunctionIds())
    {
        const auto f = compiledClass->getFunction (id);

        if (f.functionPointer == nullptr)
            continue;

        // The parameters under their own names, not their scoped ids.
        juce::StringArray parameterNames;

        for (const auto& a : f.args)
            parameterNames.add (a.id.getIdentifier().toString());

        list.add (new ovra::ManualDebugObject::Holder (
            new CompiledFunction (id.getIdentifier(), f.getSignature (parameterNames), f.returnType.toString())));
    }
}

} // namespace jit
} // namespace tumo
