// Function signatures: the matching rules against types, ids and other specs, the signature
// text, and picking an overload of a special function.
#include "jit/codegen/FunctionClass.h"
#include "jit/types/WrapType.h"
#include "tests/jit/support/JitTestTypes.h"

#include <gtest/gtest.h>

namespace signatureTest
{
using namespace tumo;
using namespace tumo::jit;

FunctionSignature makeSpec (const char* id, const TypeDesc& r, std::initializer_list<TypeDesc> args)
{
    FunctionSignature f;
    f.id = QualifiedId::fromString (id);
    f.returnType = r;
    int i = 0;

    for (const auto& a : args)
        f.addArg ("a" + juce::String (i++), a);

    return f;
}

TEST (Signature, MatchingAgainstTypes)
{
    // Two distinct objects with the same text are the same type; another text is not.
    const TypeDesc buffer (new test::FixedTestType ("Buffer"));
    const TypeDesc sameBuffer (new test::FixedTestType ("Buffer"));
    const TypeDesc other (new test::FixedTestType ("Other"));
    const TypeDesc i (Types::Integer), f (Types::Float), d (Types::Double), p (Types::Pointer), any, v (Types::Void);

    struct MatchCase
    {
        const char* what;
        FunctionSignature spec;
        TypeDesc returnType;
        juce::Array<TypeDesc> given;
        bool argumentsMatch, withReturnMatches;
    };

    const MatchCase cases[] = {
        { "unset argument takes anything", makeSpec ("f", f, { any }), f, { buffer }, true, true },
        { "unset argument needs one argument", makeSpec ("f", f, { any }), f, { i, i }, false, false },
        { "void argument takes anything", makeSpec ("f", f, { v }), f, { d }, true, true },
        { "no arguments match no arguments", makeSpec ("f", v, {}), v, {}, true, true },
        { "native ids must be equal", makeSpec ("f", f, { f, i }), f, { f, d }, false, false },
        { "equal native ids", makeSpec ("f", f, { f, i }), f, { f, i }, true, true },
        { "the flags are not compared", makeSpec ("f", f, { TypeDesc (Types::Float, true, true) }), f, { f }, true, true },
        { "complex types match by name", makeSpec ("f", f, { buffer }), f, { sameBuffer }, true, true },
        { "complex types of other names", makeSpec ("f", f, { buffer }), f, { other }, false, false },
        { "a complex argument needs a complex type", makeSpec ("f", f, { buffer }), f, { p }, false, false },
        { "a native pointer argument takes a complex type", makeSpec ("f", f, { p }), f, { buffer }, true, true },
        { "another native return type", makeSpec ("f", f, { i }), d, { i }, true, false },
        { "a complex return needs a complex return", makeSpec ("f", p, { i }), buffer, { i }, true, false },
        { "complex returns of one name", makeSpec ("f", buffer, { i }), sameBuffer, { i }, true, true },
        { "a native return against a complex one is by id", makeSpec ("f", buffer, {}), p, {}, true, true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.spec.matchesArgumentTypes (c.given), c.argumentsMatch) << c.what;
        EXPECT_EQ (c.spec.matchesArgumentTypes (c.returnType, c.given), c.withReturnMatches) << c.what;
    }

    // The name hash: each character added to 101 times the running value.
    EXPECT_EQ (buffer.complexType->getNameHash(), sameBuffer.complexType->getNameHash());
    EXPECT_EQ (TypeDesc (new test::FixedTestType ("ab")).complexType->getNameHash(), 101 * 'a' + 'b');

    // By ids alone the arguments are plain native descriptors.
    const auto sin = makeSpec ("sin", d, { d });
    EXPECT_TRUE (sin.matchesArgumentTypes (Types::Double, juce::Array<Types::ID> { Types::Double }));
    EXPECT_FALSE (sin.matchesArgumentTypes (Types::Float, juce::Array<Types::ID> { Types::Double }));
    EXPECT_FALSE (sin.matchesArgumentTypes (Types::Double, juce::Array<Types::ID> { Types::Double, Types::Double }));
    EXPECT_TRUE (makeSpec ("f", i, { any }).matchesArgumentTypes (Types::Integer, juce::Array<Types::ID> { Types::Block }));
    EXPECT_FALSE (makeSpec ("f", i, { buffer }).matchesArgumentTypes (Types::Integer, juce::Array<Types::ID> { Types::Pointer }));
}

TEST (Signature, MatchingAgainstAnotherSpec)
{
    const TypeDesc buffer (new test::FixedTestType ("Buffer"));
    const TypeDesc sameBuffer (new test::FixedTestType ("Buffer"));
    const TypeDesc i (Types::Integer), f (Types::Float), p (Types::Pointer), any, v (Types::Void);

    struct SpecCase
    {
        const char* what;
        FunctionSignature mine, theirs;
        bool withReturn, withoutReturn;
    };

    const SpecCase cases[] = {
        { "identical", makeSpec ("f", v, { f, i }), makeSpec ("f", v, { f, i }), true, true },
        { "empty lists", makeSpec ("f", v, {}), makeSpec ("g", f, {}), false, true },
        { "void matches only void", makeSpec ("f", v, { v }), makeSpec ("f", v, { f }), false, false },
        { "void against void", makeSpec ("f", v, { v }), makeSpec ("f", v, { v }), true, true },
        { "no wildcard for unset", makeSpec ("f", v, { any }), makeSpec ("f", v, { i }), false, false },
        { "different lengths", makeSpec ("f", v, { i }), makeSpec ("f", v, { i, i }), false, false },
        { "complex by name", makeSpec ("f", buffer, { buffer }), makeSpec ("f", sameBuffer, { sameBuffer }), true, true },
        { "my pointer against their complex argument", makeSpec ("f", v, { p }), makeSpec ("f", v, { buffer }), true, true },
        { "my complex argument against their pointer", makeSpec ("f", v, { buffer }), makeSpec ("f", v, { p }), false, false },
        { "their complex return needs mine", makeSpec ("f", p, {}), makeSpec ("f", buffer, {}), false, true },
        { "their native return is by id", makeSpec ("f", buffer, {}), makeSpec ("f", p, {}), true, true },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.mine.matchesArgumentTypes (c.theirs, true), c.withReturn) << c.what;
        EXPECT_EQ (c.mine.matchesArgumentTypes (c.theirs, false), c.withoutReturn) << c.what;
    }
}

