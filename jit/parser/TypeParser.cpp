#include "jit/parser/TypeParser.h"

#include "jit/types/DynType.h"
#include "jit/types/SpanType.h"
#include "jit/types/VariadicTypeBase.h"
#include "jit/types/WrapType.h"

namespace tumo
{
namespace jit
{

namespace
{
// Spans and wraps hold at most this many elements.
constexpr int maxContainerSize = 0x100000;

// The expression parser's limit (BlockParser::maxNestingDepth).
constexpr int maxTypeNestingDepth = 256;

struct TypeDepthGuard
{
    TypeDepthGuard (ParserHelpers::TokenIterator& p, int& d) : depth (d)
    {
        if (++depth > maxTypeNestingDepth)
        {
            --depth;
            p.location.throwError ("Nesting too deep");
        }
    }

    ~TypeDepthGuard() { --depth; }
    int& depth;
};
} // namespace

SymbolParser::SymbolParser (ParserHelpers::TokenIterator& parentToUse, NamespaceHandler& handler)
    : parent (parentToUse), namespaceHandler (handler)
{
}

void SymbolParser::readId()
{
    readIdFrom (parent.parseIdentifier());
}

void SymbolParser::readIdFrom (Identifier first)
{
    // A name written with "::" is rooted at the top level; a single name is relative to the
    // current namespace, and is made only when it is needed as written (see makeSingleName).
    if (! parent.is (JitTokens::doubleColon))
    {
        singleName = std::move (first);
        parsedId = {};
        return;
    }

    singleName = {};
    parsedId = {};
    parsedId.push (first);

    while (parent.matchIf (JitTokens::doubleColon))
        parsedId.push (parent.parseIdentifier());
}

void SymbolParser::makeSingleName()
{
    if (singleName.isValid())
    {
        parsedId = namespaceHandler.getCurrentNamespaceChildId (singleName);
        singleName = {};
    }
}

void SymbolParser::resolve (bool allowZeroMatches)
{
    resolvedSymbol = nullptr;

    // Each branch keeps its own result: most names resolve, and a shared result would be made,
    // assigned and dropped for every one of them.
    if (singleName.isValid())
    {
        const auto r = namespaceHandler.resolveName (singleName, parsedId, allowZeroMatches, resolvedSymbol);
        singleName = {};

        if (r.failed())
            parent.location.throwError (r.getErrorMessage());

        return;
    }

    const auto r = namespaceHandler.resolve (parsedId, allowZeroMatches);

    if (r.failed())
        parent.location.throwError (r.getErrorMessage());
}

void SymbolParser::parseExistingId()
{
    readId();
    resolve (false);
}

void SymbolParser::parseExistingIdFrom (Identifier first)
{
    readIdFrom (std::move (first));
    resolve (false);
}

void SymbolParser::parseTypeId()
{
    readId();
    resolve (true);
}

void SymbolParser::parseNewId()
{
    readId();
    makeSingleName();
}

TypedSymbol SymbolParser::parseExistingSymbol (bool needsType)
{
    parseExistingId();
    const auto type = namespaceHandler.getVariableType (parsedId);

    if (needsType && type.type == Types::Dynamic && ! type.isComplexType())
        parent.location.throwError ("Can't resolve symbol type");

    return TypedSymbol (parsedId, type);
}

TypedSymbol SymbolParser::parseNewSymbol (NamespaceHandler::SymbolType kind, bool* added)
{
    const auto type = parent.currentType;
    parseNewId();

    TypedSymbol s (parsedId, type);
    const bool isNew = kind != NamespaceHandler::Unknown && namespaceHandler.addSymbol (parsedId, type, kind);

    if (added != nullptr)
        *added = isNew;

    if (type.type == Types::Dynamic && ! type.isComplexType() && kind != NamespaceHandler::UsingAlias)
        parent.location.throwError ("Can't resolve symbol type");

    return s;
}

TypeParser::TypeParser (ParserHelpers::TokenIterator& parentToUse, NamespaceHandler& handler)
    : parent (parentToUse), namespaceHandler (handler)
{
}

bool TypeParser::readFullType()
{
    TypeDepthGuard guard (parent, nestingDepth);

    const bool isConst = parent.matchIf (JitTokens::const_);

    if (! matchType())
        return false;

    const bool isRef = parent.matchIf (JitTokens::bitwiseAnd);
    currentType.isConst = isConst;
    currentType.isRef = isRef;
    return true;
}

bool TypeParser::parseType()
{
    // The parse runs on the parent's own lexer, so a parse that finds no type reads the token
    // it started at again, instead of every parse working on a copy of the lexer state and
    // the parent taking the copy's state over.
    const auto start = parent.location.location;

    if (! readFullType())
    {
        if (parent.location.location != start)
            parent.rewindTo (start);

        return false;
    }

    // A ">>" of which a list took one half is left to the parent as the text has it.
    if (parent.isCurrentTokenChanged())
        parent.rewindTo (parent.location.location);

    return true;
}

bool TypeParser::matchTypeId()
{
    if (! parent.is (JitTokens::identifier))
        return false;

    SymbolParser sp (parent, namespaceHandler);
    sp.parseTypeId();
    parsedId = std::move (sp.parsedId);
    parsedSymbol = sp.resolvedSymbol;
    return true;
}

bool TypeParser::matchType()
{
    if (matchTypeId())
    {
        const auto t = getAliasTypeOfParsedId();

        if (t.isComplexType() || (t.type != Types::Void && t.type != Types::Dynamic))
        {
            currentType = t;
            return true;
        }
    }

    return matchNativeType() || matchComplexType();
}

TypeDesc TypeParser::getAliasTypeOfParsedId() const
{
    if (parsedSymbol == nullptr)
        return namespaceHandler.getAliasType (parsedId);

    const auto kind = parsedSymbol->symbolType;
    return kind == NamespaceHandler::Struct || kind == NamespaceHandler::UsingAlias ? parsedSymbol->type : TypeDesc();
}

bool TypeParser::getNativeType (TokenType token, Types::ID& type) noexcept
{
    switch (token)
    {
        case JitTokens::float_:  type = Types::Float; return true;
        case JitTokens::int_:    type = Types::Integer; return true;
        case JitTokens::double_: type = Types::Double; return true;
        case JitTokens::block_:  type = Types::Block; return true;
        case JitTokens::void_:   type = Types::Void; return true;
        case JitTokens::auto_:   type = Types::Dynamic; return true;
        default:                 return false;
    }
}

bool TypeParser::matchNativeType()
{
    Types::ID t;

    if (! getNativeType (parent.currentTokenType, t))
    {
        currentType = {};
        return false;
    }

    parent.skip();
    currentType = TypeDesc (t);
    return true;
}

bool TypeParser::matchComplexType()
{
    if (parent.is (JitTokens::span_) || parent.is (JitTokens::dyn_) || parent.is (JitTokens::wrap_))
    {
        const auto name = parent.currentTokenType;
        parent.skip();
        currentType = TypeDesc (parseComplexType (name));
        return true;
    }

    if (! parsedId.isValid())
        return false;

    auto id = parsedId;

    // The lookup resolves the id itself; resolving it here first only matters when there are
    // templates to find.
    VariadicSubType::Ptr description;

    if (namespaceHandler.hasVariadicTypes())
    {
        namespaceHandler.resolve (id, true);
        description = namespaceHandler.getVariadicTypeForId (id);
    }

    if (description == nullptr)
    {
        // A name that resolved to a symbol is resolved already.
        auto c = parsedSymbol != nullptr ? namespaceHandler.getComplexTypeOfResolvedId (parsedId) : namespaceHandler.getComplexType (parsedId);

        if (c != nullptr)
        {
            currentType = TypeDesc (c);
            return true;
        }

        return false;
    }

    TypeDepthGuard guard (parent, nestingDepth);
    ComplexType::Ptr newType = new VariadicTypeBase (description);
    auto* variadic = static_cast<VariadicTypeBase*> (newType.get());

    parent.match (JitTokens::lessThan);

    while (matchTypeId())
    {
        if (! matchComplexType())
            parent.location.throwError ("Can't use non-complex types as variadic argument");

        variadic->addType (currentType.complexType);
        parent.matchIf (JitTokens::comma);
    }

    // One ">>" closes this list and the enclosing one: keep the second half as the current token.
    if (parent.is (JitTokens::rightShift))
        parent.currentTokenType = JitTokens::greaterThan;
    else
        parent.match (JitTokens::greaterThan);

    currentType = TypeDesc (namespaceHandler.registerComplexType (newType));
    return true;
}

int TypeParser::parseSize()
{
    const auto v = parseConstant();
    const auto size = static_cast<int> (v.toInt());

    if (size > maxContainerSize)
        parent.location.throwError ("Span size can't exceed 1M");

    return size;
}

ComplexType::Ptr TypeParser::parseComplexType (TokenType name)
{
    parent.match (JitTokens::lessThan);
    ComplexType::Ptr newType;

    if (name == JitTokens::span_)
    {
        if (! readFullType())
            parent.location.throwError ("Expected type for span element");

        const auto elementType = currentType;
        parent.match (JitTokens::comma);
        const auto size = parseSize();

        // A span without elements has nothing to hold, and its loops would run no iteration.
        if (size < 1)
            parent.location.throwError ("Span size must be at least 1");

        // In 64 bits: each level is refused above the limit, so no product can overflow.
        if (static_cast<uint64_t> (elementType.getRequiredStride()) * static_cast<uint64_t> (juce::jmax (size, 0)) > ComplexType::maxByteSize)
            parent.location.throwError ("Class data too large");

        parent.match (JitTokens::greaterThan);
        newType = new SpanType (elementType, size);
    }
    else if (name == JitTokens::dyn_)
    {
        if (! readFullType())
            parent.location.throwError ("Expected type");

        newType = new DynType (currentType);
        parent.match (JitTokens::greaterThan);
    }
    else
    {
        const auto size = parseSize();
        newType = new WrapType (size);
        parent.match (JitTokens::greaterThan);
    }

    return namespaceHandler.registerComplexType (newType);
}

TypedValue TypeParser::parseConstant()
{
    if (parent.is (JitTokens::identifier))
    {
        SymbolParser sp (parent, namespaceHandler);
        const auto s = sp.parseExistingSymbol (true);
        return namespaceHandler.getConstantValue (s.id);
    }

    return parent.parseLiteral();
}

} // namespace jit
} // namespace tumo
