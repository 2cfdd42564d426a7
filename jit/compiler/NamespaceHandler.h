#pragma once

#include "jit/types/AddressPairTable.h"
#include "jit/types/TypeDesc.h"
#include "jit/types/VariadicSubType.h"

#include <vector>

namespace tumo
{
namespace jit
{

/** The symbol table of one compilation: the namespaces the program opens (the root, named
    namespaces, struct scopes), the symbols declared in them with their types and kinds, the
    namespaces each imports with "using namespace", the program's complex types (each once) and
    the variadic container templates. The compiler facade owns one by value; the parsers
    register and resolve names through it. One compile on one thread; no locks. Errors come back
    as failed results; nothing throws. */
class NamespaceHandler
{
public:
    /** The kind of a symbol. */
    enum SymbolType
    {
        Unknown = 0,
        Struct,
        Function,
        Variable,
        UsingAlias,
        Constant,
        StaticFunctionClass,
        numSymbolTypes
    };

    struct Symbol
    {
        QualifiedId id;
        TypeDesc type;
        SymbolType symbolType = Unknown;

        /** Where the namespace keeps the value of a constant, once one is set (-1 before).
            Only constants have one, so every local does not carry room for a value. */
        int constantIndex = -1;
    };

    struct Namespace : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<Namespace>;
        using WeakPtr = juce::WeakReference<Namespace>;

        explicit Namespace (const QualifiedId& namespaceId) : id (namespaceId) {}
        ~Namespace() override { masterReference.clear(); }

        /** Appends a symbol (a constant without a value so far) unless the id is already here;
            true when it was appended. */
        bool addSymbol (const QualifiedId& symbolId, const TypeDesc& type, SymbolType kind);

        /** True when the id's parent is this namespace and a symbol has exactly that id. */
        bool contains (const QualifiedId& symbolId) const;

        /** The id of the symbol that contains (id.getChildId (name)) would find, without making
            the child id (or a copy of the found one); null when there is none. */
        const QualifiedId* findChild (const Identifier& name) const;

        /** The symbol whose id findChild answers, or null. */
        const Symbol* findChildSymbol (const Identifier& name) const;

        /** id.getChildId (name), the children sharing one namespace list. */
        QualifiedId getChildId (const Identifier& name) const;

        /** The first symbol with exactly that id, or null. */
        Symbol* findSymbol (const QualifiedId& symbolId);

        /** The first symbol in list order whose final identifier is the name and which passes
            the test, or null. A function of ten thousand locals looks each one up while
            parsing, so a long list is searched through an index by name (a walk of the list for
            every look-up grows with the square of the count); a short one, as most are, is
            walked, without an index to build. */
        template <typename Test>
        const Symbol* findFirstNamed (const Identifier& name, Test&& test) const
        {
            if (symbols.size() <= maxSymbolsWalked)
            {
                for (const auto& s : symbols)
                    if (s.id.getIdentifier() == name && test (s))
                        return &s;

                return nullptr;
            }

            // The index keeps no order among equal names: the lowest passing index is the first.
            int first = -1;

            indexSymbolsByName();
            symbolsByName.forEach (nameKeyOf (name), nullptr, [&] (int i) {
                if ((first < 0 || i < first) && test (symbols.getReference (i)))
                    first = i;
            });

            return first >= 0 ? &symbols.getReference (first) : nullptr;
        }

        /** Forgets the index after the list lost symbols (it is built again at the next look-up)
            and counts the symbols that are no children of this namespace again. */
        void resetSymbolIndex();

        /** The constant's value; a zero value before one is set. */
        TypedValue getConstantValue (const Symbol& s) const { return s.constantIndex >= 0 ? constantValues[s.constantIndex] : TypedValue(); }

        /** Stores the value of a constant of this namespace's list. */
        void setConstantValue (Symbol& s, const TypedValue& value);

        /** Drops the values no symbol of the list refers to any more (after it lost symbols). */
        void dropUnusedConstantValues();

        QualifiedId id;
        juce::Array<Symbol> symbols;
        juce::Array<TypedValue> constantValues;
        juce::ReferenceCountedArray<Namespace> usedNamespaces;
        juce::ReferenceCountedArray<Namespace> childNamespaces;
        WeakPtr parent;

    private:
        static constexpr int maxSymbolsWalked = 8;

        // Brings the index up to the end of the list.
        void indexSymbolsByName() const;

        // The identifier's interned text, which equal names share (never null: a table key).
        const void* nameKeyOf (const Identifier& name) const noexcept
        {
            const void* text = name.getCharPointer().getAddress();
            return text != nullptr ? text : this;
        }

        // A child id made once, whose namespace list the later children share: every name
        // defined here is one.
        mutable QualifiedId childPrefix;

        // The symbols whose ids are no children of this namespace's id (an alias registered
        // while another namespace was current). While there are none, a child is found by its
        // final identifier alone: every name a body reads is looked up that way, in each
        // enclosing namespace in turn.
        int numForeignSymbols = 0;
        bool isChild (const QualifiedId& symbolId) const noexcept { return id.isChildOfThis (symbolId, symbolId.getIdentifier()); }

