#pragma once

#include "jit/codegen/AssemblyRegister.h"
#include "jit/parser/CodeLocation.h"
#include "jit/syntax/ChildList.h"
#include "jit/types/TypeDesc.h"
#include "jit/types/SmallObjectCache.h"
#include "jit/types/TypedSymbol.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace tumo
{
namespace jit
{

class BaseCompiler;
class BaseScope;
class FunctionClass;

namespace Operations
{

class DotOperator;
class Expression;

/** A node of the syntax tree. A node owns its children; a child names its parent without owning
    it, and whenever a node is in its parent's children its parent reference names that parent. The
    compiler processes the root once per pass; every attached node records the compiler, scope
    and pass that reached it last, and in the optimisation stages hands itself to the current
    optimisation. A tree belongs to the thread that compiles it (and, after the compile, to the
    one that holds the compiled class), so its reference count is a plain integer: the walks
    take and drop references to every node in every pass, which atomic counts made costly. */
class Statement : public juce::SingleThreadedReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Statement>;
    using Location = ParserHelpers::CodeLocation;

    explicit Statement (Location l);
    ~Statement() override;

    // A compile makes and frees thousands of nodes.
    TUMO_JIT_SMALL_OBJECT_ALLOCATION

    /** Empty except in the tree root. */
    virtual juce::String toString (int formatLevel) const;

    virtual TypeDesc getTypeInfo() const = 0;

    /** Records compiler, scope and pass; in an optimisation stage offers the node to the
        compiler's current optimisation. When that changed the tree, the compiler is marked as
        restarting its sweep (isRestartingSweep): from then on every process returns at once,
        doing nothing more, up to the driver. A node without parent, or one its parent no
        longer lists, records nothing. */
    virtual void process (BaseCompiler* compiler, BaseScope* scope);

    /** The bytes of class data the node needs. */
    virtual int getRequiredByteSize (BaseCompiler* compiler, BaseScope* scope) const;

    /** A deep copy in which every node carries the given location. */
    virtual Ptr clone (Location l) const = 0;

    virtual juce::Identifier getStatementId() const = 0;

    /** A tree of the node kind with the property "Line" and the children's trees. */
    virtual juce::ValueTree toValueTree() const;

    /** True for a node that holds a compile-time value (an immediate). */
    virtual bool isConstExpr() const { return false; }

    /** Whether the node may do work of its own in the passes that initialise data and resolve
        symbols in a function body; false only for kinds that just hand those passes on to their
        children. A body whose nodes all answer false skips both passes. */
    virtual bool mayActWhileResolving() const noexcept { return true; }

    /** The node as an expression, null for other nodes: the same as a dynamic_cast, without its
        cost in the tree walks that ask it for every child. */
    virtual Expression* asExpression() noexcept { return nullptr; }

    /** The node as a member access, null for other nodes: every name bound asks its parent. */
    virtual DotOperator* asDotOperator() noexcept { return nullptr; }

    /** The node kinds a block tells apart in the walk over each statement before it is emitted,
        and a branch in the look for class data to set up before it: one call for every node,
        where a cast per kind cost three cache look-ups on most. The kinds include their
        subclasses, as a cast does. */
    enum class WalkKind : uint8_t
    {
        Other,
        Reference,     // a VariableReference
        Return,        // a ReturnStatement
        Assignment,    // an Assignment
        Parameter      // an InlinedParameter
    };

    virtual WalkKind getWalkKind() const noexcept { return WalkKind::Other; }

    /** The list takes its own reference: a raw pointer, so that adding a node (most callers hand
        one over with .get() or new) makes no reference count of its own, an atomic operation
        per child while a tree is built. */
    void addStatement (Statement* child, bool addFirst = false);
    void addStatement (const Ptr& child, bool addFirst = false) { addStatement (child.get(), addFirst); }

    /** The old child, or null (and nothing changes) for an index out of range. */
    Ptr replaceChildStatement (int index, Ptr newChild);

    /** This node, replaced in its parent by the new one; null when it has no parent or its
        parent does not list it. */
    Ptr replaceInParent (Ptr newNode);

    void cloneChildren (Ptr newClone) const;
    void processAllChildren (BaseCompiler* compiler, BaseScope* scope);

    /** Depth first, parent before children; true at the first node f answers true for. */
    bool forEachRecursive (const std::function<bool (Ptr)>& f);

    int getNumChildStatements() const noexcept { return children.size(); }
    Ptr getChildStatement (int index) const { return children[index]; }

    /** The child at that index (null out of range) without taking a reference: for a look at
        it while this node holds it, which the walks do for every node. */
    Statement* getChildPointer (int index) const noexcept { return children.getObjectPointer (index); }
    Statement* getParent() const noexcept { return parent; }

    /** Whether the parent still lists this node. */
    bool isAttached() const;

    [[noreturn]] void throwError (const juce::String& message) const;

    /** "Line N: text" to the compiler's log at that level, when it has one. */
    void logMessage (BaseCompiler* compiler, int level, const juce::String& text) const;

    // First, so that it takes the padding after the reference count: every node is 8 bytes
    // smaller, and a compile makes hundreds of thousands of them. A node keeps no compiler or
    // scope of its own: whatever needs them is handed them by the walk that processes it.
    int currentPass = -1;
    Location location;

protected:
    /** Not a weak reference (which costs an allocation per parent and two atomic operations
        per link): a node only names a parent that lists it, so the parent's destructor can
        clear it in each child, which makes it the null a weak reference would give. */
    Statement* parent = nullptr;
    ChildList<Statement> children;

    /** Whether process has more to do at this node than record the pass: in the binding pass
        of a fresh body not yet known to act while resolving, or in an optimisation stage. */
    bool hasMoreToDo (const BaseCompiler* compiler) const noexcept;

    /** That rest of process: the binding pass marks whether the body acts while resolving; an
        optimisation stage offers the node. */
    [[gnu::noinline]] void markOrOffer (BaseCompiler* compiler, BaseScope* scope);

private:
    /** markOrOffer's two ends: the note of a body's binding, and the offer of the node to an
        optimisation (noting the binding first). */
    void noteActingWhileResolving (BaseCompiler* compiler);
    void offerToOptimisation (BaseCompiler* compiler, BaseScope* scope);

    JUCE_DECLARE_NON_COPYABLE (Statement)
};

/** A node that yields a value. Its children are processed after it, in order; children added
    while processing are processed too. */
class Expression : public Statement
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Expression>;

    explicit Expression (Location l) : Statement (l) {}

    Expression* asExpression() noexcept final { return this; }

    void process (BaseCompiler* compiler, BaseScope* scope) override;

    /** The value of a constant node; 16 zero bytes otherwise. */
    virtual TypedValue getConstExprValue() const { return {}; }

    /** A temporary value has no address. */
    [[noreturn]] virtual void getAddress();

    /** Pointer for a complex type, else the native id. */
    Types::ID getType() const;

    /** Child index as an expression; null when missing or no expression. */
    Expression* getSubExpr (int index) const;

    /** The register of that sub-expression; null when there is none. */
    AssemblyRegister::Ptr getSubRegister (int index) const;

    /** Brings sub-expression childIndex to the target type and answers the type it has now. A
        constant variable is retyped in place; otherwise a differing operand is checked (a
        refused conversion fails with "Can't cast A to B"), the warning "Implicit cast, possible
        lost of data" is logged, and the operand is replaced by a literal of the target type or
        wrapped in a Cast commented "Implicit cast". A void or unset target changes nothing. */
    TypeDesc setTypeForChild (BaseCompiler* compiler, int childIndex, const TypeDesc& targetType);

    /** Decides the common type of the sub-expressions from offset on (without an expected type,
        the last one of a native type decides) and brings each of them to it. */
    TypeDesc checkAndSetType (BaseCompiler* compiler, int offset, const TypeDesc& expectedType);

    /** Emits the code of sub-expressions 0 and 1 ahead of the node (see the .cpp); false when
        the register was already allocated, or when the callback refused in pass 13. */
    bool processChildrenForCodeGen (BaseCompiler* compiler, BaseScope* scope, const std::function<bool()>& callback);

    /** Replaces reg by an active register of the pool that stands for the same memory. */
    void reuseExistingRegister (BaseCompiler* compiler);

    /** Where the node's result lives in the generated code; null until register allocation
        (pass 13) or code generation (pass 14) gives it one. */
    AssemblyRegister::Ptr reg;

private:
    [[gnu::noinline]] void processChildren (BaseCompiler* compiler, BaseScope* scope);
    [[gnu::noinline]] void markOrOfferThenChildren (BaseCompiler* compiler, BaseScope* scope);
};

/** A node that opens a scope. */
class ScopeStatementBase
{
public:
    virtual ~ScopeStatementBase() { masterReference.clear(); }

    /** From start up through the parents: the first scope node with a return type set. */
    static ScopeStatementBase* getReturnScope (Statement* start);

    bool hasReturnType() const noexcept { return returnType.type != Types::Dynamic || returnType.isComplexType(); }

    /** A register of the return type from the compiler's pool, kept as returnRegister. */
    void allocateReturnRegister (BaseCompiler* compiler, BaseScope* scope);

    /** Receives the value a return statement hands back; made in pass 13. */
    AssemblyRegister::Ptr returnRegister;
    TypeDesc returnType;
    QualifiedId scopeId;
    juce::WeakReference<ScopeStatementBase> parentScopeStatement;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScopeStatementBase)
};

