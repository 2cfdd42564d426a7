#include "docs/browser/ProjectDocDatabaseHolder.h"

#include "docs/browser/DocCacheTools.h"
#include "docs/browser/DocUpdater.h"
#include "frontend/files/FrontendHandler.h"
#include "vq_core/main/MainController.h"

#include <mutex>

namespace ovra
{
ProjectDocDatabaseHolder::ProjectDocDatabaseHolder (MainController* mc) : ControlledObject (mc)
{
    setCacheForced (true);
}

ProjectDocDatabaseHolder::~ProjectDocDatabaseHolder()
{
    // The update keeps a pointer to this holder: it stops and goes while the holder is all there.
    if (auto* u = getRunningUpdate())
        u->destroy();
}

void ProjectDocDatabaseHolder::installResolvers (MarkdownContentProcessor& processor)
{
    processor.addLinkResolver (new MarkdownParser::DefaultLinkResolver (nullptr));
    DocCacheTools::addCacheReaders (processor, processor.getHolder().getCachedDocFolder());
}

juce::File ProjectDocDatabaseHolder::getCachedDocFolder() const
{
    return FrontendHandler::getAppDataDirectory().getChildFile ("Documentation");
}

void ProjectDocDatabaseHolder::setServerUpdateURL (const juce::URL& newURL)
{
    // Compared by address and post data: juce::URL's == hands memcmp a null pointer for an empty
    // body.
    const auto& newBody = newURL.getPostDataAsMemoryBlock();
    const auto& oldBody = serverURL.getPostDataAsMemoryBlock();

    if (newURL.toString (true) == serverURL.toString (true) && newBody.getSize() == oldBody.getSize()
        && (newBody.isEmpty() || newBody == oldBody))
        return;

    // Two updates at once would write the same temporary file.
    if (auto* u = getRunningUpdate())
        u->destroy();

    serverURL = juce::URL (newURL); // moved: the copy assignment hands memcpy a null pointer

    runningUpdate = new DocUpdater (*this, true, false);
}

DocUpdater* ProjectDocDatabaseHolder::getRunningUpdate() const
{
    return dynamic_cast<DocUpdater*> (runningUpdate.getComponent());
}

namespace
{
// A node's help text may ask for the holder on a loading thread while the interface asks on the
// message thread: the first call makes it once.
std::mutex projectDocHolderCreation;
} // namespace

// The main controller owns the holder by its core base; it is made here, where the type is known.
ProjectDocDatabaseHolder* MainController::getProjectDocHolder()
{
    const std::lock_guard<std::mutex> lock (projectDocHolderCreation);

    if (projectDocHolder == nullptr)
    {
        auto holder = std::make_unique<ProjectDocDatabaseHolder> (this);
        holder->setCacheForced (true);
        holder->rebuildDatabase();
        projectDocHolder = std::move (holder);
    }

    return static_cast<ProjectDocDatabaseHolder*> (projectDocHolder.get());
}
} // namespace ovra
