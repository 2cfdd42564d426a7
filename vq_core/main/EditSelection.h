#pragma once

#include <memory>

namespace ovra
{
/** The edit selection of interface components. The main controller holds it from early on, so
    that it outlives the processors whose contents empty it when they go; the core only makes it,
    through the creator the scripting layer installs (setCreator), and deletes it. Without a
    creator there is none. Message thread. */
class EditSelection
{
public:
    virtual ~EditSelection() = default;

    /** Makes the edit selection of a new main controller. */
    using Creator = std::unique_ptr<EditSelection> (*)();

    /** Installs the creator for main controllers made from now on (nullptr makes them without)
        and returns the one installed before. */
    static Creator setCreator (Creator creator) noexcept;

    /** A new selection from the installed creator, or nullptr when none is installed. */
    static std::unique_ptr<EditSelection> create();
};
} // namespace ovra
