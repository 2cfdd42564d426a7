// Function classes: lookups through nested classes, overload order, the addresses of compiled
// functions, constants, inliners and the documentation tree.
#include "jit/codegen/FunctionClass.h"
#include "jit/codegen/HostCall.h"
#include "jit/codegen/InlineData.h"

#include <gtest/gtest.h>

namespace FunctionClassTest
{
using namespace tumo;
using namespace tumo::jit;

// Parses the text at each call, so an id such as "Outer::Inner::h" carries its parent path, which
// is what the lookups below are tested on.
QualifiedId qid (const char* text) { return QualifiedId::fromString (text); }

// Returns a new signature with its arguments named a0, a1 and so on. The caller must hand it on:
// the tests either give it to addFunction or hold it in a unique_ptr when it stands for a call or
// a compiled function. Leaving out the address gives null, the state of a function that is
// declared but has no compiled code yet.
FunctionSignature* makeSpec (const char* id, Types::ID r, std::initializer_list<Types::ID> args, void* address = nullptr)
{
    auto* f = new FunctionSignature();
    f->id = qid (id);
    f->returnType = TypeDesc (r);
    f->functionPointer = address;
    int i = 0;

    for (auto a : args)
        f->addArg ("a" + juce::String (i++), TypeDesc (a));

    return f;
}

int dummyA = 0, dummyB = 0, dummyC = 0;

// Outer { f(int), f(double), g? no; Inner { h } } with distinct fake addresses.
FunctionClass::Ptr makeOuter()
{
    FunctionClass::Ptr outer = new FunctionClass (qid ("Outer"));
    // The tests depend on this order: the one-argument f is index 0 and the two-argument f is
    // index 1, both in the match list and in getFunction().
    outer->addFunction (makeSpec ("f", Types::Float, { Types::Double }, &dummyA));
    outer->addFunction (makeSpec ("f", Types::Float, { Types::Double, Types::Double }, &dummyB));
    outer->addFunction (makeSpec ("nullf", Types::Float, { Types::Double }));
    outer->addFunction (makeSpec ("X::k", Types::Void, {}));

    // A sub-class is created with its full path. Looking it up later as plain "Inner" gives null.
    FunctionClass::Ptr inner = new FunctionClass (qid ("Outer::Inner"));
    inner->addFunction (makeSpec ("h", Types::Integer, { Types::Integer }, &dummyC));
    inner->addConstant ("LIMIT", TypedValue (4));
    // The local Ptr ends with this function, so the later lookups through outer rely on it holding
    // its own reference to inner.
    outer->addSubFunctionClass (inner.get());
    outer->addConstant ("HALF", TypedValue (0.5f));
    return outer;
}

TEST (FunctionClass, LookupsAndOverloads)
{
    auto outer = makeOuter();

    struct HasCase { const char* id; bool expected; };
    const HasCase hasCases[] = {
        { "Outer", true },             // the class itself is known, functions or not
        { "Outer::f", true },
        { "Outer::g", false },
        { "Outer::Inner::h", true },   // parent differs from Outer: asked of the sub-class
        { "Outer::Inner", true },
        { "Other::f", false },
    };

    for (const auto& c : hasCases)
        EXPECT_EQ (outer->hasFunction (qid (c.id)), c.expected) << c.id;

    // A class without functions still answers to its own id.
    EXPECT_TRUE (FunctionClass (qid ("Empty")).hasFunction (qid ("Empty")));

    // An unqualified id moves into the class; a qualified one keeps its namespace.
    const auto ids = outer->getFunctionIds();
    // Both overloads of f count separately, and h of the inner class is not among the ids: f, f,
    // nullf, X::k.
    ASSERT_EQ (ids.size(), 4);
    EXPECT_EQ (ids[0].toString(), "Outer::f");
    EXPECT_EQ (ids[3].toString(), "X::k");

    juce::Array<FunctionSignature> matches;
    outer->addMatchingFunctions (matches, qid ("Outer::f"));
    ASSERT_EQ (matches.size(), 2);
    EXPECT_EQ (matches[0].args.size(), 1);    // insertion order
    EXPECT_EQ (matches[1].args.size(), 2);

    matches.clear();
    outer->addMatchingFunctions (matches, qid ("Outer::Inner::h"));
    // The array was cleared first, so the count covers this lookup alone.
    ASSERT_EQ (matches.size(), 1);
    EXPECT_EQ (matches[0].functionPointer, &dummyC);

    EXPECT_EQ (outer->getSubFunctionClass (qid ("Outer::Inner"))->getClassId().toString(), "Outer::Inner");
    EXPECT_EQ (outer->getSubFunctionClass (qid ("Inner")), nullptr);
}

TEST (FunctionClass, CallAddresses)
{
    auto outer = makeOuter();

    // The args member does not own its elements. Their arrays live as long as the cases table
    // because they are written inside its braces; a CallCase filled from a shorter-lived list
    // would dangle.
    struct CallCase
    {
        const char* what;
        const char* id;
        std::initializer_list<Types::ID> args;
        bool found;
        void* address;
    };

    // Finding a function takes a matching argument count, types that are equal or both numeric,
    // and an address. The int and block call has the right count for the second f and still fails
    // on the block; nullf matches by type but has no address to give, so it counts as not found.
    const CallCase cases[] = {
        { "exact match", "Outer::f", { Types::Double }, true, &dummyA },
        { "int finds the double overload", "Outer::f", { Types::Integer }, true, &dummyA },
        { "float and int against double, double", "Outer::f", { Types::Float, Types::Integer }, true, &dummyB },
        { "a block is not numeric", "Outer::f", { Types::Integer, Types::Block }, false, nullptr },
        { "wrong count", "Outer::f", { Types::Double, Types::Double, Types::Double }, false, nullptr },
        { "exact match without address", "Outer::nullf", { Types::Double }, false, nullptr },
        { "compatible match without address", "Outer::nullf", { Types::Integer }, false, nullptr },
        { "unknown id", "Outer::g", { Types::Double }, false, nullptr },
    };

    for (const auto& c : cases)
    {
        // The call asks for a Dynamic result although the functions return float, so the rows
        // marked as found also show that the return type plays no part in this lookup.
        std::unique_ptr<FunctionSignature> call (makeSpec (c.id, Types::Dynamic, c.args));
        EXPECT_EQ (outer->fillJitFunctionPointer (*call), c.found) << c.what;
        // The call starts with a null address, so this also checks that a failed lookup leaves it
        // null.
        EXPECT_EQ (call->functionPointer, c.address) << c.what;
    }

    // Storing a compiled address needs the same return type as well.
    std::unique_ptr<FunctionSignature> compiled (makeSpec ("Outer::nullf", Types::Double, { Types::Double }, &dummyC));
    // The arguments match nullf, but double is not its declared float result, so the address is
    // refused until the return type is corrected.
    EXPECT_FALSE (outer->injectFunctionPointer (*compiled));
    compiled->returnType = TypeDesc (Types::Float);
    EXPECT_TRUE (outer->injectFunctionPointer (*compiled));

    // The same int call failed in the table above; now that nullf has an address, the compatible
    // match succeeds.
    std::unique_ptr<FunctionSignature> call (makeSpec ("Outer::nullf", Types::Dynamic, { Types::Integer }));
    EXPECT_TRUE (outer->fillJitFunctionPointer (*call));
    EXPECT_EQ (call->functionPointer, &dummyC);
}

// A program's class: many names, overloads of one name far apart, the same final name in another
// namespace and a definition repeated with the same signature. Look-ups see each name's
// functions in the order they were added and nothing of the others.
TEST (FunctionClass, ManyFunctionsOverloadsApart)
{
    // The indices used below follow from the order of adding: f(float) is 0, Q::f is 1, g0 to g299
    // are 2 to 301, f(double) is 302 and the repeated f(float) is 303.
    FunctionClass::Ptr c = new FunctionClass (qid ("P"));
    c->addFunction (makeSpec ("f", Types::Float, { Types::Float }));
    c->addFunction (makeSpec ("Q::f", Types::Float, { Types::Double }, &dummyC));

    for (int i = 0; i < 300; ++i)
        c->addFunction (makeSpec (("g" + juce::String (i)).toRawUTF8(), Types::Float, { Types::Float }));

    c->addFunction (makeSpec ("f", Types::Float, { Types::Double }, &dummyB));
    c->addFunction (makeSpec ("f", Types::Float, { Types::Float }));

    EXPECT_TRUE (c->hasFunction (qid ("P::g299")));
    EXPECT_FALSE (c->hasFunction (qid ("P::g300")));
    // Q occurs only as a namespace in the id of a function; no sub-class of that name was added,
    // so it is not known as a class.
    EXPECT_FALSE (c->hasFunction (qid ("P::Q")));

    juce::Array<FunctionSignature> matches;
    c->addMatchingFunctions (matches, qid ("P::f"));
    // Indices 0, 302 and 303. Q::f ends in the same name but belongs to another namespace and
    // stays out.
    ASSERT_EQ (matches.size(), 3);
    EXPECT_EQ (matches[1].functionPointer, &dummyB);
    EXPECT_EQ (matches[2].args[0].typeInfo.type, Types::Float);

    // The first definition of a signature takes the address; the repeated one keeps none.
    std::unique_ptr<FunctionSignature> compiled (makeSpec ("P::f", Types::Float, { Types::Float }, &dummyA));
    EXPECT_TRUE (c->injectFunctionPointer (*compiled));
    EXPECT_EQ (c->getFunction (0)->functionPointer, &dummyA);
    EXPECT_EQ (c->getFunction (303)->functionPointer, nullptr);

    // An exact match anywhere in the name's list wins over a compatible earlier one.
    std::unique_ptr<FunctionSignature> call (makeSpec ("P::f", Types::Dynamic, { Types::Double }));
    // The order of the steps matters here: f(float) at index 0 received its address just above, so
    // it could serve a double call as a compatible match. The exact f(double) at index 302 must
    // still be chosen.
    EXPECT_TRUE (c->fillJitFunctionPointer (*call));
    EXPECT_EQ (call->functionPointer, &dummyB);
}

TEST (FunctionClass, Constants)
{
    auto outer = makeOuter();

    EXPECT_TRUE (outer->hasConstant (qid ("Outer::HALF")));
    EXPECT_TRUE (outer->hasConstant (qid ("Outer::Inner::LIMIT")));
    // A constant of the inner class is not visible under the outer class's name.
    EXPECT_FALSE (outer->hasConstant (qid ("Outer::LIMIT")));
    EXPECT_EQ (outer->getConstantValue (qid ("Outer::Inner::LIMIT")).toInt(), 4);
    // An unknown constant yields a Void value, which callers can test for.
    EXPECT_EQ (outer->getConstantValue (qid ("Outer::NONE")).getType(), Types::Void);

    EXPECT_EQ (static_cast<double> (outer->getConstantValueByIndex (0)), 0.5);
    // The class has one constant of its own, so 1 is past the end and -1 is below the start; both
    // give zero.
    EXPECT_EQ (static_cast<double> (outer->getConstantValueByIndex (1)), 0.0);
    EXPECT_EQ (static_cast<double> (outer->getConstantValueByIndex (-1)), 0.0);

    juce::Array<juce::Identifier> names;
    outer->getAllConstants (names);
    // The names come without their class, and LIMIT of the inner class is not included.
    EXPECT_EQ (names, juce::Array<juce::Identifier> (juce::Identifier ("HALF")));

    // The editor's view of the class and its constants.
    EXPECT_EQ (outer->getObjectName().toString(), "Outer");
    EXPECT_EQ (outer->getDebugDataType(), "Class");
    EXPECT_EQ (outer->getCategory(), "API call");
    EXPECT_EQ (outer->createChildInformation ("NONE"), nullptr);
    // The caller owns the returned object, hence the unique_ptr.
    std::unique_ptr<ovra::DebugInformationBase> info (outer->createChildInformation ("HALF"));
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getType(), 9003);
    // The editor's text joins class and constant with a dot, unlike the "::" of the ids.
    EXPECT_EQ (info->getTextForName(), "Outer.HALF");
    EXPECT_EQ (info->getCodeToInsert(), "Outer.HALF");
    EXPECT_EQ (info->getTextForValue(), "0.5");
    EXPECT_EQ (info->getTextForDataType(), "float");
    EXPECT_EQ (info->getCategory(), "Constant");
    EXPECT_EQ (info->getTextForType(), "Constant");
}

