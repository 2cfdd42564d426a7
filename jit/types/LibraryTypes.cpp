/*
 * Builds the language's built-in types and registers them with a compiler: two ramped values, the
 * prepare specs, the event and the chain container. Several methods exist twice, as a native
 * function on the object's address and as an inliner that emits the same work with asmjit, so a
 * change to one form has to be made in the other. The structs' members are described by name from
 * C++ records, whose layout the native functions rely on. The chain's forwarded methods have no
 * native form: a call becomes one call per element, either in the syntax tree or directly in
 * assembly.
 */
#include "jit/types/LibraryTypes.h"

#include "jit/codegen/AsmCodeGenerator.h"
#include "jit/codegen/ComplexTypeInliners.h"
#include "jit/compiler/JitObject.h"
#include "jit/codegen/FunctionClass.h"
#include "jit/syntax/AssignmentNodes.h"
#include "jit/syntax/BlockNodes.h"
#include "jit/syntax/CallNodes.h"
#include "jit/syntax/ComplexTypeNodes.h"
#include "jit/syntax/NodeHelpers.h"
#include "jit/syntax/ValueNodes.h"
#include "jit/types/VariadicTypeBase.h"
#include "vq_core/events/OvraEvent.h"

#include <cmath>
#include <climits>
#include <cstring>