/** A node that names a symbol, which it holds. Without virtual functions of its own: a node
    that is one reaches it by a cast of the node, and the node's own fields may start in the
    symbol's tail padding (a reference, the most frequent node, is a size class smaller so). */
class SymbolStatement
{
public:
    explicit SymbolStatement (const TypedSymbol& s) : symbol (s) {}
    explicit SymbolStatement (TypedSymbol&& s) : symbol (std::move (s)) {}

    const TypedSymbol& getSymbol() const noexcept { return symbol; }

    /** The global object class of the symbol's id, else the sub-class of that id of the
        outermost class; null when neither exists. */
    FunctionClass* getFunctionClassForSymbol (BaseScope* scope) const;

    /** Whether the symbol names a built-in object class (a function class that is no type). */
    bool isApiClass (BaseScope* scope) const;

    [[no_unique_address]] TypedSymbol symbol;

protected:
    // Nodes are deleted as statements.
    ~SymbolStatement() = default;
};

/** A node that introduces names. */
class TypeDefinitionBase
{
public:
    virtual ~TypeDefinitionBase() = default;
    virtual juce::Array<QualifiedId> getInstanceIds() const = 0;
};

/** Child 0 is the condition, 1 the true branch, 2 the optional false branch. */
class BranchingStatement
{
public:
    virtual ~BranchingStatement() = default;
    Statement::Ptr getTrueBranch() const;
    Statement::Ptr getFalseBranch() const;
};

/** Marks nodes that run code conditionally. */
class ConditionalBranch
{
public:
    virtual ~ConditionalBranch() = default;
};

} // namespace Operations

/** The root of one program text or function body. */
class SyntaxTree : public Operations::Statement,
                   public Operations::ScopeStatementBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SyntaxTree>;

    SyntaxTree (Location l, const QualifiedId& scopeId);

    /** Level 0: the dump; level 1: "{", each child's text and ";\n", "}"; others empty. */
    juce::String toString (int formatLevel) const override;

    TypeDesc getTypeInfo() const override { return returnType; }
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    int getRequiredByteSize (BaseCompiler* compiler, BaseScope* scope) const override;
    /** An inlined-function block with the same scope id holding copies of the statements. */
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;

    /** One line per node: the two-digit line, a blank, one "-" per depth, the kind, ": " and
        the other properties as name=value joined by ", ". */
    juce::String dump() const;
};

} // namespace jit
} // namespace tumo
