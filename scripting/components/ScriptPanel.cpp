/*
 * Runs a script's paint routine for a panel and keeps what the panel shows: recorded draw actions,
 * part of a loaded image, or an animation. A repaint request becomes a task for the script thread
 * pool; the task calls the routine with the graphics object and flushes what it recorded. Timer,
 * mouse and loading events go to the script through a callback holder each. Panels can own child
 * panels, which have no name and are reached through their parent. The images, the cursor, the
 * animation pointer and the listener list each have their own lock, because several threads use
 * them.
 */
#include "scripting/components/ScriptPanel.h"

#include "codec/zstd/Base64ZstdString.h"
#include "expansions/ExpansionHandler.h"
#include "pools/PoolReference.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/components/ScriptingContent.h"
#include "scripting/engine/CyclicReferenceCheck.h"
#include "scripting/engine/ScriptCallArguments.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/ScriptedDrawActions.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "ui/floating_tiles/ColourFromVar.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/threading/KillStateHandler.h"

namespace ovra
{
using Content = ScriptingApi::Content;
using Panel = Content::ScriptPanel;

namespace
{
// Through a reference: the calls always come with their object, and a pointer cast would give the
// optimiser a null path to warn about.
Panel* panelOf (ApiClass* a) { return &static_cast<Panel&> (*a); }

// The processor must not be null. The constructors call this while the base classes are being
// built, before a member of the panel exists.
MainController::SampleManager& sampleManagerOf (ProcessorWithScriptingContent* p)
{
    return p->getMainControllerForContent()->getSampleManager();
}
} // namespace

// The counts 0, 1 and 1 match the later calls: the timer routine gets no argument, the loading
// routine gets the preload flag and the mouse routine gets the event information. The setters
// below repeat the same counts.
Panel::ScriptPanel (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int, int)
    : ScriptComponent (p, c, n, 3, 4, 100, 50, 1),
      PreloadListener (sampleManagerOf (p)),
      timerRoutine (p, {}, 0),
      loadingRoutine (p, {}, 1),
      mouseRoutine (p, {}, 1)
{
    setUpPanel();
}

// A child panel takes processor and content from its parent and has an empty name. The parent's
// processor must be a ProcessorWithScriptingContent, since a failed cast would hand
// sampleManagerOf a null pointer.
Panel::ScriptPanel (ScriptPanel* parent)
    : ScriptComponent (dynamic_cast<ProcessorWithScriptingContent*> (parent->getScriptProcessor()), parent->getContent(),
                       {}, 3, 4, 100, 50, 1),
      PreloadListener (sampleManagerOf (dynamic_cast<ProcessorWithScriptingContent*> (parent->getScriptProcessor()))),
      timerRoutine (parent->getScriptProcessor(), {}, 0),
      loadingRoutine (parent->getScriptProcessor(), {}, 1),
      mouseRoutine (parent->getScriptProcessor(), {}, 1),
      parentPanel (parent)
{
    setUpPanel();
}

// Shared by both constructors, so a child panel offers the script the same properties and
// functions as one that was created with a name.
void Panel::setUpPanel()
{
    graphics = new ScriptingObjects::GraphicsObject (getScriptProcessor(), this);

    addProperty ("borderSize", 2.0, SliderEditor, 0.0, 20.0, 1.0);
    addProperty ("borderRadius", 6.0, SliderEditor, 0.0, 20.0, 1.0);
    addProperty ("opaque", false, ToggleEditor);
    addProperty ("allowDragging", 0, ToggleEditor);
    addProperty ("allowCallbacks", "No Callbacks", ChoiceEditor);
    addProperty ("popupMenuItems", "", TextBlockEditor);
    addProperty ("popupOnRightClick", true, ToggleEditor);
    addProperty ("popupMenuAlign", false, ToggleEditor);
    addProperty ("selectedPopupIndex", -1);
    addProperty ("stepSize", 0.0);
    addProperty ("enableMidiLearn", false, ToggleEditor);
    addProperty ("holdIsRightClick", true, ToggleEditor);
    addProperty ("isPopupPanel", false, ToggleEditor);

    setDefaultValue (saveInPreset, false);
    setDefaultValue (isPluginParameter, false);
    setDefaultValue (textColour, (juce::int64) 0x23FFFFFF);
    setDefaultValue (itemColour, (juce::int64) 0x30000000);
    setDefaultValue (itemColour2, (juce::int64) 0x30000000);
    deactivatedProperties.removeAllInstancesOf ("isPluginParameter");
    deactivatedProperties.addIfNotAlreadyThere ("isPluginParameter");
    deactivatedProperties.addIfNotAlreadyThere ("linkedTo");

    // One object for the life of the panel. resetForRecompile empties it in place, because a new
    // object would leave this constant pointing to the old one.
    addConstant ("data", juce::var (new juce::DynamicObject()));

    addFunction ("repaint", [] (ApiClass* a) -> juce::var { panelOf (a)->repaint(); return {}; });
    // Takes the same way as "repaint", so it too asks for a paint and does not run the routine
    // itself.
    addFunction ("repaintImmediately", [] (ApiClass* a) -> juce::var { panelOf (a)->repaint(); return {}; });
    addFunction ("setPaintRoutine", [] (ApiClass* a, juce::var f) -> juce::var { panelOf (a)->setPaintRoutine (f); return {}; });
    addFunction ("setImage", [] (ApiClass* a, juce::var name, juce::var x, juce::var y) -> juce::var
                 {
                     panelOf (a)->setImage (name.toString(), (int) x, (int) y);
                     return {};
                 });
    addFunction ("setMouseCallback", [] (ApiClass* a, juce::var f) -> juce::var { panelOf (a)->setMouseCallback (f); return {}; });
    addFunction ("setLoadingCallback", [] (ApiClass* a, juce::var f) -> juce::var { panelOf (a)->setLoadingCallback (f); return {}; });
    addFunction ("setTimerCallback", [] (ApiClass* a, juce::var f) -> juce::var { panelOf (a)->setTimerCallback (f); return {}; });
    addFunction ("startTimer", [] (ApiClass* a, juce::var ms) -> juce::var { panelOf (a)->startTimer ((int) ms); return {}; });
    addFunction ("stopTimer", [] (ApiClass* a) -> juce::var { panelOf (a)->stopTimer(); return {}; });
    addFunction ("loadImage", [] (ApiClass* a, juce::var reference, juce::var name) -> juce::var
                 {
                     panelOf (a)->loadImage (reference.toString(), name.toString());
                     return {};
                 });
    addFunction ("setDraggingBounds", [] (ApiClass* a, juce::var area) -> juce::var { panelOf (a)->setDraggingBounds (area); return {}; });
    addFunction ("setPopupData", [] (ApiClass* a, juce::var d, juce::var pos) -> juce::var { panelOf (a)->setPopupData (d, pos); return {}; });
    // The old value comes before the new one. The fourth argument is accepted and has no effect.
    addFunction ("setValueWithUndo", [] (ApiClass* a, juce::var oldV, juce::var newV, juce::var) -> juce::var
                 {
                     panelOf (a)->setValueWithUndo (oldV, newV);
                     return {};
                 });
    addFunction ("showAsPopup", [] (ApiClass* a, juce::var closeOthers) -> juce::var { panelOf (a)->showAsPopup ((bool) closeOthers); return {}; });
    addFunction ("closeAsPopup", [] (ApiClass* a) -> juce::var { panelOf (a)->closeAsPopup(); return {}; });
    addFunction ("setIsModalPopup", [] (ApiClass* a, juce::var m) -> juce::var { panelOf (a)->setIsModalPopup ((bool) m); return {}; });
    addFunction ("isVisibleAsPopup", [] (ApiClass* a) -> juce::var { return panelOf (a)->isShownAsPopup(); });
    addFunction ("addChildPanel", [] (ApiClass* a) -> juce::var { return juce::var (panelOf (a)->addChildPanel()); });
    addFunction ("removeFromParent", [] (ApiClass* a) -> juce::var { return panelOf (a)->removeFromParent(); });
    addFunction ("getChildPanelList", [] (ApiClass* a) -> juce::var { return panelOf (a)->getChildPanelList(); });
    addFunction ("setMouseCursor", [] (ApiClass* a, juce::var path, juce::var colour, juce::var hitPoint) -> juce::var
                 {
                     panelOf (a)->setMouseCursor (path, colour, hitPoint);
                     return {};
                 });
    addFunction ("getAnimationData", [] (ApiClass* a) -> juce::var { return panelOf (a)->getAnimationData(); });
    addFunction ("setAnimation", [] (ApiClass* a, juce::var d) -> juce::var { panelOf (a)->setAnimation (d.toString()); return {}; });
    addFunction ("setAnimationFrame", [] (ApiClass* a, juce::var f) -> juce::var { panelOf (a)->setAnimationFrame ((int) f); return {}; });
    addFunction ("getParentPanel", [] (ApiClass* a) -> juce::var
                 {
                     if (auto* parent = panelOf (a)->getParentPanel())
                         return juce::var (parent);

                     return juce::var::undefined();
                 });
}

Panel::~ScriptPanel()
{
    // removeFromParent clears parentPanel, so a panel that was taken out earlier is not reported a
    // second time here.
    if (auto* parent = parentPanel.get())
        parent->sendSubComponentChangeMessage (this, false);

    SuspendableTimer::stopTimer();

    // The preload listener's own destructor unregisters the panel.

    timerRoutine.clear();
    loadingRoutine.clear();
    mouseRoutine.clear();
    // The flag falls before the routine is released, so internalRepaint stops posting paint tasks
    // first.
    paintRoutineIsFunction.store (false);
    paintRoutine = juce::var();

    {
        const juce::ScopedLock sl (imageLock);
        loadedImages.clear();
    }

    // From here on weak pointers to the panel give null, and a paint task still waiting in the
    // queue returns without touching it.
    masterReference.clear();
}

juce::StringArray Panel::getOptionsFor (const juce::Identifier& id) const
{
    if (id == juce::Identifier ("allowCallbacks"))
        return getMouseCallbackLevelNames();

    return ScriptComponent::getOptionsFor (id);
}

void Panel::applyScriptObjectProperty (const juce::Identifier& id, const juce::var& value, juce::NotificationType notify)
{
    if (id == getPropertyId (visible))
    {
        // The old value is read first, so writing true over true starts no repaints. The new value
        // is stored before the repaint requests, because the paint they lead to tests the
        // visibility and must see it. The base class call below then applies the caller's choice
        // of notification.
        const bool wasVisible = (bool) getScriptObjectProperty (visible);
        setScriptObjectPropertyByIndex (visible, value, juce::dontSendNotification);

        if (wasVisible != (bool) value)
            repaintNestedPanels();
    }

    ScriptComponent::applyScriptObjectProperty (id, value, notify);

    // Comes after the base class has stored the value, so both sizes read here are current. The
    // animation's own lock keeps the resize apart from a frame change or a read of its data.
    if (id == getPropertyId (width) || id == getPropertyId (height))
    {
        if (auto a = getSharedAnimation())
        {
            const juce::ScopedLock sl (a->lock);
            a->animation->setSize ((int) getScriptObjectProperty (width), (int) getScriptObjectProperty (height));
        }
    }
}

void Panel::prepareForRecompile()
{
    // The three setters get an empty function, which drops the script's routines. For the loading
    // routine this also takes the panel off the sample manager's listener list.
    ScriptComponent::prepareForRecompile();
    setTimerCallback ({});
    setLoadingCallback ({});
    setMouseCallback ({});
    SuspendableTimer::stopTimer();
}

void Panel::resetForRecompile()
{
    if (auto* d = getDataObject().getDynamicObject())
        d->clear();

    SuspendableTimer::stopTimer();

    // The routine belongs to the interpreter that goes; the loaded images stay.
    paintRoutineIsFunction.store (false);
    paintRoutine = juce::var();
}

void Panel::resetToDefaultValue()
{
    // The default passes through float: 0.1 arrives as about 0.1000000015. The undo event below
    // narrows its values to float as well.
    setValue ((double) (float) getScriptObjectProperty (defaultValue));
    repaint();
}

bool Panel::isVisibleWithParents (bool checkParents) const
{
    if (! ScriptComponent::isVisibleWithParents (checkParents))
        return false;

    // A popup panel needs visible parents and an open popup. Until showAsPopup is called it counts
    // as hidden, and runPaintRoutine returns early for it.
    if ((bool) getScriptObjectProperty (isPopupPanel))
        return shownAsPopup;

    return true;
}

// ------------------------------------------------------------------------------- painting

void Panel::setPaintRoutine (const juce::var& f)
{
    // The routine is in place before the flag says so. A value that is no function is stored too,
    // but the flag is then false and internalRepaint posts nothing. While the content still allows
    // creation, no repaint is asked for.
    paintRoutine = f;
    paintRoutineIsFunction.store (OvraJavascriptEngine::isJavascriptFunction (f));

    if (getContent() != nullptr && ! getContent()->allowsCreation())
        repaint();
}

void Panel::repaint()
{
    using KSH = MainController::KillStateHandler;

    auto* mc = getMainControllerOfContent();

    if (mc == nullptr)
        return;

    // These three threads post the paint task themselves. Any other one, such as the audio thread,
    // just leaves the panel with the thread pool.
    switch (mc->getKillStateHandler().getCurrentThread())
    {
        case KSH::MessageThread:
        case KSH::SampleLoadingThread:
        case KSH::ScriptingThread:
            internalRepaint();
            break;

        default:
            // Nothing else on this thread: the scripting thread repaints the panel on its next pass.
            mc->getJavascriptThreadPool().addDeferredPaintJob (this);
            break;
    }
}

void Panel::internalRepaint()
{
    // Counts requests, also those that post no task because a fixed image is set or no routine
    // exists. paintRoutineCalls counts the actual runs, so the two numbers can differ.
    repaintRequests.fetch_add (1);

    // Tests the atomic flags and not the routine itself, since the caller may be on another thread
    // than the one that changes paintRoutine.
    if (fixedImage.load() || ! paintRoutineIsFunction.load())
        return;

    auto* mc = getMainControllerOfContent();
    auto* owner = getScriptProcessor() != nullptr ? getScriptProcessor()->getOwnerAsProcessor() : nullptr;

    if (mc != nullptr && owner != nullptr)
        mc->getJavascriptThreadPool().addPanelTask (owner, createPaintTask());
}

JavascriptThreadPool::Task::Function Panel::createPaintTask()
{
    // The task may start after the panel has gone. It therefore holds a weak pointer and looks the
    // panel up when it runs; a missing panel counts as success.
    WeakPtr weakPanel (this);

    return [weakPanel] (SuspendableProcessor*)
    {
        if (auto* panel = dynamic_cast<ScriptPanel*> (weakPanel.get()))
            return panel->runPaintRoutine();

        return juce::Result::ok();
    };
}

juce::Result Panel::runPaintRoutine()
{
    auto* content = getContent();

    // A paint that is skipped, here or at one of the tests below, returns ok and is not posted
    // again from here.
    if (content == nullptr || ! content->isInitialised())
        return juce::Result::ok();

    auto* jp = dynamic_cast<JavascriptProcessor*> (getScriptProcessor());
    auto* engine = jp != nullptr ? jp->getScriptEngine() : nullptr;

    if (engine == nullptr)
        return juce::Result::ok();

    const double resolution = content->usesHighResolutionForPanels() ? 2.0 : 1.0;
    // The scale stops at 2: high resolution and a global factor of 1.5 would give 3, so 2.0 is
    // used and a width of 100 counts as 200. In this method the scale serves the size test alone.
    const double scale = juce::jmin (2.0, resolution * (double) ScriptingApi::Engine::getGlobalScaleFactor (getMainControllerOfContent()));
    const auto scaled = [scale] (const juce::var& size)
    {
        const double v = (double) size * scale;
        // An infinite value or one that is no number has no defined integer conversion, so it
        // becomes 0 and stops the paint. Fractions are cut: a width of 1 at a scale of 0.5 also
        // gives 0.
        return std::isfinite (v) ? (juce::int64) v : (juce::int64) 0;
    };

    if (scaled (getScriptObjectProperty (width)) <= 0 || scaled (getScriptObjectProperty (height)) <= 0
        || ! isVisibleWithParents (true))
        return juce::Result::ok();

    // Tested again, because the script may have replaced or dropped the routine between the
    // posting of the task and its run.
    if (! OvraJavascriptEngine::isJavascriptFunction (paintRoutine))
        return juce::Result::ok();

    paintRoutineCalls.fetch_add (1);

    // The limit is the paint's own: the callers after it set theirs or keep the one they had.
    const auto previousLimit = engine->executionTimeLimit;

    // With keepExecutionTimeLimit set, the routine runs under the limit that is already in force.
    if (! engine->keepExecutionTimeLimit)
        engine->executionTimeLimit = paintRoutineTimeLimit;

    auto result = juce::Result::ok();
    // The local copy keeps the function alive during the call, even when the routine itself calls
    // setPaintRoutine and overwrites the member. The routine sees the panel as "this" and gets the
    // graphics object as its one argument.
    const juce::var routine (paintRoutine);
    const juce::var args[] = { juce::var (graphics.get()) };
    engine->callExternalFunction (routine, ScriptCallArguments (juce::var (this), args), &result);
    engine->executionTimeLimit = previousLimit;

    // What the routine recorded before an error is shown all the same.
    graphics->getDrawHandler().flush();

    // The error is reported to the processor and also returned to whoever runs the task.
    if (result.failed())
        jp->reportCallbackError (result);

    return result;
}

// ------------------------------------------------------------------------------- images

void Panel::loadImage (const juce::String& reference, const juce::String& prettyName)
{
    auto* mc = getMainControllerOfContent();

    if (mc == nullptr)
        return;

    if (mc->getKillStateHandler().getCurrentThread() == MainController::KillStateHandler::AudioThread)
    {
        reportScriptError ("loadImage reads files and is not allowed on the audio thread");
        return;
    }

    const PoolReference ref (mc, reference, PoolFileHandler::Images);
    // Held during the pool access as well, so two threads that load under the same new name cannot
    // both add an entry. getLoadedImage has to wait meanwhile.
    const juce::ScopedLock sl (imageLock);

    // A pretty name stands for one entry. Loading the same reference again changes nothing; a
    // different one, told apart by its hash code, takes over the entry's handle.
    for (auto& entry : loadedImages)
    {
        if (entry.prettyName != prettyName)
            continue;

        if (entry.handle.getReference().getHashCode() != ref.getHashCode())
            entry.handle = mc->getExpansionHandler().loadImageReference (ref, ImagePool::FindOrLoadWeak);

        return;
    }

    auto handle = mc->getExpansionHandler().loadImageReference (ref, ImagePool::FindOrLoadWeak);

    // A new name gets an entry only if data was found. After a failure the name stays unknown, and
    // getLoadedImage returns an empty image for it.
    if (handle.getData() != nullptr)
        loadedImages.push_back ({ std::move (handle), prettyName });
    else
        reportScriptError ("Image " + reference + " not found. ");
}

juce::Image Panel::getLoadedImage (const juce::String& name) const
{
    const juce::ScopedLock sl (imageLock);

    for (const auto& entry : loadedImages)
        if (entry.prettyName == name)
        {
            // Copying a juce::Image shares its pixels, so the result stays usable after the lock
            // is released and after the entry gets another handle.
            auto* image = entry.handle.getData();
            return image != nullptr ? *image : juce::Image();
        }

    return {};
}

int Panel::getNumLoadedImages() const
{
    const juce::ScopedLock sl (imageLock);
    return (int) loadedImages.size();
}

// Finds the part of an image that has the panel's proportions, for filmstrips. With an x offset of
// 0 the strip runs downwards: a panel of 50 by 50 and an image of 100 by 1000 give a part 100
// high, so a y offset of 300 yields { 0, 300, 100, 100 }, and 950 is pulled back to 900. With an x
// offset the same is done sideways. Two offsets, or a missing area, give a part without size; only
// the two offsets also give a message.
juce::Rectangle<int> Panel::getFixedImageArea (int w, int h, int imageWidth, int imageHeight, int xOffset, int yOffset,
                                               juce::String& errorMessage)
{
    errorMessage = {};

    if (xOffset != 0 && yOffset != 0)
    {
        errorMessage = "Can't offset both dimensions. Either x or y must be 0";
        return { 0, yOffset, 0, 0 };
    }

    // A panel or an image without an area has no part of the panel's aspect ratio.
    if (w <= 0 || h <= 0 || imageWidth <= 0 || imageHeight <= 0)
        return { 0, yOffset, 0, 0 };

    if (xOffset == 0)
    {
        // Multiplied in 64 bits, since a product such as 100000 * 30000 does not fit into an int.
        const auto stripHeight = (int) ((juce::int64) imageWidth * h / w);
        return { 0, juce::jmin (yOffset, imageHeight - stripHeight), imageWidth, stripHeight };
    }

    const auto stripWidth = (int) ((juce::int64) imageHeight * w / h);
    return { juce::jmin (xOffset, imageWidth - stripWidth), 0, stripWidth, imageHeight };
}

void Panel::setImage (const juce::String& name, int xOffset, int yOffset)
{
    // The fixed image takes the place of the paint routine. With these flags a later repaint ends
    // in internalRepaint, so no routine run replaces the list recorded below.
    paintRoutineIsFunction.store (false);
    paintRoutine = juce::var();
    fixedImage.store (true);

    const auto image = getLoadedImage (name);
    const int w = (int) getScriptObjectProperty (width);
    const int h = (int) getScriptObjectProperty (height);

    juce::String message;
    const auto area = getFixedImageArea (w, h, image.getWidth(), image.getHeight(), xOffset, yOffset, message);

    if (message.isNotEmpty())
        reportScriptError (message);

    auto& handler = graphics->getDrawHandler();
    // The new list holds this single action. It is flushed here because no run of a paint routine
    // follows that would do it.
    handler.clearCurrentList();
    handler.addDrawAction (new ScriptedDrawActions::drawImageWithin (image.getClippedImage (area), { 0, 0, w, h }, area));
    handler.flush();
}

// ------------------------------------------------------------------------------- mouse cursor

void Panel::setMouseCursor (const juce::var& pathIcon, const juce::var& colour, const juce::var& hitPoint)
{
    // A value without an object gives null here, just like an object of another type. Both are
    // reported, and the cursor stays as it was.
    auto* path = dynamic_cast<ScriptingObjects::PathObject*> (pathIcon.getObject());

    if (path == nullptr)
    {
        reportScriptError ("pathIcon is not a path");
        return;
    }

    // The path data is copied before the lock is taken and merely swapped inside it. The old path
    // ends up in newPath and is freed when the method returns.
    juce::Path newPath (path->getPath());
    const auto newColour = getColourFromVar (colour);
    juce::String message;

    {
        const juce::SpinLock::ScopedLockType sl (cursorLock);
        mouseCursor.path.swapWithPath (newPath);
        mouseCursor.colour = newColour;

        // Path and colour are already set at this point, so a refused hit point leaves the earlier
        // point beside the new path. [0.5, 0.5] is stored, [2, 0] is stored and reported, and a
        // point with a NaN is reported but not stored.
        if (! hitPoint.isArray() || hitPoint.size() != 2)
        {
            message = "hitPoint must be a [x, y] array";
        }
        else
        {
            const juce::Point<float> point ((float) (double) hitPoint[0], (float) (double) hitPoint[1]);

            // A point outside the area is kept as the script gave it; one that is no number is not.
            if (std::isfinite (point.x) && std::isfinite (point.y))
                mouseCursor.hitPoint = point;

            if (! juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f).contains (point))
                message = "hitPoint must be within [0, 0, 1, 1] area";
        }
    }