        // The list index of every symbol up to numIndexedSymbols, by its final identifier:
        // one block, where a map of lists cost a node and a list block for every local of a
        // long function, all of it held beside the tree until the compile ends.
        mutable AddressPairTable<int> symbolsByName;
        mutable int numIndexedSymbols = 0;

    public:

        JUCE_DECLARE_WEAK_REFERENCEABLE (Namespace)
        JUCE_DECLARE_NON_COPYABLE (Namespace)
    };

    /** Makes a namespace current for the guard's lifetime and restores the one that was current
        before, also when an error leaves the scope. */
    class NamespaceScope
    {
    public:
        /** Only remembers the current namespace. */
        explicit NamespaceScope (NamespaceHandler& h);

        /** Remembers the current namespace and enters its child of that name (created when
            missing); an empty name stays where it is. */
        NamespaceScope (NamespaceHandler& h, const Identifier& childId);

        ~NamespaceScope();

    private:
        NamespaceHandler& handler;
        QualifiedId previous;

        JUCE_DECLARE_NON_COPYABLE (NamespaceScope)
    };

    NamespaceHandler() = default;
    ~NamespaceHandler();

    // Namespaces ---------------------------------------------------------------------------

    /** Opens the child namespace of that name under the current one (entering it when it
        exists). Without a current namespace it creates and enters the root, whatever the name;
        an empty name enters the root. */
    void pushNamespace (const Identifier& childId);

    /** Makes the namespace with that id current, creating it and its missing ancestors (the
        root first). Never fails. */
    void setCurrentNamespace (const QualifiedId& id);

    /** The current namespace's id; the empty id when none is current. */
    QualifiedId getCurrentNamespaceId() const;

    /** getCurrentNamespaceId().getChildId (name), without a new namespace list for each. */
    QualifiedId getCurrentNamespaceChildId (const Identifier& name) const;

    /** The outermost namespace, null when none exists. */
    Namespace::WeakPtr getRoot() const;

    QualifiedId getRootNamespaceId() const;

    /** The namespace with exactly that id, or null. */
    Namespace* getNamespace (const QualifiedId& id) const;

    /** Imports the namespace with that id into the current one (once). Fails with
        "Can't find namespace " + the id. */
    juce::Result addUsedNamespace (const QualifiedId& id);

    // Symbols ------------------------------------------------------------------------------

    /** Adds the symbol to the current namespace unless it is already there; true when it was
        added. */
    bool addSymbol (const QualifiedId& id, const TypeDesc& type, SymbolType kind);

    /** The kind of the symbol in the namespace of the id's parent; Unknown when missing. */
    SymbolType getSymbolType (const QualifiedId& id) const;

    /** The type of the first symbol with that id whose kind is in the list; a type not set
        otherwise. */
    TypeDesc getTypeInfo (const QualifiedId& id, const juce::Array<SymbolType>& kinds) const;

    /** getTypeInfo with variable, constant and function. */
    TypeDesc getVariableType (const QualifiedId& id) const;

    /** getTypeInfo with struct and type alias. */
    TypeDesc getAliasType (const QualifiedId& id) const;

    /** Gives the symbol of that kind a new type. Fails with "Can't find namespace",
        "Can't find symbol" or "Symbol type mismatch". */
    juce::Result setTypeInfo (const QualifiedId& id, SymbolType kind, const TypeDesc& type);

    /** Checks the symbol's kind and copies its type into typeToFill; the failures of
        setTypeInfo. */
    juce::Result checkSymbolType (const QualifiedId& id, SymbolType expected, TypeDesc& typeToFill) const;

    /** The value of a constant; a zero value for anything else. */
    TypedValue getConstantValue (const QualifiedId& id) const;

    /** Whether the id names a constant, and then its value in valueToFill: one look-up where a
        name that may be a constant asked for the kind and then the value. */
    bool findConstantValue (const QualifiedId& id, TypedValue& valueToFill) const;

    /** Stores a constant's value in the current namespace, converted to the symbol's type
        (float, double and int through a double; a pointer symbol gets a zero pointer, any other
        type an empty block). Fails with "fail" when the symbol is not there. */
    juce::Result setConstantValue (const QualifiedId& id, const TypedValue& value);

    bool isStaticFunctionClass (const QualifiedId& id) const;

    /** True when the name is unknown, or a struct whose namespace exists. */
    bool isUnknownOrStructNamespace (const QualifiedId& id) const;

    /** Resolves the id (errors ignored) and makes its symbol a function; false when missing. */
    bool changeSymbolTypeToFunction (const QualifiedId& id);

    /** Replaces a partial id by the full id of the symbol it names: the current namespace, then
        each enclosing one outward, then the namespace the id names and the namespaces it
        imports. Fails with "no namespace available", "<name> is ambiguous" or
        "<name> can't be resolved" (unless zero matches are allowed: the id stays). */
    juce::Result resolve (QualifiedId& id, bool allowZeroMatches = false) const;

