#include "jit/parser/BlockParser.h"

#include "jit/compiler/BaseCompiler.h"
#include "jit/scopes/BaseScope.h"
#include "jit/syntax/FunctionNode.h"
#include "jit/syntax/NodeHelpers.h"
#include "jit/syntax/Nodes.h"
#include "jit/types/CachedCast.h"
#include "jit/types/StructType.h"
#include "jit/types/VariadicTypeBase.h"

#include <utility>

namespace tumo
{
namespace jit
{

BlockParser::BlockParser (BaseCompiler* c, CharPtr codeStart, CharPtr programStart, int codeLength)
    : ParserHelpers::TokenIterator (programStart, codeStart),
      compiler (c),
      currentSymbol (QualifiedId::null(), TypeDesc (Types::Void)),
      length (codeLength),
      handlerOfCompiler (c != nullptr ? &c->namespaceHandler : nullptr)
{
}

void BlockParser::throwNoCompiler() const
{
    location.throwError ("No compiler");
}

bool BlockParser::matchIfType()
{
    auto& handler = getNamespaceHandler();
    trialName.symbol = nullptr;

    // Only these tokens can start a type; for any other the trial parse fails at once, so it is
    // not worth the copy of the lexer state.
    switch (currentTokenType)
    {
        case JitTokens::const_:
        case JitTokens::identifier:
        case JitTokens::float_:
        case JitTokens::int_:
        case JitTokens::double_:
        case JitTokens::block_:
        case JitTokens::void_:
        case JitTokens::auto_:
        case JitTokens::span_:
        case JitTokens::dyn_:
        case JitTokens::wrap_:
            break;
        default:
            return false;
    }

    // A native type keyword, the most common start of a type, is the whole type but for a "&"
    // after it: read as the type parser reads it, without setting one up.
    Types::ID nativeType;

    if (TypeParser::getNativeType (currentTokenType, nativeType))
    {
        skip();
        currentType = TypeDesc (nativeType);
        currentType.isConst = false;
        currentType.isRef = matchIf (JitTokens::bitwiseAnd);
        return true;
    }

    const auto start = location.location;
    const bool startsWithName = currentTokenType == JitTokens::identifier;

    if (startsWithName && isVariableNameWithoutType (handler))
        return false;

    TypeParser tp (*this, handler);

    if (! tp.parseType())
    {
        if (startsWithName && tp.getResolvedSymbol() != nullptr)
            trialName = { start, std::move (tp.parsedId), tp.getResolvedSymbol() };

        return false;
    }

    currentType = tp.currentType;
    return true;
}

bool BlockParser::isVariableNameWithoutType (NamespaceHandler& handler)
{
    // Only a plain operator may follow: then the token after the name is no "::", no type
    // keyword, and reading it can fail with nothing that the expression parser's read of it
    // would not fail with at the same place.
    switch (getByteAfterToken())
    {
        case ';': case ',': case '(': case ')': case '{': case '}': case '[': case ']': case '?':
        case '=': case '!': case '+': case '-': case '*': case '%': case '^': case '&': case '|':
        case '<': case '>':
            break;
        default:
            return false;
    }

    // The type parser's answer for a single name: not a type when it resolves to a symbol that
    // is no alias of a type and names no complex type. Any other outcome (an error too) is left
    // to the full trial, which reads it again.
    if (handler.hasVariadicTypes())
        return false;

    QualifiedId id;
    const NamespaceHandler::Symbol* found = nullptr;

    if (handler.resolveName (getCurrentIdentifier(), id, true, found).failed() || found == nullptr || ! id.isValid())
        return false;

    if (found->symbolType == NamespaceHandler::Struct || found->symbolType == NamespaceHandler::UsingAlias)
        return false;

    if (handler.getComplexTypeOfResolvedId (id) != nullptr)
        return false;

    trialName = { location.location, std::move (id), found };
    return true;
}

TypedSymbol BlockParser::matchSymbol (NamespaceHandler::SymbolType kind, bool* added)
{
    SymbolParser sp (*this, getNamespaceHandler());
    currentSymbol = sp.parseNewSymbol (kind, added);
    return currentSymbol;
}

const TypedSymbol& BlockParser::matchExistingSymbol()
{
    auto& handler = getNamespaceHandler();
    const NamespaceHandler::Symbol* found = nullptr;
    QualifiedId id;

    if (trialName.symbol != nullptr && trialName.start == location.location && is (JitTokens::identifier))
    {
        // As the trial read it: a single name, so no "::" follows.
        parseIdentifier();
        id = std::move (trialName.id);
        found = trialName.symbol;
    }
    else
    {
        auto first = parseIdentifier();

        if (is (JitTokens::doubleColon))
        {
            SymbolParser sp (*this, handler);
            sp.parseExistingIdFrom (std::move (first));
            id = std::move (sp.parsedId);
            found = sp.resolvedSymbol;
        }
        else
        {
            // A single name, as most are: resolved here, without a symbol parser's state to
            // set up and clear for each.
            const auto r = handler.resolveName (first, id, false, found);

            if (r.failed())
                location.throwError (r.getErrorMessage());
        }
    }

    trialName.symbol = nullptr;

    // The symbol the name resolved to holds the type and the kind: no second look-up. The type
    // goes straight into the current symbol, which every reference copies anyway.
    auto& type = currentSymbol.typeInfo;
    currentSymbolKind = NamespaceHandler::numSymbolTypes;

    if (found != nullptr)
    {
        currentSymbolKind = found->symbolType;

        if (currentSymbolKind == NamespaceHandler::Variable || currentSymbolKind == NamespaceHandler::Constant
            || currentSymbolKind == NamespaceHandler::Function)
            type = found->type;
        else
            type = TypeDesc();
    }
    else
    {
        type = handler.getVariableType (id);
    }

    currentSymbol.id = std::move (id);
    currentSymbol.resolved = type.type != Types::Dynamic;
    currentSymbol.constExprValue = TypedValue();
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

void BlockParser::checkNewDefinition (const QualifiedId& id)
{
    if (! definedIds.insert (id))
        location.throwError ("Duplicate definition of " + id.getIdentifier().toString());
}

bool BlockParser::DefinedIds::insert (const QualifiedId& id)
{
    for (int i = 0; i < numUsed; ++i)
        if (listed[i] == id)
            return false;

    if (numUsed < numListed)
    {
        listed[numUsed++] = id;
        return true;
    }

    const auto& namespaces = id.getNamespaces();
    const void* lastNamespace = namespaces.isEmpty() ? nullptr : namespaces.getLast().getText();
    return hashed.findOrAdd (id.getIdentifier().getText(), lastNamespace, [&] (const QualifiedId& d) { return d == id; }, id) == nullptr;
}

BlockParser::DefinedSignatures::Argument BlockParser::DefinedSignatures::Argument::of (const TypeDesc& t)
{
    // As the type's text tells types apart: a complex type by its name (a reference to one
    // reads the same), a native one by its id, where every id outside the table but "any" reads
    // "unknown".
    Argument a;
    a.isConst = t.isConst;

    if (t.complexType != nullptr)
    {
        a.complexName = t.complexType->getDisplayName();
        return a;
    }

    a.type = Types::Helpers::isNativeType (t.type) || t.type == Types::Dynamic ? static_cast<int> (t.type) : -1;
    a.isRef = t.isRef;
    return a;
}

bool BlockParser::DefinedSignatures::Argument::operator== (const Argument& other) const
{
    return type == other.type && isConst == other.isConst && isRef == other.isRef && complexName == other.complexName;
}

bool BlockParser::DefinedSignatures::insert (const QualifiedId& id, const juce::Array<TypedSymbol>& parameters)
{
    // The new one's arguments go on the list first; a duplicate takes them off again.
    const auto first = arguments.size();

    for (const auto& p : parameters)
        arguments.push_back (Argument::of (p.typeInfo));

    const auto num = arguments.size() - first;
    const void* key = id.getIdentifier().getCharPointer().getAddress();

    const auto sameSignature = [&] (size_t index) {
        const auto& other = signatures[index];

        if (other.numArguments != num || ! (other.id == id))
            return false;

        for (size_t i = 0; i < num; ++i)
            if (! (arguments[other.firstArgument + i] == arguments[first + i]))
                return false;

        return true;
    };

    if (byName.find (key, nullptr, sameSignature) != nullptr)
    {
        arguments.resize (first);
        return false;
    }

    byName.add (key, nullptr, signatures.size());
    signatures.push_back ({ id, first, num });
    return true;
}

void BlockParser::checkChainLength (int numOperators)
{
    // A chain of one level makes a tree as deep as it is long, which the passes walk
    // recursively: it counts against the same limit as nested levels.
    if (nestingDepth + numOperators > maxNestingDepth)
        location.throwError ("Nesting too deep");
}

BlockParser::DepthGuard::DepthGuard (BlockParser& p, int levels) : parser (p), numLevels (levels)
{
    if (parser.nestingDepth + levels > maxNestingDepth)
        parser.location.throwError ("Nesting too deep");

    parser.nestingDepth += levels;
}

namespace BlockParserHelpers
{

template <typename T>
struct ScopedRestore
{
    ScopedRestore (T& v) : ref (v), old (v) {}
    ~ScopedRestore() { ref = old; }

    T& ref;
    T old;
};

// How tightly a binary operator binds; notBinary for every other token.
enum BinaryLevel
{
    notBinary,
    logicalOrLevel,
    logicalAndLevel,
    comparisonLevel,
    sumLevel,
    productLevel
};

struct BinaryLevels
{
    constexpr BinaryLevels()
    {
        for (auto& l : levels)
            l = notBinary;

        levels[JitTokens::logicalOr] = logicalOrLevel;
        levels[JitTokens::logicalAnd] = logicalAndLevel;

        for (auto t : { JitTokens::greaterThan, JitTokens::greaterThanOrEqual, JitTokens::lessThan,
                        JitTokens::lessThanOrEqual, JitTokens::equals, JitTokens::notEquals })
            levels[t] = comparisonLevel;

        levels[JitTokens::plus] = levels[JitTokens::minus] = sumLevel;
        levels[JitTokens::times] = levels[JitTokens::divide] = levels[JitTokens::modulo] = productLevel;
    }

    unsigned char levels[JitTokens::numTokenTypes] {};
};

constexpr BinaryLevels binaryLevels;

// The comparisons have no nesting level of their own.
constexpr int numCountedBinaryLevels = 4;

int binaryLevelOf (TokenType t)
{
    return binaryLevels.levels[t];
}
} // namespace BlockParserHelpers

using namespace Operations;
using BlockParserHelpers::ScopedRestore;

// Statement lists ----------------------------------------------------------------------------

SyntaxTree::Ptr BlockParser::parseStatementList()
{
    DepthGuard dg (*this);
    auto& handler = getNamespaceHandler();

    const bool opened = matchIf (JitTokens::openBrace);

    SyntaxTree::Ptr tree = new SyntaxTree (location, handler.getCurrentNamespaceId());
    tree->parentScopeStatement = currentScopeStatement;

    ScopedRestore<juce::WeakReference<ScopeStatementBase>> restore (currentScopeStatement);
    currentScopeStatement = tree.get();

    // Aliases may also end the list: a statement is read only when one starts here.
    const auto skipAliases = [this]() {
        while (matchIf (JitTokens::using_))
            parseUsingAlias();
    };

    while (! is (JitTokens::eof) && ! is (JitTokens::closeBrace))
    {
        skipAliases();

        if (is (JitTokens::eof) || is (JitTokens::closeBrace))
            break;

        tree->addStatement (parseStatement());
        skipAliases();
    }

    // A list that did not open with a brace (the program itself) ends only at the end of the
    // text: a "}" there closes nothing.
    if (! opened && is (JitTokens::closeBrace))
        location.throwError ("Can't parse statement");

    // An opened list must be closed: a text that ends inside it is refused.
    if (opened)
        match (JitTokens::closeBrace);
    finaliseSyntaxTree (tree.get());
    return tree;
}

QualifiedId BlockParser::makeAnonymousScopeId (const QualifiedId& parent)
{
    // Two blocks or loops side by side on one line would otherwise share one namespace: the
    // second would see the first one's names as its own (a duplicate definition, or a register
    // of the other's type).
    const auto id = location.createAnonymousScopeId (parent);
    auto unique = id;

    for (int n = 2; getNamespaceHandler().getNamespace (unique) != nullptr; ++n)
        unique = parent.getChildId (id.getIdentifier().toString() + "_" + juce::String (n));

    return unique;
}

BlockParser::StatementPtr BlockParser::parseStatementBlock()
{
    DepthGuard dg (*this);
    auto& handler = getNamespaceHandler();

    const auto parentId = currentScopeStatement != nullptr ? currentScopeStatement->scopeId : QualifiedId();
    const auto nsId = handler.getCurrentNamespaceId();
    const auto blockId = parentId == nsId ? makeAnonymousScopeId (parentId) : nsId;

    NamespaceHandler::NamespaceScope ns (handler);
    handler.setCurrentNamespace (blockId);

    juce::ReferenceCountedObjectPtr<StatementBlock> block = new StatementBlock (location, blockId);
    block->parentScopeStatement = currentScopeStatement;

    ScopedRestore<juce::WeakReference<ScopeStatementBase>> restore (currentScopeStatement);
    currentScopeStatement = block.get();

    while (! is (JitTokens::eof) && ! is (JitTokens::closeBrace))
    {
        while (matchIf (JitTokens::using_))
            parseUsingAlias();

        if (is (JitTokens::eof) || is (JitTokens::closeBrace))
            break;

        block->addStatement (parseStatement());
    }

    match (JitTokens::closeBrace);
    return block.get();
}

// Statements and declarations ----------------------------------------------------------------

BlockParser::StatementPtr BlockParser::matchSemicolonAndReturn (StatementPtr s)
{
    match (JitTokens::semicolon);
    return s;
}

BlockParser::StatementPtr BlockParser::parseIfStatement()
{
    DepthGuard dg (*this);
    const auto ifLocation = location;

    match (JitTokens::openParen);
    auto condition = parseNot();
    match (JitTokens::closeParen);

    auto trueBranch = parseStatement();
    StatementPtr falseBranch;

    if (matchIf (JitTokens::else_))
        falseBranch = parseStatement();

    return new IfStatement (ifLocation, condition, trueBranch, falseBranch);
}

BlockParser::StatementPtr BlockParser::parseLoopStatement()
{
    DepthGuard dg (*this);
    auto& handler = getNamespaceHandler();
    const auto loopLocation = location;

    match (JitTokens::openParen);

    if (! matchIfType())
        throwTypeExpected();

    const auto iteratorType = currentType;
    const auto name = parseIdentifier();
    match (JitTokens::colon);
    auto target = parseExpression();
    match (JitTokens::closeParen);

    const auto scopeId = makeAnonymousScopeId (handler.getCurrentNamespaceId());
    const TypedSymbol iterator (scopeId.getChildId (name), iteratorType);

    NamespaceHandler::NamespaceScope ns (handler);
    handler.setCurrentNamespace (scopeId);
    handler.addSymbol (iterator.id, iterator.typeInfo, NamespaceHandler::Variable);
    auto body = parseBlockOrStatement();

    return new Loop (loopLocation, iterator, target, body);
}

BlockParser::StatementPtr BlockParser::parseBlockOrStatement()
{
    if (matchIf (JitTokens::openBrace))
        return parseStatementBlock();

    StatementPtr block = new StatementBlock (location, getNamespaceHandler().getCurrentNamespaceId());
    block->addStatement (parseStatement());
    return block;
}

BlockParser::StatementPtr BlockParser::parseVariableDefinition()
{
    auto& handler = getNamespaceHandler();
    SymbolParser sp (*this, handler);
    const auto s = sp.parseNewSymbol (NamespaceHandler::Unknown);
    currentSymbol = s;

    if (! s.typeInfo.isComplexType() && s.typeInfo.type == Types::Void)
        location.throwError ("Can't define a void variable");

    checkNewDefinition (s.id);

    ExprPtr target = new VariableReference (location, s);
    match (JitTokens::assign);
    auto value = parseExpression();

    // Registered only now: the value cannot name the variable it defines.
    handler.addSymbol (s.id, s.typeInfo, NamespaceHandler::Variable);
    return new Assignment (location, target, JitTokens::assign, value, true);
}

BlockParser::StatementPtr BlockParser::parseAssignment()
{
    auto left = parseExpression();

    static const std::pair<TokenType, TokenType> operators[] = {
        { JitTokens::assign, JitTokens::assign },   { JitTokens::plusEquals, JitTokens::plus },
        { JitTokens::minusEquals, JitTokens::minus }, { JitTokens::timesEquals, JitTokens::times },
        { JitTokens::divideEquals, JitTokens::divide }, { JitTokens::moduloEquals, JitTokens::modulo }
    };

    for (const auto& [token, op] : operators)
    {
        if (is (token))
        {
            skip();
            auto right = parseExpression();
            return new Assignment (location, left, op, right, false);
        }
    }

    return left.get();
}

BlockParser::StatementPtr BlockParser::parseComplexTypeDefinition()
{
    auto& handler = getNamespaceHandler();
    const auto type = currentType;
    juce::Array<QualifiedId> ids;

    for (;;)
    {
        ids.add (handler.getCurrentNamespaceId().getChildId (parseIdentifier()));
        checkNewDefinition (ids.getLast());

        if (! matchIf (JitTokens::comma))
            break;

        if (! is (JitTokens::identifier))
            match (JitTokens::identifier);
    }

    juce::ReferenceCountedObjectPtr<ComplexTypeDefinition> definition = new ComplexTypeDefinition (location, ids, type);

    for (const auto& id : ids)
        handler.addSymbol (id, type, NamespaceHandler::Variable);

    if (matchIf (JitTokens::assign))
    {
        if (is (JitTokens::openBrace))
            definition->initValues = parseInitialiserList();
        else
            definition->addStatement (parseExpression().get());
    }

    match (JitTokens::semicolon);
    return definition.get();
}

InitialiserList::Ptr BlockParser::parseInitialiserList()
{
    DepthGuard dg (*this);
    match (JitTokens::openBrace);
    InitialiserList::Ptr list = new InitialiserList();

    for (;;)
    {
        if (is (JitTokens::openBrace))
            list->addChildList (*parseInitialiserList());
        else
            list->addImmediateValue (parseConstExpression());

        if (! matchIf (JitTokens::comma))
            break;
    }

    match (JitTokens::closeBrace);
    return list;
}

TypedValue BlockParser::parseConstExpression()
{
    auto* c = compiler.get();

    if (c == nullptr)
        location.throwError ("No compiler");

    auto& handler = getNamespaceHandler();
    auto expression = parseExpression();

    SyntaxTree::Ptr tree = new SyntaxTree (location, location.createAnonymousScopeId (handler.getCurrentNamespaceId()));
    tree->addStatement (expression.get());

    struct PassRestore
    {
        ~PassRestore() { c->setCurrentPass (previous); }
        BaseCompiler* c;
        BaseCompiler::Pass previous;
    } passRestore { c, c->getCurrentPass() };

    c->setCurrentPass (BaseCompiler::AllocatingData);
    c->executePass (BaseCompiler::AllocatingData, scope.get(), tree.get());

    {
        BaseCompiler::ScopedPassSwitcher stage1 (c, BaseCompiler::OptimizationStage1);
        c->optimize (tree->getChildPointer (0), scope.get(), false);

        BaseCompiler::ScopedPassSwitcher resolving (c, BaseCompiler::ResolvingSymbols);
        c->executePass (BaseCompiler::ResolvingSymbols, scope.get(), tree.get());

        BaseCompiler::ScopedPassSwitcher stage2 (c, BaseCompiler::OptimizationStage2);
        c->optimize (tree->getChildPointer (0), scope.get(), false);
    }

    auto* result = dynamic_cast<Expression*> (tree->getChildPointer (0));

    if (result == nullptr || ! result->isConstExpr())
        location.throwError ("Can't assign static constant to a dynamic expression");

    return result->getConstExprValue();
}

void BlockParser::parseUsingAlias()
{
    auto& handler = getNamespaceHandler();

    if (matchIf (JitTokens::namespace_))
    {
        auto id = handler.getRootNamespaceId().getChildId (parseIdentifier());

        while (matchIf (JitTokens::doubleColon))
        {
            if (! is (JitTokens::identifier))
                match (JitTokens::identifier);

            id = id.getChildId (parseIdentifier());
        }

        const auto r = handler.addUsedNamespace (id);

        if (r.failed())
            location.throwError (r.getErrorMessage());

        match (JitTokens::semicolon);
        return;
    }

    const auto alias = matchSymbol (NamespaceHandler::UsingAlias);
    match (JitTokens::assign);

    if (! matchIfType())
        location.throwError ("Expected type");

    if (auto* ct = currentType.complexType.get())
        ct->aliasId = alias.id;

    match (JitTokens::semicolon);
    handler.setTypeInfo (alias.id, NamespaceHandler::UsingAlias, currentType);
}

BlockParser::StatementPtr BlockParser::parseStruct()
{
    DepthGuard dg (*this);
    auto& handler = getNamespaceHandler();
    const auto structLocation = location;
    SymbolParser sp (*this, handler);
    sp.parseNewId();
    const auto id = sp.parsedId;

    ComplexType::Ptr type = new StructType (id);
    handler.addSymbol (id, TypeDesc (Types::Pointer, false, true), NamespaceHandler::Struct);
    type = handler.registerComplexType (type);

    // The struct's name is a type from here on: variables of it are objects of the struct.
    handler.setTypeInfo (id, NamespaceHandler::Struct, TypeDesc (type));

    NamespaceHandler::NamespaceScope ns (handler);
    handler.setCurrentNamespace (id);
    auto body = parseStatementList();
    match (JitTokens::semicolon);

    return new ClassStatement (structLocation, type, body.get());
}

BlockParser::StatementPtr BlockParser::parseVariableOrFunction()
{
    // A single name with "(" right after it defines a function: registered as one at once, not
    // as a variable whose kind a second look-up changes. A name defined before keeps what it
    // is, so that one still goes through the change.
    const bool definesFunction = is (JitTokens::identifier) && getByteAfterToken() == '(';
    bool added = false;
    const auto s = matchSymbol (definesFunction ? NamespaceHandler::Function : NamespaceHandler::Variable, &added);

    if (matchIf (JitTokens::openParen))
    {
        if (! (definesFunction && added) && ! getNamespaceHandler().changeSymbolTypeToFunction (s.id))
            location.throwError ("Can't find function");

        auto f = parseFunction (s);
        matchIf (JitTokens::semicolon);
        return f;
    }

    if (! s.typeInfo.isComplexType() && s.typeInfo.type == Types::Void)
        location.throwError ("Can't define a void variable");

    checkNewDefinition (s.id);

    ExprPtr target = new VariableReference (location, s);
    match (JitTokens::assign);
    const auto literalLocation = location;
    ExprPtr value = new Immediate (literalLocation, parseLiteral());
    match (JitTokens::semicolon);
    return new Assignment (location, target, JitTokens::assign, value, true);
}

BlockParser::StatementPtr BlockParser::parseFunction (const TypedSymbol& s)
{
    auto& handler = getNamespaceHandler();
    juce::ReferenceCountedObjectPtr<Function> f = new Function (location, s);
    f->data.id = s.id;
    f->data.returnType = currentType;
    f->data.objectPointer = nullptr;

    {
        NamespaceHandler::NamespaceScope ns (handler);
        handler.setCurrentNamespace (s.id);

        while (! is (JitTokens::closeParen) && ! is (JitTokens::eof))
        {
            if (! matchIfType())
                throwTypeExpected();

            SymbolParser sp (*this, handler);
            sp.parseNewId();
            TypedSymbol parameter (sp.parsedId, currentType);

            if (! NodeHelpers::isSet (parameter.typeInfo))
                location.throwError ("Can't resolve symbol type");

            if (f->parameters.contains (parameter.id.getIdentifier()))
                location.throwError ("Duplicate parameter " + parameter.id.getIdentifier().toString());

            handler.addSymbol (parameter.id, parameter.typeInfo, NamespaceHandler::Variable);
            currentSymbol = parameter;
            f->parameters.add (parameter.id.getIdentifier());
            f->data.args.add (std::move (parameter));
            matchIf (JitTokens::comma);
        }
    }

    handler.addSymbol (s.id, s.typeInfo, NamespaceHandler::Function);
    match (JitTokens::closeParen);

    // Overloads differ in their parameter types; a second function with the same ones is a
    // duplicate.
    if (! definedSignatures.insert (s.id, f->data.args))
        location.throwError ("Duplicate function " + s.id.getIdentifier().toString());

    if (! is (JitTokens::openBrace))
        match (JitTokens::openBrace);

    f->code = location.location;

    // The body is parsed in its own pass; here its braces are only counted.
    skipBlock();

    f->codeLength = static_cast<int> (location.location.getAddress() - f->code.getAddress());
    return f.get();
}

void BlockParser::parseStaticConstant()
{
    auto& handler = getNamespaceHandler();
    const auto s = matchSymbol (NamespaceHandler::Constant);
    match (JitTokens::assign);
    const auto value = parseConstExpression();
    handler.setConstantValue (s.id, value);
    match (JitTokens::semicolon);
}

// Expressions --------------------------------------------------------------------------------

BlockParser::ExprPtr BlockParser::parseExpression()
{
    DepthGuard dg (*this);
    ExprPtr condition;

    {
        // The "!" level counts only while the condition is read: the values of a ternary start
        // again from this level.
        DepthGuard notLevel (*this);

        // Most conditions start with no "!": straight to the operators.
        condition = is (JitTokens::logicalNot) ? parseNotOperand() : parseBinaryOperators();
    }

    if (! matchIf (JitTokens::question))
        return condition;

    auto trueValue = parseExpression();
    match (JitTokens::colon);
    auto falseValue = parseExpression();
    return new TernaryOp (location, condition, trueValue, falseValue);
}

BlockParser::ExprPtr BlockParser::parseNot()
{
    DepthGuard dg (*this);
    return parseNotOperand();
}

BlockParser::ExprPtr BlockParser::parseNotOperand()
{
    // "!" takes a whole chain of binary operators: !a && b is !(a && b).
    if (matchIf (JitTokens::logicalNot))
    {
        auto operand = parseBinaryOperators();
        return new LogicalNot (location, operand);
    }

    return parseBinaryOperators();
}

BlockParser::ExprPtr BlockParser::parseBinaryOperators()
{
    // One loop reads all levels, but they count against the nesting limit as four levels
    // entered in turn: "||", "&&" (the comparisons count with it), "+ -", "* / %".
    DepthGuard dg (*this, BlockParserHelpers::numCountedBinaryLevels);
    auto first = parseOperand();

    if (BlockParserHelpers::binaryLevelOf (currentTokenType) == BlockParserHelpers::notBinary)
        return first;

    return parseOperatorsFrom (BlockParserHelpers::logicalOrLevel, std::move (first));
}

BlockParser::ExprPtr BlockParser::parseOperatorsFrom (int minLevel, ExprPtr left)
{
    using namespace BlockParserHelpers;

    // Precedence climbing: the operators of a level at least minLevel group to the left; the
    // right operand of one takes every operator that binds more tightly. The levels taken by
    // one loop never rise again, so one counter holds the chain length of the current level.
    int chainLevel = notBinary;
    int chainLength = 0;

    for (;;)
    {
        const int level = binaryLevelOf (currentTokenType);

        // A comparison takes one right operand: a second one ends the chain (x > 1 == a leaves
        // "==" to the caller).
        if (level < minLevel || (level == comparisonLevel && chainLevel == comparisonLevel))
            return left;

        chainLength = level == chainLevel ? chainLength + 1 : 1;
        chainLevel = level;
        const auto op = currentTokenType;

        // The chain of a level counts from that level's own depth: nestingDepth stands at the
        // product level throughout. "+ - * / %" are counted at the operator, "|| &&" after it.
        const int ownDepth = level == logicalOrLevel ? 1 : level <= comparisonLevel ? 2 : level - 1;
        const int numCounted = chainLength + ownDepth - numCountedBinaryLevels;

        if (level >= sumLevel)
            checkChainLength (numCounted);

        skip();

        if (level == logicalOrLevel || level == logicalAndLevel)
            checkChainLength (numCounted);

        auto right = parseOperand();

        if (binaryLevelOf (currentTokenType) > level)
            right = parseOperatorsFrom (level + 1, std::move (right));

        if (level == comparisonLevel)
            left = new Compare (location, std::move (left), std::move (right), op);
        else
            left = new BinaryOp (location, std::move (left), std::move (right), op);

        // Only a second comparison stops a right operand before a tighter operator: it ends
        // every level below it too.
        if (binaryLevelOf (currentTokenType) > level)
            return left;
    }
}

BlockParser::ExprPtr BlockParser::parseCastOrParenthesis()
{
    if (! is (JitTokens::openParen))
        return parseTerm();

    DepthGuard dg (*this);
    skip();

    if (matchIfType())
    {
        const auto target = currentType;

        if (target.isComplexType())
            location.throwError ("Can't cast to " + target.toString());

        match (JitTokens::closeParen);
        auto operand = parseCastOrParenthesis();
        return new Cast (location, operand, target.type);
    }

    auto inner = parseExpression();
    match (JitTokens::closeParen);
    return inner;
}

BlockParser::ExprPtr BlockParser::parseTerm()
{
    // This level and the cast-or-parenthesis one above it, entered at one place.
    DepthGuard dg (*this, 2);

    if (is (JitTokens::identifier))
    {
        auto e = parseReference (true);

        // What may follow a name counts one level deeper, even where nothing follows.
        if (is (JitTokens::dot) || is (JitTokens::openBracket) || is (JitTokens::openParen) || is (JitTokens::lessThan))
            e = parseDotOperator (std::move (e));
        else if (nestingDepth >= maxNestingDepth)
            location.throwError ("Nesting too deep");

        if (is (JitTokens::plusplus) || is (JitTokens::minusminus))
        {
            const auto isDecrement = is (JitTokens::minusminus);
            skip();
            return new Increment (location, e, false, isDecrement);
        }

        return e;
    }

    if (is (JitTokens::literal))
        return parseImmediate (false);

    if (is (JitTokens::minus) || is (JitTokens::plusplus) || is (JitTokens::minusminus))
        return parseUnary();

    if (is (JitTokens::true_) || is (JitTokens::false_))
    {
        const auto value = is (JitTokens::true_) ? 1 : 0;
        skip();
        return new Immediate (location, TypedValue (value));
    }

    if (is (JitTokens::logicalNot))
        return parseNot();

    location.throwError ("Parsing error");
}

BlockParser::ExprPtr BlockParser::parseUnary()
{
    if (is (JitTokens::plusplus) || is (JitTokens::minusminus))
    {
        const auto isDecrement = is (JitTokens::minusminus);
        skip();
        auto target = parseReference (true);
        return new Increment (location, target, true, isDecrement);
    }

    match (JitTokens::minus);

    if (is (JitTokens::literal))
        return parseImmediate (true);

    auto operand = parseReference (true);
    return new Negation (location, operand);
}

BlockParser::ExprPtr BlockParser::parseDotOperator (ExprPtr e)
{
    // Members, then subscripts or calls, as often as they follow each other. Every round after
    // the first counts one level deeper, from where it starts, as a nested rule would.
    DepthGuard dg (*this);

    struct ExtraLevels
    {
        ~ExtraLevels() { parser.nestingDepth -= count; }

        BlockParser& parser;
        int count = 0;
    } extraLevels { *this };

    for (;;)
    {
        while (matchIf (JitTokens::dot))
        {
            auto member = parseReference (false);
            e = new DotOperator (location, e, member);
        }

        if (is (JitTokens::openBracket))
        {
            while (matchIf (JitTokens::openBracket))
            {
                auto index = parseExpression();
                match (JitTokens::closeBracket);
                e = new Subscript (location, e, index);
            }
        }
        else if (! parseCall (e))
        {
            return e;
        }

        if (nestingDepth >= maxNestingDepth)
            location.throwError ("Nesting too deep");

        ++nestingDepth;
        ++extraLevels.count;
    }
}

bool BlockParser::parseCall (ExprPtr& e)
{
    // Most references are no call: spare them the copy of the symbol.
    if (! is (JitTokens::openParen) && ! is (JitTokens::lessThan))
        return false;

    auto& handler = getNamespaceHandler();
    auto callSymbol = currentSymbol;
    juce::Array<TemplateParameter> templateParameters;
    bool called = false;

    if (auto* dot = cachedCast<DotOperator> (e.get()))
        if (auto* object = dot->getSubExpr (0))
            if (dynamic_cast<VariadicTypeBase*> (object->getTypeInfo().complexType.get()) != nullptr && is (JitTokens::lessThan))
                templateParameters = parseTemplateParameters();

    while (matchIf (JitTokens::openParen))
    {
        const auto callLocation = location;
        ExprPtr objectExpression;

        if (auto* dot = cachedCast<DotOperator> (e.get()))
        {
            objectExpression = dot->getSubExpr (0);

            if (auto* ss = cachedCast<SymbolStatement> (objectExpression.get()))
            {
                const auto objectId = ss->getSymbol().id;

                if (handler.isStaticFunctionClass (objectId))
                {
                    callSymbol = TypedSymbol (objectId.getChildId (callSymbol.id.getIdentifier()), callSymbol.typeInfo);
                    callSymbol.resolved = false;
                    objectExpression = nullptr;
                }
            }
        }

        juce::ReferenceCountedObjectPtr<FunctionCall> call = new FunctionCall (callLocation, objectExpression, callSymbol, templateParameters);

        while (! is (JitTokens::closeParen))
        {
            if (is (JitTokens::eof))
                match (JitTokens::closeParen);

            call->addStatement (parseExpression().get());
            matchIf (JitTokens::comma);
        }

        skip();
        e = call.get();
        called = true;
    }

    return called;
}

BlockParser::ExprPtr BlockParser::parseReference (bool mustExist)
{
    if (! is (JitTokens::identifier))
        match (JitTokens::identifier);

    if (mustExist)
    {
        matchExistingSymbol();

        // A function's name is no value: only a call may follow it.
        if (! is (JitTokens::openParen) && getCurrentSymbolKind() == NamespaceHandler::Function)
            location.throwError ("Can't use function " + currentSymbol.id.getIdentifier().toString() + " as a value");
    }
    else
    {
        currentType = TypeDesc();
        currentSymbol = TypedSymbol (QualifiedId().getChildId (parseIdentifier()), TypeDesc());
    }

    // Only a call reads the symbol again (after members and subscripts, which may lead to
    // one); otherwise the next name overwrites it, so the reference takes it over instead of
    // a copy that takes and later drops references to its names.
    const bool symbolReadAgain = is (JitTokens::openParen) || is (JitTokens::lessThan) || is (JitTokens::dot)
                                 || is (JitTokens::openBracket);
    auto* reference = symbolReadAgain ? new VariableReference (location, currentSymbol)
                                      : new VariableReference (location, std::move (currentSymbol));

    // The kind of the symbol the name resolved to; a name that resolved to nothing may still be
    // declared later, so only an existing symbol's kind is kept.
    const auto kind = mustExist ? currentSymbolKind : NamespaceHandler::numSymbolTypes;
    reference->namesNoConstant = kind != NamespaceHandler::numSymbolTypes && kind != NamespaceHandler::Unknown
                                 && kind != NamespaceHandler::Constant;
    return reference;
}

NamespaceHandler::SymbolType BlockParser::getCurrentSymbolKind()
{
    if (currentSymbolKind == NamespaceHandler::numSymbolTypes)
        currentSymbolKind = getNamespaceHandler().getSymbolType (currentSymbol.id);

    return currentSymbolKind;
}

BlockParser::ExprPtr BlockParser::parseImmediate (bool negate)
{
    // The minus goes with the literal, so that -2147483648 is an int.
    auto v = parseLiteral (negate);
    return new Immediate (location, v);
}

// The class level ----------------------------------------------------------------------------

BlockParser::StatementPtr NewClassParser::parseStatement()
{
    DepthGuard dg (*this);
    auto& handler = getNamespaceHandler();

    if (matchIf (JitTokens::namespace_))
    {
        const auto name = parseIdentifier();
        NamespaceHandler::NamespaceScope ns (handler, name);
        match (JitTokens::openBrace);

        StatementPtr block = new StatementBlock (location, handler.getCurrentNamespaceId());

        while (! is (JitTokens::eof) && ! is (JitTokens::closeBrace))
            block->addStatement (parseStatement());

        match (JitTokens::closeBrace);
        return block;
    }

    if (matchIf (JitTokens::using_))
    {
        parseUsingAlias();
        return new Noop (location);
    }

    if (matchIf (JitTokens::struct_))
        return parseStruct();

    if (matchIf (JitTokens::static_))
    {
        if (! matchIfType())
            location.throwError ("Expected type");

        if (! currentType.isConst)
            location.throwError ("Can't define non-const static variables");

        parseStaticConstant();
        return new Noop (location);
    }

    if (matchIfType())
        return currentType.isComplexType() ? parseComplexTypeDefinition() : parseVariableOrFunction();

    location.throwError ("Can't parse statement");
}

// Function bodies ----------------------------------------------------------------------------

BlockParser::StatementPtr FunctionParser::parseStatement()
{
    DepthGuard dg (*this);

    if (matchIf (JitTokens::static_))
    {
        match (JitTokens::const_);

        if (! matchIfType())
            location.throwError ("Expected type");

        if (currentType.isComplexType())
            location.throwError ("Can't define static const complex types");

        parseStaticConstant();
        return parseStatement();
    }

    if (matchIf (JitTokens::if_))
        return parseIfStatement();

    if (matchIf (JitTokens::openBrace))
    {
        auto block = parseStatementBlock();
        matchIf (JitTokens::semicolon);
        return block;
    }

    if (matchIf (JitTokens::return_))
    {
        ExprPtr value;

        if (! is (JitTokens::semicolon))
            value = parseExpression();

        return matchSemicolonAndReturn (new ReturnStatement (location, value));
    }

    if (is (JitTokens::break_) || is (JitTokens::continue_))
    {
        const auto isBreak = is (JitTokens::break_);
        skip();
        return matchSemicolonAndReturn (new ControlFlowStatement (location, isBreak));
    }

    if (matchIf (JitTokens::for_))
        return parseLoopStatement();

    if (matchIfType())
    {
        if (currentType.isComplexType())
            return parseComplexTypeDefinition();

        return matchSemicolonAndReturn (parseVariableDefinition());
    }

    return matchSemicolonAndReturn (parseAssignment());
}

void FunctionParser::finaliseSyntaxTree (SyntaxTree* tree)
{
    const auto lastChild = [] (Statement* s) -> Statement* {
        const auto n = s->getNumChildStatements();
        return n > 0 ? s->getChildPointer (n - 1) : nullptr;
    };

    auto* last = lastChild (tree);

    while (cachedCast<StatementBlock> (last) != nullptr)
        last = lastChild (last);

    if (cachedCast<ReturnStatement> (last) != nullptr)
        return;

    if (auto* ifStatement = cachedCast<IfStatement> (last))
    {
        if (ifStatement->getNumChildStatements() < 3)
        {
            if (! returnsVoid)
                ifStatement->location.throwError ("Not all paths return a value");

            tree->addStatement (new ReturnStatement (location, nullptr));
            return;
        }

        for (auto branch : { ifStatement->getTrueBranch(), ifStatement->getFalseBranch() })
        {
            if (branch == nullptr)
                continue;

            const auto hasReturn = branch->forEachRecursive ([] (Statement::Ptr s) {
                return dynamic_cast<ReturnStatement*> (s.get()) != nullptr;
            });

            if (hasReturn)
                continue;

            // A single statement as a branch gets a block around it, so the return follows it.
            if (dynamic_cast<StatementBlock*> (branch.get()) == nullptr)
            {
                const auto index = branch == ifStatement->getTrueBranch() ? 1 : 2;
                Statement::Ptr wrapper = new StatementBlock (branch->location, getNamespaceHandler().getCurrentNamespaceId());
                ifStatement->replaceChildStatement (index, wrapper);
                wrapper->addStatement (branch);
                branch = wrapper;
            }

            branch->addStatement (new ReturnStatement (location, nullptr));
        }

        return;
    }

    tree->addStatement (new ReturnStatement (location, nullptr));
}

} // namespace jit
} // namespace tumo