    // Reported outside the lock: the console takes locks of its own.
    if (message.isNotEmpty())
        reportScriptError (message);
}

Panel::MouseCursorInfo Panel::getMouseCursor() const
{
    // Hands out a copy, so the caller gets a path, colour and hit point that belong together while
    // the script may set new ones.
    const juce::SpinLock::ScopedLockType sl (cursorLock);
    return mouseCursor;
}

// ------------------------------------------------------------------------------- routines

void Panel::setTimerCallback (const juce::var& f)
{
    // The holder is replaced as a whole, so the "this" object and the reference count have to be
    // set again after each assignment.
    timerRoutine = WeakCallbackHolder (getScriptProcessor(), f, 0);
    timerRoutine.setThisObject (this);
    timerRoutine.incRefCount();
}

void Panel::setMouseCallback (const juce::var& f)
{
    mouseRoutine = WeakCallbackHolder (getScriptProcessor(), f, 1);
    mouseRoutine.setThisObject (this);
    mouseRoutine.incRefCount();
    mouseRoutine.setHighPriority();
}

void Panel::setLoadingCallback (const juce::var& f)
{
    auto* p = dynamic_cast<ProcessorWithScriptingContent*> (getScriptProcessor());

    if (OvraJavascriptEngine::isJavascriptFunction (f) && p != nullptr)
    {
        // The flag keeps the panel from being registered twice when the script sets one function
        // after another. Passing something that is no function unregisters it below.
        if (! registeredAsPreloadListener)
        {
            sampleManagerOf (p).addPreloadListener (this);
            registeredAsPreloadListener = true;
        }

        loadingRoutine = WeakCallbackHolder (getScriptProcessor(), f, 1);
        loadingRoutine.setThisObject (this);
        loadingRoutine.incRefCount();
        loadingRoutine.setHighPriority();
        return;
    }

    if (registeredAsPreloadListener && p != nullptr)
        sampleManagerOf (p).removePreloadListener (this);

    registeredAsPreloadListener = false;
    loadingRoutine = WeakCallbackHolder (getScriptProcessor(), juce::var::undefined(), 1);
}

