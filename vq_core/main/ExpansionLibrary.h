#pragma once

#include <atomic>
#include <memory>

namespace ovra
{
class MainController;

/** The main controller's expansions: the extra content folders whose files pools and scripts
    reach by "{EXP::<name>}" references. The core only makes the handler, through the creator the
    expansions layer registers (setCreator), tells whether there is one, and deletes it; every
    other call goes to the expansions layer's own handler. Without a creator there is none, and
    references into expansions resolve to nothing.

    Made and deleted on the message thread, inside the main controller's constructor and
    destructor. */
class ExpansionLibrary
{
public:
    virtual ~ExpansionLibrary() = default;

    /** Makes the expansion handler of a new main controller. */
    using Creator = std::unique_ptr<ExpansionLibrary> (*) (MainController&);

    /** Installs the creator for main controllers made from now on (nullptr makes them without)
        and returns the one installed before. */
    static Creator setCreator (Creator creator) noexcept;

    /** A new handler from the installed creator, or nullptr when none is installed. */
    static std::unique_ptr<ExpansionLibrary> create (MainController& mc);
};

/** Whether the project runs as a full expansion (its interface is rebuilt after every preset
    load, and its key images come from the current expansion). It would for a project whose
    expansion type is "Full"; this product's type is "Disabled", so it is off unless switched on
    (the tests of what full-expansion projects do switch it). Any thread. */
struct FullExpansionMode
{
    static bool isEnabled() noexcept { return flag().load(); }
    static void setEnabled (bool shouldBeEnabled) noexcept { flag().store (shouldBeEnabled); }

private:
    static std::atomic<bool>& flag() noexcept
    {
        static std::atomic<bool> enabled { false };
        return enabled;
    }
};
} // namespace ovra
