// The library types (sfloat, sdouble, PrepareSpecs, OvraEvent, container::chain) compiled into
// small programs through the compiler facade, with and without inlining, on real memory.
#include "jit/compiler/JitObject.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/codegen/InlineData.h"
#include "jit/syntax/BlockNodes.h"
#include "jit/syntax/ValueNodes.h"
#include "jit/types/LibraryTypes.h"
#include "jit/types/VariadicTypeBase.h"
#include "tests/jit/support/AsmTestHarness.h"
#include "vq_core/events/OvraEvent.h"

#include <gtest/gtest.h>

#include <cstring>

#include <array>
#include <cstring>
#include <functional>
#include <memory>

namespace LibraryTypesTest
{

using namespace tumo;
using namespace tumo::jit;

struct Compiled
{
    explicit Compiled (const juce::String& code, bool inlining = false)
    {
        if (inlining)
            global.addOptimizationPass ("Inlining");

        compiler = std::make_unique<Compiler> (global);
        registerLibraryTypes (*compiler);
        obj = compiler->compileJitObject (code);
        error = compiler->getLastError();
        assembly = compiler->getAssemblyCode();
    }

    template <typename Signature>
    Signature* get (const char* name) const
    {
        auto* f = reinterpret_cast<Signature*> (obj.getFunction (juce::Identifier (name)).functionPointer);
        EXPECT_NE (f, nullptr) << name;
        return f;
    }

    /** The class variable's memory. */
    uint8_t* data (const char* name) const
    {
        auto* c = obj.getCompiledClass();
        auto* root = c != nullptr ? c->getClassScope()->getOwnRootData() : nullptr;
        return root != nullptr ? static_cast<uint8_t*> (root->getDataPointer (QualifiedId::fromString (name))) : nullptr;
    }