namespace tumo
{
namespace jit
{
namespace LibraryTypes
{

using namespace asmjit;

// The event type's accessors address single bytes of the engine's event.
static_assert (sizeof (ovra::OvraEvent) == 16, "the language's event type covers the engine's 16-byte event");

namespace LibraryTypeHelpers
{
// Narrows the inline data to the assembly form and gives null if the generator or the object is
// absent. The result register and the arguments are not checked, so each inliner that uses them
// tests them itself before it emits anything.
AsmInlineData* asmData (InlineData* d)
{
    auto* a = d != nullptr ? d->toAsmInlineData() : nullptr;
    return a != nullptr && a->gen != nullptr && a->object != nullptr ? a : nullptr;
}

/** The object's memory at a byte offset. */
x86::Mem memberOf (x86::Compiler& cc, AssemblyRegister& object, size_t offset, uint32_t size)
{
    auto m = ComplexTypeInliners::memoryOf (cc, object, size);
    m.addOffset (static_cast<int64_t> (offset));
    // The width is set explicitly because a store of an immediate has no register operand to take
    // it from; eventSetter depends on this to write one byte.
    m.setSize (size);
    return m;
}

/** The call's result register, created when it has none and recorded as written. */
x86::Reg targetOf (AsmInlineData& d)
{
    d.target->createRegister (d.gen->cc);
    auto r = d.target->getMemoryLocationForWriting (d.gen->location);
    // The state is set before the caller has emitted the write, so the caller has to fill the
    // register on every path through its code.
    d.target->state = AssemblyRegister::InRegister;
    return r;
}

/** The argument's value in a register of its own type. */
x86::Reg argumentRegister (x86::Compiler& cc, AssemblyRegister& a)
{
    if (a.state == AssemblyRegister::PointerSet)
        a.createMemoryLocation (cc);

    // A value that already sits in a register is used where it is; the load is emitted only for
    // the other states. The register returned is the argument's own, so code that wants to change
    // the value copies it first.
    if (! (a.isActiveOrDirtyGlobalRegister() && a.hasRegister()))
        a.loadMemoryIntoRegister (cc);

    return a.reg;
}

// Reads the byte as unsigned, so a stored 200 comes back as 200 and not as -56. The index is not
// checked; the accessors below pass 1 to 3, well inside the 16 bytes.
int eventByte (void* e, int index)
{
    return static_cast<int> (static_cast<const uint8_t*> (e)[index]);
}

void setEventByte (void* e, int index, int value)
{
    // Keeps the low eight bits: 256 is stored as 0 and -1 as 255.
    static_cast<uint8_t*> (e)[index] = static_cast<uint8_t> (value & 0xFF);
}

// Byte 1 is the channel, byte 2 the note number and byte 3 the velocity. createOvraEventType
// passes the same indices to the inliners, so both places have to change together.
int getNoteNumber (void* e) { return eventByte (e, 2); }
int getVelocity (void* e) { return eventByte (e, 3); }
int getChannel (void* e) { return eventByte (e, 1); }
void setChannel (void* e, int v) { setEventByte (e, 1, v); }
void setVelocity (void* e, int v) { setEventByte (e, 3, v); }
// The mask comes before the limit, which decides the result for large values: 200 becomes 127, but
// 300 is first cut to 44 and stays 44. A negative -1 becomes 255 and then 127.
void setNoteNumber (void* e, int v) { setEventByte (e, 2, juce::jmin (127, v & 0xFF)); }

// Emits a one-byte load from the object into the result register. Without a result register the
// value would have nowhere to go, so that case fails before any code is emitted.
juce::Result eventGetter (InlineData* d, int byteIndex)
{
    auto* data = asmData (d);

    if (data == nullptr || data->target == nullptr)
        return juce::Result::fail ("Can't inline function");

    auto& cc = data->gen->cc;
    const auto source = memberOf (cc, *data->object, static_cast<size_t> (byteIndex), 1);
    const auto t = targetOf (*data).as<x86::Gp>().r32();
    cc.setInlineComment ("inline event getter");
    // Zero-extended, as the engine's event and the native getter read the byte.
    cc.movzx (t, source);
    return juce::Result::ok();
}

// Emits the store of one byte in one of two ways: a constant argument is masked and limited here,
// at compile time, and anything else by emitted instructions. Both have to give what setEventByte
// and setNoteNumber give for the same value.
juce::Result eventSetter (InlineData* d, int byteIndex, bool limitTo127)
{
    auto* data = asmData (d);

    if (data == nullptr || data->args.size() != 1 || data->args[0] == nullptr)
        return juce::Result::fail ("Can't inline function");

    auto& cc = data->gen->cc;
    auto& a = *data->args[0];
    const auto destination = memberOf (cc, *data->object, static_cast<size_t> (byteIndex), 1);

    if (a.state == AssemblyRegister::PointerSet)
        a.createMemoryLocation (cc);

    if (a.isUnloadedImmediate())
    {
        // The same order as in setNoteNumber: a constant 300 is stored as 44, and with the limit a
        // constant 200 is stored as 127.
        auto v = a.getImmediateIntValue() & 0xFF;

        if (limitTo127)
            v = juce::jmin (127, v);

        cc.setInlineComment ("inline event setter");
        cc.mov (destination, Imm (v));
        return juce::Result::ok();
    }

    // Works on a copy, because the mask and the limit would otherwise change the argument's
    // register, which later code may still read.
    auto r = cc.newGpd();
    cc.setInlineComment ("inline event setter");
    cc.mov (r, argumentRegister (cc, a).as<x86::Gp>().r32());

    if (limitTo127)
    {
        // The conditional move takes no immediate operand, so the limit needs a register. The
        // signed comparison is right because the mask leaves 0 to 255.
        auto limit = cc.newGpd();
        cc.and_ (r, 0xFF);
        cc.mov (limit, 127);
        cc.cmp (r, limit);
        cc.cmovg (r, limit);
    }

    // Storing the low byte cuts the value by itself, which is why the path without a limit needs
    // no mask.
    cc.mov (destination, r.r8());
    return juce::Result::ok();
}

// A value that moves to its target in equal steps. numSteps is the length of a ramp, stepDivider
// its reciprocal, delta the change per step and stepsToDo the steps still to take. The static
// functions on void* are the native forms and cast the object's address to the record; the inline
// functions further down emit set, get and advance.
template <typename T>
struct Smoothed
{
    using Record = SmoothedRecord<T>;

    static Record& of (void* o) { return *static_cast<Record*> (o); }

    static void reset (void* o)
    {
        auto& r = of (o);
        // Ends a running ramp by jumping to its target. Clearing stepsToDo is what stops advance,
        // which tests that count and not delta.
        r.value = r.targetValue;
        r.delta = T (0);
        r.stepsToDo = 0;
    }

