#include "jit/syntax/FunctionNode.h"

#include "jit/codegen/AsmCodeGenerator.h"
#include "jit/codegen/InlineData.h"
#include "jit/codegen/ShortJumps.h"
#include "jit/compiler/ClassCompiler.h"
#include "jit/compiler/Optimizations.h"
#include "jit/parser/BlockParser.h"
#include "jit/scopes/ClassScope.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/syntax/AssignmentNodes.h"
#include "jit/syntax/BlockNodes.h"
#include "jit/syntax/CallNodes.h"
#include "jit/syntax/NodeHelpers.h"
#include "jit/syntax/OperatorNodes.h"
#include "jit/syntax/ValueNodes.h"
#include "jit/types/CachedCast.h"
#include "jit/types/StructType.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace tumo
{
namespace jit
{
namespace Operations
{

Function::Function (Location l, const TypedSymbol& s) : Statement (l), symbol (s) {}

Function::~Function()
{
    statements = nullptr;
    functionScope.reset();
}

juce::Identifier Function::getStatementId() const
{
    static const juce::Identifier id ("Function");
    return id;
}

juce::ValueTree Function::toValueTree() const
{
    auto v = Statement::toValueTree();
    juce::StringArray names;

    for (const auto& p : parameters)
        names.add (p.toString());

    v.setProperty ("Signature", data.getSignature (names), nullptr);

    if (statements != nullptr)
        v.addChild (statements->toValueTree(), -1, nullptr);

    return v;
}

void Function::handleError (asmjit::Error, const char* message, asmjit::BaseEmitter*)
{
    throwError (juce::String ("asmjit: ") + message);
}

void Function::process (BaseCompiler* compiler, BaseScope* scope)
{
    if (isRestartingSweep (compiler))
        return;

    Statement::process (compiler, scope);

    if (isRestartingSweep (compiler))
        return;

    if (compiler == nullptr || scope == nullptr)
        return;

    if (compiler->getCurrentPass() == BaseCompiler::ParsingFunctions)
        parseAndCheckBody (compiler, scope);
    else if (compiler->getCurrentPass() == BaseCompiler::CompilingFunctions)
        compileBody (compiler, scope);
}

namespace FunctionNodeHelpers
{
using namespace NodeHelpers;

ScopeStatementBase* findEnclosingScopeStatement (Statement* s)
{
    // Asked for every function parsed, whose parents are mostly no scope statement.
    for (auto* p = s != nullptr ? s->getParent() : nullptr; p != nullptr; p = p->getParent())
        if (auto* sb = cachedCast<ScopeStatementBase> (p))
            return sb;

    return nullptr;
}

/** Every node below s, s first, in the order of Statement::forEachRecursive. */
template <typename Visit>
void visitEveryNode (Statement* s, const Visit& visit)
{
    visit (s);

    for (int i = 0; i < s->getNumChildStatements(); ++i)
        if (auto* c = s->getChildPointer (i))
            visitEveryNode (c, visit);
}
} // namespace FunctionNodeHelpers

juce::Result Function::inlineBody (const Statement& body, const FunctionSignature& spec, InlineData* d)
{
    using namespace NodeHelpers;

    auto* data = d != nullptr ? d->toSyntaxTreeData() : nullptr;
    auto* call = data != nullptr ? dynamic_cast<FunctionCall*> (data->expression) : nullptr;

    if (call == nullptr)
        return juce::Result::fail ("Can't inline function");

    const auto l = call->location;
    auto target = body.clone (l);
    auto* block = dynamic_cast<StatementBlock*> (target.get());

    if (block == nullptr)
        return juce::Result::fail ("Can't inline function");

    block->returnType = spec.returnType;

    if (data->object != nullptr)
    {
        auto object = cloneExpression (data->object, l);
        block->addInlinedParameter (-1, TypedSymbol (QualifiedId().getChildId (Identifier ("this")), TypeDesc (Types::Void)), object);

        // A member's name becomes a member access of the object, but only where the name was
        // resolved to the member: a local of the same name stays a local.
        if (auto* st = object->getTypeInfo().getTypedIfComplexType<StructType>())
        {
            juce::Array<VariableReference*> members;

            block->forEachRecursive ([&] (Statement::Ptr s) {
                // The member named after a dot (other.a) belongs to that object, not to this one.
                if (auto* v = dynamic_cast<VariableReference*> (s.get()))
                    if (st->id.isParentOf (v->symbol.id) && st->hasMember (v->symbol.id.getIdentifier()))
                        if (auto* dot = dynamic_cast<DotOperator*> (v->getParent()); dot == nullptr || dot->getMember() != v)
                            members.add (v);

                return false;
            });

            for (auto* v : members)
            {
                Statement::Ptr keep (v);
                auto* call = dynamic_cast<FunctionCall*> (v->getParent());
                Expression::Ptr access (new DotOperator (v->location, cloneExpression (data->object, l), cloneExpression (v, v->location)));
                v->replaceInParent (access);

                // A member object whose method is called: the call keeps its object apart from
                // its children.
                if (call != nullptr && call->objectExpression.get() == v)
                    call->objectExpression = access;
            }

            // A sibling method called by its bare name is called on the same object.
            juce::Array<FunctionCall*> siblingCalls;

            block->forEachRecursive ([&] (Statement::Ptr s) {
                if (auto* c = dynamic_cast<FunctionCall*> (s.get()); c != nullptr && c->objectExpression == nullptr && st->id == c->function.id.getParent())
                    siblingCalls.add (c);

                return false;
            });

            for (auto* c : siblingCalls)
                c->setObjectExpression (cloneExpression (data->object, l));
        }
    }

    for (int i = 0; i < call->getNumArguments(); ++i)
    {
        const auto symbol = i < spec.args.size() ? spec.args[i] : TypedSymbol();
        block->addInlinedParameter (i, symbol, cloneExpression (call->getArgument (i), l));
    }

    data->target = target.get();
    data->ownedTarget = std::make_shared<Statement::Ptr> (target.get());
    return juce::Result::ok();
}

namespace FunctionNodeHelpers
{
ClassScope* findOutermostClassScope (BaseScope* scope)
{
    auto* s = scope;

    while (s->getParent() != nullptr && s->getParent()->getScopeType() != BaseScope::Global)
        s = s->getParent();

    return cachedCast<ClassScope> (s);
}

// Both are asked for every function parsed and compiled: a dynamic_cast each cost more than
// the rest of the look-up.
StructType* findStructType (BaseScope* scope)
{
    auto* cs = cachedCast<ClassScope> (scope);
    return cs != nullptr ? cachedCast<StructType> (cs->getType()) : nullptr;
}
} // namespace FunctionNodeHelpers

void Function::parseAndCheckBody (BaseCompiler* compiler, BaseScope* scope)
{
    // A complex value cannot be handed back in a register and nothing would copy it out; a
    // complex type descriptor does not tell a reference from a value, so every one is refused.
    if (data.returnType.isComplexType())
        throwError ("Can't return a complex type by value");

    functionScope.reset();
    functionScope = std::make_unique<FunctionScope> (scope, symbol.id);

    // The parameters' ids share one namespace list. The parser names each parameter as a child
    // of the function, from the list of the function's namespace: those ids are kept as they
    // are, where a new list for them cost more than the rest of this set-up.
    const auto namedAsChildren = [this] {
        for (int i = 0; i < data.args.size(); ++i)
            if (! symbol.id.isChildOfThis (data.args.getReference (i).id, parameters[i]))
                return false;

        return true;
    };

    if (! data.args.isEmpty() && ! namedAsChildren())
    {
        const auto firstId = symbol.id.getChildId (parameters[0]);

        for (int i = 0; i < data.args.size(); ++i)
            data.args.getReference (i).id = firstId.withIdentifier (parameters[i]);
    }

    // Compiled to serve several copies of the class data: every function takes the copy's
    // address, and its callers pass theirs on.
    if (auto* cc = compiler != nullptr ? compiler->asClassCompiler() : nullptr)
        data.takesDataBlock = cc->classDataPassedToFunctions;

    functionScope->setFunction (data, parameters);
    functionScope->parentFunction = this;

    auto registered = std::make_unique<FunctionSignature> (data);

    // A copied list keeps room for eight parameters or more: the node and the class each keep
    // a signature for the whole compile, several hundred bytes a function of one parameter
    // beside the trees of a program of thousands of functions.
    for (auto* kept : { &data, registered.get() })
        kept->args.minimiseStorageOverheads();
    auto* outermost = FunctionNodeHelpers::findOutermostClassScope (scope);

    if (outermost == scope)
        classData = outermost != nullptr ? outermost->getOwnRootData() : nullptr;
    else if (auto* cs = cachedCast<ClassScope> (scope); cs != nullptr && cs->getType() != nullptr)
        classData = cs->getType()->createFunctionClass();
    else
        throwError ("Can't define function at this location");

    if (classData == nullptr)
        throwError ("Can't define function at this location");

    auto* spec = registered.release();
    classData->addFunction (spec);

    auto& handler = compiler->namespaceHandler;

    try
    {
        FunctionParser parser (compiler, code, location.program, codeLength);
        parser.currentScopeStatement = FunctionNodeHelpers::findEnclosingScopeStatement (this);
        parser.scope = functionScope.get();
        parser.returnsVoid = ! spec->returnType.isComplexType() && spec->returnType.type == Types::Void;

        NamespaceHandler::NamespaceScope ns (handler);
        handler.setCurrentNamespace (symbol.id);

        // Overloads share their parameters' ids: each body sees its own parameter types.
        for (const auto& a : spec->args)
        {
            const auto parameterId = handler.getCurrentNamespaceChildId (a.id.getIdentifier());
            handler.addSymbol (parameterId, a.typeInfo, NamespaceHandler::Variable);
            handler.setTypeInfo (parameterId, NamespaceHandler::Variable, a.typeInfo);
            parser.definedIds.insert (parameterId);
        }

        statements = parser.parseStatementList().get();
    }
    catch (ParserHelpers::CodeLocation::Error&)
    {
        statements = nullptr;
        functionScope.reset();
        throw;
    }

    auto* tree = cachedCast<SyntaxTree> (statements.get());
    tree->returnType = spec->returnType;

    // No node acts in the unused pass: a walk of the body for it cost a tenth of these passes.
    // Most bodies hold no node that acts in the two passes after binding, which are then spared.
    bool resolves = true;

    for (auto p : { BaseCompiler::OptimizationStage1, BaseCompiler::AllocatingData, BaseCompiler::InitialisingData,
                    BaseCompiler::ResolvingSymbols, BaseCompiler::CheckingTypes, BaseCompiler::OptimizationStage2 })
    {
        if (! resolves && (p == BaseCompiler::InitialisingData || p == BaseCompiler::ResolvingSymbols))
            continue;

        const bool binding = p == BaseCompiler::AllocatingData;
        const juce::ScopedValueSetter<bool> parsedBody (compiler->bindingParsedBody, binding);
        const juce::ScopedValueSetter<bool> acting (compiler->parsedBodyActsWhileResolving, false);
        compiler->executePass (p, functionScope.get(), statements.get());

        if (binding)
            resolves = compiler->parsedBodyActsWhileResolving;
    }

    // Its name would be a pass message, which is never written: no text is made for it.
    compiler->currentPass = BaseCompiler::ParsingFunctions;

    if (auto* global = scope->getGlobalScope(); global != nullptr && global->getOptimizationList().contains (OptimizationIds::Inlining))
    {
        Statement::Ptr body = statements;
        FunctionSignature copy = *spec;
        const auto id = symbol.id;

        // The generator keeps the body alive; every call of the function takes a copy of it.
        spec->inliner = Inliner::create (id, [body, copy] (InlineData* d) { return Function::inlineBody (*body, copy, d); });

        // One walk over raw pointers with the cached casts measures the body and records what
        // it writes and whether it calls program functions: a walk through std::function, a
        // reference taken per node and three dynamic_casts per node cost a tenth of a compile
        // with the passes on.
        auto& inliner = *spec->inliner;
        int numNodes = 0;

        // The written ids found so far by final name: a search of the list for each write made
        // a body of n written locals take n * n steps.
        std::unordered_map<const void*, std::vector<int>> writtenByName;

        const auto visit = [&inliner, &numNodes, &writtenByName] (Statement* s) {
            ++numNodes;
            VariableReference* written = nullptr;

            if (auto* a = cachedCast<Assignment> (s))
                written = a->getTargetVariable();
            else if (auto* inc = cachedCast<Increment> (s))
                written = cachedCast<VariableReference> (inc->getSubExpr (0));
            else if (auto* c = cachedCast<FunctionCall> (s))
                if (c->callType == FunctionCall::Unresolved || c->callType == FunctionCall::MemberFunction
                    || c->callType == FunctionCall::RootFunction || c->callType == FunctionCall::ExternalObjectFunction)
                    inliner.callsProgramFunctions = true;

            if (written != nullptr)
            {
                const auto& id = written->symbol.id;
                auto& named = writtenByName[id.getIdentifier().getCharPointer().getAddress()];
                auto& list = inliner.writtenVariables;

                if (std::none_of (named.begin(), named.end(), [&] (int i) { return list.getReference (i) == id; }))
                {
                    named.push_back (list.size());
                    list.add (id);
                }
            }
        };

        FunctionNodeHelpers::visitEveryNode (body.get(), visit);

        // The size counts up to one node past the limit, as a measure that stops there would.
        inliner.bodySize = juce::jmin (numNodes, Inliner::maxInlinedBodySize + 1);
    }

    // A struct's function classes are made afresh from its type for every call: the type
    // keeps the function (and its inliner) for them.
    if (auto* st = FunctionNodeHelpers::findStructType (scope))
        st->addJitCompiledMemberFunction (*spec);
}

void Function::compileBody (BaseCompiler* compiler, BaseScope* scope)
{
    auto* cc = compiler != nullptr ? compiler->asClassCompiler() : nullptr;

    if (cc == nullptr || statements == nullptr || functionScope == nullptr)
        return;

    // Every function of a program, struct members too, lives in the outermost class's runtime.
    auto* outermost = FunctionNodeHelpers::findOutermostClassScope (scope);
    auto* runtime = outermost != nullptr ? outermost->getRuntime() : nullptr;

    if (runtime == nullptr)
        throwError ("No runtime to compile into");

    asmjit::StringLogger logger;

    if (cc->functionEmitter == nullptr)
        cc->functionEmitter = ClassCompiler::FunctionEmitter::takeSpare();

    if (cc->functionEmitter == nullptr)
        cc->functionEmitter = std::make_unique<ClassCompiler::FunctionEmitter>();

    // A function that fails part-way leaves asmjit inside it: the next one starts afresh.
    struct EmitterGuard
    {
        ~EmitterGuard()
        {
            if (! finished)
                c->functionEmitter.reset();
        }

        ClassCompiler* c;
        bool finished = false;
    } emitterGuard { cc };

    auto& codeHolder = cc->functionEmitter->code;
    codeHolder.init (runtime->environment());

    if (cc->createAssemblyListing)
        codeHolder.setLogger (&logger);
    codeHolder.setErrorHandler (this);

    auto& emitter = cc->functionEmitter->compiler;

    if (emitter == nullptr)
        emitter = std::make_unique<asmjit::x86::Compiler> (&codeHolder);
    else if (codeHolder.attach (emitter.get()) != asmjit::kErrorOk)
        throwError ("Can't start the function's code");

    auto* x86 = emitter.get();
    addShortJumpPass (*x86);

    hasObjectPtr = scope->getParent() != nullptr && scope->getParent()->getScopeType() == BaseScope::Class;

    asmjit::FuncSignatureBuilder sig;
    const auto signatureResult = AsmCodeGenerator::fillSignature (data, sig, hasObjectPtr);

    if (signatureResult.failed())
        throwError (signatureResult.getErrorMessage());

    auto* funcNode = x86->addFunc (sig);

    struct OpenFunction
    {
        ~OpenFunction()
        {
            c->asmCompiler = nullptr;
            fs->asmFunction = nullptr;
            fs->objectPointer = nullptr;
            fs->boundParameters = {};
            c->registerPool.clear();
        }

        ClassCompiler* c;
        FunctionScope* fs;
    } openFunction { cc, functionScope.get() };

    cc->asmCompiler = x86;
    cc->registerPool.clear();
    functionScope->boundParameters = {};
    functionScope->asmFunction = funcNode;
    functionScope->hasObjectPointer = hasObjectPtr;

    if (hasObjectPtr)
    {
        objectPtr = cc->registerPool.acquireRegister (functionScope.get(), TypeDesc (Types::Pointer, true));
        AsmCodeGenerator (*x86, &cc->registerPool, Types::Pointer, location).emitParameter (funcNode, data, true, objectPtr, -1);
        functionScope->objectPointer = objectPtr;
    }

    // The class data's address, the last argument, for every address of class data the body
    // emits (none of them may be an immediate then: the code serves every copy of the data).
    ClassDataAddressing addressing;

    if (data.takesDataBlock)
    {
        auto* root = outermost->getOwnRootData();

        if (root == nullptr)
            throwError ("No class data to address");

        addressing.start = static_cast<const char*> (root->getData());
        addressing.size = static_cast<size_t> (root->getAllocatedSize());
        addressing.base = newVirtualGpq (*x86);
        funcNode->setArg (static_cast<uint32_t> ((hasObjectPtr ? 1 : 0) + data.args.size()), addressing.base);
    }

    const ClassDataAddressing::ScopedSetter addressingSetter (data.takesDataBlock ? &addressing : nullptr);

    for (auto p : { BaseCompiler::OptimizationStage3, BaseCompiler::AllocatingRegisters, BaseCompiler::GeneratingAssemblyCode })
        compiler->executePass (p, functionScope.get(), statements.get());

    x86->endFunc();
    cc->mostVirtualRegistersInAFunction = juce::jmax (cc->mostVirtualRegistersInAFunction, static_cast<int> (x86->virtRegs().size()));

    // The pool and the first-reference table are done with once the code is emitted: given
    // back before asmjit's allocator takes its own memory, a long function's compile peaks
    // lower and the allocator reuses blocks already touched.
    cc->registerPool.clear();
    cc->firstReferences = {};

    // Nothing reads the body once its code is emitted unless a dump is asked for or an inliner
    // copies it for later calls: its nodes then go back to the heap before asmjit's allocator
    // grows its arrays, which a long function's compile would otherwise hold both of at once.
    if (! cc->keepFunctionBodies && statements->getReferenceCount() == 1)
        statements = nullptr;

    x86->finalize();
    codeHolder.detach (x86);

    void* entry = nullptr;

    if (runtime->add (&entry, &codeHolder) != asmjit::kErrorOk)
        throwError ("Can't add the function to the runtime");

    data.functionPointer = entry;

    if (classData != nullptr)
        classData->injectFunctionPointer (data);

    if (auto* st = FunctionNodeHelpers::findStructType (scope))
        st->injectMemberFunctionPointer (data, entry);

    if (cc->createAssemblyListing)
    {
        const auto header = "; function " + data.getSignature ({}) + "\n";
        cc->appendToListing (header.toRawUTF8(), header.getNumBytesAsUTF8());
        cc->appendAsmjitListing (logger.data(), logger.dataSize());
    }

    codeHolder.setLogger (nullptr);
    codeHolder.resetErrorHandler();
    codeHolder.reset();
    emitterGuard.finished = true;

    compiler->setCurrentPass (BaseCompiler::CompilingFunctions);
}

} // namespace Operations
} // namespace jit
} // namespace tumo