TEST (FunctionClass, Inliners)
{
    const auto ok = [] (InlineData*) { return juce::Result::ok(); };

    SyntaxTreeInlineData highLevel ({}, nullptr, qid ("A::f"));
    AsmInlineData assembly (nullptr);
    FunctionSignature spec;
    // Refers to spec rather than to a copy, so a type written through this object shows up in
    // spec; spec has to outlive it.
    ReturnTypeInlineData returnType (nullptr, spec);

    // The second argument handles assembly and the third the syntax tree. With the third left
    // empty, a tree request must come back as an error result instead of calling an empty
    // function.
    Inliner asmOnly (qid ("A::f"), ok, {});
    EXPECT_EQ (asmOnly.process (&highLevel).getErrorMessage(), "Can't inline function");
    EXPECT_EQ (asmOnly.process (&returnType).getErrorMessage(), "Can't inline function");
    EXPECT_TRUE (asmOnly.process (&assembly).wasOk());

    auto treeOnly = Inliner::create (qid ("A::f"), ok);
    // The message differs from the one above: an inliner exists, but it works at the syntax tree
    // stage, before assembly.
    EXPECT_EQ (treeOnly->process (&assembly).getErrorMessage(), "must be inlined on higher level");
    EXPECT_TRUE (treeOnly->process (&highLevel).wasOk());

    Inliner withReturnType (qid ("A::f"));
    withReturnType.returnTypeInliner = [] (InlineData* d)
    {
        d->toReturnTypeData()->f.returnType = TypeDesc (Types::Integer);
        return juce::Result::ok();
    };
    EXPECT_TRUE (withReturnType.process (&returnType).wasOk());
    EXPECT_EQ (spec.returnType.type, Types::Integer);
    // Converting to the wrong kind of inline data gives null, so a callback can test which stage
    // it was called for.
    EXPECT_EQ (highLevel.toAsmInlineData(), nullptr);

    // Every overload gets an inliner of its own; a second call changes nothing.
    auto outer = makeOuter();
    outer->addInliner ("f", ok);
    auto* f0 = outer->getFunction (0);
    auto* f1 = outer->getFunction (1);
    ASSERT_NE (f0->inliner, nullptr);
    ASSERT_NE (f1->inliner, nullptr);
    EXPECT_NE (f0->inliner, f1->inliner);
    EXPECT_EQ (f0->inliner->functionId.toString(), "Outer::f");

    // Holding a reference keeps the first inliner alive, so a replacement could not reuse its
    // address and pass the comparison by chance.
    Inliner::Ptr first = f0->inliner;
    outer->addInliner ("f", [] (InlineData*) { return juce::Result::fail ("x"); });
    EXPECT_EQ (f0->inliner, first);
    // The second callback would fail with "x"; success shows that the first one is still in place.
    EXPECT_TRUE (f0->inliner->process (&assembly).wasOk());

    outer->addInliner ("missing", ok);    // no function of that name: no error
}