void Panel::timerCallback()
{
    // A tick without a function or an engine is dropped, so the timer may run on after its routine
    // was emptied.
    if (timerRoutine.hasFunction() && timerRoutine.hasEngine())
        timerRoutine.call (nullptr, 0);
}

void Panel::mouseCallback (const juce::var& mouseInformation)
{
    // Events that arrive before the content is initialised are dropped, not kept for later.
    if (getContent() == nullptr || ! getContent()->isInitialised())
        return;

    if (mouseRoutine.hasFunction() && mouseRoutine.hasEngine())
        mouseRoutine.call (&mouseInformation, 1);
}

void Panel::preloadStateChanged (bool isPreloading)
{
    if (loadingRoutine.hasFunction() && loadingRoutine.hasEngine())
    {
        const juce::var arg (isPreloading);
        loadingRoutine.call (&arg, 1);
    }
}

// ------------------------------------------------------------------------------- children, popups

Panel* Panel::addChildPanel()
{
    auto* child = new ScriptPanel (this);
    // The child is in the list before the listeners hear of it, so one that asks for the nested
    // panels already finds it. The list keeps the child; the caller must not delete the returned
    // pointer.
    childPanels.add (child);
    sendSubComponentChangeMessage (child, true);
    return child;
}

bool Panel::removeFromParent()
{
    auto* parent = parentPanel.get();

    // A panel without a parent gives false, and so does a second call, because the first one
    // clears parentPanel.
    if (parent == nullptr || ! parent->childPanels.contains (this))
        return false;

    // The parent's list may hold the last reference, in which case removeObject would delete this
    // panel in the middle of the method. keepAlive puts that off until the return.
    PanelPtr keepAlive (this);
    parent->sendSubComponentChangeMessage (this, false);
    parent->childPanels.removeObject (this);
    parentPanel = nullptr;
    return true;
}

