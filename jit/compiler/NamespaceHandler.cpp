/*
 * Keeps the namespaces with their symbols and the registered complex and variadic types, and turns
 * names as written into full ids. A name is tried in the current namespace, then in its parents,
 * then in the imported namespaces; most calls depend on which namespace is current, and a scope
 * object saves and restores it. Symbols and namespaces sit in lists in order of insertion, with
 * hash indexes holding positions in them, so removing from a list means rebuilding its index.
 * Snapshots record list lengths, which lets the additions of one compile be cut out later.
 */
#include "jit/compiler/NamespaceHandler.h"

#include "jit/types/DynType.h"
#include "jit/types/SpanType.h"
#include "jit/types/StructType.h"
#include "jit/types/VariadicTypeBase.h"
#include "jit/types/WrapType.h"

#include <cstring>
#include <typeinfo>

namespace tumo
{
namespace jit
{

namespace
{
// A hash of the names from the outermost on (the namespaces, then the final identifier when it
// is valid), so that equal ids hash alike. Interned names are compared by address, so the
// addresses are what is hashed.
size_t combineNamespaceNameHash (size_t h, const Identifier& name) noexcept
{
    const auto address = reinterpret_cast<size_t> (name.getCharPointer().getAddress());
    // The hash so far goes into each step, so the order of the names counts: a::b and b::a are
    // meant to hash differently.
    return (h ^ address) * 1099511628211ull + (h >> 7);
}

size_t getNamespaceNamesHash (const juce::Array<Identifier>& namespaces, const Identifier* finalName) noexcept
{
    size_t h = 14695981039346656037ull;

    for (const auto& n : namespaces)
        h = combineNamespaceNameHash (h, n);

    // An invalid final name adds nothing, so ids that split the same names differently can share a
    // hash. The lookups therefore compare the ids themselves afterwards.
    if (finalName != nullptr && finalName->isValid())
        h = combineNamespaceNameHash (h, *finalName);

    return h;
}

bool complexTypePrintsAsTemplate (const ComplexType& t)
{
    // typeid compares the exact dynamic type: a class derived from one of these does not match,
    // and its text is then compared in full.
    const auto& type = typeid (t);
    return type == typeid (SpanType) || type == typeid (DynType) || type == typeid (WrapType) || type == typeid (VariadicTypeBase);
}

bool nameHasBracket (const Identifier& name) noexcept
{
    return std::strchr (name.getCharPointer().getAddress(), '<') != nullptr;
}

// Reads the bytes of an id's toString() (each namespace followed by "::", then the final
// identifier) one at a time, without making the text.
class IdTextReader
{
public:
    // Keeps references into the id, which has to outlive the reader. getPiece reads names and
    // last, so p must stay declared after them.
    explicit IdTextReader (const QualifiedId& id) : names (id.getNamespaces()), last (id.getIdentifier()), p (getPiece (0)) {}

    // The next byte; 0 at the end.
    char next() noexcept
    {
        while (p != nullptr)
        {
            if (*p != 0)
                return *p++;

            // Reached at the end of a piece, and at once for an empty one, so empty names add no
            // byte and do not end the text early.
            p = getPiece (++piece);
        }

        return 0;
    }

private:
    const char* getPiece (int index) const noexcept
    {
        const auto numNames = names.size();

        // For a::b::c there are two namespaces: pieces 0 to 3 are "a", "::", "b", "::", piece 4 is
        // "c", and piece 5 is null, the end.
        if (index < 2 * numNames)
            return (index & 1) != 0 ? "::" : names.getReference (index / 2).getCharPointer().getAddress();

        return index == 2 * numNames ? last.getCharPointer().getAddress() : nullptr;
    }

