#pragma once

#include "jit/syntax/Statement.h"
#include "jit/types/ComplexType.h"
#include "jit/types/FunctionSignature.h"
#include "jit/types/InitialiserList.h"

#include <memory>

namespace tumo
{
namespace jit
{

class ClassScope;
class SpanType;

namespace Operations
{

/** container[index]: an element of a span or a sample of a block. A span takes a constant
    index below its size or a wrap<M> index with M up to its size; a block any int, checked at
    run time (out of range a read gives 0, a write goes nowhere, and the first bad index is
    reported). Children: the container and the index. */
class Subscript : public Expression
{
public:
    Subscript (Location l, Expression::Ptr container, Expression::Ptr index);

    TypeDesc getTypeInfo() const override { return elementType; }
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;
    bool mayActWhileResolving() const noexcept override { return false; }

    /** Adds "Write", "ElementType" and "ParentType". */
    juce::ValueTree toValueTree() const override;

    enum SubscriptType
    {
        NotSettled = 0,
        SpanElement,
        BlockSample
    };

    int subscriptType = NotSettled;
    bool isWriteAccess = false;
    SpanType* spanType = nullptr;
    TypeDesc elementType;

private:
    void checkIndex();
    void generateCode (BaseCompiler* compiler, BaseScope* scope);
};

/** Variables of a complex type, `span<float, 4> a, b = { ... };`: class data of the program's
    class, default values of a struct's members, or objects on the stack of a function, each
    given its initial values (a braced list, the type's defaults, or an initialiser expression
    through the type's "operator="). */
class ComplexTypeDefinition : public Expression,
                              public TypeDefinitionBase
{
public:
    ComplexTypeDefinition (Location l, const juce::Array<QualifiedId>& ids, const TypeDesc& type);

    TypeDesc getTypeInfo() const override { return type; }
    juce::Array<QualifiedId> getInstanceIds() const override { return ids; }
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;

    /** Adds "Type", "Ids" (each id and a comma) and, when set, "InitValues". */
    juce::ValueTree toValueTree() const override;

    juce::Array<TypedSymbol> getSymbols() const;

    juce::Array<QualifiedId> ids;
    TypeDesc type;
    InitialiserList::Ptr initValues;
    AssemblyRegister::List stackLocations;

private:
    FunctionSignature findAssignOperator() const;

    /** A struct or span defined from a value of its own type. */
    bool isCopyOfSameType() const;

    /** A copy of the program's class data defined from class data before it. */
    bool copiesClassData (BaseScope* scope) const;

    void initialiseAtClassLevel (BaseScope* scope);
    void generateCode (BaseCompiler* compiler, BaseScope* scope);
};

/** A struct definition: its body, processed in the struct's own class scope, gives the struct
    type its data members (in source order) and its member functions. */
class ClassStatement : public Statement
{
public:
    ClassStatement (Location l, ComplexType::Ptr classType, Statement::Ptr body);
    ~ClassStatement() override;

    TypeDesc getTypeInfo() const override { return {}; }
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    int getRequiredByteSize (BaseCompiler* compiler, BaseScope* scope) const override;

    /** Struct definitions are never copied. */
    Statement::Ptr clone (Location) const override { return nullptr; }
    juce::Identifier getStatementId() const override;
    juce::ValueTree toValueTree() const override;

    ComplexType::Ptr classType;
    std::unique_ptr<ClassScope> subClass;

private:
    void collectMembers();

    bool membersCollected = false;
};

/** The function "get" of a variadic container template: get<N>() names element N of the
    container in place. Its return type is a reference to the element's type, computed while
    the call is resolved; the call is replaced by a memory reference at the element's offset
    (it is never compiled as a call). */
FunctionSignature makeVariadicGetFunction (const QualifiedId& templateId);

} // namespace Operations
} // namespace jit
} // namespace tumo
