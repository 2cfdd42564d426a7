#pragma once

#include "jit/compiler/NamespaceHandler.h"
#include "jit/parser/TokenIterator.h"
#include "jit/types/TypedSymbol.h"

namespace tumo
{
namespace jit
{

/** Reads a possibly namespaced name (a, a::b::c) from its parent's lexer and resolves it
    against the namespace handler. The parent moves past the name as it is read; a failure
    throws where the name ends. */
class SymbolParser
{
public:
    SymbolParser (ParserHelpers::TokenIterator& parentToUse, NamespaceHandler& handler);

    /** The name must resolve to one symbol. */
    void parseExistingId();

    /** parseExistingId for a name whose first part the parent has read already. */
    void parseExistingIdFrom (Identifier first);

    /** The name may resolve to nothing (it stays as read) but not to several symbols. */
    void parseTypeId();

    /** The name is taken as read (a name about to be defined). */
    void parseNewId();

    /** An existing name with its variable, constant or function type; with needsType, a name
        without a type fails with "Can't resolve symbol type". */
    TypedSymbol parseExistingSymbol (bool needsType);

    /** A new name of the parent's current type, registered as that kind unless it is Unknown
        (added tells whether it was new there). A type not set is refused for every kind but an
        alias. */
    TypedSymbol parseNewSymbol (NamespaceHandler::SymbolType kind, bool* added = nullptr);

    ParserHelpers::TokenIterator& parent;
    QualifiedId parsedId;
    NamespaceHandler& namespaceHandler;

    /** The symbol a single name resolved to (null when it was not looked at or there is none):
        its type and kind, without a second look-up of the id. */
    const NamespaceHandler::Symbol* resolvedSymbol = nullptr;

private:
    void readId();
    void readIdFrom (Identifier first);
    void makeSingleName();
    void resolve (bool allowZeroMatches);

    // A name read without "::", not yet made into an id of the current namespace.
    Identifier singleName;

    JUCE_DECLARE_NON_COPYABLE (SymbolParser)
};

/** Reads a type from its parent's lexer: const, a native keyword, a struct or alias name,
    span, dyn, wrap or a variadic container, and a trailing "&". A parse that finds no type
    answers false and puts the parent back on the token it started at; malformed complex types
    throw. */
class TypeParser
{
public:
    TypeParser (ParserHelpers::TokenIterator& parentToUse, NamespaceHandler& handler);

    /** The whole type; on success currentType holds it and the parent stands after it. */
    bool parseType();

    bool matchTypeId();
    bool matchType();
    bool matchNativeType();

    /** The type a native type keyword stands for; false for every other token. */
    static bool getNativeType (TokenType token, Types::ID& type) noexcept;
    bool matchComplexType();

    /** span, dyn or wrap after its keyword, registered with the namespace handler. */
    ComplexType::Ptr parseComplexType (TokenType name);

    /** A literal or the value of a named constant. */
    TypedValue parseConstant();

    ParserHelpers::TokenIterator& parent;
    QualifiedId parsedId;
    NamespaceHandler& namespaceHandler;

    /** The type read last (the parent's own current type is left alone). */
    TypeDesc currentType;

    /** The symbol that the name read last (written without "::") resolved to, or null. */
    const NamespaceHandler::Symbol* getResolvedSymbol() const noexcept { return parsedSymbol; }

private:
    // The type with its flags (an element type inside <...> as well).
    bool readFullType();

    // getAliasType of parsedId, from the symbol the name resolved to when there is one.
    TypeDesc getAliasTypeOfParsedId() const;

    // The symbol parsedId was resolved to by its name, or null.
    const NamespaceHandler::Symbol* parsedSymbol = nullptr;
    int parseSize();

    // Nested types counted like the expression parser's levels: beyond 256 a located
    // "Nesting too deep".
    int nestingDepth = 0;

    JUCE_DECLARE_NON_COPYABLE (TypeParser)
};

} // namespace jit
} // namespace tumo
