// Struct member queries, member functions with their compiled addresses, registration with the
// namespace handler, the function classes of the complex types, instance search and casts.
#include "jit/codegen/FunctionClass.h"
#include "jit/compiler/NamespaceHandler.h"
#include "jit/types/DynType.h"
#include "jit/types/SpanType.h"
#include "jit/types/VariadicTypeBase.h"
#include "jit/types/WrapType.h"
#include "tests/jit/support/TypeTestHelpers.h"

#include <gtest/gtest.h>

namespace structMembersTest
{
using namespace tumo;
using namespace tumo::jit;
using test::makeStruct;

// Builds an id from its text; "Host::rate" is the id of rate inside Host.
QualifiedId idOf (const char* text) { return QualifiedId::fromString (text); }

// Makes a signature from an id, a return type and argument types. The arguments are all named "x",
// so two signatures made here differ by id and types alone; a test that wants other names in the
// printed text passes them to getSignature.
FunctionSignature memberFunction (const char* id, Types::ID returnType, std::initializer_list<Types::ID> args = {})
{
    FunctionSignature f;
    f.id = idOf (id);
    f.returnType = TypeDesc (returnType);

    for (auto a : args)
        f.addArg ("x", a);

    return f;
}

// Only the addresses of these two count: distinct, not null and valid for the whole run. Their
// values are never read.
int compiledReset = 0, compiledClear = 0;

// Outer holds the name gain twice, first as a float and then as an int, which shows how a lookup
// treats a duplicate. The names inner and missing cover a member of complex type and an unknown
// one.
TEST (StructMembers, QueriesByIdentifier)
{
    const auto inner = makeStruct ("Inner", { { "x", Types::Float } });
    const auto outer = makeStruct ("Outer", { { "gain", Types::Float }, { "inner", TypeDesc (inner) }, { "gain", Types::Integer } });
    // The member queries belong to StructType, so the handle is cast down. The handle outer keeps
    // the struct alive; s merely borrows it.
    auto* s = dynamic_cast<StructType*> (outer.get());

    // isNativeMember answers false both for a member of complex type and for an unknown name, so a
    // caller needs hasMember to tell the two apart.
    EXPECT_TRUE (s->isNativeMember ("gain"));
    EXPECT_FALSE (s->isNativeMember ("inner"));
    EXPECT_FALSE (s->isNativeMember ("missing"));
    EXPECT_TRUE (s->hasMember ("inner"));
    EXPECT_FALSE (s->hasMember ("missing"));

    // The first member of a name decides.
    EXPECT_EQ (s->getMemberTypeInfo ("gain").type, Types::Float);
    // An unknown name is no error here: the answer is a Dynamic type without a complex type, which
    // the caller has to recognise.
    EXPECT_EQ (s->getMemberTypeInfo ("missing").type, Types::Dynamic);
    EXPECT_EQ (s->getMemberTypeInfo ("missing").complexType, nullptr);

    // The returned handle owns a reference: the count is one higher while found lives, hence the
    // inner scope. The count is compared with its earlier value because other holders of the type
    // may count too.
    const auto countBefore = inner->getReferenceCount();
    {
        const auto found = s->getMemberComplexType ("inner");
        EXPECT_EQ (found.get(), inner.get());
        EXPECT_EQ (inner->getReferenceCount(), countBefore + 1);
    }
    // A native member and an unknown name both give null, so null alone does not mean that the
    // member is missing.
    EXPECT_EQ (s->getMemberComplexType ("gain"), nullptr);
    EXPECT_EQ (s->getMemberComplexType ("missing"), nullptr);
}

// injectMemberFunctionPointer finds a record by the whole signature: id, return type and argument
// types. The signatures are built anew for every call, so the match rests on their content and not
// on the object that was added.
TEST (StructMembers, CompiledAddressesLandInTheirOwnRecords)
{
    StructType::Ptr held = new StructType (idOf ("Voice"));
    auto* s = dynamic_cast<StructType*> (held.get());

    // Two functions of one signature, and an overload of one of them.
    s->addJitCompiledMemberFunction (memberFunction ("Voice::reset", Types::Void));
    // Records keep the order in which they were added: reset() is record 0, clear() is 1 and
    // reset(int) is 2. The indexes below rely on this.
    s->addJitCompiledMemberFunction (memberFunction ("Voice::clear", Types::Void));
    s->addJitCompiledMemberFunction (memberFunction ("Voice::reset", Types::Void, { Types::Integer }));

    EXPECT_TRUE (s->injectMemberFunctionPointer (memberFunction ("Voice::reset", Types::Void), &compiledReset));
    EXPECT_TRUE (s->injectMemberFunctionPointer (memberFunction ("Voice::clear", Types::Void), &compiledClear));
    EXPECT_EQ (s->memberFunctions[0].functionPointer, &compiledReset);
    EXPECT_EQ (s->memberFunctions[1].functionPointer, &compiledClear);
    // reset(int) shares its id with record 0. A search by id alone could mix the two up; the
    // overload must stay null until its own address arrives.
    EXPECT_EQ (s->memberFunctions[2].functionPointer, nullptr);

    // Another return type, other arguments or another name find no record and change nothing.
    EXPECT_FALSE (s->injectMemberFunctionPointer (memberFunction ("Voice::reset", Types::Integer), &compiledClear));
    EXPECT_FALSE (s->injectMemberFunctionPointer (memberFunction ("Voice::reset", Types::Void, { Types::Float }), &compiledClear));
    EXPECT_FALSE (s->injectMemberFunctionPointer (memberFunction ("Voice::stop", Types::Void), &compiledClear));
    // The refused calls all offered the address of compiledClear, so a wrong write would show
    // here: record 0 must still hold compiledReset and record 2 must still be null.
    EXPECT_EQ (s->memberFunctions[0].functionPointer, &compiledReset);
    EXPECT_EQ (s->memberFunctions[2].functionPointer, nullptr);

    EXPECT_TRUE (s->injectMemberFunctionPointer (memberFunction ("Voice::reset", Types::Void, { Types::Integer }), &compiledClear));
    EXPECT_EQ (s->memberFunctions[2].functionPointer, &compiledClear);

    // The function class holds copies of the member functions under the struct's id.
    const auto functions = held->createFunctionClass();
    // The pointer is dereferenced next, so a null result has to end the test here.
    ASSERT_NE (functions, nullptr);
    EXPECT_EQ (functions->getClassId().toString(), "Voice");
    EXPECT_EQ (functions->getNumFunctions(), 3);
    // The search by id appends every overload to the array: two of the three functions are called
    // Voice::reset, and clear is left out.
    juce::Array<FunctionSignature> resets;
    functions->addMatchingFunctions (resets, idOf ("Voice::reset"));
    EXPECT_EQ (resets.size(), 2);
}

// A plain C++ struct whose members are registered by address as external members of a StructType.
struct Settings
{
    float gain = 0.5f;
    int steps = 4;
};

struct Host
{
    double rate = 48000.0;
};

// Registers structs that describe C++ objects and looks at the symbols this leaves behind:
// members, functions and alias, each of its own kind. Registering again must not add a symbol
// twice, and the handler must end in the namespace where it began.
TEST (StructMembers, RegistrationAtTheNamespaceHandler)
{
    NamespaceHandler handler;
    // The root namespace is opened first; the struct's id and its alias end up in it.
    handler.pushNamespace ({});

    Host host;
    auto* library = new StructType (idOf ("Host"));
    ComplexType::Ptr held (library);
    library->addExternalMember ("rate", &host, host.rate);
    // The functions are added without the prefix Host::, yet they are found below as
    // Host::getRate: registration places them under the struct's id. The two overloads share one
    // symbol.
    library->memberFunctions.add (memberFunction ("getRate", Types::Double));
    library->memberFunctions.add (memberFunction ("getRate", Types::Double, { Types::Integer }));
    library->aliasId = idOf ("HostAlias");
    library->finaliseLayout();

    EXPECT_EQ (handler.registerComplexType (held), held);
    library->registerAtNamespaceHandler (handler);
    // A second struct object with the same id does not replace the first. The handler returns the
    // one it already knows, so callers must go on with the returned handle and not with the object
    // they passed in.
    EXPECT_EQ (handler.registerComplexType (new StructType (idOf ("Host"))), held);

    EXPECT_EQ (handler.getSymbolType (idOf ("Host")), NamespaceHandler::Struct);
    EXPECT_EQ (handler.getSymbolType (idOf ("Host::rate")), NamespaceHandler::Variable);
    EXPECT_EQ (handler.getSymbolType (idOf ("Host::getRate")), NamespaceHandler::Function);
    EXPECT_EQ (handler.getSymbolType (idOf ("HostAlias")), NamespaceHandler::UsingAlias);
    // For a function symbol the variable type is the function's return type.
    EXPECT_EQ (handler.getVariableType (idOf ("Host::getRate")).type, Types::Double);

    // Each symbol once, however often the struct registers; the namespace is restored.
    EXPECT_EQ (handler.getNamespace (idOf ("Host"))->symbols.size(), 2);
    // The root holds Host and HostAlias. The two symbols counted inside Host are rate and getRate.
    EXPECT_EQ (handler.getNamespace ({})->symbols.size(), 2);
    EXPECT_EQ (handler.getCurrentNamespaceId().toString(), "");

    // A struct from source registers only its alias; members of struct type register first.
    NamespaceHandler second;
    second.pushNamespace ({});
    Settings settings;
    auto* nested = new StructType (idOf ("Settings"));
    ComplexType::Ptr nestedHeld (nested);
    nested->addExternalMember ("gain", &settings, settings.gain);
    nested->addExternalMember ("steps", &settings, settings.steps);
    nested->finaliseLayout();

    auto* parent = new StructType (idOf ("Engine"));
    ComplexType::Ptr parentHeld (parent);
    parent->addMember ("settings", TypeDesc (nestedHeld));
    // The flag makes the members of Engine register as symbols, as the lookup of Engine::settings
    // shows. Voice below comes without it, and its gain stays Unknown.
    parent->hasExternalMembers = true;
    // Only the parent is handed over. Settings::steps is found afterwards because registration
    // goes through the members of struct type as well.
    second.registerComplexType (parentHeld);
    EXPECT_EQ (second.getSymbolType (idOf ("Settings::steps")), NamespaceHandler::Variable);
    EXPECT_EQ (second.getSymbolType (idOf ("Engine::settings")), NamespaceHandler::Variable);

    const auto fromSource = makeStruct ("Voice", { { "gain", Types::Float } });
    fromSource->aliasId = idOf ("V");
    second.registerComplexType (fromSource);
    EXPECT_EQ (second.getSymbolType (idOf ("Voice::gain")), NamespaceHandler::Unknown);
    EXPECT_EQ (second.getSymbolType (idOf ("V")), NamespaceHandler::UsingAlias);
}

TEST (StructMembers, FunctionClassesOfTheContainerTypes)
{
    ComplexType::Ptr span = new SpanType (Types::Float, 8);
    const auto spanFunctions = span->createFunctionClass();
    EXPECT_EQ (spanFunctions->getClassId().toString(), "SpanFunctions");
    // Functions 0 and 1 are dereferenced below, so another count must stop the test.
    ASSERT_EQ (spanFunctions->getNumFunctions(), 2);
    const auto* subscript = spanFunctions->getFunction (0);
    EXPECT_EQ (subscript->id.toString(), "SpanFunctions::operator[]");
    // The subscript is a bare entry under its name: dynamic return type, no arguments and no
    // inliner. size() has a fixed int return type and does carry an inliner.
    EXPECT_EQ (subscript->returnType.type, Types::Dynamic);
    EXPECT_TRUE (subscript->args.isEmpty());
    EXPECT_EQ (subscript->inliner, nullptr);
    EXPECT_EQ (spanFunctions->getFunction (1)->getSignature(), "int SpanFunctions::size()");
    EXPECT_NE (spanFunctions->getFunction (1)->inliner, nullptr);

    ComplexType::Ptr dyn = new DynType (Types::Float);
    const auto dynFunctions = dyn->createFunctionClass();
    EXPECT_EQ (dynFunctions->getFunction (0)->getSignature ({ "this", "other" }), "dyn<float> DynFunctions::operator=(dyn<float> this, const pointer other)");
    EXPECT_EQ (dynFunctions->getFunction (1)->getSignature(), "int DynFunctions::size()");
    // The assignment is looked up by its kind, return type and argument types instead of its name;
    // a valid id in the result means that it was found.
    const auto assign = dynFunctions->getSpecialFunction (FunctionClass::AssignOverload, TypeDesc (dyn), { TypeDesc (dyn), TypeDesc (Types::Pointer) });
    EXPECT_TRUE (assign.id.isValid());

    auto description = new VariadicSubType (idOf ("container::chain"));
    VariadicSubType::Ptr heldDescription (description);
    description->functions.add (memberFunction ("process", Types::Void, { Types::Block }));
    auto* chain = new VariadicTypeBase (heldDescription);
    ComplexType::Ptr container (chain);
    // Constructing the container links the shared description back to it, without a further call.
    EXPECT_EQ (description->variadicType.get(), container.get());
    const auto chainFunctions = container->createFunctionClass();
    // The function was added as plain process and is printed with the container's id before it.
    EXPECT_EQ (chainFunctions->getFunction (0)->getSignature ({ "b" }), "void container::chain::process(block b)");
    EXPECT_EQ (ComplexType::Ptr (new WrapType (2))->createFunctionClass()->getNumFunctions(), 2);
}

// The search calls back with the address of every instance of the target type. A callback that
// returns true ends the search, and forEachInstance passes that true on; false goes on to the next
// instance.
TEST (StructMembers, InstanceSearchAndCasts)
{
    const auto voice = makeStruct ("Voice", { { "gain", Types::Float } });
    const auto voices = ComplexType::Ptr (new SpanType (TypeDesc (voice), 3));
    const auto engine = makeStruct ("Engine", { { "level", Types::Double }, { "voices", TypeDesc (voices) }, { "last", TypeDesc (voice) } });
    voices->finaliseLayout();

    std::vector<unsigned char> image (engine->getByteSize());
    auto* data = image.data();
    std::vector<size_t> found;
    const auto collect = [&] (ComplexType::Ptr type, void* at)
    {
        EXPECT_EQ (type.get(), voice.get());
        found.push_back (static_cast<size_t> (static_cast<unsigned char*> (at) - data));
        return false;
    };

    // level fills bytes 0 to 7, the three voices of 4 bytes lie at 8, 12 and 16, and last follows
    // at 20. No callback returned true, so the result is false.
    EXPECT_FALSE (engine->forEachInstance (collect, voice, data));
    EXPECT_EQ (found, (std::vector<size_t> { 8, 12, 16, 20 }));

    found.clear();
    // The first callback returns true inside the span, and this must also end the search in the
    // struct around it: offsets 12, 16 and 20 are not visited.
    EXPECT_TRUE (engine->forEachInstance ([&] (ComplexType::Ptr, void* at) { found.push_back (static_cast<size_t> (static_cast<unsigned char*> (at) - data)); return true; }, voice, data));
    EXPECT_EQ (found, (std::vector<size_t> { 8 }));

    // The span itself is never reported; the struct is, when it is the target.
    EXPECT_FALSE (engine->forEachInstance (collect, voices, data));
    int calls = 0;
    EXPECT_TRUE (engine->forEachInstance ([&] (ComplexType::Ptr, void* at) { ++calls; return at == data; }, engine, data));
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (ComplexType::Ptr (new DynType (TypeDesc (voice)))->forEachInstance (collect, voice, data));

    ComplexType::Ptr wrap = new WrapType (4);
    EXPECT_TRUE (wrap->canCastTo (Types::Integer, nullptr));
    EXPECT_FALSE (wrap->canCastTo (Types::Float, nullptr));
    EXPECT_FALSE (wrap->canCastFrom (Types::Integer, nullptr));
    EXPECT_TRUE (wrap->canCastFrom (Types::Pointer, wrap));
    // A second wrap<4> is refused although it reads the same: a pointer cast compares the type
    // objects themselves, not their descriptions.
    EXPECT_FALSE (wrap->canCastFrom (Types::Pointer, new WrapType (4)));
    EXPECT_TRUE (voice->canCastTo (Types::Pointer, voice));
    EXPECT_FALSE (voice->canCastTo (Types::Pointer, engine));
}

} // namespace structMembersTest
