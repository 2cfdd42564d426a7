#pragma once

#include "scripting/engine/StatementNodes.h"

namespace ovra
{

/** The script parser: the pre-scan that registers declarations before the real parse, the statement
    and expression parser that binds every name to a node of a fixed kind, the include resolution and
    the compacting printer. One parser reads one text on one thread; every error ends the parse with a
    located error. */
struct Root::ScriptParser : public ScriptTokenIterator
{
    ScriptParser (const juce::String& code, const juce::String& externalFile, OvraSpecialData* rootNamespace);

    /** Registers namespaces, inline functions, registers and constants of the code (and of the
        scripts it includes). */
    void preprocessCode (const juce::String& code, const juce::String& externalFile);

    /** Script text of an include reference, empty when there is nothing (more) to include. */
    juce::String getFileContent (const juce::String& reference, juce::String& resolvedName);

    /** Prints the token stream without comments and with minimal whitespace. */
    void compactTokens (juce::String& result);

    BlockStatement* parseStatementList();
    Statement* parseStatement();
    Expression* parseExpression();

    /** Bound of nested statements, factors and unary operators, so no script text can exhaust the stack. */
    static constexpr int maxNestingDepth = 512;

private:
    struct NestingGuard;
    struct ChainGuard;

    BlockStatement* parseBlock();
    Statement* parseStatementInner();
    void matchEndOfStatement();
    Statement* parseVar();
    Statement* parseConstVar();
    Statement* parseRegisterVar();
    Statement* parseGlobalVar();
    Statement* parseLocalVar();
    Statement* continueDeclarationList (Statement* first, bool consumeSemicolon);
    Statement* parseFunction();
    Statement* parseCallback (Callback* callback);
    Statement* parseInlineFunction (JavascriptNamespace* ns);
    Statement* parseNamespace();
    Statement* parseFor();
    Statement* parseDoOrWhile (bool isDoLoop);
    Statement* parseSwitch();
    Statement* parseInclude();
    Statement* parseLock (bool isReadLock);
    Statement* parseIf();
    Statement* parseReturn();

    Expression* parseLogicOperator();
    Expression* parseComparator();
    Expression* parseShiftOperator();
    Expression* parseAdditionSubtraction();
    Expression* parseMultiplyDivide();
    Expression* parseUnary();
    Expression* parseFactor (JavascriptNamespace* ns);
    Expression* parseSuffixes (Expression* e);
    Expression* parseName (JavascriptNamespace* ns);
    Expression* parseApiExpression (ApiClass* api);
    Expression* parseInlineFunctionCall (InlineFunction::Object* f);
    Expression* parsePreIncDec (ScriptTokens::Type op);
    Expression* parseObjectLiteral();
    Expression* parseArrayLiteral();
    Expression* parseTypeof();

    juce::Identifier parseIdentifier();
    juce::var parseFunctionDefinition (juce::Identifier& functionName);
    Expression* binary (ExpPtr& lhs, ExpPtr& rhs, ScriptTokens::Type op);

    OvraSpecialData* specialData;
    JavascriptNamespace* currentNamespace;
    juce::Identifier currentCallbackName;
    InlineFunction::Object* currentInlineFunction = nullptr;
    /** Set by an `x in collection` expression; taken by the for statement that parsed it. */
    juce::Identifier currentIterator;

    /** Loop variables of the enclosing `for ... in` loops, innermost last, so an inner loop's body
        still reaches the outer loops' elements. */
    juce::Array<std::pair<juce::Identifier, LoopStatement*>> iteratorStack;
    int nestingDepth = 0;
};

} // namespace ovra