void Panel::collectNestedPanels (juce::Array<ScriptPanel*>& list)
{
    // The content's panels whose node is this panel's or lies below it, in list order.
    const auto ownNode = getPropertyTree();

    // Child panels have an empty name and skip this search. For a named panel, each panel of the
    // content is followed from its own node up to the root until this panel's node turns up. With
    // B inside A and C inside B, a call on A finds all three, a call on B finds B and C.
    if (getContent() != nullptr && ownNode.isValid() && getName().isValid())
    {
        for (int i = 0; i < getContent()->getNumComponents(); ++i)
        {
            auto* panel = dynamic_cast<ScriptPanel*> (getContent()->getComponent (i));

            if (panel == nullptr)
                continue;

            for (auto node = panel->getPropertyTree(); node.isValid(); node = node.getParent())
                if (node == ownNode)
                {
                    list.addIfNotAlreadyThere (panel);
                    break;
                }
        }
    }

    // Adds a panel that the search did not meet. A listed panel has already matched its own node
    // and is not added twice.
    list.addIfNotAlreadyThere (this);

    // Child panels are not listed by the content; they follow their parent, depth first.
    for (auto* child : childPanels)
        child->collectNestedPanels (list);
}

juce::Array<juce::var> Panel::getChildPanelList()
{
    // The result includes the panel itself, so a panel with nothing nested in it gives a list of
    // one.
    juce::Array<ScriptPanel*> panels;
    collectNestedPanels (panels);

    juce::Array<juce::var> result;

    for (auto* p : panels)
        result.add (juce::var (p));

    return result;
}