    /** resolve with id = getCurrentNamespaceId().getChildId (name), which is made only when the
        name resolves to no symbol (and stays as written). */
    juce::Result resolveName (const Identifier& name, QualifiedId& id, bool allowZeroMatches = false) const;

    /** resolveName that also answers the symbol the name resolved to (null when it resolved to
        none, or by a path that did not look at the symbol): a parser that reads a name asks
        for its type and kind next, and the symbol holds both without a second look-up. */
    juce::Result resolveName (const Identifier& name, QualifiedId& id, bool allowZeroMatches, const Symbol*& found) const;

    // Types --------------------------------------------------------------------------------

    /** Answers the equal type registered before (same alias or same text) or registers the new
        one (its own symbols included) and answers it. */
    ComplexType::Ptr registerComplexType (ComplexType::Ptr type);

    /** The complex type of that name (alias or text), after resolving it; null when none. */
    ComplexType::Ptr getComplexType (const QualifiedId& id) const;

    /** getComplexType of an id that resolve leaves as it is: the id of a symbol that a name
        resolved to. A type trial at every statement that starts with a variable's name asks
        this, and resolving the name a second time cost more than the search. */
    ComplexType::Ptr getComplexTypeOfResolvedId (const QualifiedId& resolved) const;

    /** Appends a variadic container template (no check for duplicates). */
    void registerVariadicType (VariadicSubType::Ptr type);

    /** The variadic container template of that name, after resolving it; null when none. */
    VariadicSubType::Ptr getVariadicTypeForId (const QualifiedId& id) const;

    bool hasVariadicTypes() const noexcept { return ! variadicTypes.isEmpty(); }
    int getNumVariadicTypes() const noexcept { return variadicTypes.size(); }

    /** The registered complex types in order; null past the end. */
    int getNumComplexTypes() const noexcept { return complexTypes.size(); }
    ComplexType::Ptr getComplexTypeAt (int index) const { return complexTypes[index]; }

    // Reuse --------------------------------------------------------------------------------

    /** The sizes of the handler's lists at one moment. */
    struct Snapshot
    {
        struct Sizes
        {
            Namespace::WeakPtr n;
            int numSymbols = 0, numUsed = 0, numChildren = 0;
        };

        int numNamespaces = 0, numComplexTypes = 0, numVariadicTypes = 0;
        std::vector<Sizes> namespaces;
    };

    Snapshot takeSnapshot() const;

    /** Removes what was added between the two snapshots (taken in that order, nothing removed
        in between): the namespaces, symbols, imports and types of one compile, while what was
        registered before or after stays. The current namespace becomes the root. */
    void removeAddedBetween (const Snapshot& from, const Snapshot& to);

private:
    /** getNamespace (id.getParent()) without making the parent id. */
    Namespace* findSymbolNamespace (const QualifiedId& id) const;

    /** getTypeInfo with the kinds as a mask of (1 << kind). */
    TypeDesc getTypeInfoOfKinds (const QualifiedId& id, unsigned kindMask) const;

    /** The index in existingNamespaces of every namespace, by the hash of its names, in one
        block: a map with a node per namespace cost an allocation for every function of a
        program, each of which has a namespace of its own. */
    AddressPairTable<int> namespacesByHash;

    // The key of a hash in that table (never null, as its keys must not be).
    static const void* keyOfNamesHash (size_t hash) noexcept { return reinterpret_cast<const void*> (hash | 1u); }

    /** The first namespace in the order of existingNamespaces that has names of that hash and
        passes the test, or null. */
    template <typename Test>
    Namespace* findFirstNamespace (size_t hash, Test&& test) const
    {
        int first = -1;

        namespacesByHash.forEach (keyOfNamesHash (hash), nullptr, [&] (int i) {
            if ((first < 0 || i < first) && test (*existingNamespaces.getObjectPointerUnchecked (i)))
                first = i;
        });

        return first >= 0 ? existingNamespaces.getObjectPointerUnchecked (first) : nullptr;
    }

    void addExistingNamespace (Namespace* n);

    /** Makes and enters the namespace with that id, which none has yet, as a child of the
        current one (its parent). */
    void addChildNamespace (const QualifiedId& id);

    /** The symbol with that id in its namespace when it has that kind; the failures of
        setTypeInfo otherwise. */
    juce::Result findSymbolOfKind (const QualifiedId& id, SymbolType kind, Symbol*& found) const;

    juce::ReferenceCountedArray<ComplexType> complexTypes;

    /** How each of complexTypes prints, in its order: found once when it is registered instead
        of by its class at every look-up. */
    enum class TypeText : unsigned char
    {
        asTemplate, // "span<...>" and the like: never a plain name
        asStructId, // a struct's id
        other
    };

    std::vector<TypeText> complexTypeTexts;
    juce::ReferenceCountedArray<VariadicSubType> variadicTypes;
    juce::ReferenceCountedArray<Namespace> existingNamespaces;
    Namespace::WeakPtr currentNamespace;
    Namespace::WeakPtr currentParent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NamespaceHandler)
};

} // namespace jit
} // namespace tumo
