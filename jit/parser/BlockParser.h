#pragma once

#include "jit/parser/TypeParser.h"
#include "jit/syntax/Statement.h"

namespace tumo
{
namespace jit
{

class BaseCompiler;
class BaseScope;

/** The base of the statement parsers: the lexer state, the compiler whose namespace handler
    names are registered in and looked up from, and the parse state the parsers share. */
class BlockParser : public ParserHelpers::TokenIterator
{
public:
    /** Reads the first token at codeStart at once (and may throw). */
    BlockParser (BaseCompiler* c, CharPtr codeStart, CharPtr programStart, int codeLength);
    virtual ~BlockParser() = default;

    /** One statement at the current token. */
    virtual Operations::Statement::Ptr parseStatement() = 0;

    virtual void finaliseSyntaxTree (SyntaxTree*) {}

    /** Whether a type stands here; on success currentType holds it and this parser has moved
        past it, otherwise nothing changed. */
    bool matchIfType();

    /** A new name of the current type, registered as that kind unless it is Unknown. */
    TypedSymbol matchSymbol (NamespaceHandler::SymbolType kind = NamespaceHandler::Unknown);

    /** An existing name with its variable type (unresolved when it has none). */
    TypedSymbol matchExistingSymbol();

    /** "<" integers and types ">" of a call; commas between them are optional. */
    juce::Array<TemplateParameter> parseTemplateParameters();

    /** The compiler's handler; fails when the compiler is gone. */
    NamespaceHandler& getNamespaceHandler() const;

    juce::WeakReference<BaseScope> scope;
    juce::WeakReference<BaseCompiler> compiler;
    TypedSymbol currentSymbol;
    juce::WeakReference<Operations::ScopeStatementBase> currentScopeStatement;
    int length = 0;
};

/** Reads the statements of a class body into a syntax tree. No class-level statement is known
    yet: an empty program gives an empty tree, anything else fails. */
class ClassLevelParser : public BlockParser
{
public:
    using BlockParser::BlockParser;

    /** Statements up to the end of the text, in a tree of the current namespace. */
    SyntaxTree::Ptr parseStatementList();

    Operations::Statement::Ptr parseStatement() override;
};

} // namespace jit
} // namespace tumo
