#include "jit/scopes/ClassScope.h"

#include "jit/scopes/GlobalScope.h"

namespace tumo
{
namespace jit
{

namespace
{
// asmjit's default maps code pages writable and executable at once; the dual mapping keeps a
// writable view for emitting and an executable view for running.
std::unique_ptr<asmjit::JitRuntime> createRuntime()
{
    asmjit::JitAllocator::CreateParams params;
    params.options = asmjit::JitAllocatorOptions::kUseDualMapping;
    return std::make_unique<asmjit::JitRuntime> (&params);
}
} // namespace

ClassScope::ClassScope (BaseScope* p, const QualifiedId& id, ComplexType::Ptr type)
    : BaseScope (id, p), typePtr (type.get())
{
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