    static void set (void* o, T x)
    {
        auto& r = of (o);

        if (r.numSteps != 0)
        {
            r.targetValue = x;
            // The ramp starts from the current value, even in the middle of an earlier one, and
            // takes the full numSteps again. From 0 to 1 with numSteps 4 and stepDivider 0.25,
            // delta is 0.25 and four calls of advance reach 1.
            r.delta = (x - r.value) * r.stepDivider;
            r.stepsToDo = r.numSteps;
            return;
        }

        // Without a ramp the value jumps; the target follows, so a later reset stays here.
        r.value = x;
        r.targetValue = x;
        r.stepsToDo = 0;
    }

    // Answers the value from before the step. With value 0, delta 0.25 and four steps to do, the
    // calls return 0, 0.25, 0.5 and 0.75, and from then on 1.
    static T advance (void* o)
    {
        auto& r = of (o);
        const auto before = r.value;

        if (r.stepsToDo > 0)
        {
            --r.stepsToDo;
            r.value += r.delta;
        }

        return before;
    }

    static T get (void* o) { return of (o).value; }

    static void prepare (void* o, double sampleRate, double milliseconds)
    {
        auto& r = of (o);
        const auto q = 1000.0 / sampleRate * milliseconds;

        // Out of range the conversion gives what the processor's truncation gives.
        r.numSteps = (std::isfinite (q) && q > -2147483649.0 && q < 2147483648.0) ? static_cast<int> (q) : INT_MIN;

        // Guards the division. With numSteps 0 the old stepDivider stays, which does no harm
        // because set then jumps and does not read it.
        if (r.numSteps > 0)
            r.stepDivider = T (1) / static_cast<T> (r.numSteps);
    }

    static constexpr bool isDouble = std::is_same_v<T, double>;
    static constexpr uint32_t size = sizeof (T);

    // These four go through the generic emit because a member's operand may be a register or
    // memory. The instructions take at most one memory operand, and the arithmetic ones need a
    // register as their first.
    static void move (x86::Compiler& cc, const Operand& a, const Operand& b) { cc.emit (isDouble ? x86::Inst::kIdMovsd : x86::Inst::kIdMovss, a, b); }
    static void sub (x86::Compiler& cc, const Operand& a, const Operand& b) { cc.emit (isDouble ? x86::Inst::kIdSubsd : x86::Inst::kIdSubss, a, b); }
    static void mul (x86::Compiler& cc, const Operand& a, const Operand& b) { cc.emit (isDouble ? x86::Inst::kIdMulsd : x86::Inst::kIdMulss, a, b); }
    static void add (x86::Compiler& cc, const Operand& a, const Operand& b) { cc.emit (isDouble ? x86::Inst::kIdAddsd : x86::Inst::kIdAddss, a, b); }

    static x86::Xmm newFloat (x86::Compiler& cc) { return isDouble ? cc.newXmmSd() : cc.newXmmSs(); }

    // The byte offsets of the members, looked up by name in the type. The names have to match
    // those that createSmoothedType adds.
    struct Members
    {
        explicit Members (StructType& t)
            : value (t.getMemberOffset ("value")), targetValue (t.getMemberOffset ("targetValue")), delta (t.getMemberOffset ("delta")),
              stepDivider (t.getMemberOffset ("stepDivider")), numSteps (t.getMemberOffset ("numSteps")), stepsToDo (t.getMemberOffset ("stepsToDo"))
        {
        }

        size_t value, targetValue, delta, stepDivider, numSteps, stepsToDo;
    };

    static constexpr Types::ID valueType = isDouble ? Types::Double : Types::Float;

    /** The members reached through the code generator, which keeps them in registers inside a
        loop that allows it. */
    static Operand value (AsmInlineData& d, size_t offset, bool forWriting)
    {
        return d.gen->getMemberOperand (*d.object, offset, valueType, forWriting);
    }

