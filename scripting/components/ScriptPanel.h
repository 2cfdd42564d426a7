#pragma once

#include "pools/SharedPool.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/graphics/GraphicsObject.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "scripting/processors/WeakCallbackHolder.h"
#include "scripting/components/controls/SharedAnimation.h"
#include "ui/lottie/RLottieManager.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/notification/updaters/SuspendableTimer.h"

namespace ovra
{
/** A surface the script draws on ("ScriptPanel"). Besides drawing (the interface side's) it calls
    script functions on its own timer, on mouse events and when sample preloading starts or ends,
    each through a callback holder, so nothing of the script runs on the thread that noticed the
    event. It carries a `data` object of the script's own, child panels, and can be shown as a
    popup. */
class ScriptingApi::Content::ScriptPanel : public ScriptComponent,
                                           public SuspendableTimer,
                                           public OvraJavascriptEngine::CyclicReferenceCheckBase,
                                           public MainController::SampleManager::PreloadListener
{
public:
    enum PanelProperties
    {
        borderSize = numBaseProperties,
        borderRadius,
        opaque,
        allowDragging,
        allowCallbacks,
        popupMenuItems,
        popupOnRightClick,
        popupMenuAlign,
        selectedPopupIndex,
        stepSize,
        enableMidiLearn,
        holdIsRightClick,
        isPopupPanel
    };

    using PanelPtr = juce::ReferenceCountedObjectPtr<ScriptPanel>;

    ScriptPanel (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);

    /** A child panel of the parent's processor, without a name of its own. */
    explicit ScriptPanel (ScriptPanel* parent);

    ~ScriptPanel() override;

    juce::Identifier getObjectName() const override { return "ScriptPanel"; }
    bool canBeHostParameter() const override { return true; }
    juce::StringArray getOptionsFor (const juce::Identifier& id) const override;
    void applyScriptObjectProperty (const juce::Identifier& id, const juce::var& value, juce::NotificationType notify) override;
    void prepareForRecompile() override;
    void resetForRecompile() override;
    void resetToDefaultValue() override;
    bool isVisibleWithParents (bool checkParents) const override;
    ScriptCreatedComponentWrapper* createComponentWrapper (ScriptContentComponent* contentComponent, int index) override;

    // --------------------------------------------------------------------------- painting

    /** The seconds a paint routine may run (unless its interpreter keeps its own limit). */
    static constexpr double paintRoutineTimeLimit = 0.2;

    /** The paint routine becomes f (any value; only a script function is ever called). Outside
        the interface script's onInit a repaint follows. */
    void setPaintRoutine (const juce::var& f);

    /** Asks for a paint. Any thread: the audio thread and threads of no known kind only put a
        weak reference into the scripting thread pool's repaint queue (lock-free; the scripting
        thread repaints it on its next pass); the message, sample-loading and scripting threads
        hand a paint task to the pool (see JavascriptThreadPool::addPanelTask). Nothing happens
        while the panel shows a fixed image or has no paint routine. */
    void repaint();

    /** What a paint task runs (script lock held): calls the paint routine with the Graphics
        object and publishes what it recorded, even when it failed. Nothing is drawn before the
        content's onInit finished, without an interpreter, when the panel is hidden or its scaled
        width or height is not above 0. The routine runs under paintRoutineTimeLimit; its error
        (a time-out too) is the result, and goes to the console. */
    juce::Result runPaintRoutine();

    /** The paint task of the panel: a regular task whose body holds the panel weakly. */
    JavascriptThreadPool::Task::Function createPaintTask();

    /** Repaints handled off the audio thread (a request deferred from the audio thread counts
        once the scripting thread takes it), and runs of the paint routine. Any thread. */
    int getNumRepaintRequests() const noexcept { return repaintRequests.load(); }
    int getNumPaintRoutineCalls() const noexcept { return paintRoutineCalls.load(); }

    bool hasPaintRoutine() const noexcept { return paintRoutineIsFunction.load(); }
    bool usesFixedImage() const noexcept { return fixedImage.load(); }

    /** The one Graphics object the panel passes to every run of its paint routine, made with the
        panel as its owner for the panel's whole life. */
    ScriptingObjects::GraphicsObject* getGraphics() const noexcept { return graphics.get(); }
    DrawActions::Handler& getDrawActionHandler() noexcept { return graphics->getDrawHandler(); }

    // --------------------------------------------------------------------------- images

    /** Loads the image of an image-pool reference (through the expansion handler, so that an
        expansion's reference is served by its own pool) under a pretty name. A name loaded
        before keeps its entry: another reference replaces the entry's image (even by none), the
        same one changes nothing. A new name whose image is not found adds nothing and reports
        "Image <reference> not found. ". Refused on the audio thread, which never reads files. */
    void loadImage (const juce::String& reference, const juce::String& prettyName);

    /** The image of the first entry loaded under the name; a null image when there is none or
        its handle holds no image. */
    juce::Image getLoadedImage (const juce::String& name) const;
    int getNumLoadedImages() const;

    /** Shows a part of a loaded image for good instead of the paint routine: a strip with the
        panel's aspect ratio at the offset along one axis (clamped only at its upper end). Both
        offsets not 0 (or a panel or image with no area) give an empty part. */
    void setImage (const juce::String& name, int xOffset, int yOffset);

    /** The part setImage takes of a w x h panel's image of W x H (see there). An empty message
        when both offsets were acceptable. */
    static juce::Rectangle<int> getFixedImageArea (int panelWidth, int panelHeight, int imageWidth, int imageHeight,
                                                   int xOffset, int yOffset, juce::String& errorMessage);

    // --------------------------------------------------------------------------- mouse cursor

    /** What the widget makes its mouse cursor from. */
    struct MouseCursorInfo
    {
        juce::Path path;
        juce::Colour colour { 0xFFFFFFFF };
        juce::Point<float> hitPoint;
    };

    /** Stores a copy of a script Path, the colour and a hit point [x, y] within [0, 1). Misuse is
        reported and keeps what was stored: no path stores nothing, a bad hit point keeps the old
        point (a point outside the area is stored all the same). */
    void setMouseCursor (const juce::var& pathIcon, const juce::var& colour, const juce::var& hitPoint);

    /** A copy, any thread. */
    MouseCursorInfo getMouseCursor() const;

    // --------------------------------------------------------------------------- routines

    void setTimerCallback (const juce::var& f);
    void setMouseCallback (const juce::var& f);

    /** A script function registers the panel as preload listener; anything else unregisters it. */
    void setLoadingCallback (const juce::var& f);

    /** The timer's tick (message thread): queues the timer routine as a regular task. */
    void timerCallback() override;

    /** From the widget's mouse listener (message thread): queues the mouse routine as an urgent
        task, unless the interface script has not finished onInit. */
    void mouseCallback (const juce::var& mouseInformation);

    void preloadStateChanged (bool isPreloading) override;

    bool isPreloadListener() const noexcept { return registeredAsPreloadListener; }
    const WeakCallbackHolder& getTimerRoutine() const noexcept { return timerRoutine; }
    const WeakCallbackHolder& getMouseRoutine() const noexcept { return mouseRoutine; }
    const WeakCallbackHolder& getLoadingRoutine() const noexcept { return loadingRoutine; }

    // --------------------------------------------------------------------------- children, popups

    ScriptPanel* addChildPanel();

    /** Detaches the panel from its parent; false when it has none or is not in its list. */
    bool removeFromParent();

    /** The panel and every panel nested below it, in the content's list order, then the child
        panels that the content does not list, depth first. */
    juce::Array<juce::var> getChildPanelList();

    ScriptPanel* getParentPanel() const { return parentPanel.get(); }
    int getNumChildPanels() const noexcept { return childPanels.size(); }
    ScriptPanel* getChildPanel (int index) const noexcept { return childPanels[index].get(); }

    void showAsPopup (bool closeOthers);
    void closeAsPopup();
    bool isShownAsPopup() const noexcept { return shownAsPopup; }
    void setIsModalPopup (bool shouldBeModal) noexcept { modalPopup = shouldBeModal; }
    bool isModalPopup() const noexcept { return modalPopup; }

    /** Stores both, then throws the rectangle's message when the position is no [x, y, w, h]. */
    void setPopupData (const juce::var& data, const juce::var& position);
    juce::var getPopupData() const { return popupData; }
    juce::Rectangle<int> getPopupBounds() const noexcept { return popupBounds; }

    void setDraggingBounds (const juce::var& area) { draggingBounds = area; }
    juce::var getDraggingBounds() const { return draggingBounds; }

    /** Through the main controller's undo manager, as the processor's attribute of this panel. */
    void setValueWithUndo (const juce::var& oldValue, const juce::var& newValue);

    /** The popup-menu items: one per line, blank lines dropped. */
    juce::StringArray getPopupMenuItems() const;

    juce::var getDataObject() const { return getConstantValue (0); }

    // --------------------------------------------------------------------------- animation

    /** Told when the panel's animation was set or removed (the widget then draws it or not). */
    class AnimationListener
    {
    public:
        virtual ~AnimationListener() { masterReference.clear(); }
        virtual void animationChanged() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (AnimationListener)
    };

    void addAnimationListener (AnimationListener* l);
    void removeAnimationListener (AnimationListener* l);

    /** Non-empty data replaces the animation (made at twice the panel's size), empty data removes
        it. The data is the JSON or its compact form (decodeBase64ZstdString); compact data that
        does not expand is refused with a script error and the animation stays. */
    void setAnimation (const juce::String& data);

    /** Limited to 0 .. the number of frames; nothing without an animation. */
    void setAnimationFrame (int frame);

    /** Rebuilt in place: "active", "currentFrame", "numFrames", "frameRate". */
    juce::var getAnimationData();

    /** The current animation with its lock (null without one); the caller's copy keeps it alive
        when the script replaces it. Any thread. */
    SharedAnimation::Ptr getSharedAnimation() const;

    /** The current animation; for the thread that sets it (and tests). */
    RLottieAnimation* getAnimation() const;

    // --------------------------------------------------------------------------- cycle check

    void prepareCycleCheck() override;
    bool checkReferences (CycleCheckData& data, const juce::Identifier& name) override;

    /** Reads [x, y, w, h]; the message when it is none ("" when it is). */
    static juce::Rectangle<int> readIntRectangle (const juce::var& v, juce::String& errorMessage);

private:
    void setUpPanel();
    void repaintNestedPanels();
    void collectNestedPanels (juce::Array<ScriptPanel*>& list);

    void updateAnimationData();

    void internalRepaint();

    std::atomic<int> repaintRequests { 0 };
    std::atomic<int> paintRoutineCalls { 0 };

    mutable juce::SpinLock cursorLock;
    MouseCursorInfo mouseCursor;

    // Set under the script lock; read by repaints on any thread.
    std::atomic<bool> fixedImage { false };
    std::atomic<bool> paintRoutineIsFunction { false };

    ScriptingObjects::GraphicsObject::Ptr graphics;
    juce::var paintRoutine;

    struct LoadedImage
    {
        ImagePool::Handle handle;
        juce::String prettyName;
    };

    mutable juce::CriticalSection imageLock;
    std::vector<LoadedImage> loadedImages;

    // Published under the spin lock; the frame and size of the one published change under its own.
    mutable juce::SpinLock animationSwapLock;
    SharedAnimation::Ptr animation;
    juce::var animationData;
    juce::CriticalSection animationListenerLock; // the widgets come and go on the message thread
    juce::Array<juce::WeakReference<AnimationListener>> animationListeners;

    bool shownAsPopup = false;
    bool modalPopup = false;
    juce::var popupData;
    juce::Rectangle<int> popupBounds;
    juce::var draggingBounds;

    WeakCallbackHolder timerRoutine;
    WeakCallbackHolder loadingRoutine;
    WeakCallbackHolder mouseRoutine;
    bool registeredAsPreloadListener = false;

    juce::WeakReference<ScriptPanel> parentPanel;
    juce::ReferenceCountedArray<ScriptPanel> childPanels;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptPanel)
};
} // namespace ovra
