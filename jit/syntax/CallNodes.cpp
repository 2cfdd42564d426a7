#include "jit/syntax/CallNodes.h"

#include "jit/codegen/InlineData.h"
#include "jit/compiler/ClassCompiler.h"
#include "jit/compiler/Optimizations.h"
#include "jit/scopes/ClassScope.h"
#include "jit/scopes/ConsoleFunctions.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/syntax/AssignmentNodes.h"
#include "jit/syntax/BlockNodes.h"
#include "jit/syntax/CastNodes.h"
#include "jit/syntax/ComplexTypeNodes.h"
#include "jit/syntax/LoopNodes.h"
#include "jit/syntax/NodeHelpers.h"
#include "jit/syntax/OperatorNodes.h"
#include "jit/syntax/ValueNodes.h"
#include "jit/types/StructType.h"
#include "jit/types/VariadicTypeBase.h"

namespace tumo
{
namespace jit
{
namespace Operations
{

using namespace NodeHelpers;

namespace CallNodeHelpers
{
/** Copies of the functions of the class with exactly that id (a program function defined in a
    namespace keeps its qualified id, which the class's own lookup does not search). */
void addFunctionsWithId (const FunctionClass& c, const QualifiedId& id, juce::Array<FunctionSignature>& matches)
{
    for (int i = 0; i < c.getNumFunctions(); ++i)
        if (auto* f = c.getFunction (i); f != nullptr && f->id == id)
            matches.add (*f);
}

/** Brings a node that took another's place in pass 7 through the front-end passes. */
void catchUp (Statement* s, BaseCompiler* compiler, BaseScope* scope)
{
    for (auto p : { BaseCompiler::AllocatingData, BaseCompiler::InitialisingData, BaseCompiler::ResolvingSymbols, BaseCompiler::CheckingTypes })
    {
        BaseCompiler::ScopedPassSwitcher sps (compiler, p);
        s->process (compiler, scope);
    }
}

/** The struct whose method holds the scope, when the function's id names one of its methods:
    a method calls its siblings by their bare names, as in C++. */
StructType* findStructOfSiblingMethod (BaseScope* scope, const QualifiedId& id)
{
    for (auto* s = scope; s != nullptr; s = s->getParent())
        if (auto* cs = dynamic_cast<ClassScope*> (s))
            if (auto* st = dynamic_cast<StructType*> (cs->getType()))
                return st->id == id.getParent() ? st : nullptr;

    return nullptr;
}

ScopeStatementBase* findEnclosingScopeStatement (Statement* s)
{
    for (auto* p = s; p != nullptr; p = p->getParent())
        if (auto* sb = dynamic_cast<ScopeStatementBase*> (p))
            return sb;

    return nullptr;
}
/** Whether copying the body of a method called on the object would pick another object than
    the call does: the object is a span element picked by an index that is no constant, and the
    body writes a variable the object names, or calls a program function, or an argument evaluated
    after the object makes a call. The call reads the object's address once, before its
    arguments; every member access of a copy reads it again. */
bool objectMayMoveDuringCall (const FunctionCall& call, const Inliner& inliner)
{
    auto* object = call.objectExpression.get();

    if (object == nullptr)
        return false;

    const bool variableIndex = object->forEachRecursive ([] (Statement::Ptr s) {
        auto* sub = dynamic_cast<Subscript*> (s.get());
        auto* index = sub != nullptr && sub->getNumChildStatements() > 1 ? sub->getSubExpr (1) : nullptr;
        return index != nullptr && ! index->isConstExpr();
    });

    if (! variableIndex)
        return false;

    if (inliner.callsProgramFunctions)
        return true;

    const bool writesName = object->forEachRecursive ([&inliner] (Statement::Ptr s) {
        auto* v = dynamic_cast<VariableReference*> (s.get());
        return v != nullptr && inliner.writtenVariables.contains (v->symbol.id);
    });

    if (writesName)
        return true;

    for (int i = 0; i < call.getNumArguments(); ++i)
        if (auto* a = call.getArgument (i); a != nullptr && a->forEachRecursive ([] (Statement::Ptr s) {
                auto* b = dynamic_cast<StatementBlock*> (s.get());
                return dynamic_cast<FunctionCall*> (s.get()) != nullptr || dynamic_cast<Increment*> (s.get()) != nullptr
                       || (b != nullptr && b->isInlinedFunction);
            }))
            return true;

    return false;
}

/** Whether the value names the iterator of an enclosing range loop written without "&": a copy
    of its element, which a write through a reference parameter changes and nothing else. */
bool namesIteratorCopy (Expression* value)
{
    auto* v = cachedCast<VariableReference> (value);

    if (v == nullptr)
        return false;

    for (auto* p = v->getParent(); p != nullptr; p = p->getParent())
        if (auto* loop = cachedCast<Loop> (p); loop != nullptr && loop->iterator.id == v->symbol.id)
            return ! loop->iteratorByReference;

    return false;
}

} // namespace CallNodeHelpers

// FunctionCall ---------------------------------------------------------------------------------

juce::String FunctionCall::getCallTypeName (int type)
{
    static const char* const names[] = { "Unresolved", "MemberFunction", "ExternalObjectFunction", "RootFunction",
                                         "GlobalFunction", "ApiFunction", "NativeTypeCall" };

    return juce::isPositiveAndBelow (type, static_cast<int> (numCallTypes)) ? juce::String (names[type]) : juce::String();
}

FunctionCall::FunctionCall (Location l, Expression::Ptr objectExpression_, const TypedSymbol& symbol, const juce::Array<TemplateParameter>& templateParameters)
    : Expression (l)
{
    function.id = symbol.id;
    function.returnType = symbol.typeInfo;
    function.templateParameters = templateParameters;

    if (objectExpression_ != nullptr)
        setObjectExpression (objectExpression_);
}

void FunctionCall::setObjectExpression (Expression::Ptr e)
{
    objectExpression = e;
    addStatement (e.get(), true);
}

Expression* FunctionCall::getArgument (int index) const
{
    if (! juce::isPositiveAndBelow (index, getNumArguments()))
        return nullptr;

    return getSubExpr (index + (objectExpression != nullptr ? 1 : 0));
}

Statement::Ptr FunctionCall::clone (Location l) const
{
    auto* copy = new FunctionCall (l, nullptr, TypedSymbol (function.id, function.returnType), function.templateParameters);
    Statement::Ptr p (copy);

    if (objectExpression != nullptr)
        copy->setObjectExpression (cloneExpression (objectExpression.get(), l));

    for (int i = 0; i < getNumArguments(); ++i)
        copy->addStatement (cloneExpression (getArgument (i), l).get());

    return p;
}

juce::Identifier FunctionCall::getStatementId() const
{
    static const juce::Identifier id ("FunctionCall");
    return id;
}

juce::ValueTree FunctionCall::toValueTree() const
{
    auto v = Expression::toValueTree();
    v.setProperty ("Signature", function.getSignature ({}), nullptr);
    v.setProperty ("CallType", getCallTypeName (callType), nullptr);
    return v;
}

bool FunctionCall::shouldInlineFunctionCall (BaseScope*) const
{
    // Program functions carry a syntax-tree inliner (and an assembly one that only refuses);
    // they are replaced in pass 7 and never reach the code generator inline.
    const auto& i = function.inliner;
    return i != nullptr && i->asmInliner && ! i->highLevelInliner;
}

bool FunctionCall::isBreakpointCall() const
{
    static const Identifier stopId ("stop");
    auto* c = functionClass.get();
    return function.id.getIdentifier() == stopId && c != nullptr && dynamic_cast<ConsoleFunctions*> (c) != nullptr;
}

void FunctionCall::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    Expression::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    if (compiler == nullptr || getParent() == nullptr)
        return;

