/*
 * Ties a kill-state ticket to an object's lifetime: construction requests it, release invalidates
 * it, and 0 means none is held.
 */
#include "vq_core/threading/SuspendHelpers.h"

#include "vq_core/threading/KillStateHandler.h"

namespace ovra::SuspendHelpers
{
ScopedTicket::ScopedTicket (MainController* controller) : mc (controller)
{
    if (mc != nullptr && mc->getKillStateHandler().getState() != MainController::KillStateHandler::State::ShutdownComplete)
        ticket = mc->getKillStateHandler().requestNewTicket();
}

ScopedTicket::~ScopedTicket()
{
    release();
}

ScopedTicket::ScopedTicket (ScopedTicket&& other) noexcept
    : mc (std::exchange (other.mc, nullptr)), ticket (std::exchange (other.ticket, (uint16_t) 0))
{
}

ScopedTicket& ScopedTicket::operator= (ScopedTicket&& other) noexcept
{
    // The swap leaves this holder's old ticket with other, held until other is released or
    // destroyed.
    std::swap (mc, other.mc);
    std::swap (ticket, other.ticket);
    return *this;
}

void ScopedTicket::release()
{
    if (mc != nullptr && ticket != 0)
        mc->getKillStateHandler().invalidateTicket (ticket);

    // Cleared so that a second release, such as the destructor's, does nothing.
    mc = nullptr;
    ticket = 0;
}
} // namespace ovra::SuspendHelpers