    static Operand integer (AsmInlineData& d, size_t offset, bool forWriting)
    {
        return d.gen->getMemberOperand (*d.object, offset, Types::Integer, forWriting);
    }

    // Emits the native set: both of its branches are laid out, and the choice is made at run time
    // because numSteps is a member that prepare can change.
    static juce::Result inlineSet (InlineData* d, StructType& type)
    {
        auto* data = asmData (d);

        if (data == nullptr || data->args.size() != 1 || data->args[0] == nullptr)
            return juce::Result::fail ("Can't inline function");

        auto& cc = data->gen->cc;
        const Members m (type);
        const auto numSteps = integer (*data, m.numSteps, false);
        // A member is requested for writing if either path below stores to it; numSteps and
        // stepDivider are only read.
        const auto stepsToDo = integer (*data, m.stepsToDo, true);
        const auto current = value (*data, m.value, true);
        const auto stepDivider = value (*data, m.stepDivider, false);
        const auto delta = value (*data, m.delta, true);
        const auto targetValue = value (*data, m.targetValue, true);
        auto zeroPath = cc.newLabel();
        auto end = cc.newLabel();
        auto n = cc.newGpd();
        // The argument is brought into its register ahead of the branch, since both paths read it.
        // A load emitted inside one path would leave the register unset on the other.
        const auto x = argumentRegister (cc, *data->args[0]);
        auto f = newFloat (cc);

        cc.setInlineComment ("Inlined sfloat::set");
        // The count goes through a register because it is needed twice, for the test and for the
        // store to stepsToDo, and a move cannot go from memory to memory.
        cc.emit (x86::Inst::kIdMov, n, numSteps);
        cc.test (n, n);
        cc.je (zeroPath);
        // Computes (x - value) * stepDivider in a scratch register, so that x is still intact when
        // it is stored as the target.
        move (cc, f, x);
        sub (cc, f, current);
        mul (cc, f, stepDivider);
        move (cc, delta, f);
        move (cc, targetValue, x);
        cc.emit (x86::Inst::kIdMov, stepsToDo, n);
        cc.jmp (end);
        cc.bind (zeroPath);
        // With no steps, value and target both take x and the count is cleared, as in the native
        // form; delta keeps its old content, which advance does not read while the count is 0.
        move (cc, current, x);
        move (cc, targetValue, x);
        cc.emit (x86::Inst::kIdMov, stepsToDo, Imm (0));
        cc.bind (end);
        return juce::Result::ok();
    }

    static juce::Result inlineGet (InlineData* d, StructType& type)
    {
        auto* data = asmData (d);

        if (data == nullptr || data->target == nullptr)
            return juce::Result::fail ("Can't inline function");

        auto& cc = data->gen->cc;
        // Requested for reading only, as get changes nothing in the object.
        const auto source = value (*data, Members (type).value, false);
        const auto t = targetOf (*data);
        cc.setInlineComment ("inline get()");
        move (cc, t, source);
        return juce::Result::ok();
    }

