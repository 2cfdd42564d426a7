#pragma once

#include <functional>
#include <memory>

namespace ovra
{

class MainController;
class PooledUIUpdater;
class Processor;

/** The few services of the main controller that the processor tree calls, in one place: the
    pooled updater, the processor-change handler, the dispatcher and the tree locks. */
namespace ProcessorNotifications
{
/** The pooled updater processors deliver their change messages through, or nullptr. */
PooledUIUpdater* getUIUpdater (MainController& mc);

/** Posts "bypass changed" (event code 4) for p to the processor-change handler. Any thread. */
void sendBypassChange (MainController& mc, Processor& p);

/** Posts "container reset" (event code 3) for p to the processor-change handler. */
void sendContainerReset (MainController& mc, Processor& p);

/** Runs f on the message thread once the engine is not suspended, skipped when p is gone. Answers
    true when f ran inside the call. */
bool callOnMessageThread (MainController& mc, Processor& p, std::function<void (Processor&)> f);

/** Called first by the processor destructor. */
void processorIsBeingDestroyed (MainController& mc, Processor& p);

/** The iterator lock, then the audio lock, each only when wanted (callers pass the on-air flag
    of what they change). Released in reverse order. */
class ScopedTreeLocks
{
public:
    ScopedTreeLocks (MainController* mc, bool wanted);
    ~ScopedTreeLocks();

private:
    struct Pimpl;
    std::unique_ptr<Pimpl> pimpl;
};

/** The iterator lock alone, unless the main controller runs with unchecked locks. */
class ScopedIteratorLock
{
public:
    explicit ScopedIteratorLock (MainController* mc);
    ~ScopedIteratorLock();

private:
    struct Pimpl;
    std::unique_ptr<Pimpl> pimpl;
};
} // namespace ProcessorNotifications

} // namespace ovra
