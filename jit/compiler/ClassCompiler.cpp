#include "jit/compiler/ClassCompiler.h"

#include "jit/compiler/Optimizations.h"
#include "jit/parser/BlockParser.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/types/SparePool.h"

#include <atomic>
#include <cstring>

namespace tumo
{
namespace jit
{

JitCompiledFunctionClass::~JitCompiledFunctionClass()
{
    classScope.reset();
    debugObjects.clear();
}

FunctionSignature JitCompiledFunctionClass::getFunction (const QualifiedId& id) const
{
    auto* data = classScope->getOwnRootData();

    if (data == nullptr)
        return {};

    const auto fullId = data->getClassId().getChildId (id.getIdentifier());

    if (! data->hasFunction (fullId))
        return {};

    juce::Array<FunctionSignature> matches;
    data->addMatchingFunctions (matches, fullId);
    return matches.isEmpty() ? FunctionSignature() : matches.getFirst();
}

juce::Array<QualifiedId> JitCompiledFunctionClass::getFunctionIds() const
{
    if (auto* data = classScope->getOwnRootData())
        return data->getFunctionIds();

    return {};
}

void JitCompiledFunctionClass::keepInitialData()
{
    dataPassedToFunctions = true;
    auto* root = classScope->getOwnRootData();
    const auto size = root != nullptr ? static_cast<size_t> (root->getAllocatedSize()) : 0;
    initialData.assign (juce::jmax<size_t> (16, size), 0);

    if (size > 0)
        std::memcpy (initialData.data(), root->getData(), size);
}

void JitCompiledFunctionClass::copyInitialDataTo (char* block) const
{
    if (initialData.empty())
        return;

    std::memcpy (block, initialData.data(), initialData.size());

    // The one kind of pointer class data holds into itself when it is initialised is a dyn's
    // data pointer bound to a span of the class data; such words (8-byte aligned, as a dyn is)
    // are moved to the copy. Pointers to the host's buffers stay as they are.
    auto* root = classScope->getOwnRootData();
    const auto start = reinterpret_cast<std::uintptr_t> (root != nullptr ? root->getData() : nullptr);
    const auto size = root != nullptr ? static_cast<std::uintptr_t> (root->getAllocatedSize()) : 0;

    for (size_t offset = 0; offset + sizeof (std::uintptr_t) <= initialData.size(); offset += sizeof (std::uintptr_t))
    {
        std::uintptr_t word;
        std::memcpy (&word, block + offset, sizeof (word));

        if (start != 0 && word >= start && word < start + size)
        {
            word = reinterpret_cast<std::uintptr_t> (block) + (word - start);
            std::memcpy (block + offset, &word, sizeof (word));
        }
    }
}

juce::String JitCompiledFunctionClass::dumpTable() const
{
    if (auto* data = classScope->getOwnRootData())
        return data->dumpTable();

    return {};
}

ClassCompiler::ClassCompiler (BaseScope* scope, NamespaceHandler& handler, const QualifiedId& id)
    : BaseCompiler (handler), parentScope (scope), instanceId (id)
{
    auto* s = scope;

    while (s != nullptr && s->getScopeType() != BaseScope::Global)
        s = s->getParent();

    if (auto* global = dynamic_cast<GlobalScope*> (s))
    {
        OptimizationFactory factory;

        for (const auto& optimizationId : global->getOptimizationList())
            if (auto* o = factory.createOptimization (optimizationId))
                passes.add (o);
    }

    lastFunctionClass = std::make_unique<JitCompiledFunctionClass> (scope, instanceId);
}

namespace
{
size_t zoneBytes (const asmjit::Zone& zone) noexcept
{
    // After a reset the zone's current block is its first; the blocks it keeps follow it.
    const auto* first = zone._block;

    while (first->prev != nullptr)
        first = first->prev;

    size_t bytes = 0;

    for (const auto* b = first; b != nullptr; b = b->next)
        bytes += b->size;

    return bytes;
}

// The emitters the last compiles left. A compile's arenas grow to some 250 bytes a statement;
// given back to the heap at its end, the heap gave the pages back to the system, and the next
// compile of a long function faulted every one of them in again (2,500 to 2,800 page faults for
// 40,000 locals, a fifth more time per local than a compile of 20,000 took).
struct SpareEmitters : SparePool<std::unique_ptr<ClassCompiler::FunctionEmitter>, ClassCompiler::FunctionEmitter::maxSpares>
{
    ~SpareEmitters()
    {
        // A compiler that ends after this (in another static's destructor) drops its emitter.
        gone.store (true);
    }

