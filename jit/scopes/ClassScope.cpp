#include "jit/scopes/ClassScope.h"

#include "jit/scopes/GlobalScope.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace tumo
{
namespace jit
{

namespace
{
/** Code memory for every program of the process. asmjit's default maps code pages writable and
    executable at once; the dual mapping keeps a writable view for emitting and an executable
    view for running. One allocator serves all programs: a runtime of its own per program made a
    memory file, two mappings and two unmappings per compile (about 50 us of system time and
    two page faults each time), where a program's functions fit in the blocks the allocator
    already has. Code a program gives back is used again by the next ones. */
class SharedCodeMemory
{
public:
    static SharedCodeMemory& get()
    {
        // Never destroyed: a program released during the exit still finds it.
        static auto* memory = new SharedCodeMemory();
        return *memory;
    }

    asmjit::Error alloc (void** rx, void** rw, size_t size)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return allocator.alloc (rx, rw, size);
    }

    void shrink (void* rx, size_t size)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        allocator.shrink (rx, size);
    }

    void release (void* rx)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        allocator.release (rx);
    }

private:
    static asmjit::JitAllocator::CreateParams dualMapping()
    {
        asmjit::JitAllocator::CreateParams params;
        params.options = asmjit::JitAllocatorOptions::kUseDualMapping;
        return params;
    }

    SharedCodeMemory() : params (dualMapping()), allocator (&params) {}

    asmjit::JitAllocator::CreateParams params;
    asmjit::JitAllocator allocator;
    std::mutex mutex; // programs are compiled and released on any thread
};

/** A program's runtime: its functions' code lives in the shared memory and goes with the
    runtime. The steps are asmjit's own for adding code to a runtime. */
class ProgramRuntime : public asmjit::JitRuntime
{
public:
    ~ProgramRuntime() override
    {
        for (auto* rx : functions)
            SharedCodeMemory::get().release (rx);
    }

    asmjit::Error _add (void** dst, asmjit::CodeHolder* code) noexcept override
    {
        *dst = nullptr;
        ASMJIT_PROPAGATE (code->flatten());
        ASMJIT_PROPAGATE (code->resolveUnresolvedLinks());

        const auto estimatedSize = code->codeSize();

        if (estimatedSize == 0)
            return asmjit::kErrorNoCodeGenerated;

        auto& memory = SharedCodeMemory::get();
        void* rx = nullptr;
        void* rw = nullptr;
        ASMJIT_PROPAGATE (memory.alloc (&rx, &rw, estimatedSize));

        if (const auto error = code->relocateToBase (reinterpret_cast<uintptr_t> (rx)); error != asmjit::kErrorOk)
        {
            memory.release (rx);
            return error;
        }

        // Relocations that needed no address table leave the code shorter than estimated.
        const auto size = code->codeSize();

        if (size < estimatedSize)
            memory.shrink (rx, size);

        {
            asmjit::VirtMem::ProtectJitReadWriteScope writable (rx, size);
            code->copyFlattenedData (rw, size, asmjit::CopySectionFlags::kPadSectionBuffer | asmjit::CopySectionFlags::kPadTargetBuffer);
        }

        try
        {
            functions.push_back (rx);
        }
        catch (...)
        {
            memory.release (rx);
            return asmjit::kErrorOutOfMemory;
        }

        *dst = rx;
        return asmjit::kErrorOk;
    }

    asmjit::Error _release (void* p) noexcept override
    {
        const auto it = std::find (functions.begin(), functions.end(), p);

        if (it == functions.end())
            return asmjit::kErrorInvalidArgument;

        functions.erase (it);
        SharedCodeMemory::get().release (p);
        return asmjit::kErrorOk;
    }

private:
    std::vector<void*> functions;
};

std::unique_ptr<asmjit::JitRuntime> createRuntime()
{
    return std::make_unique<ProgramRuntime>();
}
} // namespace

ClassScope::ClassScope (BaseScope* p, const QualifiedId& id, ComplexType::Ptr type)
    : BaseScope (id, p), typePtr (type.get())
{
    if (topScope == this)
        topClassScope = this;

    if (auto* g = dynamic_cast<GlobalScope*> (p))
    {
        g->setCurrentClassScope (this);
        g->getBufferHandler().reset();
        runtime = createRuntime();
        rootData = new RootClassData();
    }

    if (! id.getIdentifier().isNull() && id.getIdentifier().toString().isNotEmpty())
        scopeType = Class;
}

ClassScope::~ClassScope()
{
    typePtr = nullptr;
    rootData = nullptr;
    runtime.reset();
}

} // namespace jit
} // namespace tumo