TEST (FunctionClass, DocumentationTree)
{
    FunctionClass::Ptr blockClass = new FunctionClass (qid ("Block"));
    FunctionClass empty (qid ("Nothing"));
    empty.setDescription ("ignored", {});    // no function: nothing happens
    EXPECT_EQ (empty.getNumFunctions(), 0);

    blockClass->addFunction (makeSpec ("setAt", Types::Float, { Types::Block, Types::Integer }));
    // Called after addFunction, because on a class without functions it has no effect. The names b
    // and i take the place of a0 and a1.
    blockClass->setDescription ("Sets a sample", { "b", "i" });

    auto tree = blockClass->createDocumentationTree();
    EXPECT_EQ (tree.getType().toString(), "Block");
    ASSERT_EQ (tree.getNumChildren(), 1);

    auto m = tree.getChild (0);
    EXPECT_EQ (m.getType().toString(), "method");
    EXPECT_EQ (m["name"].toString(), "Block::setAt");
    EXPECT_EQ (m["description"].toString(), "Sets a sample");
    // Within Block, the block argument is left out of the text: setAt (block b, int i) is shown as
    // "(int i)".
    EXPECT_EQ (m["arguments"].toString(), "(int i)");
    EXPECT_EQ (m["returnType"].toString(), "float");
    EXPECT_EQ (static_cast<int> (m["typenumber"]), static_cast<int> (Types::Float));

    // Outside the Block class block arguments are written; the Api tree lists the sub-classes.
    FunctionClass::Ptr outer = new FunctionClass (qid ("Math"));
    outer->addFunction (makeSpec ("mix", Types::Double, { Types::Block, Types::Double }));
    outer->setDescription ("", { "", "amount" });
    // The first argument still has the name makeSpec gave it, shown under the function's name,
    // while the second appears as the plain name set above.
    EXPECT_EQ (outer->createDocumentationTree().getChild (0)["arguments"].toString(), "(block mix::a0, double amount)");

    outer->addSubFunctionClass (blockClass.get());
    auto api = outer->createApiTree();
    EXPECT_EQ (api.getType().toString(), "Api");
    // Math's own function mix does not appear at this level; the single child is the sub-class.
    ASSERT_EQ (api.getNumChildren(), 1);
    EXPECT_EQ (api.getChild (0).getType().toString(), "Block");
}

} // namespace FunctionClassTest

