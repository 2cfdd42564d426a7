#pragma once

#include "jit/codegen/FunctionClass.h"
#include "jit/syntax/Statement.h"

namespace tumo
{
namespace jit
{

class AsmCodeGenerator;

namespace Operations
{

class InlinedArgument;

/** A call: f(a, b), Math.sin(x), Console.print(v) or obj.f(). The object expression (when there
    is one) is child 0, the arguments follow in call order. The node finds the function class and
    the overloads in pass 6, chooses the overload in pass 7 (where a program function with a
    syntax-tree inliner is replaced by a copy of its body), prepares the argument registers in
    pass 13 and emits the call, the breakpoint code of Console.stop or an assembly inliner in
    pass 14. A function with an assembly inliner is always inlined. */
class FunctionCall : public Expression
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FunctionCall>;

    /** The value names are also the texts of the value tree's "CallType". */
    enum CallType
    {
        Unresolved = 0,
        MemberFunction,
        ExternalObjectFunction,
        RootFunction,
        GlobalFunction,
        ApiFunction,
        NativeTypeCall,
        numCallTypes
    };

    static juce::String getCallTypeName (int type);

    /** The function's id and return type come from the symbol; the object expression (when
        given) becomes child 0. The parser appends the arguments. */
    FunctionCall (Location l, Expression::Ptr objectExpression, const TypedSymbol& symbol, const juce::Array<TemplateParameter>& templateParameters);

    TypeDesc getTypeInfo() const override { return function.returnType; }
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;

    /** Adds "Signature" and "CallType". */
    juce::ValueTree toValueTree() const override;

    /** Stores e and inserts it as child 0. */
    void setObjectExpression (Expression::Ptr e);

    int getNumArguments() const { return getNumChildStatements() - (objectExpression != nullptr ? 1 : 0); }

    /** Null when out of range. */
    Expression* getArgument (int index) const;

    /** True when the chosen function has an assembly inliner (and is no program function, which
        is inlined in the syntax tree): such a call is always emitted inline. */
    bool shouldInlineFunctionCall (BaseScope* scope) const;

    /** Runs the assembly inliner on the call's result and argument registers; a failure is a
        located error. */
    void inlineFunctionCall (AsmCodeGenerator& gen);

    CallType callType = Unresolved;
    juce::Array<FunctionSignature> possibleMatches;
    FunctionSignature function;
    juce::WeakReference<FunctionClass> functionClass;
    FunctionClass::Ptr ownedFunctionClass;
    Expression::Ptr objectExpression;
    AssemblyRegister::List parameterRegs;

private:
    void resolveFunction (BaseCompiler* compiler, BaseScope* scope);
    void chooseOverload (BaseCompiler* compiler, BaseScope* scope);
    void allocateRegisters (BaseCompiler* compiler, BaseScope* scope);
    void generateCode (BaseCompiler* compiler, BaseScope* scope);
    bool isBreakpointCall() const;
};

/** Binds one parameter of an inlined function (or, with index -1, the object of a member call)
    to the expression the call passes; it stands at the start of the inlined block, and its only
    child is that expression, evaluated once. The parameters read its register, or a copy of it
    when the body writes the parameter (or the value is class data), so that the caller's
    variable keeps its value as it does for a called function. */
class InlinedArgument : public Expression,
                        public SymbolStatement
{
public:
    InlinedArgument (Location l, int argumentIndex, const TypedSymbol& symbol, Expression::Ptr value);

    TypeDesc getTypeInfo() const override;
    bool isConstExpr() const override;
    TypedValue getConstExprValue() const override;
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;

    /** Adds "Arg" and "ParameterName". */
    juce::ValueTree toValueTree() const override;

    Expression* getValue() const { return getSubExpr (0); }

    /** The register the parameter reads: the value's own, or its private copy. */
    AssemblyRegister::Ptr getParameterRegister() const;

    /** Ends the reservation of the value's register when the inlined body is done, and gives
        a temporary up unless it is the block's value. */
    void releaseParameterRegister (bool giveUp);

    /** Whether the parameter is a reference that the inlined body writes: what the argument
        names is written through it, as the two share a register. */
    bool isWrittenReference() const;

    int argumentIndex = 0;

private:
    bool isWrittenInBody() const;

    /** Whether an argument bound after this one makes a call or an increment. */
    bool laterArgumentMayWrite() const;

    /** Gives the parameter its register: the value's own, or a copy made now. */
    void bindParameter (BaseCompiler* compiler, BaseScope* scope);

    AssemblyRegister::Ptr parameterRegister;
    bool reservedValueRegister = false;
    bool bindPending = false;
    bool heldWhilePending = false;

    /** A by-value loop iterator bound to a reference parameter, and whether the loop body had
        written it before the call: the body's writes do not make the loop store it back. */
    AssemblyRegister::Ptr copiedIterator;
    bool copiedIteratorWasWritten = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (InlinedArgument)
};

/** A read (or write) of a parameter inside an inlined body: it yields the value of its argument
    and shares the argument's register. It has no children. */
class InlinedParameter : public Expression,
                         public SymbolStatement
{
public:
    InlinedParameter (Location l, const TypedSymbol& symbol, InlinedArgument* argument);

    TypeDesc getTypeInfo() const override;
    WalkKind getWalkKind() const noexcept override { return WalkKind::Parameter; }
    bool isConstExpr() const override;
    TypedValue getConstExprValue() const override;
    void process (BaseCompiler* compiler, BaseScope* scope) override;

    /** A variable reference of the symbol, bound again wherever it ends up. */
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;

    /** Adds "Symbol". */
    juce::ValueTree toValueTree() const override;

    /** The argument expression (the child of the argument node); null when it is gone. */
    Expression* getSource() const;

    /** Whether the parameter is the target of an assignment or an increment. */
    bool isWritten() const;

    /** The register of the float, double or int class variable bound to the reference
        parameter that this write goes through, once the argument is bound; else null. */
    AssemblyRegister* getWrittenClassVariable() const;

    juce::WeakReference<InlinedArgument> argument;
};

} // namespace Operations
} // namespace jit
} // namespace tumo
