/*
 * Chooses between a scripted and the built-in look-and-feel. The shared state is one atomic
 * function pointer, read at each call, so a newly registered creator affects only objects made
 * afterwards.
 */
#include "ui/look_and_feel/DefaultLookAndFeel.h"

#include "ui/look_and_feel/AlertWindowLookAndFeel.h"
#include "vq_core/main/MainController.h"

#include <atomic>

namespace ovra
{
namespace
{
std::atomic<ScriptedLookAndFeelCreator> scriptedCreator { nullptr };
} // namespace

ScriptedLookAndFeelCreator setScriptedLookAndFeelCreator (ScriptedLookAndFeelCreator creator) noexcept
{
    return scriptedCreator.exchange (creator);
}

std::unique_ptr<juce::LookAndFeel> createScriptedLookAndFeel (MainController& mc)
{
    // Loaded once into a local, so the null test and the call use the same pointer even if another
    // thread exchanges it in between.
    if (auto creator = scriptedCreator.load())
        return creator (mc);

    return nullptr;
}

std::unique_ptr<juce::LookAndFeel> createLookAndFeelForController (MainController* mc)
{
    // A creator that is absent or returns null falls through to the built-in look-and-feel.
    if (mc != nullptr && mc->getCurrentScriptLookAndFeel() != nullptr)
        if (auto scripted = createScriptedLookAndFeel (*mc))
            return scripted;

    return std::make_unique<AlertWindowLookAndFeel>();
}

std::unique_ptr<juce::LookAndFeel> createDefaultLookAndFeel()
{
    return createLookAndFeelForController (MainController::getCurrentMainController());
}
} // namespace ovra