namespace HostCallTest
{
using namespace tumo;
using namespace tumo::jit;

double scaled (int a, float b) { return a * static_cast<double> (b); }
void nothing() {}
// The parts land in different decimal places, so a swapped or lost argument changes the result
// visibly: 100 + 3 * 10 + 2 = 132.
int counted (void* object, double a, int b) { return *static_cast<int*> (object) + static_cast<int> (a) * 10 + b; }

TEST (HostCall, SecondArgumentFromStoredValues)
{
    // The types are taken from the C++ function itself, with no addArg calls.
    FunctionSignature plain ("scaled", &scaled);
    EXPECT_EQ (plain.returnType.type, Types::Double);
    EXPECT_EQ (plain.args[1].typeInfo.type, Types::Float);

    FunctionSignature empty ("nothing", &nothing);    // no result, no arguments
    EXPECT_EQ (empty.returnType.type, Types::Void);
    EXPECT_TRUE (empty.args.isEmpty());

    const juce::Array<juce::var> stored { 7, 2.5 };

    // The first argument is the 4 passed here and the second is the stored value at index 1, so 4
    // * 2.5 = 10. The stored 7 at index 0 is ignored.
    EXPECT_EQ ((HostCall::callWithTwoArguments<double> (plain, 4, stored)), 10.0);
    EXPECT_EQ ((HostCall::callWithTwoArguments<double> (plain, 4, { 7 })), 0.0);   // no second value: 0

    // The object goes first; the stored 2.5 becomes the int parameter's 2.
    int object = 100;
    // Built by hand because the object pointer is kept apart from the arguments: args lists a and
    // b, not the leading void*.
    FunctionSignature member;
    member.functionPointer = reinterpret_cast<void*> (&counted);
    member.objectPointer = &object;
    member.addArg ("a", TypeDesc (Types::Double));
    member.addArg ("b", TypeDesc (Types::Integer));
    EXPECT_EQ ((HostCall::callWithTwoArguments<int> (member, 3.0, stored)), 132);

    // Changes the signature in place, so it must follow the call above. A block parameter cannot
    // be filled from a stored number, and the result is 0 instead of 132.
    member.args.getReference (1).typeInfo = TypeDesc (Types::Block);
    EXPECT_EQ ((HostCall::callWithTwoArguments<int> (member, 3.0, stored)), 0);
}
} // namespace HostCallTest
