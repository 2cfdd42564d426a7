#include "devtools/playground/CompiledProgramHelp.h"

#include "jit/compiler/ClassCompiler.h"
#include "jit/scopes/EditorHelp.h"
#include "jit/scopes/RootClassData.h"

#include <cstring>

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

/** One class variable of the compiled program: its type and the value it starts a run with,
    read once when the help list is filled, before the run thread writes the data. */
struct CompiledVariable : public ovra::ManualDebugObject
{
    CompiledVariable (const juce::Identifier& n, const juce::String& typeText, const juce::String& valueText, int kind)
        : name (n), type (typeText), value (valueText), typeNumber (kind)
    {
    }

    juce::Identifier getObjectName() const override { return name; }
    juce::String getDebugValue() const override { return value; }
    juce::String getDebugDataType() const override { return type; }
    juce::String getCategory() const override { return "Class variable"; }
    int getTypeNumber() const override { return typeNumber; }
    juce::AttributedString getDescription() const override { return juce::AttributedString (type + " " + name.toString()); }

    juce::Identifier name;
    juce::String type, value;
    int typeNumber;
};

/** The value text of a native member at its address; a complex member shows its type only. */
juce::String startValueText (const TypeDesc& type, const void* address)
{
    if (address == nullptr || type.isComplexType())
        return {};

    switch (type.type)
    {
        case Types::Float:   { float v;   std::memcpy (&v, address, sizeof (v)); return juce::String (v); }
        case Types::Double:  { double v;  std::memcpy (&v, address, sizeof (v)); return juce::String (v); }
        case Types::Integer: { int32_t v; std::memcpy (&v, address, sizeof (v)); return juce::String (v); }
        default: return {};
    }
}

void describeClassVariables (const JitCompiledFunctionClass& compiledClass, juce::OwnedArray<ovra::DebugInformationBase>& list)
{
    auto* scope = compiledClass.getClassScope();
    auto* data = scope != nullptr ? scope->getRootData() : nullptr;

    if (data == nullptr)
        return;

    for (int i = 0; i < data->getNumEntries(); ++i)
    {
        const auto& e = data->getEntry (i);
        const auto& t = e.symbol.typeInfo;
        // A native type's id gives the completion its type badge; a struct, span or wrap member
        // is shown as a class ("C").
        const int kind = t.isComplexType() ? 9003 : (int) t.type;

        list.add (new ovra::ManualDebugObject::Holder (new CompiledVariable (
            e.symbol.id.getIdentifier().toJuce(), t.toString(), startValueText (t, e.dataPointer), kind)));
    }
}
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
            new CompiledFunction (id.getIdentifier().toJuce(), f.getSignature (parameterNames), f.returnType.toString())));
    }

    describeClassVariables (*compiledClass, list);
}

} // namespace jit
} // namespace tumo