    GlobalScope global;
    std::unique_ptr<Compiler> compiler;
    JitObject obj;
    juce::String error, assembly;
};

TEST (LibraryTypes, LayoutsAndRegistration)
{
    GlobalScope global;
    Compiler compiler (global);
    registerLibraryTypes (compiler);
    registerLibraryTypes (compiler);

    struct Expected
    {
        const char* type;
        size_t size, alignment;
        std::vector<std::pair<const char*, size_t>> offsets;
    };

    const Expected table[] = {
        { "sfloat", 24, 4, { { "value", 0 }, { "targetValue", 4 }, { "delta", 8 }, { "stepDivider", 12 }, { "numSteps", 16 }, { "stepsToDo", 20 } } },
        { "sdouble", 40, 8, { { "value", 0 }, { "targetValue", 8 }, { "delta", 16 }, { "stepDivider", 24 }, { "numSteps", 32 }, { "stepsToDo", 36 } } },
        { "PrepareSpecs", 16, 8, { { "sampleRate", 0 }, { "blockSize", 8 }, { "numChannels", 12 } } },
        { "OvraEvent", 16, 4, { { "dword1", 0 }, { "dword2", 4 }, { "dword3", 8 }, { "dword4", 12 } } },
    };

    auto& handler = compiler.getNamespaceHandler();

    for (const auto& e : table)
    {
        auto t = compiler.getComplexType (QualifiedId::fromString (e.type));
        auto* st = dynamic_cast<StructType*> (t.get());
        ASSERT_NE (st, nullptr) << e.type;
        EXPECT_EQ (st->getByteSize(), e.size) << e.type;
        EXPECT_EQ (st->getAlignment(), e.alignment) << e.type;

        for (const auto& [member, offset] : e.offsets)
            EXPECT_EQ (st->getMemberOffset (member), offset) << e.type << "::" << member;

        int copies = 0;

        for (int i = 0; i < handler.getNumComplexTypes(); ++i)
            if (auto c = handler.getComplexTypeAt (i); c != nullptr && c->toString() == e.type)
                ++copies;

        EXPECT_EQ (copies, 1) << e.type;
    }

    EXPECT_EQ (handler.getNumVariadicTypes(), 2);
}

const char* const eventProgram =
    "OvraEvent e;\n"
    "void setChannel(int v) { e.setChannel(v); }\n"
    "void setNoteNumber(int v) { e.setNoteNumber(v); }\n"
    "void setVelocity(int v) { e.setVelocity(v); }\n"
    "void setChannel257() { e.setChannel(257); }\n"
    "void setNoteNumber200() { e.setNoteNumber(200); }\n"
    "int getChannel() { return e.getChannel(); }\n"
    "int getNoteNumber() { return e.getNoteNumber(); }\n"
    "int getVelocity() { return e.getVelocity(); }\n";

TEST (LibraryTypes, EventSettersChangeOneByteInBothForms)
{
    struct Case
    {
        const char* function;
        int argument;  // -1: the function takes none
        int byteIndex;
        uint8_t stored;
    };

    const Case cases[] = {
        { "setChannel", 257, 1, 1 },     { "setChannel257", -1, 1, 1 },      { "setVelocity", 200, 3, 200 },
        { "setNoteNumber", 200, 2, 127 }, { "setNoteNumber200", -1, 2, 127 }, { "setNoteNumber", 100, 2, 100 },
        { "setNoteNumber", 383, 2, 127 }, { "setNoteNumber", 256 + 5, 2, 5 }, { "setChannel", -1 & 0x7fffffff, 1, 255 },
    };

    for (const bool inlining : { false, true })
    {
        Compiled c (eventProgram, inlining);
        ASSERT_EQ (c.error, "") << inlining;
        auto* e = c.data ("e");
        ASSERT_NE (e, nullptr);

        const std::array<uint8_t, 16> zeros {};
        EXPECT_EQ (std::memcmp (e, zeros.data(), 16), 0) << "a declared event starts as zeros";
        EXPECT_EQ (c.assembly.contains ("inline event"), inlining);

        for (const auto& k : cases)
        {
            std::array<uint8_t, 16> before;

            for (int i = 0; i < 16; ++i)
                before[(size_t) i] = static_cast<uint8_t> (0xA0 + i);

            std::memcpy (e, before.data(), 16);

            if (k.argument < 0)
                c.get<void()> (k.function)();
            else
                c.get<void (int)> (k.function) (k.argument);

            for (int i = 0; i < 16; ++i)
                EXPECT_EQ (e[i], i == k.byteIndex ? k.stored : before[(size_t) i])
                    << k.function << "(" << k.argument << ") byte " << i << " inlining " << inlining;
        }

        for (const auto& [getter, byteIndex] : { std::pair<const char*, int> { "getChannel", 1 }, { "getNoteNumber", 2 }, { "getVelocity", 3 } })
        {
            std::memset (e, 0xFF, 16);
            e[byteIndex] = 200;
            EXPECT_EQ (c.get<int()> (getter)(), 200) << getter << " inlining " << inlining;
        }
    }
}

TEST (LibraryTypes, EventBytesAreTheEnginesEvent)
{
    ovra::OvraEvent event (ovra::OvraEvent::Type::NoteOn, 64, 100, 3);
    Compiled c (eventProgram, true);
    ASSERT_EQ (c.error, "");
    auto* e = c.data ("e");
    std::memcpy (e, &event, 16);

    EXPECT_EQ (c.get<int()> ("getChannel")(), event.getChannel());
    EXPECT_EQ (c.get<int()> ("getNoteNumber")(), event.getNoteNumber());
    EXPECT_EQ (c.get<int()> ("getVelocity")(), event.getVelocity());

    c.get<void (int)> ("setNoteNumber") (200);
    c.get<void (int)> ("setChannel") (257);
    event.setNoteNumber (200);
    event.setChannel (257);
    EXPECT_EQ (std::memcmp (e, &event, 16), 0);
}


/** One smoothed variable, driven through its five functions in a compiled program. */
template <typename T>
struct SmoothedProgram
{
    using Record = LibraryTypes::SmoothedRecord<T>;

    static juce::String code()
    {
        const juce::String t = std::is_same_v<T, float> ? "float" : "double";
        const juce::String st = std::is_same_v<T, float> ? "sfloat" : "sdouble";
        return st + " s;\n"
               "void prepare(double a, double b) { s.prepare(a, b); }\n"
               "void set(" + t + " x) { s.set(x); }\n"
               + t + " advance() { return s.advance(); }\n"
               + t + " get() { return s.get(); }\n"
               "void reset() { s.reset(); }\n";
    }

    explicit SmoothedProgram (bool inlining) : c (code(), inlining) {}

    Record& record() const { return *reinterpret_cast<Record*> (c.data ("s")); }