    // Plain data, readable after the destructors of statics have run.
    static std::atomic<bool> gone;
};

std::atomic<bool> SpareEmitters::gone { false };

SpareEmitters* getSpareEmitters()
{
    static SpareEmitters spares;
    return SpareEmitters::gone.load() ? nullptr : &spares;
}
} // namespace

size_t ClassCompiler::FunctionEmitter::getNumHeldBytes() const noexcept
{
    auto bytes = zoneBytes (code._zone);

    if (compiler != nullptr)
        for (const auto* zone : { &compiler->_codeZone, &compiler->_dataZone, &compiler->_passZone, &compiler->_vRegZone })
            bytes += zoneBytes (*zone);

    return bytes;
}

std::unique_ptr<ClassCompiler::FunctionEmitter> ClassCompiler::FunctionEmitter::takeSpare()
{
    auto* spares = getSpareEmitters();
    return spares != nullptr ? spares->take() : nullptr;
}

void ClassCompiler::FunctionEmitter::keepSpare (std::unique_ptr<FunctionEmitter> emitter)
{
    if (emitter == nullptr || emitter->getNumHeldBytes() > maxSpareBytes)
        return;

    // Not kept, it goes back to the heap here.
    if (auto* spares = getSpareEmitters())
        spares->keep (emitter);
}

ClassCompiler::~ClassCompiler()
{
    FunctionEmitter::keepSpare (std::move (functionEmitter));
    syntaxTree = nullptr;
    lastFunctionClass.reset();
}

void ClassCompiler::runClassPasses (ClassScope* classScope, SyntaxTree* tree)
{
    executePass (ParsingComplexTypes, classScope, tree);
    executePass (CalculatingDataSize, classScope, tree);

    // allocateData rounds the size up to whole 16-byte steps and zero-fills the new block.
    if (auto* data = classScope->getOwnRootData())
        data->allocateData();

    for (auto p : { AllocatingData, InitialisingData, OptimizationStage1, ResolvingSymbols, CheckingTypes,
                    UnusedPass, OptimizationStage2, ParsingFunctions, CompilingFunctions })
        executePass (p, classScope, tree);
}

JitCompiledFunctionClass* ClassCompiler::compileCode (ParserHelpers::CodeLocation code, int length)
{
    if (lastFunctionClass == nullptr)
        lastFunctionClass = std::make_unique<JitCompiledFunctionClass> (parentScope.get(), instanceId);

    auto* classScope = lastFunctionClass->getClassScope();
    classScope->handler = &namespaceHandler;
    assembly = {};
    assemblyNumBytes = 0;

    // The text stays as it is until the compile ends.
    ParserHelpers::ScopedLineCounting lineCounting;

    try
    {
        // The parser reads its first token on construction, so it is made in here: an error in
        // that token is a compile error like any other.
        NewClassParser parser (this, code.location, code.program, length);
        parser.scope = classScope;

        setCurrentPass (ParsingClassStatements);
        NamespaceHandler::NamespaceScope namespaceScope (namespaceHandler, Identifier());
        syntaxTree = parser.parseStatementList();

        runClassPasses (classScope, syntaxTree.get());
        lastResult = juce::Result::ok();

        if (classDataPassedToFunctions)
            lastFunctionClass->keepInitialData();
    }
    catch (ParserHelpers::CodeLocation::Error& e)
    {
        syntaxTree = nullptr;
        const auto text = e.toString();
        logMessage (Error, text);
        lastResult = juce::Result::fail (text);
    }

    // The handler belongs to the compile; the compiled class may outlive it.
    classScope->handler = nullptr;
    return lastFunctionClass.release();
}

void ClassCompiler::appendToListing (const char* utf8, size_t numBytes)
{
    if (numBytes == 0)
        return;

    // juce::String keeps no length, its text is the bytes up to the terminator: the new bytes
    // are copied behind the known end instead of walking the text to find it (and the piece to
    // measure it), as appending a juce::String does.
    const auto total = assemblyNumBytes + numBytes;
    assembly.preallocateBytes (static_cast<size_t> (juce::nextPowerOfTwo (static_cast<int> (total + 1))));
    auto* dest = assembly.getCharPointer().getAddress() + assemblyNumBytes;
    std::memcpy (dest, utf8, numBytes);
    dest[numBytes] = 0;
    assemblyNumBytes = total;
}

void ClassCompiler::appendAsmjitListing (const char* text, size_t numBytes)
{
    for (size_t i = 0; i < numBytes; ++i)
    {
        if (static_cast<unsigned char> (text[i]) >= 0x80)
        {
            const juce::String asRead (text);
            appendToListing (asRead.toRawUTF8(), asRead.getNumBytesAsUTF8());
            return;
        }
    }

    appendToListing (text, numBytes);
}

int CompileLogTokeniser::readNextToken (juce::CodeDocument::Iterator& source)
{
    const auto c = source.nextChar();

    switch (c)
    {
        case 'E': source.skipToEndOfLine(); return BaseCompiler::Error;
        case 'W': source.skipToEndOfLine(); return BaseCompiler::Warning;
        case 'P': source.skipToEndOfLine(); return BaseCompiler::PassMessage;
        case '-':
        {
            const auto next = source.nextChar();
            source.skipToEndOfLine();
            return next == '-' ? BaseCompiler::VerboseProcessMessage : BaseCompiler::ProcessMessage;
        }
        default: return BaseCompiler::ProcessMessage;
    }
}

juce::CodeEditorComponent::ColourScheme CompileLogTokeniser::getDefaultColourScheme()
{
    juce::CodeEditorComponent::ColourScheme scheme;
    scheme.set ("Error", juce::Colour (0xffcc6666));
    scheme.set ("Warning", juce::Colour (0xffffff66));
    scheme.set ("Pass", juce::Colour (0xff66aa66));
    scheme.set ("Process", juce::Colour (0xffffffff));
    scheme.set ("VerboseProcess", juce::Colour (0xffd3d3d3));
    scheme.set ("AsmJit", juce::Colour (0xff808080));
    return scheme;
}

} // namespace jit
} // namespace tumo