void Panel::repaintNestedPanels()
{
    juce::Array<ScriptPanel*> panels;
    collectNestedPanels (panels);

    // Hidden panels are asked as well; runPaintRoutine tests the visibility of each when its task
    // runs.
    for (auto* p : panels)
        p->repaint();
}

void Panel::showAsPopup (bool closeOthers)
{
    // Set before the repaint requests, since isVisibleWithParents answers by this flag and the
    // paints would otherwise be skipped.
    shownAsPopup = true;

    if (getContent() != nullptr)
        getContent()->addPanelPopup (this, closeOthers);

    repaintNestedPanels();
    requestUpdate();
}

void Panel::closeAsPopup()
{
    shownAsPopup = false;
    repaintNestedPanels();
    requestUpdate();
}

// Reads [x, y, width, height] and cuts fractions: [10.7, 5, 100, 50] gives an x of 10. The message
// is emptied first, so an empty message means success and tells a valid empty rectangle from a
// failed one.
juce::Rectangle<int> Panel::readIntRectangle (const juce::var& v, juce::String& errorMessage)
{
    errorMessage = {};

    if (! v.isArray())
    {
        errorMessage = "Rectangle data is not an array";
        return {};
    }

    if (v.size() != 4)
    {
        errorMessage = "Rectangle array needs 4 elements";
        return {};
    }

    return { (int) v[0], (int) v[1], (int) v[2], (int) v[3] };
}