    Compiled c;
};

template <typename T>
void runSmoothedSequence()
{
    SmoothedProgram<T> native (false), inlined (true);
    ASSERT_EQ (native.c.error, "");
    ASSERT_EQ (inlined.c.error, "");
    EXPECT_FALSE (native.c.assembly.contains ("inline advance()"));
    EXPECT_TRUE (inlined.c.assembly.contains ("inline advance()"));
    EXPECT_TRUE (inlined.c.assembly.contains ("Inlined sfloat::set"));

    // Each step runs in both forms; the memory after it must be the same byte for byte.
    struct Step
    {
        const char* what;
        std::function<T (SmoothedProgram<T>&)> run;
        std::function<void (const LibraryTypes::SmoothedRecord<T>&, T)> check;
    };

    using R = LibraryTypes::SmoothedRecord<T>;
    const auto prepare = [] (double a, double b) { return [a, b] (SmoothedProgram<T>& p) { p.c.template get<void (double, double)> ("prepare") (a, b); return T (0); }; };
    const auto set = [] (T x) { return [x] (SmoothedProgram<T>& p) { p.c.template get<void (T)> ("set") (x); return T (0); }; };
    const auto advance = [] (SmoothedProgram<T>& p) { return p.c.template get<T()> ("advance")(); };
    const auto get = [] (SmoothedProgram<T>& p) { return p.c.template get<T()> ("get")(); };
    const auto reset = [] (SmoothedProgram<T>& p) { p.c.template get<void()> ("reset")(); return T (0); };
    const auto returns = [] (T expected) { return [expected] (const R&, T result) { EXPECT_EQ (result, expected); }; };

    const Step steps[] = {
        { "unprepared set jumps", set (T (0.5)), [] (const R& r, T) { EXPECT_EQ (r.value, T (0.5)); EXPECT_EQ (r.stepsToDo, 0); } },
        { "unprepared advance", advance, returns (T (0.5)) },
        { "reset after a jump stays", reset, [] (const R& r, T) { EXPECT_EQ (r.value, T (0.5)); } },
        { "jump to 0", set (T (0)), [] (const R& r, T) { EXPECT_EQ (r.value, T (0)); } },
        { "prepare 4 steps", prepare (1000.0, 4.0), [] (const R& r, T) { EXPECT_EQ (r.numSteps, 4); EXPECT_EQ (r.stepDivider, T (0.25)); } },
        { "set 1", set (T (1)), [] (const R& r, T) { EXPECT_EQ (r.delta, T (0.25)); EXPECT_EQ (r.stepsToDo, 4); EXPECT_EQ (r.targetValue, T (1)); } },
        { "advance 1", advance, returns (T (0)) },
        { "advance 2", advance, returns (T (0.25)) },
        { "get", get, returns (T (0.5)) },
        { "advance 3", advance, returns (T (0.5)) },
        { "advance 4", advance, [] (const R& r, T result) { EXPECT_EQ (result, T (0.75)); EXPECT_EQ (r.value, T (1)); EXPECT_EQ (r.stepsToDo, 0); } },
        { "advance past the end", advance, [] (const R& r, T result) { EXPECT_EQ (result, T (1)); EXPECT_EQ (r.value, T (1)); EXPECT_EQ (r.stepsToDo, 0); } },
        { "set 0 ramps down", set (T (0)), [] (const R& r, T) { EXPECT_EQ (r.delta, T (-0.25)); } },
        { "advance down", advance, returns (T (1)) },
        { "set during a ramp restarts it", set (T (2)), [] (const R& r, T) { EXPECT_EQ (r.stepsToDo, 4); EXPECT_EQ (r.delta, T (0.3125)); } },
        { "reset during a ramp", reset, [] (const R& r, T) { EXPECT_EQ (r.value, T (2)); EXPECT_EQ (r.delta, T (0)); EXPECT_EQ (r.stepsToDo, 0); } },
        { "prepare 0 steps keeps the divider", prepare (1000.0, 0.0), [] (const R& r, T) { EXPECT_EQ (r.numSteps, 0); EXPECT_EQ (r.stepDivider, T (0.25)); } },
        { "prepare -2 steps", prepare (1000.0, -2.0), [] (const R& r, T) { EXPECT_EQ (r.numSteps, -2); EXPECT_EQ (r.stepDivider, T (0.25)); } },
        { "set with negative steps", set (T (3)), [] (const R& r, T) { EXPECT_EQ (r.stepsToDo, -2); EXPECT_EQ (r.value, T (2)); } },
        { "advance does nothing", advance, [] (const R& r, T result) { EXPECT_EQ (result, T (2)); EXPECT_EQ (r.stepsToDo, -2); } },
    };

    for (const auto& step : steps)
    {
        const auto a = step.run (native);
        const auto b = step.run (inlined);
        EXPECT_EQ (std::memcmp (&native.record(), &inlined.record(), sizeof (R)), 0) << step.what;
        EXPECT_EQ (a, b) << step.what;
        step.check (native.record(), a);
    }
}

TEST (LibraryTypes, SmoothedValuesInBothForms)
{
    runSmoothedSequence<float>();
    runSmoothedSequence<double>();
}

TEST (LibraryTypes, PerSampleSmoothingNeedsNoCallOrDivision)
{
    for (const char* type : { "sfloat", "sdouble" })
    {
        const juce::String t = juce::String (type) == "sfloat" ? "float" : "double";
        Compiled c (juce::String (type) + " s;\n" + t + " tick() { return s.advance() + s.get(); }\n", true);
        ASSERT_EQ (c.error, "") << type;
        ASSERT_TRUE (c.assembly.contains ("inline advance()")) << c.assembly;
        EXPECT_FALSE (c.assembly.contains ("call")) << c.assembly;
        EXPECT_FALSE (c.assembly.contains ("div")) << c.assembly;
    }
}


const char* const elements =
    "struct A\n{\n    int calls = 0;\n    float gain = 1.0f;\n"
    "    void reset() { calls = calls * 10 + 1; order = order * 10 + 1; }\n"
    "    void processSingle(float x) { gain = gain * x; }\n"
    "    void processSingle(int x) { calls = calls + x; }\n"
    "    void prepare(PrepareSpecs ps) { calls = ps.blockSize; }\n};\n"
    "struct B\n{\n    double last = 0.0;\n"
    "    void reset() { last = 7.0; order = order * 10 + 2; }\n"
    "    void processSingle(float x) { last = last + x; }\n"
    "    void processSingle(int x) { last = last - x; }\n"
    "    void prepare(PrepareSpecs ps) { last = ps.sampleRate; }\n};\n";

TEST (LibraryTypes, ChainForwardsToEveryElementInOrder)
{
    const juce::String code = juce::String ("int order = 0;\n") + elements
                            + "container::chain<A, B> c;\n"
                              "void reset() { c.reset(); }\n"
                              "void process(float x) { c.processSingle(x); }\n"
                              "void processInt(int x) { c.processSingle(x); }\n"
                              "float counter = 1.0f;\n"
                              "float next() { counter = counter + 1.0f; return counter; }\n"
                              "void processNext() { c.processSingle(next()); }\n"
                              "PrepareSpecs specs = { 44100.0, 512, 2 };\n"
                              "void prepare() { c.prepare(specs); }\n"
                              "int getOrder() { return order; }\n";

    for (const bool inlining : { false, true })
    {
        Compiled c (code, inlining);
        ASSERT_EQ (c.error, "") << inlining;
        auto* data = c.data ("c");
        ASSERT_NE (data, nullptr);

        struct Layout
        {
            int calls;
            float gain;
            double last;
        };

        // The object need not start on an 8-byte boundary of the class data: read a copy.
        const auto layout = [data] {
            Layout copy;
            std::memcpy (&copy, data, sizeof (copy));
            return copy;
        };

        c.get<void()> ("reset")();
        EXPECT_EQ (c.get<int()> ("getOrder")(), 12) << "A first, then B";
        EXPECT_EQ (layout().calls, 1);
        EXPECT_EQ (layout().last, 7.0) << "B is reached at offset size(A)";

        c.get<void (float)> ("process") (2.0f);
        EXPECT_EQ (layout().gain, 2.0f);
        EXPECT_EQ (layout().last, 9.0);

        c.get<void (int)> ("processInt") (3);
        EXPECT_EQ (layout().calls, 4) << "A's int overload";
        EXPECT_EQ (layout().last, 6.0) << "B's int overload";

        // The argument is evaluated once: both elements see 2.
        c.get<void()> ("processNext")();
        EXPECT_EQ (layout().gain, 4.0f) << inlining;
        EXPECT_EQ (layout().last, 8.0) << inlining;

        c.get<void()> ("prepare")();
        EXPECT_EQ (layout().calls, 512);
        EXPECT_EQ (layout().last, 44100.0);
    }
}

TEST (LibraryTypes, ChainForwardingFailuresAndLeftAlone)
{
    struct Case
    {
        juce::String code, expectedError;
    };

    const Case cases[] = {
        { "struct Gain\n{\n    float g = 1.0f;\n    void reset() {}\n};\ncontainer::chain<Gain> c;\nvoid f(float x) { c.processSingle(x); }\n",
          "Line 7: Gain does not have a method processSingle" },
        { "struct A\n{\n    float g = 1.0f;\n    void processSingle(int x) {}\n};\ncontainer::chain<A> c;\nvoid f(double x) { c.processSingle(x); }\n",
          "Line 7: A has no method processSingle for these arguments" },
        { "struct A\n{\n    float g = 1.0f;\n    void reset() { g = 2.0f; }\n};\nA a;\nvoid f() { a.reset(); }\nfloat get() { return a.g; }\n", "" },
    };

    for (const auto& k : cases)
    {
        Compiled c (k.code);
        EXPECT_TRUE (c.error.startsWith (k.expectedError)) << c.error << "\nexpected " << k.expectedError;
    }

    Compiled plain (cases[2].code);
    plain.get<void()> ("f")();
    EXPECT_EQ (plain.get<float()> ("get")(), 2.0f) << "a call on an object that is no container stays a call";
}

// The parser takes no empty template list, so the empty container goes to the generator itself.
TEST (LibraryTypes, ChainResetOfAnEmptyContainerIsAnEmptyBlock)
{
    auto chain = LibraryTypes::createChainType();
    ComplexType::Ptr empty = new VariadicTypeBase (chain);
    ComplexType::Ptr notAContainer = LibraryTypes::createPrepareSpecsType();

    for (auto type : { empty, notAContainer })
    {
        Operations::Expression::Ptr object (new Operations::VariableReference ({}, TypedSymbol (QualifiedId::fromString ("c"), TypeDesc (type))));
        SyntaxTreeInlineData d ({}, nullptr, QualifiedId());
        d.object = object.get();

        ASSERT_EQ (chain->functions.getReference (0).id.toString(), "container::chain::reset");
        const auto r = chain->functions.getReference (0).inliner->process (&d);
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();

        if (type == empty)
        {
            auto* block = dynamic_cast<Operations::StatementBlock*> (d.target);
            ASSERT_NE (block, nullptr);
            EXPECT_EQ (block->getNumChildStatements(), 0);
        }
        else
        {
            EXPECT_EQ (d.target, nullptr) << "a call on something else stays as it is";
        }
    }
}

// The assembly form of the forwarding, emitted straight into a function that takes the
// container's address.
TEST (LibraryTypes, ChainForwardingInAssembly)
{
    auto chain = LibraryTypes::createChainType();
    auto* container = new VariadicTypeBase (chain);
    ComplexType::Ptr type (container);
    container->addType (LibraryTypes::createSmoothedType<float> (QualifiedId::fromString ("sfloat")));
    container->addType (LibraryTypes::createSmoothedType<double> (QualifiedId::fromString ("sdouble")));
    container->finaliseLayout();
    ASSERT_EQ (container->getOffsetForSubType (1), 24u);

    const auto emit = [&] (const char* method, juce::String& error) {
        auto h = std::make_unique<test::AsmFunctionHarness>();
        h->open<void, void*>();
        auto object = h->parameter (0, TypeDesc (type));
        auto gen = h->generator (Types::Pointer);
        AsmInlineData d (&gen);
        d.object = object.get();

        for (const auto& f : chain->functions)
            if (f.id.getIdentifier() == juce::Identifier (method))
                error = f.inliner->process (&d).getErrorMessage();

        h->returnValue (nullptr);
        return h;
    };

    juce::String error;
    auto h = emit ("reset", error);
    ASSERT_EQ (error, "");
    auto* fn = h->finish<void (*) (void*)>();
    ASSERT_NE (fn, nullptr) << h->errors.text;

    struct Both
    {
        LibraryTypes::SmoothedRecord<float> a;
        LibraryTypes::SmoothedRecord<double> b;
    } both;

    both.a.value = 0.5f;
    both.a.targetValue = 2.0f;
    both.a.stepsToDo = 3;
    both.b.value = 0.25;
    both.b.targetValue = 4.0;
    both.b.stepsToDo = 5;
    fn (&both);
    EXPECT_EQ (both.a.value, 2.0f);
    EXPECT_EQ (both.a.stepsToDo, 0);
    EXPECT_EQ (both.b.value, 4.0) << "the second element at its own offset";
    EXPECT_EQ (both.b.stepsToDo, 0);

    juce::String missing;
    emit ("processSingle", missing);
    EXPECT_EQ (missing, "sfloat does not have method processSingle");
}

} // namespace LibraryTypesTest