TEST (Signature, Texts)
{
    FunctionSignature sin;
    sin.id = QualifiedId::fromString ("Math::sin");
    sin.returnType = TypeDesc (Types::Float);
    sin.addArg ("x", Types::Float);
    EXPECT_EQ (sin.getSignature ({ "x" }), "float Math::sin(float x)");
    EXPECT_EQ (sin.getSignature(), "float Math::sin(float Math::sin::x)");
    EXPECT_EQ (sin.getSignature ({ "" }), "float Math::sin(float Math::sin::x)");

    ComplexType::Ptr buffer = new test::FixedTestType ("span<float, 4>");
    buffer->aliasId = QualifiedId::fromString ("float4");

    FunctionSignature process;
    process.id = QualifiedId::fromString ("Voice::process");
    process.returnType = TypeDesc (Types::Integer, false, true);
    process.templateParameters.add (TemplateParameter (TypeDesc (Types::Integer)));
    process.templateParameters.add (TemplateParameter (4));
    process.templateParameters.add (TemplateParameter (TypeDesc (buffer, true)));
    process.addArg ("gain", TypeDesc (Types::Float, false, true));
    process.addArg ("data", TypeDesc (buffer, true));
    process.args.add (TypedSymbol (QualifiedId(), TypeDesc (Types::Double, true)));
    EXPECT_EQ (process.getSignature ({ "g" }),
               "int& Voice::process<int, 4, const float4>(float& g, const float4 Voice::process::data, const double)");

    FunctionSignature empty;
    empty.id = QualifiedId::fromString ("reset");
    empty.returnType = TypeDesc (Types::Void);
    EXPECT_EQ (empty.getSignature(), "void reset()");

    EXPECT_FALSE (QualifiedId::null().isValid());
    EXPECT_FALSE (QualifiedId().isValid());
    EXPECT_FALSE (QualifiedId::fromString ("a::").isValid());
    EXPECT_TRUE (QualifiedId::fromString ("nullish").isValid());
}

