/*
 * Supplies the Math functions of compiled code: native routines for float and double, callable by
 * address, and for seven names an inliner that emits SSE or x87 instructions in place of the call.
 * The constructor registers constants and signatures, then attaches the inliners by name and takes
 * them off the int versions. An inliner wraps its data in a Context, lets start check it and
 * create the target register, then computes into that register and marks it with finish. Where a
 * function exists in both forms, a change to the formula in one has to be made in the other.
 */
#include "jit/scopes/MathFunctions.h"

#include "jit/codegen/AsmCodeGenerator.h"
#include "jit/codegen/InlineData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tumo
{
namespace jit
{

namespace MathRoutines
{
// The library names are overload sets, whose address is ambiguous without a cast. The wrapper
// gives one function per type, such as sinOf<float>, which calls the float overload.
#define OVRA_MATH_LIBRARY_ROUTINE(name) \
    template <typename T>               \
    T name##Of (T x) { return std::name (x); }

OVRA_MATH_LIBRARY_ROUTINE (sin)
OVRA_MATH_LIBRARY_ROUTINE (asin)
OVRA_MATH_LIBRARY_ROUTINE (cos)
OVRA_MATH_LIBRARY_ROUTINE (acos)
OVRA_MATH_LIBRARY_ROUTINE (sinh)
OVRA_MATH_LIBRARY_ROUTINE (cosh)
OVRA_MATH_LIBRARY_ROUTINE (tan)
OVRA_MATH_LIBRARY_ROUTINE (tanh)
OVRA_MATH_LIBRARY_ROUTINE (atan)
OVRA_MATH_LIBRARY_ROUTINE (atanh)
OVRA_MATH_LIBRARY_ROUTINE (log)
OVRA_MATH_LIBRARY_ROUTINE (log10)
OVRA_MATH_LIBRARY_ROUTINE (exp)
OVRA_MATH_LIBRARY_ROUTINE (sqrt)
OVRA_MATH_LIBRARY_ROUTINE (ceil)
OVRA_MATH_LIBRARY_ROUTINE (floor)
OVRA_MATH_LIBRARY_ROUTINE (round)

#undef OVRA_MATH_LIBRARY_ROUTINE

template <typename T> T sqrOf (T x) { return x * x; }
template <typename T> T powOf (T base, T exponent) { return std::pow (base, exponent); }
// The result keeps the sign of the input: -5 with limit 3 gives -2, not 1. A limit of 0 gives NaN.
template <typename T> T fmodOf (T input, T limit) { return std::fmod (input, limit); }
// The factor 0.05 is 1/20, so -20 dB gives 10^-1 = 0.1. At -100 dB and below the gain is exactly
// 0, which pairs with the floor in gain2dbOf.
template <typename T> T db2gainOf (T x) { return x > T (-100) ? std::pow (T (10), x * T (0.05)) : T (0); }
// The test keeps zero and negative gains away from the logarithm. A gain of 0.1 gives -20, and
// tiny gains are held at -100.
template <typename T> T gain2dbOf (T x) { return x > T (0) ? std::max (std::log10 (x) * T (20), T (-100)) : T (-100); }
// The input is not clamped: 0.25 between 100 and 300 gives 150, but 2 gives 500.
template <typename T> T mapOf (T input, T lower, T upper) { return (upper - lower) * input + lower; }
// Zero counts as negative here and gives -1, as does NaN because the comparison fails.
template <typename T> T signOf (T x) { return x > T (0) ? T (1) : T (-1); }
template <typename T> T absOf (T x) { return x > T (0) ? x : T (-1) * x; }
// The lower limit is tested first, so with crossed limits an input below the lower one returns the
// lower one. With limits 0 and 5, an input of 7 gives 5.
template <typename T> T rangeOf (T input, T lower, T upper) { return input < lower ? lower : (upper < input ? upper : input); }
// Equal values return a, and so does a comparison with NaN; maxOf follows the same rule.
template <typename T> T minOf (T a, T b) { return b < a ? b : a; }
template <typename T> T maxOf (T a, T b) { return b > a ? b : a; }

// Separate from the templates because the typed groups in the constructor cover float and double
// alone.
int intMin (int a, int b) { return b < a ? b : a; }
int intMax (int a, int b) { return a < b ? b : a; }

// One generator per thread: the shared one of the GUI library would be advanced by several
// threads at once.
juce::Random& threadRandom()
{
    // Created on a thread's first call and destroyed when that thread ends, so the returned
    // reference must not be handed to another thread.
    thread_local juce::Random r;
    return r;
}

// The value lies from 0 up to but not including 1, as for randomFloat.
double randomDouble() { return threadRandom().nextDouble(); }
float randomFloat() { return threadRandom().nextFloat(); }
} // namespace MathRoutines

namespace MathInliners
{
using namespace asmjit;

// A complex type answers false, whatever its plain type field says.
bool isDoubleTarget (const AssemblyRegister& t) { return ! t.type.isComplexType() && t.type.type == Types::Double; }
bool isFloatTarget (const AssemblyRegister& t) { return ! t.type.isComplexType() && t.type.type == Types::Float; }

/** The argument as an instruction operand: its register while it holds the value, else its
    memory (a class member or a constant), else its register. */
Operand operandOf (x86::Compiler& cc, AssemblyRegister& r, uint32_t size)
{
    // Has to come first, because the memory branch below copies r.memory.
    if (r.state == AssemblyRegister::PointerSet)
        r.createMemoryLocation (cc);

    // Tested before memory: a changed global kept in a register can be newer than its stored
    // value.
    if (r.isActiveOrDirtyGlobalRegister() && r.hasRegister())
        return r.reg;

    if (r.hasCustomMemoryLocation || r.isMemoryLocation())
    {
        // A copy, so setting the operand size leaves the argument's own record as it was.
        auto m = r.memory;
        m.setSize (size);
        return m;
    }

    r.loadMemoryIntoRegister (cc);
    return r.reg;
}

// A view of one inline request that picks the float or double form from the target's type. Its
// accessors dereference data unchecked, so isValid has to hold before they are used; start takes
// care of that.
struct Context
{
    // Null inline data gives a null pointer, which isValid then reports.
    explicit Context (InlineData* d) : data (d != nullptr ? d->toAsmInlineData() : nullptr) {}

    bool isValid() const { return data != nullptr && data->gen != nullptr && data->target != nullptr; }
    x86::Compiler& cc() const { return data->gen->cc; }
    AssemblyRegister& target() const { return *data->target; }
    bool isDouble() const { return isDoubleTarget (target()); }
    bool isFloatingPoint() const { return isDouble() || isFloatTarget (target()); }
    // Everything that is not double counts as 4 bytes, int included.
    uint32_t size() const { return isDouble() ? 8u : 4u; }

    Operand arg (int i) const
    {
        // A null argument yields an empty operand, which is no valid source for an instruction.
        auto* a = data->args[i];
        return a != nullptr ? operandOf (cc(), *a, size()) : Operand();
    }

    /** The target's register, recorded as written. */
    x86::Xmm dst() const
    {
        target().createRegister (cc());
        return target().getMemoryLocationForWriting (data->gen->location).as<x86::Xmm>();
    }

    // Both instruction ids are passed, so the callers can state one sequence for the two types.
    void emit (InstId floatInstruction, InstId doubleInstruction, const Operand& a, const Operand& b) const
    {
        cc().emit (isDouble() ? doubleInstruction : floatInstruction, a, b);
    }

    // Called once the result is in place, so that later code reading the target takes the
    // register.
    void finish() const { target().state = AssemblyRegister::InRegister; }

    AsmInlineData* data;
};

// Success means that the request is usable, not that a result exists. The comment is attached to
// the next instruction emitted and shows up in the assembly log.
juce::Result start (const Context& c, const char* comment)
{
    if (! c.isValid())
        return juce::Result::fail ("Can't inline function");

    c.target().createRegister (c.cc());
    c.cc().setInlineComment (comment);
    return juce::Result::ok();
}

// Clears the sign bit in place of a comparison: -2.5f is 0xC0200000, and the mask turns it into
// 0x40200000, which is 2.5f.
juce::Result abs (InlineData* d)
{
    Context c (d);
    auto r = start (c, "inline abs");

    // An integer target also leaves here with success but without a computed value. The int
    // overloads therefore must not carry this inliner, and the constructor removes it from them.
    if (r.failed() || ! c.isFloatingPoint())
        return r;

    const auto t = c.dst();
    c.emit (x86::Inst::kIdMovss, x86::Inst::kIdMovsd, t, c.arg (0));

    // andps reads a full 16 bytes from memory and needs them aligned, although just the lowest
    // lane matters here. The mask is therefore repeated across the whole constant.
    alignas (16) uint8_t mask[16];

    if (c.isDouble())
    {
        const uint64_t m = 0x7FFFFFFFFFFFFFFFull;
        std::memcpy (mask, &m, 8);
        std::memcpy (mask + 8, &m, 8);
    }
    else
    {
        const uint32_t m = 0x7FFFFFFFu;

        for (int i = 0; i < 4; ++i)
            std::memcpy (mask + i * 4, &m, 4);
    }

    // Bitwise AND does not care about the lane width, so the single-precision instruction serves
    // the double case too.
    c.cc().andps (t, c.cc().newConst (ConstPoolScope::kGlobal, mask, 16));
    c.finish();
    return juce::Result::ok();
}

// Copies the first argument into the target and then folds in the second, since the SSE
// instruction overwrites its first operand. For 3 and 5, min leaves 3 and max replaces it with 5.
juce::Result minOrMax (InlineData* d, bool isMax)
{
    Context c (d);
    auto r = start (c, isMax ? "inline max" : "inline min");

    if (r.failed() || ! c.isFloatingPoint())
        return r;

    const auto t = c.dst();
    c.emit (x86::Inst::kIdMovss, x86::Inst::kIdMovsd, t, c.arg (0));

    if (isMax)
        c.emit (x86::Inst::kIdMaxss, x86::Inst::kIdMaxsd, t, c.arg (1));
    else
        c.emit (x86::Inst::kIdMinss, x86::Inst::kIdMinsd, t, c.arg (1));

    c.finish();
    return juce::Result::ok();
}

// Raises to the lower limit first and then cuts at the upper one. For an input of 7 with limits 0
// and 5, max leaves 7 and min gives 5.
juce::Result range (InlineData* d)
{
    Context c (d);
    auto r = start (c, "inline range");

    if (r.failed() || ! c.isFloatingPoint())
        return r;

    const auto t = c.dst();
    c.emit (x86::Inst::kIdMovss, x86::Inst::kIdMovsd, t, c.arg (0));
    c.emit (x86::Inst::kIdMaxss, x86::Inst::kIdMaxsd, t, c.arg (1));
    c.emit (x86::Inst::kIdMinss, x86::Inst::kIdMinsd, t, c.arg (2));
    c.finish();
    return juce::Result::ok();
}

// Starts from the upper limit because the difference must be built in the target. For an input of
// 0.25 between 100 and 300, the target holds 300, 200, 50 and finally 150.
juce::Result map (InlineData* d)
{
    Context c (d);
    auto r = start (c, "inline map");

    if (r.failed() || ! c.isFloatingPoint())
        return r;

    const auto t = c.dst();
    c.emit (x86::Inst::kIdMovss, x86::Inst::kIdMovsd, t, c.arg (2));
    c.emit (x86::Inst::kIdSubss, x86::Inst::kIdSubsd, t, c.arg (1));
    c.emit (x86::Inst::kIdMulss, x86::Inst::kIdMulsd, t, c.arg (0));
    c.emit (x86::Inst::kIdAddss, x86::Inst::kIdAddsd, t, c.arg (1));
    c.finish();
    return juce::Result::ok();
}

// Works without a branch: the outcome of "input > 0" becomes an index, 0 or 1, into a constant
// pair of -1 and 1. An input of 3 picks entry 1, while 0 picks entry 0 and gives -1 as signOf
// does.
juce::Result sign (InlineData* d)
{
    Context c (d);
    auto r = start (c, "inline sign");

    if (r.failed())
        return r;

    auto* input = c.data->args[0];

    if (input == nullptr)
        return juce::Result::ok();

    // The compare instruction below takes its first operand from a register, so an argument in
    // memory is loaded first.
    input->loadMemoryIntoRegister (c.cc());

    if (! c.isFloatingPoint())
        return juce::Result::ok();

    auto& cc = c.cc();
    x86::Mem table;

    if (c.isDouble())
    {
        const double values[2] = { -1.0, 1.0 };
        table = cc.newConst (ConstPoolScope::kGlobal, values, sizeof (values));
    }
    else
    {
        const float values[2] = { -1.0f, 1.0f };
        table = cc.newConst (ConstPoolScope::kGlobal, values, sizeof (values));
    }

    // Both are 64 bits wide because they form an address: b is the table's base and i the index.
    auto i = cc.newGpq();
    auto b = cc.newGpq();
    auto z = c.isDouble() ? cc.newXmmSd() : cc.newXmmSs();
    const auto t = c.dst();
    const auto r0 = input->reg.as<x86::Xmm>();

    // Both registers are zeroed before the comparison, because xor_ changes the flags that seta
    // reads. i must be clear as a whole, since seta writes just its lowest byte.
    cc.xorps (z, z);
    cc.xor_ (i, i);

    if (c.isDouble())
        cc.ucomisd (r0, z);
    else
        cc.ucomiss (r0, z);

    // Unordered (NaN) leaves the flags so that seta gives 0.
    cc.seta (i.r8());
    // The base is put in a register so that the load can add a scaled index to it.
    cc.lea (b, table);

    // The shift turns the index into a byte offset: index 1 gives 1 << 3 = 8 for a double and 1 <<
    // 2 = 4 for a float.
    if (c.isDouble())
        cc.movsd (t, x86::ptr (b, i, 3, 0, 8));
    else
        cc.movss (t, x86::ptr (b, i, 2, 0, 4));

    c.finish();
    return juce::Result::ok();
}

/** A memory operand that holds the argument: its own memory when it lives there, else a stack
    slot the register is stored to (the argument's storage is never written). */
x86::Mem memoryOperandOf (x86::Compiler& cc, AssemblyRegister& a, uint32_t size, bool isDouble)
{
    if (a.state == AssemblyRegister::PointerSet)
        a.createMemoryLocation (cc);

    // The stored value is current in this state, so it can be read in place without a copy.
    if (a.state == AssemblyRegister::InMemory)
    {
        auto m = a.memory;
        m.setSize (size);
        return m;
    }

    a.loadMemoryIntoRegister (cc);
    // The slot is as large as the value and aligned to that size: 8 bytes for double, 4 for float.
    auto slot = cc.newStack (size, size);
    slot.setSize (size);

    if (isDouble)
        cc.movsd (slot, a.reg.as<x86::Xmm>());
    else
        cc.movss (slot, a.reg.as<x86::Xmm>());

    return slot;
}

juce::Result fmod (InlineData* d)
{
    Context c (d);
    auto r = start (c, "inline fmod");

    if (r.failed() || c.data->args.size() < 2 || c.data->args[0] == nullptr || c.data->args[1] == nullptr)
        return r;

    auto& cc = c.cc();
    const bool isDouble = c.isDouble();
    const auto size = c.size();

    // x87 loads cannot read SSE registers, so both arguments have to be available in memory.
    const auto input = memoryOperandOf (cc, *c.data->args[0], size, isDouble);
    const auto limit = memoryOperandOf (cc, *c.data->args[1], size, isDouble);

    // The result also travels through memory, as the x87 stack has no direct move to an SSE
    // register. The scratch slot just receives the limit when it is popped.
    auto result = cc.newStack (size, size);
    result.setSize (size);
    auto scratch = cc.newStack (size, size);
    scratch.setSize (size);
    auto status = cc.newStack (2, 2);
    status.setSize (2);

    // fprem reduces the exponent gap by at most 63 per step and reports an incomplete
    // remainder in C2: it runs again until the remainder is complete (bounded, so that an
    // invalid operand, whose flags are undefined, cannot keep it going).
    auto steps = cc.newGpd();
    auto again = cc.newLabel();
    auto done = cc.newLabel();

    // The limit goes in first so that the input ends up on top: fprem divides the top of the stack
    // by the entry below it.
    cc.fld (limit);
    cc.fld (input);
    // Allows at most 64 rounds; dec sets the zero flag on the last one and the loop falls through
    // to done.
    cc.mov (steps, 64);
    cc.bind (again);
    cc.fprem();
    cc.fnstsw (status);
    // 0x400 is bit 10 of the status word, the C2 flag. When it is clear the remainder is complete
    // and the loop is left.
    cc.test (status, 0x400);
    cc.jz (done);
    cc.dec (steps);
    cc.jnz (again);
    cc.bind (done);
    // The first pop stores the remainder and the second removes the limit. Two loads need two
    // pops, or the x87 stack would fill up over repeated calls.
    cc.fstp (result);
    cc.fstp (scratch);

    // The target is written last, after both arguments have been read.
    const auto t = c.dst();

    if (isDouble)
        cc.movsd (t, result);
    else
        cc.movss (t, result);

    c.finish();
    return juce::Result::ok();
}
} // namespace MathInliners

// Registers the functions under the class id "Math". One name can stand for several signatures:
// min and max exist for int, double and float.
MathFunctions::MathFunctions() : FunctionClass (QualifiedId::fromString ("Math"))
{
    using namespace MathRoutines;

    addConstant ("PI", TypedValue (3.141592653589793));
    addConstant ("E", TypedValue (2.718281828459045));
    addConstant ("SQRT2", TypedValue (1.4142135623730951));
    addConstant ("FORTYTWO", TypedValue (42.0));

    // setDescription receives no signature, so it is paired here with the addFunction call it
    // belongs to.
    const auto add = [this] (FunctionSignature* f, const juce::String& description, const juce::StringArray& names) {
        addFunction (f);
        setDescription (description, names);
    };

    // For example, "float" and "sin" give "Calculates the float sin value".
    const auto built = [] (const char* type, const juce::String& word) { return "Calculates the " + juce::String (type) + " " + word + " value"; };

    add (new FunctionSignature ("min", &intMin), built ("int", "smaller"), { "input" });
    add (new FunctionSignature ("max", &intMax), built ("int", "bigger"), { "input" });

    // The argument serves for its type alone: T is double for 0.0 and float for 0.0f. A routine
    // added here must therefore compile for both.
    const auto addGroup = [&] (auto zero, const char* type) {
        using T = decltype (zero);
        const juce::StringArray input { "input" };

        add (new FunctionSignature ("sin", &sinOf<T>), built (type, "sin"), input);
        add (new FunctionSignature ("asin", &asinOf<T>), built (type, "asin"), input);
        add (new FunctionSignature ("cos", &cosOf<T>), built (type, "cos"), input);
        add (new FunctionSignature ("acos", &acosOf<T>), built (type, "acos"), input);
        add (new FunctionSignature ("sinh", &sinhOf<T>), built (type, "sinh"), input);
        add (new FunctionSignature ("cosh", &coshOf<T>), built (type, "cosh"), input);
        add (new FunctionSignature ("tan", &tanOf<T>), built (type, "tan"), input);
        add (new FunctionSignature ("tanh", &tanhOf<T>), built (type, "tanh"), input);
        add (new FunctionSignature ("atan", &atanOf<T>), built (type, "atan"), input);
        add (new FunctionSignature ("atanh", &atanhOf<T>), built (type, "atanh"), input);
        add (new FunctionSignature ("log", &logOf<T>), built (type, "log"), input);
        add (new FunctionSignature ("log10", &log10Of<T>), built (type, "log10"), input);
        add (new FunctionSignature ("exp", &expOf<T>), built (type, "exp"), input);
        add (new FunctionSignature ("sqr", &sqrOf<T>), built (type, "sqr"), input);
        add (new FunctionSignature ("sqrt", &sqrtOf<T>), built (type, "sqrt"), input);
        add (new FunctionSignature ("ceil", &ceilOf<T>), built (type, "ceil"), input);
        add (new FunctionSignature ("floor", &floorOf<T>), built (type, "floor"), input);
        add (new FunctionSignature ("round", &roundOf<T>), built (type, "round"), input);
        // From here on the argument names follow the parameter order of the routines, which
        // matters where arguments have different roles.
        add (new FunctionSignature ("pow", &powOf<T>), "Calculates the power", { "base", "exponent" });
        add (new FunctionSignature ("fmod", &fmodOf<T>), "Wraps the input around the limit", { "input", "limit" });
        add (new FunctionSignature ("db2gain", &db2gainOf<T>), "Converts a decibel value to a [0...1] gain value", { "decibelInput" });
        add (new FunctionSignature ("gain2db", &gain2dbOf<T>), "Converts a [0...1] gain value to a decibel value", { "gainInput" });
        add (new FunctionSignature ("map", &mapOf<T>), "Maps a [0...1] input value to the given range", { "input", "lowerLimit", "upperLimit" });
        add (new FunctionSignature ("sign", &signOf<T>), "returns the sign (-1 or 1) of the input", input);
        add (new FunctionSignature ("abs", &absOf<T>), "returns the absolute (positive) value of the input", input);
        add (new FunctionSignature ("range", &rangeOf<T>), "limits the input to the given range", { "input", "lowerlimit", "upperlimit" });
        add (new FunctionSignature ("min", &minOf<T>), "returns the smaller value", { "firstValue", "secondValue" });
        add (new FunctionSignature ("max", &maxOf<T>), "returns the bigger value", { "firstValue", "secondValue" });
    };

    addGroup (0.0, "double");
    // The two random functions take no arguments that could tell them apart, so they carry
    // different names.
    add (new FunctionSignature ("randomDouble", &randomDouble), "returns a 64bit floating point random value", {});
    addGroup (0.0f, "float");
    add (new FunctionSignature ("random", &randomFloat), "returns a 32bit floating point random value", {});

    // An inliner is given by name without a type, so the same one serves float and double and
    // chooses by its target. The names include the int min and max, which is why the clearing loop
    // has to run after these calls.
    addInliner ("abs", &MathInliners::abs);
    // minOrMax takes an extra flag, so a small lambda fixes it to give the one-argument form.
    addInliner ("max", [] (InlineData* d) { return MathInliners::minOrMax (d, true); });
    addInliner ("min", [] (InlineData* d) { return MathInliners::minOrMax (d, false); });
    addInliner ("range", &MathInliners::range);
    addInliner ("sign", &MathInliners::sign);
    addInliner ("map", &MathInliners::map);
    addInliner ("fmod", &MathInliners::fmod);

    // The int min and max are always called: their inliners would work on SSE registers.
    for (auto* f : functions)
        if (f->returnType.type == Types::Integer && ! f->returnType.isComplexType())
            f->inliner = nullptr;
}

} // namespace jit
} // namespace tumo
