#pragma once

#include "jit/codegen/Inliner.h"
#include "jit/parser/CodeLocation.h"
#include "jit/types/FunctionSignature.h"

#include <memory>

namespace tumo
{
namespace jit
{

// The syntax tree and the code generator hand these records to an inliner. Their node and
// register types are only named here: the records carry pointers that their creators fill.
namespace Operations
{
struct Statement;
struct Expression;
} // namespace Operations

class AsmCodeGenerator;
struct AssemblyRegister;

struct SyntaxTreeInlineData;
struct AsmInlineData;
struct ReturnTypeInlineData;

/** The arguments of one inlined call. High-level data goes to the syntax-tree generator (or the
    return-type function), the rest to the assembly generator. */
struct InlineData
{
    virtual ~InlineData() = default;
    virtual bool isHighlevel() const = 0;

    /** Checked downcasts: null for another kind. */
    AsmInlineData* toAsmInlineData();
    SyntaxTreeInlineData* toSyntaxTreeData();
    ReturnTypeInlineData* toReturnTypeData();

    juce::Array<TemplateParameter> templateParameters;
};

/** A call that the syntax tree replaces: the generator sets target to the statement that takes
    the call's place and leaves it null to keep the call. */
struct SyntaxTreeInlineData : public InlineData
{
    SyntaxTreeInlineData (ParserHelpers::CodeLocation l, Operations::Statement* call, const QualifiedId& p)
        : location (l), expression (call), path (p) {}

    bool isHighlevel() const override { return true; }

    ParserHelpers::CodeLocation location;
    Operations::Statement* expression = nullptr;
    Operations::Statement* target = nullptr;

    /** Keeps the generated target alive until the call has taken it into the tree: a shared
        Statement::Ptr (the node type is only named here). */
    std::shared_ptr<void> ownedTarget;
    Operations::Expression* object = nullptr;
    juce::Array<Operations::Expression*> args;
    QualifiedId path;
};

/** A call that the code generator emits in place: the result register, the object register of a
    member call (or null) and the argument registers. */
struct AsmInlineData : public InlineData
{
    explicit AsmInlineData (AsmCodeGenerator* g) : gen (g) {}

    bool isHighlevel() const override { return false; }

    AsmCodeGenerator* gen = nullptr;
    AssemblyRegister* target = nullptr;
    AssemblyRegister* object = nullptr;
    juce::Array<AssemblyRegister*> args;
};

/** A dot call on a variadic container whose return type its function computes: the function
    sets f.returnType. */
struct ReturnTypeInlineData : public InlineData
{
    ReturnTypeInlineData (Operations::Expression* o, FunctionSignature& spec) : object (o), f (spec) {}

    bool isHighlevel() const override { return true; }

    Operations::Expression* object = nullptr;
    FunctionSignature& f;
};

inline AsmInlineData* InlineData::toAsmInlineData() { return dynamic_cast<AsmInlineData*> (this); }
inline SyntaxTreeInlineData* InlineData::toSyntaxTreeData() { return dynamic_cast<SyntaxTreeInlineData*> (this); }
inline ReturnTypeInlineData* InlineData::toReturnTypeData() { return dynamic_cast<ReturnTypeInlineData*> (this); }

} // namespace jit
} // namespace tumo
