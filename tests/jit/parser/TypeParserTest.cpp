// Types and names read by the type and symbol parsers over a namespace handler, and the
// template arguments of a call.
#include "jit/compiler/BaseCompiler.h"
#include "jit/parser/BlockParser.h"
#include "jit/types/SpanType.h"
#include "jit/types/VariadicTypeBase.h"
#include "tests/jit/support/JitTestTypes.h"

#include <gtest/gtest.h>

namespace TypeParserTest
{
using namespace tumo;
using namespace tumo::jit;

// Feeds short source texts to TypeParser and BlockParser and checks the type they yield, the error
// text and where reading goes on. parseTypeText turns one parse into an Outcome and catches the
// parser's exception, so a table of cases can treat success and failure alike. The fixture gives
// each test a NamespaceHandler of its own, so symbols and types added by one test don't reach the
// next. Template arguments and symbols need a BlockParser, so those tests drive a small subclass
// of it with a BaseCompiler over the same handler.
struct Outcome
{
    bool found = false;
    TypeDesc type;
    juce::String error;
    TokenType parentToken = JitTokens::eof; // where the parent stands afterwards
};

Outcome parseTypeText (NamespaceHandler& h, const juce::String& text)
{
    Outcome o;

    // A throw skips the assignments below, so a failed parse comes back with found false, a
    // default type and eof as the parent's token; only error tells the cases apart.
    try
    {
        ParserHelpers::TokenIterator parent (text.getCharPointer(), text.getCharPointer());
        TypeParser tp (parent, h);
        o.found = tp.parseType();
        o.type = tp.currentType;
        o.parentToken = parent.currentTokenType;
    }
    catch (ParserHelpers::CodeLocation::Error& e)
    {
        o.error = e.errorMessage;
    }

    return o;
}

struct Fixture : public ::testing::Test
{
    // Pushed before any test body runs, so there is a current namespace from the first lookup on.
    Fixture() { handler.pushNamespace ({}); }
    NamespaceHandler handler;
};

using TypeParser_ = Fixture;

// Supplies parseStatement so that the parser can be built. The tests call the template and symbol
// methods directly, so a null statement is enough.
struct TestBlockParser : public BlockParser
{
    using BlockParser::BlockParser;
    Operations::Statement::Ptr parseStatement() override { return nullptr; }
};

TEST_F (TypeParser_, TypeTexts)
{
    struct Case
    {
        const char* text;
        const char* error; // null: a type is found
        // In a row with an error this column and the two flags are not compared, because the loop
        // goes on to the next row after the error text.
        Types::ID type;
        bool isConst, isRef;
    };

    // The span limit is inclusive: 1048576 (1024 * 1024) elements pass and 1048577 fail. An auto
    // type counts as found and has the id Dynamic.
    const Case cases[] = {
        { "const float& x", nullptr, Types::Float, true, true },
        { "float x", nullptr, Types::Float, false, false },
        { "auto x", nullptr, Types::Dynamic, false, false },
        { "span<float, 1048576> x", nullptr, Types::Pointer, false, false },
        { "dyn<int> x", nullptr, Types::Pointer, false, false },
        { "wrap<32> x", nullptr, Types::Pointer, false, false },
        { "span<float, 1048577> x", "Span size can't exceed 1M", Types::Dynamic, false, false },
        { "wrap<2000000> x", "Span size can't exceed 1M", Types::Dynamic, false, false },
        { "span float", "Found 'float' when expecting '<'", Types::Dynamic, false, false },
        { "span<, 4>", "Expected type for span element", Types::Dynamic, false, false },
        { "dyn<;>", "Expected type", Types::Dynamic, false, false },
        { "span<float, M>", "M can't be resolved", Types::Dynamic, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto o = parseTypeText (handler, c.text);

        if (c.error != nullptr)
        {
            EXPECT_EQ (o.error, c.error);
            continue;
        }

        ASSERT_TRUE (o.found) << o.error;
        // Complex types are folded into Pointer, so the span, dyn and wrap rows show that a
        // complex type was made but not which one.
        EXPECT_EQ (o.type.isComplexType() ? Types::Pointer : o.type.type, c.type);
        EXPECT_EQ (o.type.isConst, c.isConst);
        // For a complex type both sides are true whatever isRef holds; the column has a say only
        // for the plain types.
        EXPECT_EQ (o.type.isRef || o.type.isComplexType(), c.isRef || o.type.isComplexType());
        EXPECT_EQ (o.parentToken, JitTokens::identifier); // caught up to the name after the type
    }
}

TEST_F (TypeParser_, NoTypeLeavesTheParentOnItsTokenAndBoolIsNoType)
{
    handler.addSymbol (QualifiedId::fromString ("x"), TypeDesc (Types::Integer), NamespaceHandler::Variable);
    handler.addSymbol (QualifiedId::fromString ("A::v"), TypeDesc (Types::Integer), NamespaceHandler::Variable);

    // The parse reads ahead (over "A::v" as far as the "="), so the parent must get its first
    // token back with its name, not only its position.
    for (const char* text : { "x = 5;", "bool x = true;", "5;", "A::v = 1;", "const x;" })
    {
        SCOPED_TRACE (text);
        const juce::String s (text);
        ParserHelpers::TokenIterator parent (s.getCharPointer(), s.getCharPointer());
        // Taken before the type parser is built. For "const x;" the parent must stand on the const
        // again, even though a type could have started there.
        const auto before = parent.location.location;
        const auto token = parent.currentTokenType;
        const auto name = parent.getCurrentIdentifier();

        TypeParser tp (parent, handler);
        EXPECT_FALSE (tp.parseType());
        EXPECT_EQ (parent.location.location, before);
        EXPECT_EQ (parent.currentTokenType, token);
        if (token == JitTokens::identifier)
        {
            EXPECT_EQ (parent.getCurrentIdentifier(), name);
        }
        parent.skip();
        EXPECT_NE (parent.location.location, before); // and reads on from it
    }
}

TEST_F (TypeParser_, ComplexTypesAreRegisteredOnceAndConstantsGiveSizes)
{
    // N becomes a constant first and gets its value second. The result is asserted because the
    // span size below depends on it.
    handler.addSymbol (QualifiedId::fromString ("N"), TypeDesc (Types::Integer), NamespaceHandler::Constant);
    ASSERT_TRUE (handler.setConstantValue (QualifiedId::fromString ("N"), TypedValue (8)).wasOk());

    const auto a = parseTypeText (handler, "span<float, 4> x");
    const auto b = parseTypeText (handler, "span<float, 4> y");
    ASSERT_TRUE (a.found && b.found);
    // The pointers are compared, not the layouts: the second parse must return the object that the
    // first one registered.
    EXPECT_EQ (a.type.complexType, b.type.complexType);

    const auto n = parseTypeText (handler, "span<int, N> x");
    ASSERT_TRUE (n.found) << n.error;
    auto* span = n.type.getTypedIfComplexType<SpanType>();
    ASSERT_NE (span, nullptr);
    EXPECT_EQ (span->getNumElements(), 8);
}

TEST_F (TypeParser_, VariadicTypeClosesTwoListsOnOneShiftToken)
{
    handler.registerComplexType (new test::FixedTestType ("a"));
    handler.registerComplexType (new test::FixedTestType ("d"));
    handler.registerVariadicType (new VariadicSubType (QualifiedId::fromString ("c")));
    handler.registerVariadicType (new VariadicSubType (QualifiedId::fromString ("b")));

    // The last two brackets form one ">>" token. The inner list of b ends on its first half and
    // the list of c on its second, so the parent must then stand on x.
    const auto o = parseTypeText (handler, "c<a, b<d>> x");
    ASSERT_TRUE (o.found) << o.error;
    EXPECT_EQ (o.parentToken, JitTokens::identifier);

    auto* outer = o.type.getTypedIfComplexType<VariadicTypeBase>();
    ASSERT_NE (outer, nullptr);
    ASSERT_EQ (outer->getNumSubTypes(), 2);
    auto* inner = dynamic_cast<VariadicTypeBase*> (outer->getSubType (1).get());
    ASSERT_NE (inner, nullptr);
    EXPECT_EQ (inner->getNumSubTypes(), 1);

    // A plain float is not taken as a sub-type, so the list expects to be closed at that point.
    EXPECT_EQ (parseTypeText (handler, "c<float> x").error, "Found 'float' when expecting '>'");

    // A ">>" that closes only the type's own list is left to the parser around it as the text
    // has it: a template list does not take its second half.
    BaseCompiler compiler (handler);
    const juce::String text ("<c<a>>");
    juce::String error;

    try
    {
        TestBlockParser p (&compiler, text.getCharPointer(), text.getCharPointer(), text.length());
        p.parseTemplateParameters();
    }
    catch (ParserHelpers::CodeLocation::Error& e)
    {
        error = e.errorMessage;
    }

    // Without a throw error would still be empty, so an accepted list fails here too.
    EXPECT_EQ (error, "Invalid template parameter: >>");
}

TEST_F (TypeParser_, TemplateParameters)
{
    BaseCompiler compiler (handler);

    // On a throw the array stays empty and error is filled. On success error keeps its old text,
    // so the failure cases pass in a fresh string each.
    auto parse = [&] (const juce::String& text, juce::String& error) {
        juce::Array<TemplateParameter> result;

        try
        {
            TestBlockParser p (&compiler, text.getCharPointer(), text.getCharPointer(), text.length());
            result = p.parseTemplateParameters();
        }
        catch (ParserHelpers::CodeLocation::Error& e)
        {
            error = e.errorMessage;
        }

        return result;
    };

    juce::String error;
    auto two = parse ("<1, float>", error);
    ASSERT_EQ (two.size(), 2) << error;
    // A number leaves the type at Dynamic and goes into constant; a type argument sets the type
    // instead.
    EXPECT_EQ (two[0].type.type, Types::Dynamic);
    EXPECT_EQ (two[0].constant, 1);
    EXPECT_EQ (two[1].type.type, Types::Float);

    // The comma between two arguments may be left out.
    EXPECT_EQ (parse ("<1 2>", error).size(), 2);

    // A minus is a token of its own and not part of the number, so "-1" fails on the sign. For the
    // unknown x the message gives the kind of token, not the name.
    const std::pair<const char*, const char*> failures[] = {
        { "<1.5>", "Can't use non-integers as template argument" },
        { "<-1>", "Invalid template parameter: -" },
        { "<x>", "Invalid template parameter: $identifier" },
    };

    for (const auto& f : failures)
    {
        juce::String e;
        parse (f.first, e);
        EXPECT_EQ (e, f.second) << f.first;
    }
}

TEST_F (TypeParser_, SymbolsAreReadInTheCurrentNamespaceOrFromTheTop)
{
    BaseCompiler compiler (handler);
    const auto intType = TypeDesc (Types::Integer);
    {
        // Closed by the brace below, so B is no longer current when A is opened.
        NamespaceHandler::NamespaceScope inB (handler, "B");
        handler.addSymbol (QualifiedId::fromString ("B::y"), intType, NamespaceHandler::Variable);
    }

    // Stays open to the end of the test, so the names read below are looked up from inside A.
    NamespaceHandler::NamespaceScope inA (handler, "A");
    handler.addSymbol (QualifiedId::fromString ("A::x"), intType, NamespaceHandler::Variable);

    // Returns the error text in place of the id, so a failed lookup shows up as a readable
    // mismatch.
    auto existing = [&] (const juce::String& text) {
        try
        {
            TestBlockParser p (&compiler, text.getCharPointer(), text.getCharPointer(), text.length());
            return p.matchExistingSymbol().id.toString();
        }
        catch (ParserHelpers::CodeLocation::Error& e)
        {
            return e.errorMessage;
        }
    };

    EXPECT_EQ (existing ("x"), "A::x");
    EXPECT_EQ (existing ("B::y"), "B::y");

    // A new name of type auto is refused, except for an alias.
    const juce::String text ("z");
    TestBlockParser p (&compiler, text.getCharPointer(), text.getCharPointer(), text.length());
    // Set before matchSymbol, which takes the new symbol's type from here.
    p.currentType = TypeDesc();
    try
    {
        p.matchSymbol (NamespaceHandler::Variable);
        // Reached only if matchSymbol accepted the name.
        FAIL();
    }
    catch (ParserHelpers::CodeLocation::Error& e)
    {
        EXPECT_EQ (e.errorMessage, "Can't resolve symbol type");
    }
}

} // namespace TypeParserTest