void Panel::setPopupData (const juce::var& data, const juce::var& position)
{
    // The data and the bounds are written before the error is raised: a bad position leaves the
    // new data with empty bounds. The message is thrown as a string, which the caller has to
    // catch.
    popupData = data;

    juce::String message;
    popupBounds = readIntRectangle (position, message);

    if (message.isNotEmpty())
        throw message;
}

void Panel::setValueWithUndo (const juce::var& oldValue, const juce::var& newValue)
{
    auto* owner = getContent() != nullptr ? getContent()->getOwnerProcessor() : nullptr;
    auto* mc = owner != nullptr ? owner->getMainController() : nullptr;

    if (mc == nullptr)
        return;

    const int index = getContent()->getComponentIndex (getName());
    const MainController::ScopedControlUndo undo (mc);
    // The event takes the new value before the old one, the reverse of this method's parameters.
    // It names the component by processor and index, not by pointer, and the undo manager owns it
    // from here on.
    undo.undoManager->perform (new UndoableControlEvent (owner, index, (float) newValue, (float) oldValue));
}

juce::StringArray Panel::getPopupMenuItems() const
{
    juce::StringArray items;
    items.addLines (getScriptObjectProperty (popupMenuItems).toString());

    // Runs backwards, because a removal moves the later entries down. "One", "", "  ", "Two"
    // becomes "One", "Two", so an item's position counts only the lines that stay.
    for (int i = items.size(); --i >= 0;)
        if (items[i].trim().isEmpty())
            items.remove (i);

    return items;
}

