/*
 * Sets up the root scope with its console and math classes and answers lookups across them. Object
 * classes and sub-function classes live in separate lists, so symbol registration and function
 * lookup have to cover both. Log targets and the current class scope are held weakly and may
 * vanish between calls, whereas the buffer handler is owned and replaced as a whole.
 */
#include "jit/scopes/GlobalScope.h"

#include "jit/compiler/NamespaceHandler.h"
#include "jit/scopes/ClassScope.h"

namespace tumo
{
namespace jit
{

// The null parent makes this scope the root. The console class receives the scope itself, while
// the math class needs no link to it.
GlobalScope::GlobalScope() : FunctionClass (QualifiedId()), BaseScope (QualifiedId(), nullptr)
{
    isGlobalScopeObject = true;
    bufferHandler = std::make_unique<BufferHandler>();
    objectClasses.add (new ConsoleFunctions (this));
    addSubFunctionClass (new MathFunctions());
}

GlobalScope::~GlobalScope()
{
    // Nothing may reach the scope through a weak reference while it is torn down.
    masterReference.clear();
    // The console class was given this scope, so the object classes go while the scope's members
    // still exist.
    objectClasses.clear();
    debugHandlers.clear();
    optimizationPassIds.clear();
    bufferHandler.reset();
}

void GlobalScope::addDebugHandler (DebugHandler* handler)
{
    for (auto& h : debugHandlers)
        if (h.get() == handler)
            return;

    debugHandlers.add (handler);
}

void GlobalScope::logMessage (const juce::String& text)
{
    for (int i = 0; i < debugHandlers.size(); ++i)
        if (auto* h = debugHandlers.getReference (i).get())
            h->logMessage (text);
}

void GlobalScope::registerGlobalSymbols (NamespaceHandler& handler) const
{
    // Puts the caller's namespace back on return, after the switch to the root below.
    NamespaceHandler::NamespaceScope restore (handler);
    handler.setCurrentNamespace (QualifiedId());

    const TypeDesc classType (Types::Pointer, true, false);

    for (auto* c : objectClasses)
        handler.addSymbol (c->getClassId(), classType, NamespaceHandler::StaticFunctionClass);

    for (auto* c : subFunctionClasses)
        handler.addSymbol (c->getClassId(), classType, NamespaceHandler::StaticFunctionClass);
}

bool GlobalScope::hasFunction (const QualifiedId& id) const
{
    for (auto* c : objectClasses)
        if (c->hasFunction (id))
            return true;

    for (auto* c : subFunctionClasses)
        if (c->hasFunction (id))
            return true;

    return false;
}

void GlobalScope::addMatchingFunctions (juce::Array<FunctionSignature>& matches, const QualifiedId& id) const
{
    FunctionClass::addMatchingFunctions (matches, id);

    // The object classes are kept outside the sub-class list, so their matches are added here.
    for (auto* c : objectClasses)
        c->addMatchingFunctions (matches, id);
}

void GlobalScope::setBufferHandler (std::unique_ptr<BufferHandler> newHandler)
{
    // A null handler is ignored and the present one stays, because getBufferHandler dereferences
    // the pointer unchecked.
    if (newHandler != nullptr)
        bufferHandler = std::move (newHandler);
}

ClassScope* GlobalScope::getCurrentClassScope() const
{
    // Null when the scope is gone or is not a class scope.
    return dynamic_cast<ClassScope*> (currentClassScope.get());
}

juce::String GlobalScope::getOutOfBoundsMessage() const
{
    if (! hasOutOfBoundsAccess())
        return {};

    // The cast brings back negative indices: a record of 0x1FFFFFFFF has the low half 0xFFFFFFFF
    // and reads as -1. Index 0 is stored as 0x100000000 and so differs from an empty record.
    return "Out of bounds buffer access: " + juce::String (static_cast<int32_t> (getFirstOutOfBoundsIndex()));
}

} // namespace jit
} // namespace tumo
