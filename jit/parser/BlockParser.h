#pragma once

#include <vector>

#include "jit/parser/TypeParser.h"
#include "jit/types/AddressPairTable.h"
#include "jit/syntax/Statement.h"
#include "jit/types/InitialiserList.h"

namespace tumo
{
namespace jit
{

class BaseCompiler;
class BaseScope;

namespace Operations
{
struct Function;
}

/** The base of the statement parsers: the lexer state, the compiler whose namespace handler
    names are registered in and looked up from, and the parse state the parsers share. The
    statement, declaration and expression grammars live here; the two dispatchers below decide
    which of them a statement starts. Every recursive rule counts its depth: nesting beyond
    maxNestingDepth fails with a located error instead of exhausting the stack. */
class BlockParser : public ParserHelpers::TokenIterator
{
public:
    using StatementPtr = Operations::Statement::Ptr;
    using ExprPtr = Operations::Expression::Ptr;

    static constexpr int maxNestingDepth = 256;

    /** Reads the first token at codeStart at once (and may throw). */
    BlockParser (BaseCompiler* c, CharPtr codeStart, CharPtr programStart, int codeLength);
    virtual ~BlockParser() = default;

    /** One statement at the current token. */
    virtual StatementPtr parseStatement() = 0;

    virtual void finaliseSyntaxTree (SyntaxTree*) {}

    /** Whether a type stands here; on success currentType holds it and this parser has moved
        past it, otherwise nothing changed. */
    bool matchIfType();

    /** A new name of the current type, registered as that kind unless it is Unknown (added
        tells whether it was new there). */
    TypedSymbol matchSymbol (NamespaceHandler::SymbolType kind = NamespaceHandler::Unknown, bool* added = nullptr);

    /** An existing name with its variable type (unresolved when it has none), kept as
        currentSymbol. */
    const TypedSymbol& matchExistingSymbol();

    /** "<" integers and types ">" of a call; commas between them are optional. */
    juce::Array<TemplateParameter> parseTemplateParameters();

    /** The compiler's handler; fails when the compiler is gone. Inline: every statement and
        most names ask for it. */
    NamespaceHandler& getNamespaceHandler() const
    {
        if (compiler.get() == nullptr)
            throwNoCompiler();

        return *handlerOfCompiler;
    }

    // Statement lists ------------------------------------------------------------------------

    /** An optional "{", statements up to "}" or the end of the text, the "}": a tree of the
        current namespace. */
    SyntaxTree::Ptr parseStatementList();

    /** The statements of a block whose "{" is consumed, in a namespace of its own. */
    StatementPtr parseStatementBlock();

    // Statements and declarations ------------------------------------------------------------

    StatementPtr matchSemicolonAndReturn (StatementPtr s);
    StatementPtr parseIfStatement();
    StatementPtr parseLoopStatement();
    StatementPtr parseBlockOrStatement();
    StatementPtr parseVariableDefinition();
    StatementPtr parseAssignment();
    StatementPtr parseComplexTypeDefinition();
    InitialiserList::Ptr parseInitialiserList();

    /** A value needed now: the expression must fold to a constant. */
    TypedValue parseConstExpression();

    void parseUsingAlias();
    StatementPtr parseStruct();
    StatementPtr parseVariableOrFunction();
    StatementPtr parseFunction (const TypedSymbol& s);

    /** static const Type name = constant; the type is matched already. */
    void parseStaticConstant();

    // Expressions ----------------------------------------------------------------------------

    ExprPtr parseExpression();

    /** "!" and what it applies to, or the binary operators alone. */
    ExprPtr parseNot();

    /** Fails with "Duplicate definition of " and the name when this parser defined the id
        before (two variables of one scope, parameters included). */
    void checkNewDefinition (const QualifiedId& id);

    /** The signatures of the functions a parser defined: a function's id and its parameter
        types, equal where the texts of the types are equal, without making the texts of native
        types. All in three lists that grow as a whole, found by the final name of the id: a set
        of signatures cost two allocations per function (its node and its argument list). */
    class DefinedSignatures
    {
    public:
        struct Argument
        {
            static Argument of (const TypeDesc& t);

            bool operator== (const Argument& other) const;

            int type = 0;
            bool isConst = false, isRef = false;
            juce::String complexName;
        };

        /** Adds the function's signature; false when an equal one was there already. */
        bool insert (const QualifiedId& id, const juce::Array<TypedSymbol>& parameters);

    private:
        struct Signature
        {
            QualifiedId id;
            size_t firstArgument = 0, numArguments = 0;
        };

        std::vector<Signature> signatures;
        std::vector<Argument> arguments;
        AddressPairTable<size_t> byName;
    };

