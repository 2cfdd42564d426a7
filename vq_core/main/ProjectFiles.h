#pragma once

#include <memory>

namespace ovra
{
class MainController;

/** The project's file handler as the core holds it: the folders, file lists and pool collection
    of the plug-in belong to the files layer above, which installs the creator (setCreator). The
    core only makes the handler with the sample manager, owns it and deletes it; every other call
    goes to the files layer's own handler (MainController::SampleManager::getFileHandler, defined
    there). Without a creator there is none.

    Made and deleted on the message thread, inside the main controller's constructor and
    destructor. */
class ProjectFiles
{
public:
    virtual ~ProjectFiles() = default;

    /** Makes the file handler of a new main controller. */
    using Creator = std::unique_ptr<ProjectFiles> (*) (MainController&);

    /** Installs the creator for main controllers made from now on (nullptr makes them without)
        and returns the one installed before. */
    static Creator setCreator (Creator creator) noexcept;

    /** A new handler from the installed creator, or nullptr when none is installed. */
    static std::unique_ptr<ProjectFiles> create (MainController& mc);
};
} // namespace ovra