// ------------------------------------------------------------------------------- animation

void Panel::addAnimationListener (AnimationListener* l)
{
    const juce::ScopedLock sl (animationListenerLock);

    // Adding a listener again changes nothing, so it is told once for each change.
    for (auto& w : animationListeners)
        if (w.get() == l)
            return;

    animationListeners.add (l);
}

void Panel::removeAnimationListener (AnimationListener* l)
{
    const juce::ScopedLock sl (animationListenerLock);

    for (int i = animationListeners.size(); --i >= 0;)
        if (animationListeners.getReference (i).get() == l)
            animationListeners.remove (i);
}

SharedAnimation::Ptr Panel::getSharedAnimation() const
{
    // The lock covers the copying of the pointer alone. The copy keeps the animation alive for the
    // caller, even when setAnimation puts another in its place; work on its content also needs the
    // animation's own lock.
    const juce::SpinLock::ScopedLockType sl (animationSwapLock);
    return animation;
}

RLottieAnimation* Panel::getAnimation() const
{
    // The raw pointer holds no reference. It is good only as long as the panel or another holder
    // keeps this animation.
    const auto a = getSharedAnimation();
    return a != nullptr ? a->animation.get() : nullptr;
}

void Panel::setAnimation (const juce::String& data)
{
    // Stays empty when there is no JSON text, and the swap below then takes the current animation
    // away.
    SharedAnimation::Ptr next;

    // The compact form the Lottie development panel renders pastes in as it is: it is expanded
    // here. Data that claims to be that form but does not expand leaves the animation shown.
    juce::String json;

    if (const auto r = decodeBase64ZstdString (data, json); r.failed())
    {
        reportScriptError ("setAnimation: the compressed animation data can't be read (" + r.getErrorMessage() + ")");
        return;
    }

    // Made whole before it is published: the component may draw it from the moment it can see it.
    if (json.isNotEmpty())
    {
        auto a = std::make_unique<RLottieAnimation> (&OvraRLottieManager::getShared(), json);
        a->setScaleFactor (2.0f);
        a->setSize ((int) getScriptObjectProperty (width), (int) getScriptObjectProperty (height));
        a->setFrame (0);
        next = std::make_shared<SharedAnimation> (std::move (a));
    }

    {
        // Afterwards "next" holds the old animation. Only pointers change places under the spin
        // lock; letting go of the old one waits until the lock is released.
        const juce::SpinLock::ScopedLockType sl (animationSwapLock);
        std::swap (animation, next);
    }

    // The old one: deleted here only when no component holds it any more.
    next.reset();

    // A removal refreshes and repaints nothing here, but the listeners below are told all the
    // same.
    if (getSharedAnimation() != nullptr)
    {
        updateAnimationData();
        repaint();
    }

    // Held through the calls: a listener that goes on the message thread waits until it was told.
    const juce::ScopedLock sl (animationListenerLock);

    for (auto& w : animationListeners)
        if (auto* l = w.get())
            l->animationChanged();
}