    const juce::Array<Identifier>& names;
    const Identifier& last;
    int piece = 0;
    const char* p;
};

// a.toString() == b.toString().
bool haveSameText (const QualifiedId& a, const QualifiedId& b) noexcept
{
    IdTextReader x (a), y (b);

    for (;;)
    {
        const auto c = x.next();

        // Also ends the comparison when one text is shorter, since its 0 then meets a byte of the
        // other. Only the joined text counts, not where it is split into names.
        if (c != y.next())
            return false;

        if (c == 0)
            return true;
    }
}

size_t getNamespaceNamesHash (const QualifiedId& id) noexcept
{
    return getNamespaceNamesHash (id.getNamespaces(), &id.getIdentifier());
}

// The names of an id's parent are the id's namespaces.
size_t getParentNamespaceNamesHash (const QualifiedId& id) noexcept
{
    // For a::b::c this hashes a and b, just as the id a::b does, so the parent namespace is found
    // without building its id.
    return getNamespaceNamesHash (id.getNamespaces(), nullptr);
}
} // namespace

//==============================================================================================
bool NamespaceHandler::Namespace::addSymbol (const QualifiedId& symbolId, const TypeDesc& type, SymbolType kind)
{
    // The first symbol with an id keeps its type and kind; a second one is refused and changes
    // nothing.
    if (findSymbol (symbolId) != nullptr)
        return false;

    Symbol s;
    s.id = symbolId;
    s.type = type;
    s.symbolType = kind;
    symbols.add (std::move (s));

    // A symbol may be added here whose id belongs under another namespace. The count of these
    // tells findChildSymbol whether a matching name alone is enough.
    if (! isChild (symbolId))
        ++numForeignSymbols;

    return true;
}

void NamespaceHandler::Namespace::indexSymbolsByName() const
{
    // A list shorter than what was indexed has lost symbols, so the stored positions are stale and
    // everything is indexed anew. Removals made up for by later additions would go unnoticed here,
    // which is why code that removes symbols calls resetSymbolIndex.
    if (symbols.size() < numIndexedSymbols)
    {
        symbolsByName.clear();
        numIndexedSymbols = 0;
    }

    // Carries on where the last call stopped: with 10 symbols indexed and 12 in the list, only
    // positions 10 and 11 are added.
    for (; numIndexedSymbols < symbols.size(); ++numIndexedSymbols)
        symbolsByName.add (nameKeyOf (symbols.getReference (numIndexedSymbols).id.getIdentifier()), nullptr, numIndexedSymbols);
}

void NamespaceHandler::Namespace::resetSymbolIndex()
{
    // A namespace whose list was never indexed gets no block for it here.
    if (numIndexedSymbols > 0)
        symbolsByName.clear();

    // Makes the next indexing start from the first symbol, and the loop below counts the foreign
    // symbols afresh from those that are left.
    numIndexedSymbols = 0;
    numForeignSymbols = 0;

    for (const auto& s : symbols)
        if (! isChild (s.id))
            ++numForeignSymbols;
}

void NamespaceHandler::Namespace::setConstantValue (Symbol& s, const TypedValue& value)
{
    // A negative index means that the symbol has no value yet. A later value overwrites the same
    // slot, so a symbol never takes up more than one.
    if (s.constantIndex < 0)
    {
        s.constantIndex = constantValues.size();
        constantValues.add (value);
    }
    else
    {
        constantValues.set (s.constantIndex, value);
    }
}

void NamespaceHandler::Namespace::dropUnusedConstantValues()
{
    int numUsed = 0;

    for (const auto& s : symbols)
        numUsed += s.constantIndex >= 0 ? 1 : 0;

    // Each symbol with a value has a slot of its own, so equal counts mean that no slot is unused.
    if (numUsed == constantValues.size())
        return;

    // The values stay in the order of their symbols' first values.
    std::vector<int> newIndex (static_cast<size_t> (constantValues.size()), -1);

    // The 0 only marks a slot as used; the next loop puts the real new position in its place.
    for (const auto& s : symbols)
        if (s.constantIndex >= 0)
            newIndex[static_cast<size_t> (s.constantIndex)] = 0;

    juce::Array<TypedValue> kept;

    // With three values of which symbols use 0 and 2, newIndex becomes 0, -1, 1: the third value
    // moves to position 1 and its symbol follows in the loop after this one.
    for (int i = 0; i < constantValues.size(); ++i)
    {
        if (newIndex[static_cast<size_t> (i)] >= 0)
        {
            newIndex[static_cast<size_t> (i)] = kept.size();
            kept.add (constantValues.getReference (i));
        }
    }

    for (auto& s : symbols)
        if (s.constantIndex >= 0)
            s.constantIndex = newIndex[static_cast<size_t> (s.constantIndex)];

    constantValues.swapWith (kept);
}

bool NamespaceHandler::Namespace::contains (const QualifiedId& symbolId) const
{
    // A symbol stored here under a foreign id does not count as contained, although findSymbol
    // would find it.
    if (! id.isParentOf (symbolId))
        return false;

    return findFirstNamed (symbolId.getIdentifier(), [&] (const Symbol& s) { return s.id == symbolId; }) != nullptr;
}

const QualifiedId* NamespaceHandler::Namespace::findChild (const Identifier& name) const
{
    const auto* s = findChildSymbol (name);
    // Points into the symbol list, so it is good only until that list changes.
    return s != nullptr ? &s->id : nullptr;
}

const NamespaceHandler::Symbol* NamespaceHandler::Namespace::findChildSymbol (const Identifier& name) const
{
    // A child of an id without a final identifier keeps the namespaces, so its parent is not this.
    if (! id.getIdentifier().isValid() && ! id.getNamespaces().isEmpty())
        return nullptr;

    // A symbol is a child when its final identifier is the name and the rest of its id is
    // this one's: with no foreign symbol here, the name alone decides.
    if (numForeignSymbols == 0)
        return findFirstNamed (name, [] (const Symbol&) { return true; });

    return findFirstNamed (name, [&] (const Symbol& s) { return id.isChildOfThis (s.id, name); });
}

QualifiedId NamespaceHandler::Namespace::getChildId (const Identifier& name) const
{
    // The namespaces of a child id are the same for every name, so the first id built is kept and
    // later calls only exchange its final identifier: after a::b::x, asking for y gives a::b::y.
    if (childPrefix.isValid() || ! childPrefix.getNamespaces().isEmpty())
        return childPrefix.withIdentifier (name);

    childPrefix = id.getChildId (name);
    return childPrefix;
}

NamespaceHandler::Symbol* NamespaceHandler::Namespace::findSymbol (const QualifiedId& symbolId)
{
    const auto* s = findFirstNamed (symbolId.getIdentifier(), [&] (const Symbol& candidate) { return candidate.id == symbolId; });
    // The search is shared with const callers; the list belongs to this non-const object, so
    // handing out a writable symbol is allowed.
    return const_cast<Symbol*> (s);
}

//==============================================================================================
NamespaceHandler::NamespaceScope::NamespaceScope (NamespaceHandler& h)
    : handler (h), previous (h.getCurrentNamespaceId())
{
}

NamespaceHandler::NamespaceScope::NamespaceScope (NamespaceHandler& h, const Identifier& childId)
    : NamespaceScope (h)
{
    // An invalid child id stays in the current namespace. The delegated constructor has already
    // saved that namespace, so the destructor restores it in either case.
    if (childId.isValid())
        handler.setCurrentNamespace (previous.getChildId (childId));
}

NamespaceHandler::NamespaceScope::~NamespaceScope()
{
    // Runs also when a compile error unwinds the stack, so a failed parse does not leave the
    // handler inside a nested namespace.
    handler.setCurrentNamespace (previous);
}

//==============================================================================================
NamespaceHandler::~NamespaceHandler()
{
    // Namespaces may import each other: break those links so every namespace is released.
    for (auto* n : existingNamespaces)
        n->usedNamespaces.clear();
}

NamespaceHandler::Snapshot NamespaceHandler::takeSnapshot() const
{
    Snapshot s;
    s.numNamespaces = existingNamespaces.size();
    s.numComplexTypes = complexTypes.size();
    s.numVariadicTypes = variadicTypes.size();

    // Taken after every compile, with a namespace for each function: grown one by one, the list
    // was copied some ten times.
    s.namespaces.reserve (static_cast<size_t> (existingNamespaces.size()));

    // Lengths are enough because additions go to the end of each list: whatever lies behind a
    // recorded length came after the snapshot.
    for (auto* n : existingNamespaces)
        s.namespaces.push_back ({ n, n->symbols.size(), n->usedNamespaces.size(), n->childNamespaces.size() });

    return s;
}

void NamespaceHandler::removeAddedBetween (const Snapshot& from, const Snapshot& to)
{
    // Snapshots in the wrong order, or reaching past the present list, do not describe a range
    // that can be cut, so nothing is removed.
    if (to.numNamespaces < from.numNamespaces || existingNamespaces.size() < to.numNamespaces)
        return;

    // The lists of the namespaces that were there before lose what the compile appended.
    for (size_t i = 0; i < from.namespaces.size() && i < to.namespaces.size(); ++i)
    {
        auto* n = from.namespaces[i].n.get();

        // Both snapshots must name the same, still existing namespace at this position; otherwise
        // their lengths cannot be compared.
        if (n == nullptr || to.namespaces[i].n.get() != n)
            continue;

        // Cuts out start up to, but not including, end. With 5 symbols before the compile, 8 after
        // it and 1 added since, positions 5 to 7 go and the later symbol moves to 5.
        const auto trim = [] (auto& list, int start, int end) {
            if (end > start && end <= list.size())
                list.removeRange (start, end - start);
        };

        trim (n->symbols, from.namespaces[i].numSymbols, to.namespaces[i].numSymbols);
        // The cut moves positions, so the index starts over. Unused constant values can only be
        // told once the symbols are gone, hence the order of these calls.
        n->resetSymbolIndex();
        n->dropUnusedConstantValues();
        trim (n->usedNamespaces, from.namespaces[i].numUsed, to.namespaces[i].numUsed);
        trim (n->childNamespaces, from.namespaces[i].numChildren, to.namespaces[i].numChildren);
    }

    // The namespaces made by the compile go, their imports broken first (they may import each
    // other).
    for (int i = from.numNamespaces; i < to.numNamespaces; ++i)
    {
        existingNamespaces[i]->usedNamespaces.clear();
        existingNamespaces[i]->childNamespaces.clear();
    }

    existingNamespaces.removeRange (from.numNamespaces, to.numNamespaces - from.numNamespaces);

    if (to.numComplexTypes >= from.numComplexTypes && to.numComplexTypes <= complexTypes.size())
    {
        complexTypes.removeRange (from.numComplexTypes, to.numComplexTypes - from.numComplexTypes);
        // complexTypeTexts runs parallel to complexTypes, entry for entry, so the same range has
        // to leave both.
        complexTypeTexts.erase (complexTypeTexts.begin() + from.numComplexTypes, complexTypeTexts.begin() + to.numComplexTypes);
    }

    if (to.numVariadicTypes >= from.numVariadicTypes && to.numVariadicTypes <= variadicTypes.size())
        variadicTypes.removeRange (from.numVariadicTypes, to.numVariadicTypes - from.numVariadicTypes);

    // The hash index stores positions in existingNamespaces, which the removal above may have
    // shifted, so it is built again from the list.
    namespacesByHash.clear (static_cast<size_t> (existingNamespaces.size()));

    for (int i = 0; i < existingNamespaces.size(); ++i)
        namespacesByHash.add (keyOfNamesHash (getNamespaceNamesHash (existingNamespaces.getObjectPointerUnchecked (i)->id)), nullptr, i);

    // The namespace that was current may be among those removed; the root is where the next
    // compile starts, and it has no parent.
    currentNamespace = getRoot();
    currentParent = nullptr;
}

void NamespaceHandler::pushNamespace (const Identifier& childId)
{
    // The first push of an empty handler makes only the root, with an empty id, and ignores
    // childId. A caller that wants the child has to push again.
    if (currentNamespace == nullptr)
    {
        Namespace::Ptr root = new Namespace ({});
        addExistingNamespace (root.get());
        currentNamespace = root.get();
        return;
    }

    // An invalid name means the root, not a nameless child.
    if (! childId.isValid())
    {
        currentNamespace = getRoot();
        return;
    }

    currentParent = currentNamespace;
    const auto newId = currentNamespace->id.getChildId (childId);

    // A namespace opened a second time is entered again, so its symbols collect in one place.
    if (auto* existing = getNamespace (newId))
    {
        currentNamespace = existing;
        return;
    }

    addChildNamespace (newId);
}

void NamespaceHandler::addChildNamespace (const QualifiedId& id)
{
    // Needs a current namespace and an id that does not exist yet; neither is checked here. The
    // new namespace joins both the flat list and its parent's children, and becomes current.
    currentParent = currentNamespace;
    Namespace::Ptr n = new Namespace (id);
    n->parent = currentParent;
    addExistingNamespace (n.get());
    currentParent->childNamespaces.add (n);
    currentNamespace = n.get();
}

void NamespaceHandler::setCurrentNamespace (const QualifiedId& id)
{
    if (auto* existing = getNamespace (id))
    {
        currentNamespace = existing;
        currentParent = existing->parent;
        return;
    }

    // The first push of an empty handler only makes the root: make it first, so that the
    // namespace entered below is the one asked for.
    if (currentNamespace == nullptr)
        pushNamespace ({});

    // Each call drops the last name until an existing ancestor or the root is reached, then the
    // missing namespaces are made on the way back. For a::b::c with only the root present, that
    // makes a, then a::b, then a::b::c.
    if (! id.getNamespaces().isEmpty())
        setCurrentNamespace (id.getParent());
    else
        currentNamespace = getRoot();

    // The current namespace has the id's parent now (the root's child ids have no namespaces),
    // and only ancestors of the id were made since it was not found: the child with the
    // id's name would be that id, so it is made without looking it up again.
    if (id.getIdentifier().isValid())
        addChildNamespace (id);
    else
        pushNamespace (id.getIdentifier());
}

QualifiedId NamespaceHandler::getCurrentNamespaceId() const
{
    return currentNamespace != nullptr ? currentNamespace->id : QualifiedId();
}

QualifiedId NamespaceHandler::getCurrentNamespaceChildId (const Identifier& name) const
{
    return currentNamespace != nullptr ? currentNamespace->getChildId (name) : QualifiedId().getChildId (name);
}

NamespaceHandler::Namespace::WeakPtr NamespaceHandler::getRoot() const
{
    Namespace* n = existingNamespaces.getFirst().get();

    // Any namespace leads up to the root through its parents, so the first in the list will do; an
    // empty handler gives null.
    while (n != nullptr && n->parent != nullptr)
        n = n->parent.get();

    return n;
}

QualifiedId NamespaceHandler::getRootNamespaceId() const
{
    auto root = getRoot();
    return root != nullptr ? root->id : QualifiedId();
}

void NamespaceHandler::addExistingNamespace (Namespace* n)
{
    // The size before the add is the position the namespace is about to take, so the index entry
    // has to be made first.
    namespacesByHash.add (keyOfNamesHash (getNamespaceNamesHash (n->id)), nullptr, existingNamespaces.size());
    existingNamespaces.add (n);
}

NamespaceHandler::Namespace* NamespaceHandler::getNamespace (const QualifiedId& id) const
{
    // The hash only narrows the search; the comparison of the ids decides.
    return findFirstNamespace (getNamespaceNamesHash (id), [&] (const Namespace& n) { return n.id == id; });
}

NamespaceHandler::Namespace* NamespaceHandler::findSymbolNamespace (const QualifiedId& id) const
{
    // Looks for the namespace the id names as its parent, whichever namespace is current.
    return findFirstNamespace (getParentNamespaceNamesHash (id), [&] (const Namespace& n) { return n.id.isParentOf (id); });
}

juce::Result NamespaceHandler::addUsedNamespace (const QualifiedId& id)
{
    auto* n = getNamespace (id);

    if (n == nullptr)
        return juce::Result::fail ("Can't find namespace " + id.toString());

    if (currentNamespace == nullptr)
        return juce::Result::fail ("no namespace available");

    // Importing a namespace twice must not make its names ambiguous with themselves.
    currentNamespace->usedNamespaces.addIfNotAlreadyThere (n);
    return juce::Result::ok();
}

//==============================================================================================
bool NamespaceHandler::addSymbol (const QualifiedId& id, const TypeDesc& type, SymbolType kind)
{
    if (currentNamespace == nullptr)
        pushNamespace ({});

    // The symbol goes into the current namespace whatever its id says; an id with another parent
    // counts as foreign there.
    return currentNamespace->addSymbol (id, type, kind);
}

NamespaceHandler::SymbolType NamespaceHandler::getSymbolType (const QualifiedId& id) const
{
    if (auto* n = findSymbolNamespace (id))
        if (auto* s = n->findSymbol (id))
            return s->symbolType;

    // Stands both for a missing namespace and for a missing symbol.
    return Unknown;
}

TypeDesc NamespaceHandler::getTypeInfo (const QualifiedId& id, const juce::Array<SymbolType>& kinds) const
{
    unsigned mask = 0;

    // Kinds outside the enum's range are left out, which also keeps the shift within the width of
    // the mask.
    for (auto k : kinds)
        if (k >= 0 && k < numSymbolTypes)
            mask |= 1u << k;

    return getTypeInfoOfKinds (id, mask);
}

TypeDesc NamespaceHandler::getTypeInfoOfKinds (const QualifiedId& id, unsigned kindMask) const
{
    // The kind is part of the match: a symbol with the right id but a kind outside the mask gives
    // the empty type, like one that does not exist.
    if (auto* n = findSymbolNamespace (id))
        if (const auto* s = n->findFirstNamed (id.getIdentifier(), [&] (const Symbol& c) { return c.id == id && (kindMask & (1u << c.symbolType)) != 0; }))
            return s->type;

    return {};
}

TypeDesc NamespaceHandler::getVariableType (const QualifiedId& id) const
{
    return getTypeInfoOfKinds (id, (1u << Variable) | (1u << Constant) | (1u << Function));
}

TypeDesc NamespaceHandler::getAliasType (const QualifiedId& id) const
{
    return getTypeInfoOfKinds (id, (1u << Struct) | (1u << UsingAlias));
}

juce::Result NamespaceHandler::findSymbolOfKind (const QualifiedId& id, SymbolType kind, Symbol*& found) const
{
    auto* n = findSymbolNamespace (id);

    if (n == nullptr)
        return juce::Result::fail ("Can't find namespace");

    // Also set when the kind turns out wrong below, and left alone when the namespace is missing,
    // so callers use it only after an ok result.
    found = n->findSymbol (id);

    if (found == nullptr)
        return juce::Result::fail ("Can't find symbol");

    if (found->symbolType != kind)
        return juce::Result::fail ("Symbol type mismatch");

    return juce::Result::ok();
}

juce::Result NamespaceHandler::setTypeInfo (const QualifiedId& id, SymbolType kind, const TypeDesc& type)
{
    Symbol* s = nullptr;
    auto r = findSymbolOfKind (id, kind, s);

    if (r.wasOk())
        s->type = type;

    return r;
}

juce::Result NamespaceHandler::checkSymbolType (const QualifiedId& id, SymbolType expected, TypeDesc& typeToFill) const
{
    Symbol* s = nullptr;
    auto r = findSymbolOfKind (id, expected, s);

    // On failure typeToFill keeps what the caller had in it.
    if (r.wasOk())
        typeToFill = s->type;

    return r;
}

TypedValue NamespaceHandler::getConstantValue (const QualifiedId& id) const
{
    TypedValue value;
    // The result is dropped, so an unknown constant gives a default value. Callers that need to
    // tell the two apart use findConstantValue.
    findConstantValue (id, value);
    return value;
}

bool NamespaceHandler::findConstantValue (const QualifiedId& id, TypedValue& valueToFill) const
{
    if (auto* n = findSymbolNamespace (id))
    {
        if (auto* s = n->findSymbol (id); s != nullptr && s->symbolType == Constant)
        {
            valueToFill = n->getConstantValue (*s);
            return true;
        }
    }

    return false;
}

juce::Result NamespaceHandler::setConstantValue (const QualifiedId& id, const TypedValue& value)
{
    // Searches only the current namespace, while the getters go to the namespace the id names: a
    // constant is set while its namespace is current.
    auto* s = currentNamespace != nullptr ? currentNamespace->findSymbol (id) : nullptr;

    if (s == nullptr)
        return juce::Result::fail ("fail");

    const auto targetType = s->type.isComplexType() ? Types::Pointer : s->type.type;

    // A value of another type is converted by way of double, so that the stored value has the
    // symbol's type: an int 3 set on a float constant is stored as the float 3.
    if (value.getType() == targetType)
        currentNamespace->setConstantValue (*s, value);
    else
        currentNamespace->setConstantValue (*s, TypedValue (juce::var (value.toDouble()), targetType));

    return juce::Result::ok();
}

bool NamespaceHandler::isStaticFunctionClass (const QualifiedId& id) const
{
    if (auto* n = findSymbolNamespace (id))
        return n->findFirstNamed (id.getIdentifier(), [&] (const Symbol& s) { return s.id == id && s.symbolType == StaticFunctionClass; }) != nullptr;

    return false;
}

bool NamespaceHandler::isUnknownOrStructNamespace (const QualifiedId& id) const
{
    const auto kind = getSymbolType (id);
    // A struct qualifies only when a namespace with its own id exists as well.
    return kind == Unknown || (kind == Struct && getNamespace (id) != nullptr);
}

bool NamespaceHandler::changeSymbolTypeToFunction (const QualifiedId& id)
{
    auto resolved = id;
    // Works on a copy, so the caller's id is unchanged. Zero matches are allowed: the id then
    // stays as written, and the lookup below decides.
    resolve (resolved, true);

    if (auto* n = findSymbolNamespace (resolved))
    {
        if (auto* s = n->findSymbol (resolved))
        {
            s->symbolType = Function;
            return true;
        }
    }

    return false;
}

juce::Result NamespaceHandler::resolve (QualifiedId& id, bool allowZeroMatches) const
{
    if (currentNamespace == nullptr)
        return juce::Result::fail ("no namespace available");

    if (currentNamespace->contains (id))
        return juce::Result::ok();

    const auto name = id.getIdentifier();

    // Only an unqualified name, or one written as a child of the current namespace, climbs to the
    // outer namespaces. Inside a::b, x arrives as a::b::x and can be found as a::x; an id such as
    // c::x does not climb.
    if (id.getNamespaces().isEmpty() || currentNamespace->id.isParentOf (id))
    {
        for (auto* n = currentNamespace->parent.get(); n != nullptr; n = n->parent.get())
        {
            if (const auto* candidate = n->findChild (name))
            {
                id = *candidate;
                return juce::Result::ok();
            }
        }
    }

    juce::Array<QualifiedId> candidates;

    if (auto* n = findSymbolNamespace (id))
    {
        // A symbol of the namespace itself hides those of its imports, so the imports are read
        // only when it has none of that name.
        if (const auto* own = n->findChild (name))
        {
            candidates.add (*own);
        }
        else
        {
            for (auto* used : n->usedNamespaces)
                if (const auto* c = used->findChild (name))
                    candidates.add (*c);
        }
    }

    // Exactly one match is taken. Two imports that both have the name make it ambiguous, whatever
    // the kinds of their symbols.
    if (candidates.size() == 1)
    {
        id = candidates.getFirst();
        return juce::Result::ok();
    }

    if (candidates.size() > 1)
        return juce::Result::fail (name.toString() + " is ambiguous");

    // The id is left as written, so success does not prove that a symbol exists.
    if (allowZeroMatches)
        return juce::Result::ok();

    return juce::Result::fail (name.toString() + " can't be resolved");
}

juce::Result NamespaceHandler::resolveName (const Identifier& name, QualifiedId& id, bool allowZeroMatches) const
{
    const Symbol* found = nullptr;
    return resolveName (name, id, allowZeroMatches, found);
}

juce::Result NamespaceHandler::resolveName (const Identifier& name, QualifiedId& id, bool allowZeroMatches, const Symbol*& found) const
{
    // Stays null whenever the search falls back to resolve or finds nothing, even if the result is
    // ok, so callers have to test it. Otherwise it points into a namespace's symbol list and holds
    // until that list changes.
    found = nullptr;
    const auto asWritten = [&] { return getCurrentNamespaceId().getChildId (name); };

    if (currentNamespace == nullptr)
    {
        id = asWritten();
        return resolve (id, allowZeroMatches);
    }

    const auto& currentId = currentNamespace->id;

    // A namespace id without a final identifier but with namespaces does not parent its
    // children; leave that to the general case.
    if (! currentId.getIdentifier().isValid() && ! currentId.getNamespaces().isEmpty())
    {
        id = asWritten();
        return resolve (id, allowZeroMatches);
    }

    // The steps of resolve for a child of the current namespace, whose parent is the current
    // namespace's id.
    if (const auto* s = currentNamespace->findChildSymbol (name))
    {
        id = s->id;
        found = s;
        return juce::Result::ok();
    }

    // The nearest enclosing namespace wins, so an inner name hides the same name further out.
    // Imports come only after all parents, in the same order as in resolve, and the two have to
    // stay in step.
    for (auto* n = currentNamespace->parent.get(); n != nullptr; n = n->parent.get())
    {
        if (const auto* s = n->findChildSymbol (name))
        {
            id = s->id;
            found = s;
            return juce::Result::ok();
        }
    }

    const Symbol* candidate = nullptr;
    int numCandidates = 0;

    if (auto* n = getNamespace (currentId))
    {
        if (const auto* s = n->findChildSymbol (name))
        {
            candidate = s;
            numCandidates = 1;
        }
        else
        {
            for (auto* used : n->usedNamespaces)
            {
                if (const auto* c = used->findChildSymbol (name))
                {
                    // Only the last match is remembered; it is used only when the count shows that
                    // it was the only one.
                    candidate = c;
                    ++numCandidates;
                }
            }
        }
    }

    if (numCandidates == 1)
    {
        id = candidate->id;
        found = candidate;
        return juce::Result::ok();
    }

    // Set before the ambiguity test, so the id holds the name as written after a failure too.
    id = asWritten();

    if (numCandidates > 1)
        return juce::Result::fail (name.toString() + " is ambiguous");

    if (allowZeroMatches)
        return juce::Result::ok();

    return juce::Result::fail (name.toString() + " can't be resolved");
}

//==============================================================================================
ComplexType::Ptr NamespaceHandler::registerComplexType (ComplexType::Ptr type)
{
    if (type == nullptr)
        return nullptr;

    const auto text = type->toString();

    // A type with the alias or the text of a registered one is not added again. Callers therefore
    // have to go on with the returned pointer, which may not be the one they passed in.
    for (auto* existing : complexTypes)
    {
        if (existing->hasAlias() && existing->aliasId == type->aliasId)
            return existing;

        if (existing->toString() == text)
            return existing;
    }

    // Makes sure that a namespace is current before the type registers itself.
    if (currentNamespace == nullptr)
        pushNamespace ({});

    type->registerAtNamespaceHandler (*this);
    complexTypes.add (type);
    // How the type prints is worked out once here, so that a lookup can skip or shorten the text
    // comparison. There must be exactly one entry for each type in complexTypes.
    complexTypeTexts.push_back (complexTypePrintsAsTemplate (*type) ? TypeText::asTemplate
                                : typeid (*type) == typeid (StructType) ? TypeText::asStructId
                                                                          : TypeText::other);
    return type;
}

ComplexType::Ptr NamespaceHandler::getComplexType (const QualifiedId& id) const
{
    // Most programs declare no complex type: spare the resolve.
    if (complexTypes.isEmpty())
        return nullptr;

    auto resolved = id;
    // The result is ignored on purpose: an id that cannot be resolved is looked up as written.
    resolve (resolved, true);
    return getComplexTypeOfResolvedId (resolved);
}

ComplexType::Ptr NamespaceHandler::getComplexTypeOfResolvedId (const QualifiedId& resolved) const
{
    if (complexTypes.isEmpty())
        return nullptr;

    // The text of the id has a '<' only when one of its names has one.
    bool textHasBracket = nameHasBracket (resolved.getIdentifier());

    for (const auto& n : resolved.getNamespaces())
        textHasBracket = textHasBracket || nameHasBracket (n);

    juce::String text;
    bool hasText = false;

    for (int i = 0; i < complexTypes.size(); ++i)
    {
        auto* t = complexTypes.getObjectPointerUnchecked (i);

        // Tested before the shortcuts below, so a span with an alias is found by that alias
        // although its printed text is skipped.
        if (t->hasAlias() && t->aliasId == resolved)
            return t;

        const auto printed = complexTypeTexts[static_cast<size_t> (i)];

        // These print as a template ("span<...>"), so their text cannot equal a plain name; it
        // would be made for nothing.
        if (! textHasBracket && printed == TypeText::asTemplate)
            continue;

        // A struct prints as its id: the texts are compared without making either.
        if (printed == TypeText::asStructId)
        {
            // The cast relies on the exact type test made at registration: only a StructType
            // itself is marked this way.
            if (haveSameText (static_cast<const StructType*> (t)->id, resolved))
                return t;

            continue;
        }

        // The id's text is made at most once, and only when some type has to be compared by its
        // text.
        if (! hasText)
        {
            text = resolved.toString();
            hasText = true;
        }

        if (t->toString() == text)
            return t;
    }

    return nullptr;
}

void NamespaceHandler::registerVariadicType (VariadicSubType::Ptr type)
{
    // Duplicates are not filtered: of two types with the same id, the lookup returns the one
    // registered first.
    if (type != nullptr)
        variadicTypes.add (type);
}

VariadicSubType::Ptr NamespaceHandler::getVariadicTypeForId (const QualifiedId& id) const
{
    // With nothing registered, the work of resolving the id is spared.
    if (variadicTypes.isEmpty())
        return nullptr;

    auto resolved = id;
    resolve (resolved, true);

    for (auto* v : variadicTypes)
        if (v->variadicId == resolved)
            return v;

    return nullptr;
}

} // namespace jit
} // namespace tumo