    switch (compiler->getCurrentPass())
    {
        case BaseCompiler::AllocatingData:
        {
            static const Identifier simdId ("toSimd");

            // The element a variadic container's function names is typed before the names
            // around the call (a member access of its result) are bound.
            if (objectExpression != nullptr && objectExpression->getTypeInfo().getTypedIfComplexType<VariadicTypeBase>() != nullptr)
                resolveFunction (compiler, scope);

            if (objectExpression != nullptr && function.id.getNamespaces().isEmpty() && function.id.getIdentifier() == simdId)
            {
                Statement::Ptr self (this);
                Statement::Ptr view (new CastedSimd (location, objectExpression));
                replaceInParent (view);
                view->process (compiler, scope);
            }

            break;
        }

        case BaseCompiler::ResolvingSymbols:       resolveFunction (compiler, scope); break;
        case BaseCompiler::CheckingTypes:          chooseOverload (compiler, scope); break;
        case BaseCompiler::AllocatingRegisters:    allocateRegisters (compiler, scope); break;
        case BaseCompiler::GeneratingAssemblyCode: generateCode (compiler, scope); break;
        default: break;
    }
}

void FunctionCall::resolveFunction (BaseCompiler*, BaseScope* scope)
{
    if (callType != Unresolved || scope == nullptr)
        return;

    const auto cantResolve = [this]() { throwError ("Can't resolve function call " + function.getSignature ({})); };
    auto* global = scope->getGlobalScope();
    auto* root = scope->getRootData();

    if (objectExpression != nullptr)
    {
        if (auto ct = objectExpression->getTypeInfo().complexType)
        {
            ownedFunctionClass = ct->createFunctionClass();
            functionClass = ownedFunctionClass.get();

            if (ownedFunctionClass != nullptr)
            {
                if (function.id.getNamespaces().isEmpty())
                    function.id = ownedFunctionClass->getClassId().getChildId (function.id.getIdentifier());

                ownedFunctionClass->addMatchingFunctions (possibleMatches, function.id);
                callType = MemberFunction;

                // A function whose return type follows from the object and the template
                // arguments (get<N> of a variadic container) computes it now.
                for (auto& m : possibleMatches)
                {
                    if (m.inliner == nullptr || ! m.inliner->returnTypeInliner)
                        continue;

                    ReturnTypeInlineData d (objectExpression.get(), m);
                    d.templateParameters = function.templateParameters;
                    const auto r = m.inliner->process (&d);

                    if (r.failed())
                        throwError (r.getErrorMessage());

                    function.returnType = m.returnType;
                }

                return;
            }
        }

        auto* symbolNode = dynamic_cast<SymbolStatement*> (objectExpression.get());

        if (symbolNode == nullptr)
            cantResolve();

        const auto objectId = symbolNode->getSymbol().id;

        if (auto* sub = root != nullptr ? root->getSubFunctionClass (objectId) : nullptr)
        {
            functionClass = sub;
            sub->addMatchingFunctions (possibleMatches, function.id);
            callType = symbolNode->isApiClass (scope) ? ApiFunction : ExternalObjectFunction;
            return;
        }

        if (global == nullptr || ! global->hasFunction (objectId))
            cantResolve();

        auto* c = global->getGlobalFunctionClass (objectId);

        if (c == nullptr)
            cantResolve();

        functionClass = c;
        c->addMatchingFunctions (possibleMatches, c->getClassId().getChildId (function.id.getIdentifier()));
        callType = symbolNode->isApiClass (scope) ? ApiFunction : ExternalObjectFunction;
        return;
    }

    // A sibling method is called on the object the calling method runs on: its object pointer.
    if (auto* st = CallNodeHelpers::findStructOfSiblingMethod (scope, function.id))
    {
        ownedFunctionClass = st->createFunctionClass();
        functionClass = ownedFunctionClass.get();

        if (ownedFunctionClass != nullptr)
            ownedFunctionClass->addMatchingFunctions (possibleMatches, function.id);

        if (! possibleMatches.isEmpty())
        {
            callType = MemberFunction;
            return;
        }
    }

    if (root != nullptr)
    {
        // The parser resolved the name from the namespace of the call outward, so a function
        // of a namespace is found by its qualified id, and by its plain name inside it.
        CallNodeHelpers::addFunctionsWithId (*root, function.id, possibleMatches);

        if (possibleMatches.isEmpty())
        {
            const auto id = root->getClassId().getChildId (function.id.getIdentifier());

            if (root->hasFunction (id))
                root->addMatchingFunctions (possibleMatches, id);
        }

        if (! possibleMatches.isEmpty())
        {
            functionClass = root;
            callType = RootFunction;
            return;
        }
    }

    if (global != nullptr && global->hasFunction (function.id))
    {
        functionClass = global;
        global->addMatchingFunctions (possibleMatches, function.id);
        callType = ApiFunction;

        // The class the function lives in (the console, the maths class), which also answers
        // its entry point later.
        if (auto* c = global->getGlobalFunctionClass (function.id.getParent()))
            functionClass = c;
        else if (auto* sub = global->getSubFunctionClassOfMember (function.id))
            functionClass = sub;

        return;
    }

    throwError ("Can't find function " + function.id.toString());
}

void FunctionCall::chooseOverload (BaseCompiler* compiler, BaseScope* scope)
{
    if (callType == Unresolved)
        return;

    juce::Array<TypeDesc> argumentTypes;

    for (int i = 0; i < getNumArguments(); ++i)
        argumentTypes.add (getArgument (i) != nullptr ? getArgument (i)->getTypeInfo() : TypeDesc());

    const FunctionSignature* chosen = nullptr;

    for (const auto& m : possibleMatches)
    {
        if (m.matchesArgumentTypes (argumentTypes))
        {
            chosen = &m;
            break;
        }
    }

    if (chosen == nullptr)
        throwError ("Wrong argument types for function call");

    // A program function calling itself has no entry point yet when its call is emitted, and
    // no number of inlined copies ends it: refused the same way with and without "Inlining".
    if (callType == RootFunction || callType == MemberFunction)
        if (auto* fs = NodeHelpers::findFunctionScope (scope); fs != nullptr && fs->getFunctionData().id == chosen->id
                                                              && fs->getFunctionData().getSignature() == chosen->getSignature())
            throwError ("Can't call recursive function " + chosen->id.getIdentifier().toString());

    // Checked before inlining too, so that an inlined call refuses what a called one does.
    for (int i = 0; i < chosen->args.size(); ++i)
    {
        if (! chosen->args.getReference (i).typeInfo.isRef)
            continue;

        // A parameter of an inlined body names its argument's storage; an element or a member
        // is storage too, whose address the call takes once.
        auto* a = getArgument (i);

        if (dynamic_cast<VariableReference*> (a) == nullptr && dynamic_cast<InlinedParameter*> (a) == nullptr
            && dynamic_cast<Subscript*> (a) == nullptr && dynamic_cast<DotOperator*> (a) == nullptr)
            throwError ("Can't use rvalues for reference parameters");
    }

    const bool copiedBody = chosen->inliner != nullptr && chosen->inliner->highLevelInliner
                            && chosen->inliner->bodySize <= Inliner::maxInlinedBodySize
                            && ! CallNodeHelpers::objectMayMoveDuringCall (*this, *chosen->inliner);

    if (copiedBody)
    {
        // The program functions whose copies are being made on this thread: a call of one of
        // them inside its own copy is recursion, which no number of copies ends.
        static thread_local juce::Array<const Inliner*> inlining;

        if (inlining.contains (chosen->inliner.get()))
            throwError ("Can't call recursive function " + chosen->id.getIdentifier().toString());

        struct InliningScope
        {
            InliningScope (const Inliner* i) : inliner (i) { inlining.add (i); }
            ~InliningScope() { inlining.removeFirstMatchingValue (inliner); }
            const Inliner* inliner;
        } inliningScope (chosen->inliner.get());

        auto* pathNode = CallNodeHelpers::findEnclosingScopeStatement (getParent());
        SyntaxTreeInlineData d (location, this, pathNode != nullptr ? pathNode->scopeId : QualifiedId());
        d.object = objectExpression.get();
        d.templateParameters = function.templateParameters;

        for (int i = 0; i < getNumArguments(); ++i)
            d.args.add (getArgument (i));

        const auto r = chosen->inliner->process (&d);

        if (r.failed())
            throwError (r.getErrorMessage());

        if (d.target != nullptr)
        {
            Statement::Ptr self (this);
            Statement::Ptr target (d.target);
            d.ownedTarget = nullptr;
            replaceInParent (target);
            CallNodeHelpers::catchUp (target.get(), compiler, scope);
            return;
        }
    }

    const auto ownTemplateParameters = function.templateParameters;
    function = *chosen;

    // A program function too large to copy is called: its inliner only makes copies.
    if (function.inliner != nullptr && function.inliner->highLevelInliner && ! copiedBody)
        function.inliner = nullptr;

    // A native member function with an assembly generator (the library types) is called
    // unless the program is compiled with inlining.
    if (callType == MemberFunction && function.functionPointer != nullptr && function.inliner != nullptr
        && function.inliner->asmInliner && ! function.inliner->highLevelInliner)
    {
        auto* global = scope != nullptr ? scope->getGlobalScope() : nullptr;

        if (global == nullptr || ! global->getOptimizationList().contains (OptimizationIds::Inlining))
            function.inliner = nullptr;
    }

    if (! ownTemplateParameters.isEmpty())
        function.templateParameters = ownTemplateParameters;
}

void FunctionCall::allocateRegisters (BaseCompiler* compiler, BaseScope* scope)
{
    reg = acquireResultRegister (compiler, scope, getTypeInfo());

    if (shouldInlineFunctionCall (scope))
        return;

    auto& cc = getAsmCompiler (*this, compiler);
    parameterRegs.clear();

    for (int i = 0; i < getNumArguments(); ++i)
    {
        auto* arg = getArgument (i);

        if (arg == nullptr)
            throwError ("Can't resolve argument");

        if (auto a = arg->reg; a != nullptr && a->isAnonymous())
        {
            parameterRegs.add (a);
            continue;
        }

        const bool isRef = i < function.args.size() && function.args.getReference (i).typeInfo.isRef;
        const auto argumentType = arg->getTypeInfo();

        if (isRef)
        {
            auto p = compiler->getRegFromPool (scope, TypeDesc (Types::Pointer, true, false));
            p->createRegister (cc);
            parameterRegs.add (p);
            continue;
        }

        if (auto ct = argumentType.complexType)
        {
            // An object passed by value: the callee works on a copy in a stack slot.
            auto slot = newObjectStackSlot (*this, compiler, ct->getByteSize(), ct->getAlignment());
            auto p = compiler->getRegFromPool (scope, TypeDesc (Types::Pointer, true, false));
            p->memory = slot;
            p->hasCustomMemoryLocation = true;
            p->customMemoryIsGlobal = false;
            p->state = AssemblyRegister::InMemory;
            p->dirty = false;
            parameterRegs.add (p);
            continue;
        }

        auto p = acquireResultRegister (compiler, scope, argumentType);
        p->createRegister (cc);
        parameterRegs.add (p);
    }
}

void FunctionCall::inlineFunctionCall (AsmCodeGenerator& gen)
{
    if (function.inliner == nullptr)
        throwError ("Can't inline");

    AsmInlineData d (&gen);
    d.target = reg.get();
    d.object = objectExpression != nullptr ? objectExpression->reg.get() : nullptr;
    d.templateParameters = function.templateParameters;

    for (int i = 0; i < getNumArguments(); ++i)
        d.args.add (getArgument (i) != nullptr ? getArgument (i)->reg.get() : nullptr);

    const auto r = function.inliner->process (&d);

    if (r.failed())
        throwError (r.getErrorMessage());
}

void FunctionCall::generateCode (BaseCompiler* compiler, BaseScope* scope)
{
    auto gen = makeGenerator (*this, compiler, getType());

    if (reg == nullptr)
        reg = acquireResultRegister (compiler, scope, getTypeInfo());

    if (callType == MemberFunction && function.functionPointer == nullptr)
    {
        if (auto* c = functionClass.get(); c == nullptr || ! c->fillJitFunctionPointer (function))
        {
            // Member functions get their entry points after the call took its class: a new one
            // from the object's type knows them.
            if (objectExpression != nullptr)
            {
                if (auto ct = objectExpression->getTypeInfo().complexType)
                {
                    ownedFunctionClass = ct->createFunctionClass();
                    functionClass = ownedFunctionClass.get();
                }
            }
            else if (auto* st = CallNodeHelpers::findStructOfSiblingMethod (scope, function.id))
            {
                ownedFunctionClass = st->createFunctionClass();
                functionClass = ownedFunctionClass.get();
            }
        }
    }

    if (function.functionPointer == nullptr)
        if (auto* c = functionClass.get())
            c->fillJitFunctionPointer (function);

    // A program function that reaches the code generator (its body was too large to copy) is
    // called: its assembly generator only refuses.
    if (function.inliner != nullptr && function.inliner->highLevelInliner && function.functionPointer != nullptr)
        function.inliner = nullptr;

    if (shouldInlineFunctionCall (scope))
    {
        inlineFunctionCall (gen);
        return;
    }

    if (function.functionPointer == nullptr)
    {
        auto* c = functionClass.get();

        if (c == nullptr)
            throwError ("Can't resolve function class");

        if (! c->fillJitFunctionPointer (function))
        {
            if (function.inliner != nullptr && function.inliner->asmInliner && ! function.inliner->highLevelInliner)
            {
                inlineFunctionCall (gen);
                return;
            }

            // A program function has no code text: its signature names it.
            throwError ("Can't find function pointer to JIT function "
                        + (function.codeToInsert.isNotEmpty() ? function.codeToInsert : function.getSignature ({})));
        }
    }

    auto& cc = gen.cc;

    // The console copies the class data when it dumps: its room is made now, not in the code.
    if (auto* console = dynamic_cast<ConsoleFunctions*> (functionClass.get()))
        if (function.id.getIdentifier() == Identifier ("dump"))
            if (auto* data = scope->getRootData())
                console->prepareDump (*data);

    if (isBreakpointCall())
    {
        // The breakpoint shows the values as they are in the registers; nothing is stored back.
        gen.dumpVariables (scope, location.getLine());
        function.codeToInsert = "Line " + juce::String (location.getLine()) + " Breakpoint";
    }

    if (parameterRegs.size() != getNumArguments())
        throwError ("Can't prepare the arguments");

    AsmCodeGenerator::ReferenceReloads referenceReloads;

    for (int i = 0; i < getNumArguments(); ++i)
    {
        auto* arg = getArgument (i);
        auto p = parameterRegs[i];
        auto a = arg->reg;

        if (a == nullptr)
            throwError ("Can't generate the argument");

        const auto& parameterType = i < function.args.size() ? function.args.getReference (i).typeInfo : TypeDesc();
        AsmCodeGenerator argGen (cc, &compiler->registerPool, arg->getType(), location);

        if (parameterType.isRef && ! parameterType.isComplexType() && parameterType.type != Types::Pointer)
        {
            argGen.emitComment ("arg reference -> stack");
            argGen.emitReferenceArgument (a, p, &referenceReloads);
        }
        else if (p != nullptr && p != a && p->hasCustomMemoryLocation && p->state == AssemblyRegister::InMemory
                 && arg->getTypeInfo().isComplexType() && ! parameterType.isRef)
        {
            argGen.emitComplexTypeCopy (p, a, arg->getTypeInfo().complexType);
            const auto slot = p->memory;
            p->createRegister (cc);
            cc.lea (p->reg.as<asmjit::x86::Gp>(), slot);
            p->state = AssemblyRegister::InRegister;
        }
        else if (p != nullptr && p != a && ! a->isAnonymous())
        {
            if (a->state == AssemblyRegister::PointerSet)
                a->createMemoryLocation (cc);

            argGen.emitComment ("Parameter Save");
            argGen.emitStore (p, a);
        }
        else
        {
            parameterRegs.set (i, a);
        }
    }

    if (function.codeToInsert.isEmpty())
        function.codeToInsert = function.getSignature ({});

    auto objectRegister = objectExpression != nullptr ? objectExpression->reg : nullptr;

    if (objectRegister == nullptr && callType == MemberFunction)
    {
        auto* f = NodeHelpers::findCompilingFunctionScope (scope);

        if (f == nullptr || f->objectPointer == nullptr)
            throwError ("Can't resolve object pointer");

        objectRegister = f->objectPointer;
    }

    const auto r = gen.emitFunctionCall (reg, function, objectRegister, parameterRegs);

    if (r.failed())
        throwError (r.getErrorMessage());

    gen.emitReferenceReloads (referenceReloads);

    for (int i = 0; i < parameterRegs.size(); ++i)
    {
        const bool isRef = i < function.args.size() && function.args.getReference (i).typeInfo.isRef;
        auto* p = parameterRegs[i].get();

        if (! isRef && p != nullptr && p->isActive() && ! p->isIter && ! p->dirty && p->isAnonymous())
            p->flagForReuse();
    }

    // A program function may have changed class data: the values the caller holds in
    // registers are read again.
    if (callType == RootFunction || callType == MemberFunction)
    {
        for (int i = 0; i < compiler->registerPool.size(); ++i)
        {
            auto held = compiler->registerPool[i];

            if (held == nullptr || held == reg || ! held->isGlobalMemory() || ! held->hasRegister() || held->getGlobalDataPointer() == nullptr)
                continue;

            // An object of the class data is held as its address, which no call changes.
            if (held->getType() == Types::Pointer && ! held->isSimd4Float() && ! held->hasCustomMemoryLocation)
                continue;

            // A written one was stored before the call and stays to be stored back.
            const auto state = held->state;
            const bool isNative = held->getType() == Types::Float || held->getType() == Types::Double || held->getType() == Types::Integer;

            if (! (state == AssemblyRegister::InRegister || (isNative && state == AssemblyRegister::DirtyGlobalRegister)))
                continue;

            if (isNative && ! held->hasCustomMemoryLocation)
            {
                // Through an address of its own: a memory operand made here (the call may sit
                // in a branch) would name a register that other paths never set.
                auto address = cc.newGpq();
                emitDataAddress (cc, address, held->getGlobalDataPointer());
                const auto t = held->getType();
                cc.emit (t == Types::Float ? asmjit::x86::Inst::kIdMovss : (t == Types::Double ? asmjit::x86::Inst::kIdMovsd : asmjit::x86::Inst::kIdMov),
                         held->reg, asmjit::x86::ptr (address, 0, t == Types::Double ? 8u : 4u));
            }
            else
            {
                if (! held->hasCustomMemoryLocation)
                    held->createMemoryLocation (cc);

                held->loadMemoryIntoRegister (cc, true);
            }

            held->state = state;
        }

        // A member or element held in a register after it was read or written through its
        // address (stored at once, so memory is up to date) is read from memory from here on:
        // the callee may have changed it. An assembly generator emitted inline calls nothing.
        const bool calledCode = function.inliner == nullptr || ! function.inliner->asmInliner;

        for (int i = 0; calledCode && i < compiler->registerPool.size(); ++i)
        {
            auto* held = compiler->registerPool.getRegister (i);

            // An iterator held in its register is the element's value until the loop stores it
            // back; one by reference that lives in memory (the body may reach the element
            // otherwise, as this call may) is an element read like any other.
            if (held == nullptr || held == reg.get() || (held->isIter && ! held->hasCustomMemoryLocation) || held->dirty || ! held->hasCustomMemoryLocation
                || ! held->customMemoryIsGlobal || held->state != AssemblyRegister::InRegister || held->isSimd4Float())
                continue;

            const auto t = held->getType();

            // The register goes too: a load skips a register that still has one, so the next
            // use would take the value from before the call.
            if (t == Types::Float || t == Types::Double || t == Types::Integer)
            {
                held->reg.reset();
                held->state = AssemblyRegister::InMemory;
            }
        }
    }
}

// InlinedArgument ------------------------------------------------------------------------------

InlinedArgument::InlinedArgument (Location l, int argumentIndex_, const TypedSymbol& symbol_, Expression::Ptr value)
    : Expression (l), SymbolStatement (symbol_), argumentIndex (argumentIndex_)
{
    if (value != nullptr)
        addStatement (value.get());
}

TypeDesc InlinedArgument::getTypeInfo() const
{
    auto* v = getValue();
    return v != nullptr ? v->getTypeInfo() : symbol.typeInfo;
}

bool InlinedArgument::isConstExpr() const
{
    auto* v = getValue();
    return v != nullptr && v->isConstExpr();
}

TypedValue InlinedArgument::getConstExprValue() const
{
    auto* v = getValue();
    return v != nullptr ? v->getConstExprValue() : TypedValue();
}

Statement::Ptr InlinedArgument::clone (Location l) const
{
    return new InlinedArgument (l, argumentIndex, symbol, cloneExpression (getValue(), l));
}

juce::Identifier InlinedArgument::getStatementId() const
{
    static const juce::Identifier id ("InlinedArgument");
    return id;
}

juce::ValueTree InlinedArgument::toValueTree() const
{
    auto v = Expression::toValueTree();
    v.setProperty ("Arg", argumentIndex, nullptr);
    v.setProperty ("ParameterName", symbol.toString(), nullptr);
    return v;
}

AssemblyRegister::Ptr InlinedArgument::getParameterRegister() const
{
    if (parameterRegister != nullptr)
        return parameterRegister;

    auto* v = getValue();
    return v != nullptr ? v->reg : nullptr;
}

bool InlinedArgument::isWrittenInBody() const
{
    auto* block = getParent();

    if (block == nullptr)
        return false;

    return block->forEachRecursive ([this] (Statement::Ptr s) {
        auto* p = dynamic_cast<InlinedParameter*> (s.get());
        return p != nullptr && p->argument.get() == this && p->isWritten();
    });
}

bool InlinedArgument::isWrittenReference() const
{
    return symbol.typeInfo.isRef && isWrittenInBody();
}

void InlinedArgument::releaseParameterRegister (bool giveUp)
{
    // What the body wrote into an iterator copy stays in the copy: the loop stores back only
    // what the loop body writes by the iterator's own name.
    if (copiedIterator != nullptr)
        copiedIterator->dirty = copiedIteratorWasWritten;

    copiedIterator = nullptr;

    if (parameterRegister == nullptr)
        return;

    if (reservedValueRegister)
    {
        parameterRegister->isIter = false;

        // A reference bound to an element or member is the address the argument made, which may
        // have been made before an enclosing loop: the next iteration's copy uses it again.
        if (giveUp && ! symbol.typeInfo.isRef && parameterRegister->isAnonymous() && parameterRegister->isActive())
            parameterRegister->flagForReuse();
    }

    reservedValueRegister = false;
}

bool InlinedArgument::laterArgumentMayWrite() const
{
    auto* block = getParent();

    if (block == nullptr)
        return false;

    bool after = false;

    for (int i = 0; i < block->getNumChildStatements(); ++i)
    {
        auto* a = cachedCast<InlinedArgument> (block->getChildPointer (i));

        if (a == nullptr)
            break;

        if (a == this)
        {
            after = true;
            continue;
        }

        if (after && a->forEachRecursive ([] (Statement::Ptr s) {
                auto* b = cachedCast<StatementBlock> (s.get());
                return cachedCast<FunctionCall> (s.get()) != nullptr || cachedCast<Increment> (s.get()) != nullptr
                       || (b != nullptr && b->isInlinedFunction);
            }))
            return true;
    }

    return false;
}

void InlinedArgument::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    Expression::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    if (! isPass (compiler, BaseCompiler::GeneratingAssemblyCode) || getParent() == nullptr)
        return;