    // Emits the native advance: the result is the value before the step, and the step is skipped
    // when none is left.
    static juce::Result inlineAdvance (InlineData* d, StructType& type)
    {
        auto* data = asmData (d);

        if (data == nullptr || data->target == nullptr)
            return juce::Result::fail ("Can't inline function");

        auto& cc = data->gen->cc;
        const Members m (type);
        const auto current = value (*data, m.value, true);
        const auto stepsToDo = integer (*data, m.stepsToDo, true);
        const auto delta = value (*data, m.delta, false);
        const auto t = targetOf (*data);
        auto skip = cc.newLabel();

        cc.setInlineComment ("inline advance()");
        // The old value is copied to the result before the test, so the result is set whether or
        // not the jump is taken, and the addition below cannot alter it.
        move (cc, t, current);
        cc.emit (x86::Inst::kIdCmp, stepsToDo, Imm (0));
        // A signed jump, matching the native test stepsToDo > 0: a count of 0 or below skips the
        // step.
        cc.jle (skip);

        // A member held in a register can be added to in place. One in memory cannot be the
        // destination of the addition, so the sum is made in a scratch register, starting from the
        // result that already holds the value, and then stored.
        if (current.isReg())
        {
            add (cc, current, delta);
        }
        else
        {
            auto f = newFloat (cc);
            move (cc, f, t);
            add (cc, f, delta);
            move (cc, current, f);
        }

        // The native form counts down before it adds; the order makes no difference, since neither
        // step reads what the other writes.
        cc.emit (x86::Inst::kIdDec, stepsToDo);
        cc.bind (skip);
        return juce::Result::ok();
    }
};
/** How an element's type is named in messages: its id when it has one. */
juce::String typeText (const ComplexType& t)
{
    if (auto* st = dynamic_cast<const StructType*> (&t))
        return st->id.toString();

    return t.toString();
}

/** Arguments that are plain reads are read again by every element; anything else is evaluated
    once, bound to a parameter at the start of the block. */
bool isPlainRead (const Operations::Expression* e)
{
    // Evaluating these kinds again has no effect of its own, so each element call can have a
    // clone. A variable also stays the caller's own this way: if one element writes to it, the
    // next element reads the new value, which a local copy would hide.
    return dynamic_cast<const Operations::VariableReference*> (e) != nullptr || dynamic_cast<const Operations::Immediate*> (e) != nullptr
        || dynamic_cast<const Operations::InlinedParameter*> (e) != nullptr;
}

/** Rewrites container.m(args) into a block of one call of m per element, each on the element at
    its offset in the container. */
juce::Result forwardToElements (InlineData* d, const Identifier& method)
{
    using namespace Operations;
    using Operations::NodeHelpers::cloneExpression;

    auto* data = d != nullptr ? d->toSyntaxTreeData() : nullptr;
    auto* object = data != nullptr ? data->object : nullptr;
    auto* container = object != nullptr ? object->getTypeInfo().getTypedIfComplexType<VariadicTypeBase>() : nullptr;

    // Not an error: the function returns without setting a target, so nothing is rewritten here.
    if (container == nullptr)
        return juce::Result::ok();

    const auto l = data->location;
    auto* block = new StatementBlock (l, data->path);
    // Holds the block by reference count, so that the failing returns below free it together with
    // the statements added so far.
    Statement::Ptr owned (block);

    juce::Array<TypeDesc> argumentTypes;

    for (auto* a : data->args)
        argumentTypes.add (a != nullptr ? a->getTypeInfo() : TypeDesc());

    // Each argument that may have an effect is evaluated once, into a local variable of the
    // block that every element call reads.
    juce::Array<TypedSymbol> locals;

    for (int i = 0; i < data->args.size(); ++i)
    {
        auto* a = data->args[i];

        if (a == nullptr || isPlainRead (a))
        {
            // An empty symbol keeps locals in step with the arguments and marks this one to be
            // cloned into each call.
            locals.add (TypedSymbol());
            continue;
        }

        // The index makes the names distinct within the block: if the second argument needs a
        // local, it is called forwarded1.
        const TypedSymbol symbol (data->path.getChildId ("forwarded" + juce::String (i)), argumentTypes[i]);
        // These assignments are added before any call, so the arguments are evaluated once, in
        // their order, ahead of the first element.
        block->addStatement (new Assignment (l, new VariableReference (l, symbol), JitTokens::assign, cloneExpression (a, l), true));
        locals.add (symbol);
    }

    // The calls are added in the order of the elements. An element without a fitting method fails
    // the whole rewrite, and data->target is then left as it was.
    for (int i = 0; i < container->getNumSubTypes(); ++i)
    {
        auto element = container->getSubType (i);
        auto fc = element != nullptr ? element->createFunctionClass() : nullptr;
        juce::Array<FunctionSignature> matches;
        QualifiedId functionId;

        if (fc != nullptr)
        {
            functionId = fc->getClassId().getChildId (method);
            fc->addMatchingFunctions (matches, functionId);
        }

        const auto name = element != nullptr ? typeText (*element) : juce::String ("?");

        if (matches.isEmpty())
            return juce::Result::fail (name + " does not have a method " + method.toString());

        const FunctionSignature* chosen = nullptr;

        // The first overload that accepts the arguments is taken, in the order the element's class
        // lists them; there is no search for a closer fit.
        for (const auto& m : matches)
        {
            if (m.matchesArgumentTypes (argumentTypes))
            {
                chosen = &m;
                break;
            }
        }

        if (chosen == nullptr)
            return juce::Result::fail (name + " has no method " + method.toString() + " for these arguments");

        auto* call = new FunctionCall (l, nullptr, TypedSymbol (functionId, chosen->returnType), {});
        Statement::Ptr callOwner (call);
        // Each call gets its own clone of the container expression plus the element's offset. For
        // elements at offsets 0 and 16, the first call works on the container's address and the
        // second 16 bytes further on.
        call->setObjectExpression (new MemoryReference (l, cloneExpression (object, l), TypeDesc (element),
                                                        static_cast<int> (container->getOffsetForSubType (i))));

        for (int a = 0; a < data->args.size(); ++a)
        {
            // A valid id means that the argument was bound to a local above; otherwise the plain
            // read is cloned for this call.
            if (locals.getReference (a).id.isValid())
                call->addStatement (new VariableReference (l, locals.getReference (a)));
            else
                call->addStatement (cloneExpression (data->args[a], l).get());
        }

        block->addStatement (call);
    }

    data->target = block;
    // data->target is a raw pointer and the local owner ends with this function, so this shared
    // holder keeps the block alive for whoever takes the target.
    data->ownedTarget = std::make_shared<Operations::Statement::Ptr> (block);
    return juce::Result::ok();
}

/** Emits container.m(args) as one call per element, each given the element's address; an
    element whose overloads none fits the argument registers fails naming the element. */
juce::Result forwardInAssembly (InlineData* d, const Identifier& method)
{
    auto* data = d != nullptr ? d->toAsmInlineData() : nullptr;

    if (data == nullptr || data->gen == nullptr || data->object == nullptr)
        return juce::Result::fail ("Can't inline function");

    auto* container = data->object->type.getTypedIfComplexType<VariadicTypeBase>();

    if (container == nullptr)
        return juce::Result::ok();

    auto& gen = *data->gen;
    auto& cc = gen.cc;

    // The pool supplies the register for each element's address, so nothing can be emitted without
    // it.
    if (gen.registerPool == nullptr)
        return juce::Result::fail ("Can't inline function");

    juce::Array<TypeDesc> argumentTypes;

    for (auto* a : data->args)
        argumentTypes.add (a != nullptr ? a->type : TypeDesc());

    AssemblyRegister::List arguments;

    for (auto* a : data->args)
        arguments.add (a);

    // The container's address is loaded once, before the loop, and each element's address is
    // derived from it.
    const auto base = ComplexTypeInliners::loadAddress (cc, *data->object);

    for (int i = 0; i < container->getNumSubTypes(); ++i)
    {
        auto element = container->getSubType (i);
        auto fc = element != nullptr ? element->createFunctionClass() : nullptr;
        juce::Array<FunctionSignature> matches;

        if (fc != nullptr)
            fc->addMatchingFunctions (matches, fc->getClassId().getChildId (method));

        const auto name = element != nullptr ? typeText (*element) : juce::String ("?");

        if (matches.isEmpty())
            return juce::Result::fail (name + " does not have method " + method.toString());

        // Points into matches and so is valid for this turn of the loop only. It is not const
        // because fillJitFunctionPointer may fill in the signature.
        FunctionSignature* chosen = nullptr;

        for (auto& m : matches)
        {
            if (m.matchesArgumentTypes (argumentTypes))
            {
                chosen = &m;
                break;
            }
        }

        if (chosen == nullptr)
            return juce::Result::fail (name + " has no method " + method.toString() + " for these arguments");

        // Tried in order: an address already known, one the element's class can supply, then an
        // assembly inliner. Having any of them is enough. fc cannot be null here, as matches would
        // then have been empty.
        if (chosen->functionPointer == nullptr && ! fc->fillJitFunctionPointer (*chosen)
            && (chosen->inliner == nullptr || ! chosen->inliner->asmInliner))
            return juce::Result::fail ("Can't resolve function call");

        // The element's address: the container's plus the element's offset.
        auto elementPointer = gen.registerPool->acquireRegister (data->object->getScope(), TypeDesc (element));
        elementPointer->createRegister (cc);
        // Computes base plus offset without reading memory; the call receives this address as its
        // object.
        cc.lea (elementPointer->reg.as<x86::Gp>(), x86::ptr (base, static_cast<int32_t> (container->getOffsetForSubType (i))));
        elementPointer->state = AssemblyRegister::InRegister;

        const auto r = gen.emitFunctionCall (data->target, *chosen, elementPointer, arguments);
        // Released before the result is tested, so the register goes back to the pool after a
        // failed call too.
        elementPointer->flagForReuse();

        if (r.failed())
            return r;
    }

    return juce::Result::ok();
}

/** A container function that forwards the call to each element; its arguments are checked
    against each element's functions. */
FunctionSignature makeForwardingFunction (const QualifiedId& templateId, const Identifier& method, int numArguments)
{
    FunctionSignature f;
    f.id = templateId.getChildId (method);
    f.returnType = TypeDesc (Types::Void);

    // The parameters, named Param1, Param2 and so on, are left without a type, because the
    // elements that will receive them are not known yet.
    for (int i = 0; i < numArguments; ++i)
        f.addArg ("Param" + juce::String (i + 1), TypeDesc());

    // The first function serves the assembly stage and the second the syntax tree. Both capture
    // the method's name by value, so they do not depend on this function's parameter after it
    // returns.
    f.inliner = new Inliner (f.id, [method] (InlineData* d) { return forwardInAssembly (d, method); },
                             [method] (InlineData* d) { return forwardToElements (d, method); });
    return f;
}
} // namespace LibraryTypeHelpers

using namespace LibraryTypeHelpers;

// Describes SmoothedRecord<T> to the language, then attaches the native functions and the three
// inliners. reset and prepare get no inliner here.
template <typename T>
ComplexType::Ptr createSmoothedType (const QualifiedId& id)
{
    using S = Smoothed<T>;
    auto* st = new StructType (id);
    ComplexType::Ptr ptr (st);
    const SmoothedRecord<T> r;

    // Members and setSettledForm refer to these names, so a rename has to reach them as well. The
    // layout has to stay that of the record, since the native functions cast the object to it.
    st->addExternalMember ("value", &r, r.value);
    st->addExternalMember ("targetValue", &r, r.targetValue);
    st->addExternalMember ("delta", &r, r.delta);
    st->addExternalMember ("stepDivider", &r, r.stepDivider);
    st->addExternalMember ("numSteps", &r, r.numSteps);
    st->addExternalMember ("stepsToDo", &r, r.stepsToDo);

    st->addExternalMemberFunction ("reset", &S::reset);
    st->addExternalMemberFunction ("set", &S::set);
    st->addExternalMemberFunction ("advance", &S::advance);
    st->addExternalMemberFunction ("get", &S::get);
    st->addExternalMemberFunction ("prepare", &S::prepare);

    // The generators hold their type weakly through a raw pointer: the type owns them.
    st->addInliner ("set", [st] (InlineData* d) { return S::inlineSet (d, *st); }, true);
    st->addInliner ("get", [st] (InlineData* d) { return S::inlineGet (d, *st); }, true);
    st->addInliner ("advance", [st] (InlineData* d) { return S::inlineAdvance (d, *st); }, true);
    // Without steps to do, advance neither moves nor writes: it answers the value.
    st->setSettledForm ("advance", "stepsToDo", "value");
    return ptr;
}

// Instantiates both versions here, so other sources can call them without seeing the template's
// body.
template ComplexType::Ptr createSmoothedType<float> (const QualifiedId&);
template ComplexType::Ptr createSmoothedType<double> (const QualifiedId&);

// Plain data without functions; the local record supplies the zero defaults of its three members.
ComplexType::Ptr createPrepareSpecsType()
{
    struct Record
    {
        double sampleRate = 0.0;
        int blockSize = 0;
        int numChannels = 0;
    };

    auto* st = new StructType (QualifiedId::fromString ("PrepareSpecs"));
    ComplexType::Ptr ptr (st);
    const Record r;
    st->addExternalMember ("sampleRate", &r, r.sampleRate);
    st->addExternalMember ("blockSize", &r, r.blockSize);
    st->addExternalMember ("numChannels", &r, r.numChannels);
    return ptr;
}

// Covers the event with four integers, while the accessors work on single bytes inside the first.
// On x86 the channel is therefore bits 8 to 15 of dword1, and setChannel changes dword1 too.
ComplexType::Ptr createOvraEventType()
{
    struct Record
    {
        int dword1 = 0, dword2 = 0, dword3 = 0, dword4 = 0;
    };

    static_assert (sizeof (Record) == sizeof (ovra::OvraEvent), "four words cover the event");

    auto* st = new StructType (QualifiedId::fromString ("OvraEvent"));
    ComplexType::Ptr ptr (st);
    const Record r;
    st->addExternalMember ("dword1", &r, r.dword1);
    st->addExternalMember ("dword2", &r, r.dword2);
    st->addExternalMember ("dword3", &r, r.dword3);
    st->addExternalMember ("dword4", &r, r.dword4);

    st->addExternalMemberFunction ("getNoteNumber", &getNoteNumber);
    st->addExternalMemberFunction ("getVelocity", &getVelocity);
    st->addExternalMemberFunction ("getChannel", &getChannel);
    st->addExternalMemberFunction ("setChannel", &setChannel);
    st->addExternalMemberFunction ("setVelocity", &setVelocity);
    st->addExternalMemberFunction ("setNoteNumber", &setNoteNumber);

    st->addInliner ("getChannel", [] (InlineData* d) { return eventGetter (d, 1); });
    st->addInliner ("getNoteNumber", [] (InlineData* d) { return eventGetter (d, 2); });
    st->addInliner ("getVelocity", [] (InlineData* d) { return eventGetter (d, 3); });
    st->addInliner ("setChannel", [] (InlineData* d) { return eventSetter (d, 1, false); });
    // The flag applies the limit of 127, which the native setNoteNumber has and the other two
    // setters do not.
    st->addInliner ("setNoteNumber", [] (InlineData* d) { return eventSetter (d, 2, true); });
    st->addInliner ("setVelocity", [] (InlineData* d) { return eventSetter (d, 3, false); });
    return ptr;
}

// Makes the container's functions: reset without arguments, processSingle and prepare with one,
// all three passed on to the elements. get is built separately and is not forwarded.
VariadicSubType::Ptr createChainType()
{
    VariadicSubType::Ptr chain = new VariadicSubType (QualifiedId::fromString ("container::chain"));
    chain->functions.add (makeForwardingFunction (chain->variadicId, "reset", 0));
    chain->functions.add (makeForwardingFunction (chain->variadicId, "processSingle", 1));
    chain->functions.add (makeForwardingFunction (chain->variadicId, "prepare", 1));
    chain->functions.add (Operations::makeVariadicGetFunction (chain->variadicId));
    return chain;
}

} // namespace LibraryTypes

// Builds fresh type objects at each call, so two compilers do not share them.
void registerLibraryTypes (Compiler& compiler)
{
    auto& handler = compiler.getNamespaceHandler();
    handler.registerComplexType (LibraryTypes::createSmoothedType<float> (QualifiedId::fromString ("sfloat")));
    handler.registerComplexType (LibraryTypes::createSmoothedType<double> (QualifiedId::fromString ("sdouble")));
    handler.registerComplexType (LibraryTypes::createPrepareSpecsType());
    handler.registerComplexType (LibraryTypes::createOvraEventType());
    handler.registerVariadicType (LibraryTypes::createChainType());
}

} // namespace jit
} // namespace tumo
