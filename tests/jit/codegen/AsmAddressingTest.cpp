// Element and member addressing, initialisation and copies of complex values, compiled through the
// code generator and run on data that is only 4-byte aligned (an address 4 mod 16), so that an
// aligned vector move through memory would fault. Block elements are checked at run time.
#include "jit/types/DynType.h"
#include "jit/types/SpanType.h"
#include "tests/jit/support/AsmTestHarness.h"
#include "tests/jit/support/JitTestTypes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace AsmAddressingTest
{
using namespace tumo;
using namespace tumo::jit;
using tumo::jit::test::AsmFunctionHarness;

// 4 bytes past a 16-byte boundary.
struct MisalignedBuffer
{
    // The fill is a sentinel: a byte that generated code should have written, or should have left
    // alone, can be told from it by comparison.
    MisalignedBuffer() { std::memset (storage, 0xAB, sizeof (storage)); }

    char* get() { return storage + 4; }
    float* floats() { return reinterpret_cast<float*> (get()); }

    // The alignment is what makes the + 4 in get() mean something: without it the offset address
    // might fall on a 16-byte boundary by chance, and an aligned vector move would pass unnoticed.
    alignas (16) char storage[1024];
};

// Four floats make 16 bytes, the width of one SSE register, so the generator can handle the span
// as a vector.
ComplexType::Ptr float4Type() { return new SpanType (TypeDesc (Types::Float), 4); }

// The function is compiled anew for each lane, because the lane is an immediate index and the
// instructions that fetch it depend on its value.
TEST (AsmAddressing, Float4BroadcastsAScalarAndReadsEachLane)
{
    MisalignedBuffer buffer;

    for (int i = 0; i < 4; ++i)
        buffer.floats()[i] = 1.0f + static_cast<float> (i);

    for (int lane = 0; lane < 4; ++lane)
    {
        AsmFunctionHarness h;
        h.open<float, float*, float>();
        auto data = h.parameter (0, TypeDesc (Types::Pointer));
        auto scalar = h.parameter (1, TypeDesc (Types::Float));

        // v = memory + scalar, the memory left as it is.
        auto memory = h.temporary (TypeDesc (float4Type()));
        // This register stands for the 16 bytes at the address held in data, with no offset. Since
        // that address is 4 mod 16, the load from it has to be an unaligned one.
        memory->setCustomMemoryLocation (asmjit::x86::ptr (data->reg.as<asmjit::x86::Gp>(), 0, 16), false);
        auto v = h.temporary (TypeDesc (float4Type()));
        // The copy into v comes first so that the addition works on v. Adding to the memory
        // register itself would change the caller's buffer, as the float4 part of
        // WritesToElementsReachTheirMemory shows.
        h.generator (Types::Pointer).emitStore (v, memory);
        // The right operand is a single float and the left one a vector, so the scalar has to be
        // spread over the four lanes before the packed addition. The listing checks below look for
        // that order, shufps and then addps.
        h.generator (Types::Pointer).emitBinaryOp (JitTokens::plus, v, scalar);

        auto element = h.temporary (TypeDesc (Types::Float));
        h.generator (Types::Float).emitSpanReference (element, v, h.immediate (TypedValue (lane)), 4);
        h.returnValue (element);
        auto f = h.finish<float (*) (float*, float)>();
        ASSERT_NE (f, nullptr) << h.errors.text;

        // For lane 2 the buffer holds 3 and the scalar is 10, so the call must return 13, which is
        // 11 + 2.
        EXPECT_EQ (f (buffer.floats(), 10.0f), 11.0f + static_cast<float> (lane)) << "lane " << lane;
        EXPECT_EQ (buffer.floats()[lane], 1.0f + static_cast<float> (lane));

        const auto lines = juce::StringArray::fromLines (h.listing);
        const auto broadcast = test::findLine (lines, "shufps");
        EXPECT_NE (broadcast, -1) << h.listing;
        EXPECT_GT (test::findLine (lines, "addps", broadcast), broadcast) << h.listing;
        EXPECT_NE (test::findLine (lines, "movups"), -1) << h.listing;
        // A search without a hit gives -1, so the sum is -2 exactly when neither register is
        // loaded by an aligned move from memory. The bracket in the pattern leaves aligned moves
        // between registers allowed.
        EXPECT_EQ (test::findLine (lines, "movaps xmm0, [") + test::findLine (lines, "movaps xmm1, ["), -2) << h.listing;
        // Lane 0 already lies in the low float and needs no shuffle. Lane 2 is brought down by
        // unpckhpd, which moves the upper half. Lanes 1 and 3 take a second shufps besides the
        // broadcast, hence the count of 2 for them.
        EXPECT_EQ (h.listing.contains ("unpckhpd"), lane == 2) << h.listing;
        EXPECT_EQ (test::countInListing (h.listing, "shufps"), lane == 1 || lane == 3 ? 2 : 1) << h.listing;
    }
}

TEST (AsmAddressing, SpanElementsByVariableIndex)
{
    MisalignedBuffer buffer;

    {
        // span<double, 8>: a scaled index on a copy of i. The buffer is misaligned on purpose, so
        // C++ fills it byte-wise; only the generated code reads doubles from it.
        auto* d = reinterpret_cast<double*> (buffer.get());

        for (int i = 0; i < 8; ++i)
        {
            const double v = 0.5 * i;
            std::memcpy (buffer.get() + i * (int) sizeof (double), &v, sizeof (double));
        }

        AsmFunctionHarness h;
        h.open<double, double*, int>();
        auto span = h.parameter (0, TypeDesc (ComplexType::Ptr (new SpanType (TypeDesc (Types::Double), 8))));
        auto index = h.parameter (1, TypeDesc (Types::Integer));
        auto element = h.temporary (TypeDesc (Types::Double));
        h.generator (Types::Double).emitSpanReference (element, span, index, 8);
        h.returnValue (element);
        auto f = h.finish<double (*) (double*, int)>();
        ASSERT_NE (f, nullptr) << h.errors.text;

        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (f (d, i), 0.5 * i);

        // A stride of 8 is one of the scale factors an x86 address can hold (1, 2, 4 or 8), so the
        // index needs no multiplication of its own.
        EXPECT_NE (h.listing.indexOf ("*8]"), -1) << h.listing;
    }

    // Spans of 12- and 32-byte structs: the element address, then the float member at offset 4.
    for (auto [size, scaling] : { std::pair<int, const char*> { 12, "imul" }, { 32, "sal" } })
    {
        ComplexType::Ptr element = new test::FixedTestType ("s" + juce::String (size), static_cast<size_t> (size), 4);
        ComplexType::Ptr span = new SpanType (TypeDesc (element), 5);

        for (int i = 0; i < 5; ++i)
        {
            // Each struct holds one known float at byte offset 4. With 12-byte structs, element 3
            // has it at byte 12 * 3 + 4 = 40, with the value 103.
            float v = 100.0f + static_cast<float> (i);
            std::memcpy (buffer.get() + size * i + 4, &v, 4);
        }

        AsmFunctionHarness h;
        h.open<float, char*, int>();
        auto parent = h.parameter (0, TypeDesc (span));
        auto index = h.parameter (1, TypeDesc (Types::Integer));
        // The index now stands for a named variable, not a throwaway value, so computing the
        // element address must not scale it in place.
        index->setReference (&h.functionScope, TypedSymbol (QualifiedId::fromString ("Test::f::i"), TypeDesc (Types::Integer)));
        auto address = h.temporary (TypeDesc (element));
        // The element is a struct, so this step yields an address and loads no value; the member
        // access that follows adds the offset 4 and reads the float.
        h.generator (Types::Pointer).emitSpanReference (address, parent, index, static_cast<size_t> (size));
        auto member = h.temporary (TypeDesc (Types::Float));
        h.generator (Types::Float).emitMemberAccess (member, address, TypedValue (4));

        // The index variable keeps its value: i * 1000 + element.
        auto result = h.temporary (TypeDesc (Types::Float));
        auto gen = h.generator (Types::Float);
        h.generator (Types::Float).emitCast (result, index, Types::Integer);
        gen.emitBinaryOp (JitTokens::times, result, h.immediate (TypedValue (1000.0f)));
        gen.emitBinaryOp (JitTokens::plus, result, member);
        h.returnValue (result);
        auto f = h.finish<float (*) (char*, int)>();
        ASSERT_NE (f, nullptr) << h.errors.text;

        // For element 2 the result must be 2 * 1000 + 102 = 2102. Had the address step scaled i
        // itself, 12-byte structs would give 24 * 1000 + 102 = 24102.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (f (buffer.get(), i), 1000.0f * static_cast<float> (i) + 100.0f + static_cast<float> (i)) << size << " bytes, element " << i;

        // Neither 12 nor 32 fits an x86 scale factor, so the index is multiplied beforehand: by
        // imul for 12, and by a shift for 32, which is a power of two. A count of 1 also shows
        // that the scaling is not done twice.
        EXPECT_EQ (test::countInListing (h.listing, scaling), 1) << h.listing;
    }
}

TEST (AsmAddressing, CopiesOfComplexValues)
{
    // The sizes select different copy code: 48 bytes are moved in straight-line vector chunks, 160
    // bytes in a loop, and 12 bytes are less than one vector.
    for (auto [size, looped] : { std::pair<int, bool> { 48, false }, { 160, true }, { 12, false } })
    {
        ComplexType::Ptr type = new test::FixedTestType ("c" + juce::String (size), static_cast<size_t> (size), 4);
        MisalignedBuffer source, target;

        // The bytes run from 1 up to 160 at most, so none equals the fill value 0xAB (171). A byte
        // the copy misses therefore shows up in the memcmp.
        for (int i = 0; i < size; ++i)
            source.get()[i] = static_cast<char> (i + 1);

        AsmFunctionHarness h;
        h.open<void, char*, char*>();
        auto dst = h.parameter (0, TypeDesc (type));
        auto src = h.parameter (1, TypeDesc (type));
        h.generator (Types::Pointer).emitComplexTypeCopy (dst, src, type);
        auto f = h.finish<void (*) (char*, char*)>();
        ASSERT_NE (f, nullptr) << h.errors.text;

        f (target.get(), source.get());
        EXPECT_EQ (std::memcmp (target.get(), source.get(), static_cast<size_t> (size)), 0) << size;
        // The cast matters where char is signed: there the byte 0xAB would read as -85 and not
        // compare equal to 171.
        EXPECT_EQ (static_cast<unsigned char> (target.get()[size]), 0xAB) << "nothing past the value";

        EXPECT_EQ (h.listing.contains ("jne"), looped) << h.listing;

        if (size == 48)
        {
            // 48 bytes are three chunks of 16, and each takes one load and one store.
            EXPECT_EQ (test::countInListing (h.listing, "movups"), 6) << h.listing;
        }

        EXPECT_FALSE (h.listing.contains ("movaps")) << h.listing;
    }
}

TEST (AsmAddressing, StackInitialisationFromAListAndADynBoundToASpan)
{
    MisalignedBuffer memory, spanData;

    {
        ComplexType::Ptr dyn = new DynType (TypeDesc (Types::Float));
        ComplexType::Ptr span = new SpanType (TypeDesc (Types::Float), 8);

        AsmFunctionHarness h;
        h.open<void, char*, float*>();
        auto target = h.parameter (0, TypeDesc (dyn));
        auto expression = h.parameter (1, TypeDesc (span));
        // The initial value comes from an expression here, so the list is null; the span case
        // below passes them the other way round. The dyn is bound to the span's memory and copies
        // no floats.
        h.generator (Types::Pointer).emitStackInitialisation (target, dyn, expression, nullptr);
        auto f = h.finish<void (*) (char*, float*)>();
        ASSERT_NE (f, nullptr) << h.errors.text;

        f (memory.get(), spanData.floats());
        int32_t head[2];
        void* pointer = nullptr;
        // The dyn is read back as two 32-bit integers followed by a 64-bit pointer. It is copied
        // out with memcpy because the buffer's address is not aligned for a pointer.
        std::memcpy (head, memory.get(), 8);
        std::memcpy (&pointer, memory.get() + 8, 8);
        EXPECT_EQ (head[0], 0);
        // The second integer is the number of elements taken from the span's type, not its 32
        // bytes.
        EXPECT_EQ (head[1], 8);
        EXPECT_EQ (pointer, spanData.floats());
        EXPECT_TRUE (h.listing.contains ("object ptr")) << h.listing;
    }

    // 16-byte chunks through a vector register, other sizes in 4-byte steps.
    for (int n : { 8, 3 })
    {
        ComplexType::Ptr span = new SpanType (TypeDesc (Types::Float), n);
        InitialiserList::Ptr list = new InitialiserList();

        // The values start at 1.5 and differ from one another, so a skipped or swapped element
        // cannot pass as a right one.
        for (int i = 0; i < n; ++i)
            list->addImmediateValue (TypedValue (1.5f * static_cast<float> (i + 1)));

        MisalignedBuffer out;
        AsmFunctionHarness h;
        h.open<void, char*>();
        auto target = h.parameter (0, TypeDesc (span));
        h.generator (Types::Pointer).emitStackInitialisation (target, span, nullptr, list);
        auto f = h.finish<void (*) (char*)>();
        ASSERT_NE (f, nullptr) << h.errors.text;

        f (out.get());

        for (int i = 0; i < n; ++i)
            EXPECT_EQ (out.floats()[i], 1.5f * static_cast<float> (i + 1)) << n << " floats, element " << i;

        // Eight floats are 32 bytes, two full vector chunks; three floats are 12 bytes, too few
        // for one, so no movups may appear.
        EXPECT_EQ (h.listing.contains ("movups"), n == 8) << h.listing;
    }
}

TEST (AsmAddressing, ClassDataAtAnAbsoluteAddress)
{
    // A class member span<int, 4> and a 12-byte member object: constant and variable element
    // indices and a member offset on data the code knows only by its 64-bit address.
    AsmFunctionHarness h;
    ComplexType::Ptr span = new SpanType (TypeDesc (Types::Integer), 4);
    ComplexType::Ptr object = new test::FixedTestType ("o12", 12, 4);
    const TypedSymbol s (QualifiedId::fromString ("Test::s"), TypeDesc (span));
    const TypedSymbol o (QualifiedId::fromString ("Test::o"), TypeDesc (object));
    auto* data = h.classScope->getOwnRootData();
    // The order matters: the sizes of both members are added up first, then the block is
    // allocated, and then the symbols are placed in it. The data pointers are fetched after that,
    // because the compiled code will contain these addresses.
    data->addToDataSize (s.typeInfo);
    data->addToDataSize (o.typeInfo);
    data->allocateData();
    ASSERT_TRUE (data->add (h.classScope, s).wasOk());
    ASSERT_TRUE (data->add (h.classScope, o).wasOk());
    auto* ints = static_cast<int*> (data->getDataPointer (s.id));
    auto* members = static_cast<int*> (data->getDataPointer (o.id));

    for (int i = 0; i < 4; ++i)
        ints[i] = (i + 1) * 10;

    // Index 2 is the third int of the object, at byte offset 8, which is the offset passed to
    // emitMemberAccess below.
    members[2] = 7;

    // int f (int i) { return s[2] * 10000 + s[i] * 10 + o.third; }
    h.open<int, int>();
    auto index = h.parameter (0, TypeDesc (Types::Integer));
    auto gen = h.generator (Types::Integer);

    // Gives a register for s[i], where i may be an immediate or the parameter's register. The
    // parent register gets the address of the live data, so the element is read from there when
    // the function runs.
    auto element = [&] (AssemblyRegister::Ptr i)
    {
        auto parent = findRegisterForSymbol (h.compiler.registerPool, &h.functionScope, s);
        parent->setDataPointer (ints);
        auto e = h.temporary (TypeDesc (Types::Integer));
        gen.emitSpanReference (e, parent, i, 4);
        return e;
    };

    auto result = h.temporary (TypeDesc (Types::Integer));
    // The sum is built up in a temporary of its own. Multiplying the element's register instead
    // would write the product back to s[2]. The steps compute (s[2] * 1000 + s[i]) * 10 + third,
    // which equals the formula above.
    gen.emitStore (result, element (h.immediate (TypedValue (2))));
    gen.emitBinaryOp (JitTokens::times, result, h.immediate (TypedValue (1000)));
    gen.emitBinaryOp (JitTokens::plus, result, element (index));
    gen.emitBinaryOp (JitTokens::times, result, h.immediate (TypedValue (10)));

    auto objectRegister = findRegisterForSymbol (h.compiler.registerPool, &h.functionScope, o);
    objectRegister->setDataPointer (members);
    auto third = h.temporary (TypeDesc (Types::Integer));
    gen.emitMemberAccess (third, objectRegister, TypedValue (8));
    gen.emitBinaryOp (JitTokens::plus, result, third);
    h.returnValue (result);
    auto f = h.finish<int (*) (int)>();
    ASSERT_NE (f, nullptr) << h.errors.text;

    // With s = { 10, 20, 30, 40 } and third = 7: 30 * 1000 + 10 = 30010, times 10 is 300100, plus
    // 7 is 300107. For i = 3 the same steps give 300407.
    EXPECT_EQ (f (0), 300107);
    EXPECT_EQ (f (3), 300407);
    ints[2] = 5;
    // After the change, 5 * 1000 + 20 = 5020, times 10 is 50200, plus 7 is 50207, from the same
    // compiled code.
    EXPECT_EQ (f (1), 50207) << "the code reads the data, not a copy";
}

TEST (AsmAddressing, WritesToElementsReachTheirMemory)
{
    // void f (int* s) { s[1] = s[1] + 5; s[2] = -s[1]; ++s[0]; s[3] = 0; } on a span passed by
    // address: element registers that are loaded and then written store the value at once.
    ComplexType::Ptr span = new SpanType (TypeDesc (Types::Integer), 4);
    AsmFunctionHarness h;
    h.open<void, int*>();
    auto parent = h.parameter (0, TypeDesc (span));
    auto gen = h.generator (Types::Integer);

    auto element = [&] (int i)
    {
        auto e = h.temporary (TypeDesc (Types::Integer));
        gen.emitSpanReference (e, parent, h.immediate (TypedValue (i)), 4);
        return e;
    };

    auto second = element (1);
    gen.emitBinaryOp (JitTokens::plus, second, h.immediate (TypedValue (5)));
    // The source is the register just added to, so the negation must see the new value 25 and not
    // the 20 that was in memory at the start.
    gen.emitNegation (element (2), second);
    gen.emitIncrement (nullptr, element (0), true, false);
    auto fourth = element (3);
    // The element is loaded on purpose before the store: a register that already holds a value
    // must still pass the new one on to memory, or s[3] would stay 40.
    fourth->loadMemoryIntoRegister (h.asmCompiler());
    gen.emitStore (fourth, h.immediate (TypedValue (0)));
    h.returnValue (nullptr);
    auto f = h.finish<void (*) (int*)>();
    ASSERT_NE (f, nullptr) << h.errors.text;

    // The fifth value lies just past the span of four, and its check below catches a write that is
    // too wide.
    int values[5] = { 10, 20, 30, 40, 50 };
    f (values);
    EXPECT_EQ (values[0], 11);
    EXPECT_EQ (values[1], 25);
    EXPECT_EQ (values[2], -25);
    EXPECT_EQ (values[3], 0);
    EXPECT_EQ (values[4], 50);

    // A float4 in memory that is 4 mod 16, added to in place.
    MisalignedBuffer buffer;

    for (int i = 0; i < 5; ++i)
        buffer.floats()[i] = static_cast<float> (i);

    AsmFunctionHarness v4;
    v4.open<void, float*>();
    auto data = v4.parameter (0, TypeDesc (Types::Pointer));
    auto v = v4.temporary (TypeDesc (float4Type()));
    v->setCustomMemoryLocation (asmjit::x86::ptr (data->reg.as<asmjit::x86::Gp>(), 0, 16), false);
    // The home of v is the caller's buffer, so the product has to go back there, again through an
    // unaligned move. The immediate is a single float that multiplies all four lanes.
    v4.generator (Types::Pointer).emitBinaryOp (JitTokens::times, v, v4.immediate (TypedValue (2.0f)));
    v4.returnValue (nullptr);
    auto g = v4.finish<void (*) (float*)>();
    ASSERT_NE (g, nullptr) << v4.errors.text;

    g (buffer.floats());

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (buffer.floats()[i], 2.0f * static_cast<float> (i));

    // The fifth float would be 8 if the multiplication reached past the 16 bytes of the vector.
    EXPECT_EQ (buffer.floats()[4], 4.0f);
}

TEST (AsmAddressing, SpillToTheStackAndLoadBack)
{
    for (auto t : { Types::Float, Types::Double })
    {
        AsmFunctionHarness h;
        h.open<double, double>();
        auto a = h.parameter (0, TypeDesc (Types::Double));
        auto value = h.temporary (TypeDesc (t));
        h.generator (t).emitCast (value, a, Types::Double);
        // The spill returns the stack location it used, and the load below must take that same
        // location with a generator of the same type, so that both sides agree on the width.
        const auto slot = h.generator (t).emitSpillToStack (value);
        auto back = h.temporary (TypeDesc (t));
        h.generator (t).emitFloatingLoad (back, slot);
        auto out = h.temporary (TypeDesc (Types::Double));
        h.generator (Types::Double).emitCast (out, back, t);
        h.returnValue (out);
        auto f = h.finish<double (*) (double)>();
        ASSERT_NE (f, nullptr) << h.errors.text;
        EXPECT_EQ (f (2.5), 2.5);
        // 2.5 is exact in both types and so says nothing about precision, but 0.1 is not. By way
        // of float it comes back as 0.1f, while the double case must return it unchanged, which
        // fails if fewer than 8 bytes are kept.
        EXPECT_EQ (f (0.1), t == Types::Float ? static_cast<double> (0.1f) : 0.1);
    }
}

// float read (block* b, int i) and void write (block* b, int i, float v), or with a constant
// index when one is given.
struct BlockAccess
{
    // One constructor call compiles one function into the given harness and sets either read or
    // write; the other pointer stays null. A negative constantIndex means that the index comes
    // from the call, so a negative constant cannot be tried through this helper.
    explicit BlockAccess (AsmFunctionHarness& h, bool isWrite, int constantIndex = -1)
    {
        if (isWrite)
            h.open<void, void*, int, float>();
        else
            h.open<float, void*, int>();

        auto b = h.parameter (0, TypeDesc (Types::Block));
        // With a constant index the compiled function still takes its int argument but does not
        // use it.
        auto index = constantIndex >= 0 ? h.immediate (TypedValue (constantIndex)) : h.parameter (1, TypeDesc (Types::Integer));
        auto element = h.temporary (TypeDesc (Types::Float));
        h.generator (Types::Float).emitSpanReference (element, b, index, 4);

        if (isWrite)
        {
            h.generator (Types::Float).emitStore (element, h.parameter (2, TypeDesc (Types::Float)));
            h.returnValue (nullptr);
            write = h.finish<void (*) (void*, int, float)>();
        }
        else
        {
            h.returnValue (element);
            read = h.finish<float (*) (void*, int)>();
        }
    }

    float (*read) (void*, int) = nullptr;
    void (*write) (void*, int, float) = nullptr;
};

TEST (AsmAddressing, BlockElementsAreCheckedAtRunTime)
{
    // The block covers eight of the ten samples. The values 99 and 77 behind it are real memory,
    // so an unchecked access would return or change them visibly instead of perhaps crashing.
    float samples[10] = { 1, 2, 3, 4, 5, 6, 7, 8, 99, 77 };
    TypedValue record (block (samples, 8));

    // Each function has a harness of its own, and with it a separate global object that records
    // bad indices, so the reader's, the writer's and the constant reader's errors do not mix.
    AsmFunctionHarness readHarness, writeHarness, constantHarness;
    BlockAccess reader (readHarness, false), writer (writeHarness, true), constant (constantHarness, false, 9);
    ASSERT_NE (reader.read, nullptr) << readHarness.errors.text;
    ASSERT_NE (writer.write, nullptr) << writeHarness.errors.text;
    ASSERT_NE (constant.read, nullptr) << constantHarness.errors.text;

    auto& global = readHarness.global;
    EXPECT_EQ (reader.read (&record, 7), 8.0f);
    EXPECT_EQ (reader.read (&record, 0), 1.0f);
    EXPECT_FALSE (global.hasOutOfBoundsAccess());

    EXPECT_EQ (reader.read (&record, 8), 0.0f);
    EXPECT_EQ (global.getOutOfBoundsMessage(), "Out of bounds buffer access: 8");
    EXPECT_EQ (reader.read (&record, -1), 0.0f);
    EXPECT_EQ (global.getOutOfBoundsMessage(), "Out of bounds buffer access: 8") << "the first bad index is kept";

    // Since the first bad index is kept, the record has to be cleared before the -1 can show up in
    // the message.
    global.clearOutOfBoundsAccess();
    EXPECT_EQ (reader.read (&record, -1), 0.0f);
    EXPECT_EQ (global.getOutOfBoundsMessage(), "Out of bounds buffer access: -1");

    writer.write (&record, 2, 30.0f);
    EXPECT_EQ (samples[2], 30.0f);
    writer.write (&record, 8, 40.0f);
    writer.write (&record, 1000000, 40.0f);
    EXPECT_EQ (samples[8], 99.0f) << "a write out of range goes nowhere";
    // Index 1000000 was refused too, but 8 came first and stays recorded.
    EXPECT_EQ (writeHarness.global.getFirstOutOfBoundsIndex(), 8u);
    EXPECT_EQ (reader.read (&record, 8), 0.0f) << "a skipped write leaves nothing to read";

    // The argument 0 would be a valid index and give 1. Getting 0 together with a message naming 9
    // shows that the constant is used and that it is checked as well.
    EXPECT_EQ (constant.read (&record, 0), 0.0f);
    EXPECT_EQ (constantHarness.global.getOutOfBoundsMessage(), "Out of bounds buffer access: 9");
    // The record stays at the same address but now describes ten samples. The code compiled
    // earlier then reads samples[9], so the block's size is looked up at each call and not fixed
    // when compiling.
    record = TypedValue (block (samples, 10));
    EXPECT_EQ (constant.read (&record, 0), 77.0f);
}

} // namespace AsmAddressingTest