void Panel::setAnimationFrame (int frame)
{
    // The local pointer keeps the animation alive to the end of the method, even when another
    // thread swaps it out meanwhile.
    const auto a = getSharedAnimation();

    if (a == nullptr)
        return;

    {
        const juce::ScopedLock sl (a->lock);
        a->animation->setFrame (frame);
    }

    // Follows the frame change, so a script that kept the data object reads the new frame from it.
    updateAnimationData();
    repaint();
}

juce::var Panel::getAnimationData()
{
    updateAnimationData();
    return animationData;
}

void Panel::updateAnimationData()
{
    // The object is made once and then updated, so a script that stored the result of
    // getAnimationData sees later changes too.
    auto* object = animationData.getDynamicObject();

    if (object == nullptr)
    {
        object = new juce::DynamicObject();
        animationData = juce::var (object);
    }

    const auto a = getSharedAnimation();
    bool active = false;
    int currentFrame = 0, numFrames = 0;
    double frameRate = 0.0;

    if (a != nullptr)
    {
        // The four values are copied under one lock, so they describe the same moment. The script
        // object is written after the lock is released.
        const juce::ScopedLock sl (a->lock);
        active = a->animation->isValid();
        currentFrame = a->animation->getCurrentFrame();
        numFrames = a->animation->getNumFrames();
        frameRate = a->animation->getFrameRate();
    }

    // False both without an animation and for one that is not valid; the latter still reports its
    // own frame values below.
    object->setProperty ("active", active);

    if (a != nullptr)
    {
        object->setProperty ("currentFrame", currentFrame);
        object->setProperty ("numFrames", numFrames);
        object->setProperty ("frameRate", frameRate);
    }
    else
    {
        object->setProperty ("currentFrame", 0);
        object->setProperty ("numFrames", 0);
        object->setProperty ("frameRate", 0);
    }
}

// ------------------------------------------------------------------------------- cycle check

void Panel::prepareCycleCheck() {}

bool Panel::checkReferences (CycleCheckData& data, const juce::Identifier&)
{
    // For a panel named "Knob" the paths are "Knob.data" and "Knob.popupData". A failed check of
    // the first ends the method before the second is looked at.
    const auto prefix = getName().toString() + ".";

    if (! data.check (getDataObject(), juce::Identifier (prefix + "data")))
        return false;

    return data.check (popupData, juce::Identifier (prefix + "popupData"));
}
} // namespace ovra