    /** A set of ids: the first few in a list of its own, the rest in one flat table keyed by
        the texts of the final name and the last namespace. Most bodies define a handful of
        names, for which a table costs more than the comparisons; a long body (thousands of
        locals) asks the table, which keeps the ids in one block (a node per id, as a hash set
        keeps them, cost an allocation per local and scattered them over the heap). */
    class DefinedIds
    {
    public:
        /** Adds the id; false when it was there already. */
        bool insert (const QualifiedId& id);

    private:
        static constexpr int numListed = 8;
        QualifiedId listed[numListed];
        int numUsed = 0;
        AddressPairTable<QualifiedId> hashed;
    };

    /** The ids this parser defined (parameters included) and the signatures of its
        functions. Hashed: every definition of a long body asks them, and an ordered set of
        texts compared texts scattered over the heap at every level. */
    DefinedIds definedIds;
    DefinedSignatures definedSignatures;

    /** Fails with "Nesting too deep" when a left-grouped chain of that many operators would
        pass the nesting limit. */
    void checkChainLength (int numOperators);

    /** The "!" level without counting it (the caller did). */
    ExprPtr parseNotOperand();

    /** "||", "&&", the comparisons, "+ -" and "* / %". */
    ExprPtr parseBinaryOperators();

    /** The operators from that level up that follow the operand left, with their operands. */
    ExprPtr parseOperatorsFrom (int minLevel, ExprPtr left);
    ExprPtr parseCastOrParenthesis();

    /** An operand of the binary operators: parseCastOrParenthesis, which without a "(" is
        parseTerm, called directly then (most operands are a name or a literal). */
    ExprPtr parseOperand() { return is (JitTokens::openParen) ? parseCastOrParenthesis() : parseTerm(); }
    ExprPtr parseTerm();
    /** A prefix "-", "++" or "--" and its operand. */
    ExprPtr parseUnary();

    /** The members, subscripts and calls after a reference. */
    ExprPtr parseDotOperator (ExprPtr e);

    /** Replaces e with the calls of it that follow; false when none follows. */
    bool parseCall (ExprPtr& e);
    ExprPtr parseReference (bool mustExist);
    ExprPtr parseImmediate (bool negate);

    /** The id of a block or loop scope opened here under the parent: the line's anonymous id,
        with a count appended when a scope opened earlier on the same line has it. */
    QualifiedId makeAnonymousScopeId (const QualifiedId& parent);

    juce::WeakReference<BaseScope> scope;
    juce::WeakReference<BaseCompiler> compiler;
    TypedSymbol currentSymbol;

    /** The kind of the symbol matchExistingSymbol read last (looked up on first use when its
        name did not resolve by itself). */
    NamespaceHandler::SymbolType getCurrentSymbolKind();
    juce::WeakReference<Operations::ScopeStatementBase> currentScopeStatement;
    int length = 0;
    int nestingDepth = 0;

private:
    // The handler of the compiler given at construction, which keeps it for its lifetime; read
    // only while the compiler is there.
    NamespaceHandler* handlerOfCompiler = nullptr;

    [[noreturn]] void throwNoCompiler() const;

    // numSymbolTypes until it is known.
    NamespaceHandler::SymbolType currentSymbolKind = NamespaceHandler::numSymbolTypes;

    // A name at the start of a failed type trial, with the symbol it resolved to. Where no type
    // stands, the parse goes on with an expression that reads the same name at the same place
    // next, before any definition can change what it resolves to: that read takes it instead of
    // resolving the name again. Only the next name read may take it.
    struct TrialName
    {
        CharPtr start { nullptr };
        QualifiedId id;
        const NamespaceHandler::Symbol* symbol = nullptr;
    };

    TrialName trialName;

    // Whether the current name is certainly no type, found without reading past it: it is then
    // kept as a failed trial's name.
    bool isVariableNameWithoutType (NamespaceHandler& handler);

protected:
    /** Counts levels of recursion for its lifetime. */
    struct DepthGuard
    {
        /** Counts that many nested levels at once, entered at one place in the text. */
        explicit DepthGuard (BlockParser& p, int levels = 1);
        ~DepthGuard() { parser.nestingDepth -= numLevels; }

        BlockParser& parser;
        const int numLevels;

        JUCE_DECLARE_NON_COPYABLE (DepthGuard)
    };
};

/** The class-level grammar: namespaces, aliases, structs, static constants, member variables,
    complex-type variables and function definitions (their bodies are only measured). */
class NewClassParser : public BlockParser
{
public:
    using BlockParser::BlockParser;

    StatementPtr parseStatement() override;
};

/** The grammar of a function body. A finished body ends in a return on every path. */
class FunctionParser : public BlockParser
{
public:
    using BlockParser::BlockParser;

    StatementPtr parseStatement() override;

    /** Appends the implicit empty returns; a final if without else fails with "Not all paths
        return a value" unless the function returns void (then the return follows the if). */
    void finaliseSyntaxTree (SyntaxTree* tree) override;

    /** Set by the function node before it parses a body. */
    bool returnsVoid = false;
};

} // namespace jit
} // namespace tumo
