#include "jit/parser/BlockParser.h"

#include "jit/compiler/BaseCompiler.h"
#include "jit/scopes/BaseScope.h"

namespace tumo
{
namespace jit
{

BlockParser::BlockParser (BaseCompiler* c, CharPtr codeStart, CharPtr programStart, int codeLength)
    : ParserHelpers::TokenIterator (programStart, codeStart),
      compiler (c),
      currentSymbol (QualifiedId::null(), TypeDesc (Types::Void)),
      length (codeLength)
{
}

NamespaceHandler& BlockParser::getNamespaceHandler() const
{
    auto* c = compiler.get();

    if (c == nullptr)
        location.throwError ("No compiler");

    return c->namespaceHandler;
}

bool BlockParser::matchIfType()
{
    TypeParser tp (*this, getNamespaceHandler());

    if (! tp.parseType())
        return false;

    currentType = tp.currentType;
    return true;
}

TypedSymbol BlockParser::matchSymbol (NamespaceHandler::SymbolType kind)
{
    SymbolParser sp (*this, getNamespaceHandler());
    currentSymbol = sp.parseNewSymbol (kind);
    return currentSymbol;
}

TypedSymbol BlockParser::matchExistingSymbol()
{
    auto& handler = getNamespaceHandler();
    SymbolParser sp (*this, handler);
    sp.parseExistingId();
    currentSymbol = TypedSymbol (sp.parsedId, handler.getVariableType (sp.parsedId));
    return currentSymbol;
}

juce::Array<TemplateParameter> BlockParser::parseTemplateParameters()
{
    juce::Array<TemplateParameter> parameters;
    match (JitTokens::lessThan);

    while (! is (JitTokens::greaterThan))
    {
        if (is (JitTokens::literal))
        {
            const auto v = parseLiteral();

            if (v.getType() != Types::Integer)
                location.throwError ("Can't use non-integers as template argument");

            parameters.add (TemplateParameter (v.toInt()));
        }
        else
        {
            TypeParser tp (*this, getNamespaceHandler());

            if (! tp.parseType())
                location.throwError (juce::String ("Invalid template parameter: ") + JitTokens::getTokenText (currentTokenType));

            currentType = tp.currentType;
            parameters.add (TemplateParameter (currentType));
        }

        matchIf (JitTokens::comma);
    }

    match (JitTokens::greaterThan);
    return parameters;
}

SyntaxTree::Ptr ClassLevelParser::parseStatementList()
{
    SyntaxTree::Ptr tree = new SyntaxTree (location, getNamespaceHandler().getCurrentNamespaceId());

    while (! is (JitTokens::eof))
        tree->addStatement (parseStatement());

    finaliseSyntaxTree (tree.get());
    return tree;
}

Operations::Statement::Ptr ClassLevelParser::parseStatement()
{
    location.throwError ("Can't parse statement");
}

} // namespace jit
} // namespace tumo
