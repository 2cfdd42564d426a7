#pragma once

#include "jit/codegen/FunctionClass.h"

namespace tumo
{
namespace jit
{

class GlobalScope;

/** The base of the built-in object classes whose functions receive the object as their hidden
    first argument. */
class JitCallableObject : public FunctionClass
{
public:
    explicit JitCallableObject (const QualifiedId& id) : FunctionClass (id) {}
    ~JitCallableObject() override;

    virtual void registerAllObjectFunctions (GlobalScope* scope) = 0;

protected:
    /** A member function class id::name with the object pointer set and no native function
        yet: arguments Param0, Param1 ... of the given native types, the code to insert
        objectName + "." + name + "()". The caller owns it. */
    FunctionSignature* createMemberFunction (Types::ID returnType, const Identifier& name, const juce::Array<Types::ID>& argumentTypes);

    juce::String objectName;
    juce::WeakReference<GlobalScope> registeredScope;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (JitCallableObject)
};

} // namespace jit
} // namespace tumo
