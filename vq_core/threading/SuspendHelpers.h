#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>

namespace ovra
{
class MainController;

namespace SuspendHelpers
{
/** Holds one suspension ticket of the kill-state handler: while it is held, the audio thread
    stays suspended. Movable, not copyable. Any thread except the audio thread.

    A ticket is requested whenever a main controller is given (unless the engine has shut down)
    and released whenever the holder ends, whatever the handler's state is at that moment: a ticket
    taken while the handler was inactive still suspends audio once it becomes active, and a ticket
    released while it is inactive never stays behind to keep audio suspended. */
class ScopedTicket
{
public:
    ScopedTicket() = default;
    explicit ScopedTicket (MainController* mc);
    ~ScopedTicket();

    ScopedTicket (ScopedTicket&& other) noexcept;
    ScopedTicket& operator= (ScopedTicket&& other) noexcept;

    /** Releases the ticket now (the holder becomes empty). */
    void release();

    uint16_t getTicket() const noexcept { return ticket; }

private:
    MainController* mc = nullptr;
    uint16_t ticket = 0;

    JUCE_DECLARE_NON_COPYABLE (ScopedTicket)
};

/** A ticket type that holds and releases nothing, for queued tasks that need no suspension. */
struct FreeTicket
{
};

/** A queued task together with a ticket: the audio stays suspended from the moment the task is
    queued until this object is destroyed. Destruction releases the ticket first, then the task.
    Movable only, so the ticket has exactly one holder. */
template <typename TaskType, typename TicketType>
class Suspended
{
public:
    Suspended() = default;
    Suspended (TaskType t, TicketType tk) : task (std::move (t)), ticket (std::move (tk)) {}

    Suspended (Suspended&&) noexcept = default;
    Suspended& operator= (Suspended&&) noexcept = default;

    TaskType& getTask() noexcept { return task; }
    const TaskType& getTask() const noexcept { return task; }
    TicketType& getTicket() noexcept { return ticket; }

private:
    TaskType task;
    TicketType ticket;
};
} // namespace SuspendHelpers
} // namespace ovra