TEST (Signature, SpecialFunctionsPickTheMatchingOverload)
{
    ComplexType::Ptr wrap = new WrapType (4);
    const auto operators = wrap->createFunctionClass();
    ASSERT_NE (operators, nullptr);

    const TypeDesc wrapType (wrap), i (Types::Integer), f (Types::Float);
    const auto assign = operators->getSpecialFunction (FunctionClass::AssignOverload, wrapType, { wrapType, i });
    EXPECT_EQ (assign.id.toString(), "WrapOperators::operator=");
    EXPECT_EQ (assign.getSignature(), "wrap<4> WrapOperators::operator=(wrap<4> WrapOperators::operator=::current, int WrapOperators::operator=::newValue)");
    EXPECT_TRUE (assign.inliner != nullptr);

    EXPECT_FALSE (operators->getSpecialFunction (FunctionClass::AssignOverload, wrapType, { wrapType, f }).id.isValid());
    EXPECT_FALSE (operators->getSpecialFunction (FunctionClass::AssignOverload, i, { wrapType, i }).id.isValid());
    EXPECT_FALSE (operators->getSpecialFunction (FunctionClass::Subscript, i, {}).id.isValid());
    EXPECT_EQ (operators->getSpecialFunction (FunctionClass::NativeTypeCast, i, {}).id.toString(), "WrapOperators::type_cast");

    // The first matching overload wins, in the order the functions were added.
    FunctionClass::Ptr c = new FunctionClass (QualifiedId::fromString ("Voice"));
    auto& first = c->createSpecialFunction (FunctionClass::Subscript);
    first.returnType = f;
    first.addArg ("index", Types::Dynamic);
    first.description = "any index";
    auto& second = c->createSpecialFunction (FunctionClass::Subscript);
    second.returnType = f;
    second.addArg ("index", i);
    second.description = "int index";
    EXPECT_EQ (c->getSpecialFunction (FunctionClass::Subscript, f, { i }).description, "any index");
    EXPECT_EQ (c->getSpecialFunction (FunctionClass::Subscript, f, { f }).description, "any index");
    EXPECT_FALSE (c->getSpecialFunction (FunctionClass::Subscript, i, { i }).id.isValid());
}

TEST (FunctionClass, FunctionsAndNestedClasses)
{
    FunctionClass::Ptr outer = new FunctionClass (QualifiedId::fromString ("Outer"));
    auto* f1 = new FunctionSignature();
    f1->id = QualifiedId::fromString ("f");
    outer->addFunction (f1);
    auto* f2 = new FunctionSignature();
    f2->id = QualifiedId::fromString ("f");
    f2->addArg ("x", Types::Integer);
    outer->addFunction (f2);
    auto* foreign = new FunctionSignature();
    foreign->id = QualifiedId::fromString ("X::g");
    outer->addFunction (foreign);

    FunctionClass::Ptr inner = new FunctionClass (QualifiedId::fromString ("Outer::Inner"));
    auto* h = new FunctionSignature();
    h->id = QualifiedId::fromString ("h");
    inner->addFunction (h);
    outer->addSubFunctionClass (inner.get());

    EXPECT_EQ (f1->id.toString(), "Outer::f");
    EXPECT_EQ (foreign->id.toString(), "X::g");
    EXPECT_EQ (outer->getFunctionIds().size(), 3);
    EXPECT_TRUE (outer->hasFunction (QualifiedId::fromString ("Outer")));
    EXPECT_TRUE (outer->hasFunction (QualifiedId::fromString ("Outer::f")));
    EXPECT_FALSE (outer->hasFunction (QualifiedId::fromString ("Outer::g")));
    EXPECT_TRUE (outer->hasFunction (QualifiedId::fromString ("Outer::Inner::h")));
    EXPECT_EQ (outer->getSubFunctionClass (QualifiedId::fromString ("Outer::Inner")), inner.get());
    EXPECT_EQ (outer->getSubFunctionClass (QualifiedId::fromString ("Inner")), nullptr);

    juce::Array<FunctionSignature> overloads;
    outer->addMatchingFunctions (overloads, QualifiedId::fromString ("Outer::f"));
    ASSERT_EQ (overloads.size(), 2);
    EXPECT_EQ (overloads[0].args.size(), 0);
    EXPECT_EQ (overloads[1].args.size(), 1);

    overloads.clear();
    outer->addMatchingFunctions (overloads, QualifiedId::fromString ("Outer::Inner::h"));
    EXPECT_EQ (overloads.size(), 1);
}

} // namespace signatureTest