    auto* value = getValue();
    auto v = value != nullptr ? value->reg : nullptr;

    if (v == nullptr)
        return;

    // A call reads a variable, member or element it is passed once all its arguments are
    // evaluated: a later argument's call may write it first. The parameter is bound when the
    // last argument of the run is done; until then a temporary is kept from reuse.
    if (laterArgumentMayWrite())
    {
        bindPending = true;

        if (v->isAnonymous() && ! v->isIter)
        {
            v->isIter = true;
            heldWhilePending = true;
        }

        return;
    }

    for (int i = 0; i < getParent()->getNumChildStatements(); ++i)
    {
        auto* a = cachedCast<InlinedArgument> (getParent()->getChildPointer (i));

        if (a == nullptr || a == this)
            break;

        if (a->bindPending)
            a->bindParameter (compiler, scope);
    }

    bindParameter (compiler, scope);
}

void InlinedArgument::bindParameter (BaseCompiler* compiler, BaseScope* scope)
{
    bindPending = false;
    auto* value = getValue();
    auto v = value != nullptr ? value->reg : nullptr;

    if (v == nullptr)
        return;

    if (heldWhilePending)
    {
        v->isIter = false;
        heldWhilePending = false;
    }

    auto& cc = getAsmCompiler (*this, compiler);
    const auto type = symbol.typeInfo;

    if (type.isComplexType() && ! type.isRef)
    {
        // An object passed by value: the body works on a private copy in a stack slot.
        auto slot = newObjectStackSlot (*this, compiler, type.complexType->getByteSize(), type.complexType->getAlignment());
        auto copy = compiler->registerPool.acquireRegister (scope, type);
        copy->memory = slot;
        copy->hasCustomMemoryLocation = true;
        copy->customMemoryIsGlobal = false;
        copy->state = AssemblyRegister::InMemory;
        copy->dirty = false;
        makeGenerator (*this, compiler, Types::Pointer).emitComplexTypeCopy (copy, v, type.complexType);
        value->reg = copy;
        parameterRegister = copy;
        return;
    }

    if (v->state == AssemblyRegister::PointerSet)
        v->createMemoryLocation (cc);

    // A called function receives a copy of a value parameter: the inlined body gets one too
    // when it writes the parameter, for class data (which the body may write by name) and for
    // a value read through an address (an element or member, which the body may write
    // another way).
    // The address of an object of the class data never changes, whatever the body writes into
    // the object: the object argument of a method reads it where it is (a copy in the loop
    // would be a move nothing reads when the loop holds the members).
    const bool fixedObjectAddress = v->getType() == Types::Pointer && ! type.isComplexType() && v->isGlobalMemory()
                                    && ! v->hasCustomMemoryLocation && ! v->isDirtyGlobalMemory();
    const bool needsCopy = ! type.isRef && ! fixedObjectAddress
                           && (isWrittenInBody() || v->isGlobalMemory() || v->isDirtyGlobalMemory() || v->hasCustomMemoryLocation);

    if (needsCopy)
    {
        parameterRegister = acquireResultRegister (compiler, scope, value->getTypeInfo());
        parameterRegister->createRegister (cc);
        auto gen = makeGenerator (*this, compiler, value->getType());
        gen.emitComment ("Inlined parameter copy");
        gen.emitStore (parameterRegister, v);
        parameterRegister->state = AssemblyRegister::InRegister;
        parameterRegister->isIter = true;
        reservedValueRegister = true;
        return;
    }

    parameterRegister = v;

    if (type.isRef && CallNodeHelpers::namesIteratorCopy (value))
    {
        copiedIterator = v;
        copiedIteratorWasWritten = v->dirty;
    }

    // A temporary stays reserved while the body reads it.
    if (v->isAnonymous() && ! v->isIter)
    {
        v->isIter = true;
        reservedValueRegister = true;
    }
}

// InlinedParameter -----------------------------------------------------------------------------

InlinedParameter::InlinedParameter (Location l, const TypedSymbol& symbol_, InlinedArgument* argument_)
    : Expression (l), SymbolStatement (symbol_), argument (argument_)
{
}

Expression* InlinedParameter::getSource() const
{
    auto* a = argument.get();
    return a != nullptr ? a->getValue() : nullptr;
}

TypeDesc InlinedParameter::getTypeInfo() const
{
    if (isSet (symbol.typeInfo) && (symbol.typeInfo.isComplexType() || symbol.typeInfo.type != Types::Void))
        return symbol.typeInfo;

    auto* s = getSource();
    return s != nullptr ? s->getTypeInfo() : symbol.typeInfo;
}

bool InlinedParameter::isConstExpr() const
{
    // A written parameter is no constant, whatever its argument was.
    auto* s = getSource();
    return s != nullptr && s->isConstExpr() && ! isWritten() && argument != nullptr && ! argument->symbol.typeInfo.isRef;
}

TypedValue InlinedParameter::getConstExprValue() const
{
    auto* s = getSource();
    return s != nullptr ? s->getConstExprValue() : TypedValue();
}

Statement::Ptr InlinedParameter::clone (Location l) const
{
    return new VariableReference (l, symbol);
}

juce::Identifier InlinedParameter::getStatementId() const
{
    static const juce::Identifier id ("InlinedParameter");
    return id;
}

juce::ValueTree InlinedParameter::toValueTree() const
{
    auto v = Expression::toValueTree();
    v.setProperty ("Symbol", symbol.toString(), nullptr);
    return v;
}

bool InlinedParameter::isWritten() const
{
    auto* p = getParent();

    if (auto* a = dynamic_cast<Assignment*> (p))
        return a->getChildStatement (1).get() == this;

    if (dynamic_cast<Increment*> (p) != nullptr)
        return true;

    // Passed on by reference: the callee may write it.
    if (auto* call = dynamic_cast<FunctionCall*> (p))
    {
        for (int i = 0; i < call->getNumArguments(); ++i)
            if (call->getArgument (i) == this)
                return i < call->function.args.size() && call->function.args.getReference (i).typeInfo.isRef;

        return false;
    }

    if (auto* a = dynamic_cast<InlinedArgument*> (p))
        return a->symbol.typeInfo.isRef;

    return false;
}

AssemblyRegister* InlinedParameter::getWrittenClassVariable() const
{
    if (! symbol.typeInfo.isRef || argument == nullptr || ! isWritten())
        return nullptr;

    auto r = argument->getParameterRegister();

    if (r == nullptr || ! r->isGlobalMemory())
        return nullptr;

    return Types::isNumeric (r->getType()) ? r.get() : nullptr;
}

void InlinedParameter::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    Expression::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    if (compiler == nullptr || getParent() == nullptr)
        return;

    auto* source = getSource();

    if (source == nullptr)
        return;

    if (isPass (compiler, BaseCompiler::AllocatingRegisters))
    {
        reg = source->reg;
        return;
    }

    if (! isPass (compiler, BaseCompiler::GeneratingAssemblyCode))
        return;

    if (source->currentPass != BaseCompiler::GeneratingAssemblyCode)
        source->process (compiler, scope);

    if (auto* a = argument.get())
        reg = a->getParameterRegister();

    if (reg == nullptr)
        reg = source->reg;

    if (reg == nullptr)
        throwError ("Can't resolve inlined parameter " + symbol.toString());

    // Bound to a reference parameter of the function, it may be a class variable the body
    // also names, as that parameter may.
    if (symbol.typeInfo.isRef)
        makeGenerator (*this, compiler, reg->getType()).emitReferenceAccess (*reg);
}

} // namespace Operations
} // namespace jit
} // namespace tumo
