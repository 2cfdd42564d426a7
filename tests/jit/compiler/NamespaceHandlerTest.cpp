// The symbol table: name resolution through nested and imported namespaces, symbol kinds and
// types, constants, complex types and variadic templates.
#include "jit/compiler/NamespaceHandler.h"
#include "jit/types/StructType.h"
#include "tests/jit/support/JitTestTypes.h"

#include <gtest/gtest.h>

namespace namespaceHandlerTest
{
using namespace tumo;
using namespace tumo::jit;
using Handler = NamespaceHandler;

QualifiedId idOf (const char* text) { return QualifiedId::fromString (text); }

// The id a resolve gives, or its error message.
juce::String resolved (const Handler& h, const char* text, bool allowZeroMatches = false)
{
    // Not const, since resolve rewrites the id in place: "N::z" goes in and "M::z" comes out. On
    // failure only the message is returned, so a test can compare either outcome as plain text.
    auto id = idOf (text);
    const auto r = h.resolve (id, allowZeroMatches);
    return r.wasOk() ? id.toString() : r.getErrorMessage();
}

// Adds one symbol to the given namespace, creating the namespace if it is not there yet. An empty
// namespaceId means the root, so declare (h, "", "y") adds y and declare (h, "A", "x") adds A::x.
// The defaults make an int variable.
void declare (Handler& h, const char* namespaceId, const char* name, Handler::SymbolType kind = Handler::Variable,
              TypeDesc type = Types::Integer)
{
    // Opened before the namespace is switched, so that its destructor puts the caller's current
    // namespace back. Without it each declare would leave the handler in another namespace, and a
    // later import or look-up in the test would start from the wrong place.
    Handler::NamespaceScope scope (h);
    h.setCurrentNamespace (idOf (namespaceId));
    h.addSymbol (h.getCurrentNamespaceId().getChildId (name), type, kind);
}

// The root, a struct namespace S, namespaces A and B each declaring x, and N importing M.
void makeProgram (Handler& h)
{
    // The first push on an empty handler enters the root, which the declarations below then hang
    // their namespaces under.
    h.pushNamespace ({});
    declare (h, "S", "own");
    declare (h, "A", "x");
    declare (h, "B", "x");
    declare (h, "M", "z");
    declare (h, "N", "n");
    // addUsedNamespace imports into the current namespace, so N has to be current here. M must
    // have been declared by now, because importing a namespace that does not exist is an error and
    // does not create it.
    h.setCurrentNamespace (idOf ("N"));
    h.addUsedNamespace (idOf ("M"));
    // The cases rely on starting at the root: those that import or resolve without choosing a
    // namespace first do it from there.
    h.setCurrentNamespace ({});
}

// One row of the table. The outcome is always turned into text, so that ids, error messages,
// constant values and enum numbers can share a single comparison.
struct HandlerCase
{
    const char* name;
    // Gets a handler already filled by makeProgram. The rows that leave the parameter unnamed
    // build an empty handler of their own, because they test the state before any root exists.
    std::function<juce::String (Handler&)> run;
    const char* expected;
};

TEST (NamespaceHandler, EdgeCases)
{
    const HandlerCase cases[] = {
        { "a root name seen from inside a struct namespace", [] (Handler& h) {
              declare (h, "", "y");
              h.setCurrentNamespace (idOf ("S"));
              // The written id names S, which has no y; the search goes on to the parent and the
              // id becomes the root's y.
              return resolved (h, "S::y"); }, "y" },
        { "the struct's own name wins over the root's", [] (Handler& h) {
              declare (h, "", "own");
              h.setCurrentNamespace (idOf ("S"));
              return resolved (h, "S::own"); }, "S::own" },
        { "two imported namespaces declaring x", [] (Handler& h) {
              h.addUsedNamespace (idOf ("A"));
              h.addUsedNamespace (idOf ("B"));
              // The root has no x of its own and both imports offer one, so the answer is an error
              // and not whichever was imported first.
              return resolved (h, "x"); }, "x is ambiguous" },
        { "the importing namespace declares x itself", [] (Handler& h) {
              h.addUsedNamespace (idOf ("A"));
              h.addUsedNamespace (idOf ("B"));
              declare (h, "", "x");
              // Same imports as the row above, but a declaration in the namespace itself is taken
              // before the imports are compared, so there is no ambiguity left.
              return resolved (h, "x"); }, "x" },
        { "importing one namespace twice is no ambiguity", [] (Handler& h) {
              h.addUsedNamespace (idOf ("A"));
              h.addUsedNamespace (idOf ("A"));
              return resolved (h, "x"); }, "A::x" },
        { "a qualified name through the namespace it names", [] (Handler& h) { return resolved (h, "N::z"); }, "M::z" },
        { "imports of other namespaces are not consulted", [] (Handler& h) { return resolved (h, "z"); }, "z can't be resolved" },
        { "an unknown name", [] (Handler& h) { return resolved (h, "q"); }, "q can't be resolved" },
        { "an unknown name with zero matches allowed", [] (Handler& h) { return resolved (h, "A::q", true); }, "A::q" },
        { "no namespace available", [] (Handler&) { Handler empty; return resolved (empty, "x", true); }, "no namespace available" },
        { "a using entry for a missing namespace", [] (Handler& h) {
              // A exists but A::B does not. Unlike setCurrentNamespace, which creates missing
              // levels, an import reports them.
              return h.addUsedNamespace (idOf ("A::B")).getErrorMessage(); }, "Can't find namespace A::B" },
        { "2.7 stored into an int constant", [] (Handler& h) {
              h.addSymbol (idOf ("c"), Types::Integer, Handler::Constant);
              // The declared type of the symbol decides, not that of the value: the double 2.7 is
              // cut to the int 2. The next row goes the other way, and its int 5 prints as "5."
              // because it has become a double.
              h.setConstantValue (idOf ("c"), TypedValue (2.7));
              return h.getConstantValue (idOf ("c")).toString(); }, "2" },
        { "5 stored into a double constant", [] (Handler& h) {
              h.addSymbol (idOf ("d"), Types::Double, Handler::Constant);
              h.setConstantValue (idOf ("d"), TypedValue (5));
              return h.getConstantValue (idOf ("d")).toString(); }, "5." },
        { "a constant stored into a missing symbol", [] (Handler& h) {
              return h.setConstantValue (idOf ("nothing"), TypedValue (1)).getErrorMessage(); }, "fail" },
        { "a variable has no constant value", [] (Handler& h) {
              // Prints the enum number of the type, so the expected "0" depends on the order of
              // that enum.
              return juce::String ((int) h.getConstantValue (idOf ("A::x")).getType()); }, "0" },
        { "a second complex type with the same text", [] (Handler& h) {
              ComplexType::Ptr first = new test::FixedTestType ("span<float, 4>");
              ComplexType::Ptr second = new test::FixedTestType ("span<float, 4>");
              // Registration returns the object the handler keeps. The second has the same text as
              // the first, so the caller gets the first back and must go on with that pointer
              // instead of its own.
              const bool same = h.registerComplexType (first) == first && h.registerComplexType (second) == first;
              return juce::String (same ? "first" : "another"); }, "first" },
        { "a three-part namespace on an empty handler", [] (Handler&) {
              Handler empty;
              empty.setCurrentNamespace (idOf ("A::B::C"));
              juce::StringArray chain;
              // Follows the parent links from the innermost namespace to the root, whose id is
              // empty and prints as "[]". This shows that entering A::B::C created A and A::B as
              // well as the last level.
              for (auto* n = empty.getNamespace (empty.getCurrentNamespaceId()); n != nullptr; n = n->parent.get())
                  chain.add ("[" + n->id.toString() + "]");
              return chain.joinIntoString (" < "); }, "[A::B::C] < [A::B] < [A] < []" },
        { "a top-level namespace entered from inside another", [] (Handler& h) {
              h.setCurrentNamespace (idOf ("S"));
              // The id is taken as a full path from the root and not relative to the current
              // namespace, so this gives T and not S::T.
              h.setCurrentNamespace (idOf ("T"));
              return h.getCurrentNamespaceId().toString(); }, "T" },
        { "a push on an empty handler enters the root", [] (Handler&) {
              Handler empty;
              // With no root yet, the push makes and enters the root, and the name Q is not
              // entered.
              empty.pushNamespace ("Q");
              return "[" + empty.getCurrentNamespaceId().toString() + "]" + (empty.getRoot() != nullptr ? " root" : ""); }, "[] root" },
        { "the same symbol twice keeps the first", [] (Handler& h) {
              h.addSymbol (idOf ("k"), Types::Float, Handler::Variable);
              h.addSymbol (idOf ("k"), Types::Double, Handler::Constant);
              // Both the type and the kind must be those of the first call. The 3 is the enum
              // number of its kind, so renumbering SymbolType changes this text.
              return h.getVariableType (idOf ("k")).toString() + " " + juce::String ((int) h.getSymbolType (idOf ("k"))); }, "float 3" },
    };

    for (const auto& c : cases)
    {
        // A new handler for each row, since the rows add symbols, imports and current namespaces
        // that would change the answers of the rows after them.
        Handler h;
        makeProgram (h);
        EXPECT_EQ (c.run (h), juce::String (c.expected)) << c.name;
    }
}

// A single name read in the parser resolves without its id being made first: the answer must be
// the one the written id (the current namespace's child) gets from resolve, and the symbol it
// answers must be the one the id look-ups find (the parser reads its type and kind from it).
TEST (NamespaceHandler, SingleNamesResolveAsTheirWrittenIds)
{
    struct Case { const char* current; const char* name; bool allowZeroMatches; bool importAAndB; };
    // The rows cover an ambiguous import (x at the root with A and B imported), own names, names
    // found through a parent (y from S, x from A::B), a name found through an import (z from N),
    // and misses with and without zero matches allowed. A::B and S::f are not declared by
    // makeProgram; they come into being when they are made current.
    const Case cases[] = {
        { "", "x", false, true },  { "", "x", false, false }, { "", "own", false, false }, { "", "y", false, false },
        { "S", "own", false, false }, { "S", "y", false, false }, { "N", "z", false, false }, { "N", "n", false, false },
        { "N", "q", true, false }, { "A", "q", false, false }, { "A::B", "x", false, false }, { "A::B", "q", true, false },
        { "S", "f", false, false }, { "S::f", "own", false, false }, { "A::B", "q", false, false },
    };

    for (const auto& c : cases)
    {
        Handler h;
        makeProgram (h);
        declare (h, "", "y");

        // The root is still current here, so the imports land in it whatever namespace the row
        // resolves from.
        if (c.importAAndB)
        {
            h.addUsedNamespace (idOf ("A"));
            h.addUsedNamespace (idOf ("B"));
        }

        // Kinds other than variables, so that the type answered depends on the kind.
        declare (h, "A", "q", Handler::UsingAlias, Types::Double);
        declare (h, "S", "f", Handler::Function, Types::Float);

        // Set after all declarations and imports, since every look-up below starts from the
        // current namespace.
        h.setCurrentNamespace (idOf (c.current));

        auto written = h.getCurrentNamespaceId().getChildId (c.name);

        // Twice: the second child is made from the first one's namespace list.
        EXPECT_TRUE (h.getCurrentNamespaceChildId (c.name) == written) << c.current << " / " << c.name;
        EXPECT_TRUE (h.getCurrentNamespaceChildId (c.name) == written) << c.current << " / " << c.name;
        // Changes written in place: for N and z it is "N::z" before this line and "M::z" after it.
        // The child id checks must therefore stay above, and the comparisons below are against the
        // resolved id.
        const auto expected = h.resolve (written, c.allowZeroMatches);

        QualifiedId id;
        const auto r = h.resolveName (c.name, id, c.allowZeroMatches);

        EXPECT_EQ (r.getErrorMessage(), expected.getErrorMessage()) << c.current << " / " << c.name;
        EXPECT_TRUE (id == written) << c.current << " / " << c.name << ": " << id.toString() << " vs " << written.toString();

        QualifiedId idWithSymbol;
        const Handler::Symbol* found = nullptr;
        const auto withSymbol = h.resolveName (c.name, idWithSymbol, c.allowZeroMatches, found);
        EXPECT_EQ (withSymbol.getErrorMessage(), expected.getErrorMessage()) << c.current << " / " << c.name;
        EXPECT_TRUE (idWithSymbol == written) << c.current << " / " << c.name;

        const auto kind = h.getSymbolType (written);
        // Success alone does not mean a symbol was found. For N and q with zero matches allowed
        // the resolve is ok and gives N::q, but no such symbol exists, so its kind is Unknown and
        // found must stay null.
        ASSERT_EQ (found != nullptr, r.wasOk() && kind != Handler::Unknown) << c.current << " / " << c.name;

        if (found != nullptr)
        {
            EXPECT_TRUE (found->id == written) << c.current << " / " << c.name;
            EXPECT_EQ (found->symbolType, kind) << c.current << " / " << c.name;
            // The type is asked for with the kind just read. The rows reaching A::q expect the
            // alias's double and the one reaching S::f the function's float, where a plain
            // variable would give int.
            EXPECT_EQ (found->type.toString(), h.getTypeInfo (written, { kind }).toString()) << c.current << " / " << c.name;
        }
    }

    Handler empty;
    QualifiedId id;
    EXPECT_EQ (empty.resolveName ("x", id).getErrorMessage(), "no namespace available");
    // The id is filled in even though the call failed; with no current namespace it is the bare
    // name.
    EXPECT_EQ (id.toString(), "x");
}

TEST (NamespaceHandler, SymbolKindsAndTypes)
{
    Handler h;
    makeProgram (h);

    EXPECT_EQ (h.getSymbolType (idOf ("A::x")), Handler::Variable);
    EXPECT_EQ (h.getSymbolType (idOf ("A::nothing")), Handler::Unknown);
    EXPECT_EQ (h.getVariableType (idOf ("A::x")).type, Types::Integer);
    // A::x exists, but as a variable: asking for it as an alias gives the dynamic type and not its
    // int.
    EXPECT_EQ (h.getAliasType (idOf ("A::x")).type, Types::Dynamic);

    // The three failures are told apart by message: the namespace is missing, the namespace exists
    // but the symbol does not, and the symbol exists with another kind. Only the last call, where
    // all three fit, turns A::x from int to float.
    EXPECT_EQ (h.setTypeInfo (idOf ("Nowhere::x"), Handler::Variable, Types::Float).getErrorMessage(), "Can't find namespace");
    EXPECT_EQ (h.setTypeInfo (idOf ("A::y"), Handler::Variable, Types::Float).getErrorMessage(), "Can't find symbol");
    EXPECT_EQ (h.setTypeInfo (idOf ("A::x"), Handler::Constant, Types::Float).getErrorMessage(), "Symbol type mismatch");
    EXPECT_TRUE (h.setTypeInfo (idOf ("A::x"), Handler::Variable, Types::Float).wasOk());

    TypeDesc filled;
    EXPECT_TRUE (h.checkSymbolType (idOf ("A::x"), Handler::Variable, filled).wasOk());
    EXPECT_EQ (filled.type, Types::Float);
    EXPECT_EQ (h.checkSymbolType (idOf ("A::x"), Handler::Struct, filled).getErrorMessage(), "Symbol type mismatch");

    h.addSymbol (idOf ("Console"), TypeDesc (Types::Pointer, true), Handler::StaticFunctionClass);
    EXPECT_TRUE (h.isStaticFunctionClass (idOf ("Console")));
    EXPECT_FALSE (h.isStaticFunctionClass (idOf ("A::x")));

    // True for an id nobody declared as well as for a struct. Console fails below because it is
    // declared, but as a static function class.
    EXPECT_TRUE (h.isUnknownOrStructNamespace (idOf ("unknown")));
    h.addSymbol (idOf ("S"), TypeDesc (new test::FixedTestType ("S")), Handler::Struct);
    EXPECT_TRUE (h.isUnknownOrStructNamespace (idOf ("S")));
    EXPECT_FALSE (h.isUnknownOrStructNamespace (idOf ("Console")));

    h.setCurrentNamespace (idOf ("A"));
    EXPECT_TRUE (h.changeSymbolTypeToFunction (idOf ("A::x")));
    EXPECT_EQ (h.getSymbolType (idOf ("A::x")), Handler::Function);
    EXPECT_FALSE (h.changeSymbolTypeToFunction (idOf ("A::missing")));
}

TEST (NamespaceHandler, ScopesRestoreTheNamespaceAlsoOnErrors)
{
    Handler h;
    makeProgram (h);
    h.setCurrentNamespace (idOf ("A"));

    try
    {
        // A scope given a name also enters that child of the current namespace, creating it if
        // needed.
        Handler::NamespaceScope scope (h, "inner");
        EXPECT_EQ (h.getCurrentNamespaceId().toString(), "A::inner");
        // Thrown while the scope is alive, so only its destructor, run by stack unwinding, can
        // bring A back.
        throw std::runtime_error ("leaves the scope");
    }
    catch (const std::runtime_error&) {}

    EXPECT_EQ (h.getCurrentNamespaceId().toString(), "A");
    // Leaving the scope restores the current namespace but does not delete the one it created.
    EXPECT_NE (h.getNamespace (idOf ("A::inner")), nullptr);
}

TEST (NamespaceHandler, ComplexTypesAndVariadicTemplates)
{
    // Compared as a difference, so types kept alive elsewhere in the test program do not matter.
    const int liveBefore = ComplexType::getNumLiveTypes();

    {
        // The block ends the life of the handler and of the local pointers before the count is
        // taken again; a pointer declared outside it would keep its type alive and fail the last
        // check.
        Handler h;
        makeProgram (h);

        ComplexType::Ptr aliased = new test::FixedTestType ("span<float, 16>");
        // Set before registering, because the alias symbol added by registerAtNamespaceHandler
        // takes its name from it. Afterwards the type is found both as Frame and by its own text,
        // and prints as Frame.
        aliased->aliasId = idOf ("Frame");
        EXPECT_EQ (h.registerComplexType (aliased), aliased);
        aliased->registerAtNamespaceHandler (h);

        EXPECT_EQ (h.getSymbolType (idOf ("Frame")), Handler::UsingAlias);
        EXPECT_EQ (h.getAliasType (idOf ("Frame")).toString(), "Frame");
        EXPECT_EQ (h.getComplexType (idOf ("Frame")), aliased);
        EXPECT_EQ (h.getComplexType (idOf ("span<float, 16>")), aliased);
        EXPECT_EQ (h.getComplexType (idOf ("Other")), nullptr);

        // A name seen from a nested namespace resolves before the lookup.
        h.setCurrentNamespace (idOf ("S"));
        EXPECT_EQ (h.getComplexType (idOf ("S::Frame")), aliased);

        VariadicSubType::Ptr chain = new VariadicSubType (idOf ("container::chain"));
        h.registerVariadicType (chain);
        EXPECT_EQ (h.getVariadicTypeForId (idOf ("container::chain")), chain);
        EXPECT_EQ (h.getVariadicTypeForId (idOf ("container::split")), nullptr);

        // Namespaces importing each other are still released with the handler.
        declare (h, "P", "p", Handler::Variable, TypeDesc (new test::FixedTestType ("held by P")));
        h.setCurrentNamespace (idOf ("P"));
        h.addUsedNamespace (idOf ("N"));
        h.setCurrentNamespace (idOf ("N"));
        // P and N now import each other. If that kept both alive, the type held by P's symbol
        // would live on too and show up in the count after the block.
        h.addUsedNamespace (idOf ("P"));
    }

    EXPECT_EQ (ComplexType::getNumLiveTypes(), liveBefore);
}

// A symbol kept in a namespace that is not its parent (an alias registered while another one
// was current) is no child of it: no name reaches it through that namespace, neither before nor
// after a compile's symbols are taken out again.
TEST (NamespaceHandler, ASymbolOutsideItsParentIsNoChildOfItsNamespace)
{
    Handler h;
    makeProgram (h);
    const auto before = h.takeSnapshot();

    h.setCurrentNamespace (idOf ("N"));
    // N is current, so the symbol is kept there although its id says M. N::r, added next, is the
    // ordinary case to compare with.
    h.addSymbol (idOf ("M::q"), Types::Float, Handler::Variable);
    h.addSymbol (idOf ("N::r"), Types::Float, Handler::Variable);

    const auto check = [&] (const char* expectedQ) {
        h.setCurrentNamespace (idOf ("N"));
        QualifiedId id;
        const NamespaceHandler::Symbol* found = nullptr;
        // Zero matches are allowed, so the call succeeds with the written id N::q; the null symbol
        // is what shows that nothing was found.
        EXPECT_TRUE (h.resolveName ("q", id, true, found).wasOk());
        EXPECT_EQ (id.toString(), expectedQ);
        EXPECT_EQ (found, nullptr);
        EXPECT_EQ (h.getNamespace (idOf ("N"))->findChildSymbol ("q"), nullptr);
        EXPECT_NE (h.getNamespace (idOf ("N"))->findChildSymbol ("r"), nullptr);
    };

    check ("N::q");

    // Taken out and added again: the count of such symbols is made anew.
    h.removeAddedBetween (before, h.takeSnapshot());
    h.setCurrentNamespace (idOf ("N"));
    // Added in the opposite order to the first time, so the result cannot depend on which of the
    // two came first.
    h.addSymbol (idOf ("N::r"), Types::Float, Handler::Variable);
    h.addSymbol (idOf ("M::q"), Types::Float, Handler::Variable);
    check ("N::q");
}

// A struct is found by its printed id: the same text however the id's names split it, and no
// other text, neither a part nor a longer one.
TEST (NamespaceHandler, StructsAreFoundByTheTextOfTheirIds)
{
    Handler h;
    makeProgram (h);

    ComplexType::Ptr nested = h.registerComplexType (new StructType (idOf ("A::B")));
    ComplexType::Ptr plain = h.registerComplexType (new StructType (idOf ("C")));

    QualifiedId joined;
    // One name that itself contains "::", where idOf gives two names. Both print as A::B and must
    // find the same struct.
    joined.push (juce::Identifier ("A::B"));

    // The ids expecting null are near misses: the first or last part alone, a longer last name, a
    // further level, another parent and a doubled letter.
    const struct
    {
        QualifiedId id;
        ComplexType* expected;
    } cases[] = {
        { idOf ("A::B"), nested.get() }, { joined, nested.get() }, { idOf ("C"), plain.get() },
        { idOf ("A"), nullptr },         { idOf ("B"), nullptr },   { idOf ("A::BC"), nullptr },
        { idOf ("A::B::C"), nullptr },   { idOf ("X::C"), nullptr }, { idOf ("CC"), nullptr },
    };

    for (const auto& c : cases)
    {
        // This look-up takes the id as already resolved, while getComplexType resolves it first.
        // From the root both must agree.
        EXPECT_EQ (h.getComplexTypeOfResolvedId (c.id).get(), c.expected) << c.id.toString();
        EXPECT_EQ (h.getComplexType (c.id).get(), c.expected) << c.id.toString();
    }
}

// A namespace is searched by walking its list while it is short and through an index by name
// once it is long: every answer must stay the same as it grows past that point, and after a
// compile's symbols are taken out again.
TEST (NamespaceHandler, LookUpsAgreeAsANamespaceGrowsAndShrinks)
{
    Handler h;
    makeProgram (h);
    const auto before = h.takeSnapshot();
    // Symbol i gets kind i % 4, so s0 is a variable, s3 an alias and s4 a variable again. A
    // look-up that returned a neighbour would usually show the wrong kind.
    const Handler::SymbolType kinds[] = { Handler::Variable, Handler::Constant, Handler::Function, Handler::UsingAlias };

    const auto nameOf = [] (int i) { return "s" + juce::String (i); };
    // Asks for all 24 names at every size, so names not declared yet, or no longer, are checked to
    // be missing too.
    const auto check = [&] (int numDeclared) {
        h.setCurrentNamespace (idOf ("N"));

        for (int i = 0; i < 24; ++i)
        {
            const auto id = idOf (("N::" + nameOf (i)).toRawUTF8());
            const bool declared = i < numDeclared;
            const auto kind = kinds[i % 4];

            EXPECT_EQ (h.getSymbolType (id), declared ? kind : Handler::Unknown) << i << " of " << numDeclared;
            // An alias has no variable type and gives "any", the same as a missing symbol; the
            // other three kinds give their int.
            EXPECT_EQ (h.getVariableType (id).toString(), declared && kind != Handler::UsingAlias ? "int" : "any") << i;

            QualifiedId resolvedId;
            const Handler::Symbol* found = nullptr;
            // The result is not checked because zero matches are allowed; the symbol pointer tells
            // a hit from a miss, and the id must be N's child in both cases.
            h.resolveName (nameOf (i), resolvedId, true, found);
            EXPECT_EQ (found != nullptr, declared) << i << " of " << numDeclared;
            EXPECT_TRUE (resolvedId == id) << i;
        }

        h.setCurrentNamespace ({});
    };

    for (int n = 0; n <= 24; n += 3)
    {
        // Adds only the three names new in this round: n = 6 declares s3 to s5. For n = 0 the
        // start is -3, so the loop does not run and the empty state is checked.
        for (int i = n - 3; i >= 0 && i < n; ++i)
        {
            declare (h, "N", nameOf (i).toRawUTF8(), kinds[i % 4]);
            // A second declaration of the same name must be ignored at every size. If it won,
            // check would see a double, or a variable where another kind is expected.
            declare (h, "N", nameOf (i).toRawUTF8(), Handler::Variable, Types::Double);
        }

        check (n);
    }

    // Back to what makeProgram left: all 24 names must be gone, and the five declared afterwards
    // must be found without s5 and later ones reappearing.
    h.removeAddedBetween (before, h.takeSnapshot());
    check (0);

    for (int i = 0; i < 5; ++i)
        declare (h, "N", nameOf (i).toRawUTF8(), kinds[i % 4]);

    check (5);
}

// A constant declared before a compile but first given its value during it keeps the value when
// what the compile added goes, and a constant declared again afterwards starts from its own.
TEST (NamespaceHandler, ConstantValuesOutlastTheSymbolsRemovedAroundThem)
{
    Handler h;
    makeProgram (h);
    // Declared before the snapshot but given no value yet, so the symbol is older than the range
    // removed below while its value is set within it.
    declare (h, "N", "k0", Handler::Constant);
    const auto before = h.takeSnapshot();

    const auto setValue = [&] (const char* name, int value) {
        Handler::NamespaceScope scope (h);
        h.setCurrentNamespace (idOf ("N"));
        EXPECT_TRUE (h.setConstantValue (h.getCurrentNamespaceChildId (name), TypedValue (value)).wasOk()) << name;
    };

    const auto valueOf = [&] (const char* id) { return h.getConstantValue (idOf (id)).toString(); };

    declare (h, "N", "k1", Handler::Constant);
    setValue ("k1", 11);
    // Set between the values of k1 and k2, which are both removed later, so the removal has to
    // take values from either side of this one and leave it.
    setValue ("k0", 20);
    declare (h, "N", "k2", Handler::Constant);
    setValue ("k2", 12);
    EXPECT_EQ (valueOf ("N::k1"), "11");
    EXPECT_EQ (valueOf ("N::k2"), "12");

    h.removeAddedBetween (before, h.takeSnapshot());
    EXPECT_EQ (valueOf ("N::k0"), "20");
    EXPECT_EQ (h.getSymbolType (idOf ("N::k1")), Handler::Unknown);

    declare (h, "N", "k2", Handler::Constant);
    // Reads 0 and not the earlier 12: the value went with the removed symbol, and a new int
    // constant reads as zero until it is set.
    EXPECT_EQ (valueOf ("N::k2"), "0");
    setValue ("k2", 31);
    // Set after k2 has its new value, to show that each name still reaches its own value: 31 for
    // k2 and 21 for k0.
    setValue ("k0", 21);
    EXPECT_EQ (valueOf ("N::k2"), "31");
    EXPECT_EQ (valueOf ("N::k0"), "21");
}

} // namespace namespaceHandlerTest
