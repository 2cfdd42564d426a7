/*
 * Opens a Lottie player library at run time, resolves its C functions and drives them to paint
 * animation frames into JUCE images. getRLottieManager hands out the process-wide manager, whose
 * init has by then left either five function pointers or an error text. An RLottieAnimation made
 * from it turns JSON into a player handle; setSize and setScaleFactor decide the canvas, setFrame
 * picks a frame and render draws it. The animation holds its manager weakly and asks it for the
 * destroy function at the end.
 */
#include "ui/lottie/RLottieManager.h"

#include "vq_core/main/MainController.h"

#include <cmath>
#include <limits>

namespace ovra
{
RLottieManager::RLottieManager() = default;

RLottieManager::~RLottieManager()
{
    library.reset();
    // Weak references to this manager read null from here on, which is how ~RLottieAnimation
    // learns that destroy can no longer be called.
    masterReference.clear();
}

juce::String RLottieManager::setErrorAndUnload (const juce::String& message)
{
    library.reset();
    fromData = nullptr;
    destroy = nullptr;
    render = nullptr;
    frameRate = nullptr;
    totalFrames = nullptr;
    errorText = message;
    return errorText;
}

juce::String RLottieManager::init()
{
    errorText = {};

    // A failed attempt leaves library null, so calling again retries from the start; after a
    // success a repeated call opens nothing.
    if (library != nullptr)
        return {};

    const auto file = getPlayerFolder().getChildFile (getPlayerFileName());

    if (getPlayerFolder() == juce::File() || ! file.existsAsFile())
        return setErrorAndUnload ("The file " + file.getFullPathName() + " can't be found.");

    library = std::make_unique<juce::DynamicLibrary>();

    if (! library->open (file.getFullPathName()))
        return setErrorAndUnload ("The file exists, but the rLottie library can't be loaded correctly");

    const auto missing = [] (const juce::String& what)
    { return "The " + what + " function can't be found. Make sure you've build the library sucessfully."; };

    // Each lookup stores its pointer before the test. A later failure clears those already stored,
    // so after init fromData alone tells whether all five are there.
    if ((fromData = (FromDataFunction) library->getFunction ("lottie_animation_from_data")) == nullptr)
        return setErrorAndUnload (missing ("init"));

    if ((destroy = (DestroyFunction) library->getFunction ("lottie_animation_destroy")) == nullptr)
        return setErrorAndUnload (missing ("destroy"));

    if ((render = (RenderFunction) library->getFunction ("lottie_animation_render")) == nullptr)
        return setErrorAndUnload (missing ("render"));

    if ((frameRate = (FrameRateFunction) library->getFunction ("lottie_animation_get_framerate")) == nullptr)
        return setErrorAndUnload (missing ("framerate"));

    if ((totalFrames = (TotalFramesFunction) library->getFunction ("lottie_animation_get_totalframe")) == nullptr)
        return setErrorAndUnload (missing ("numFrames"));

    return {};
}

juce::File OvraRLottieManager::getPlayerFolder() const
{
    // The multiarch folder first, where Debian puts its libraries.
    for (const char* path : { "/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib64", "/usr/lib" })
    {
        const juce::File folder (path);

        if (folder.getChildFile (getPlayerFileName()).existsAsFile())
            return folder;
    }

    // No folder holds the library: init then fails its file test and can still name a full path,
    // /usr/lib/librlottie.so.0-1.
    return juce::File ("/usr/lib");
}

RLottieManager& OvraRLottieManager::getShared()
{
    static OvraRLottieManager manager;
    // The static initialiser runs init once per process. Its result is dropped because
    // getErrorText keeps it, and a failure is not retried here.
    static const bool initialised = [] { manager.init(); return true; }();
    juce::ignoreUnused (initialised);
    return manager;
}

//==============================================================================
RLottieAnimation::RLottieAnimation (RLottieManager* m, const juce::String& data) : manager (m)
{
    if (m == nullptr)
        return;

    renderFunction = m->render;

    if (m->fromData != nullptr && data.isNotEmpty())
    {
        // The player caches animations by key: the text's own hash (31 x hash + code point).
        const auto key = juce::String (data.hashCode());
        handle = m->fromData (data.toRawUTF8(), key.toRawUTF8(), "D:\\");
    }

    if (handle != nullptr)
    {
        const auto frames = m->totalFrames != nullptr ? m->totalFrames (handle) : (size_t) 0;
        // Clamped while still size_t, since a count above the int range could turn negative in the
        // cast.
        numFrames = (int) juce::jmin (frames, (size_t) std::numeric_limits<int>::max());

        const auto rate = m->frameRate != nullptr ? m->frameRate (handle) : 0.0;
        frameRate = std::isfinite (rate) && rate > 0.0 ? rate : 0.0;
    }
}

RLottieAnimation::~RLottieAnimation()
{
    if (auto* m = manager.get(); m != nullptr && handle != nullptr && m->destroy != nullptr)
        m->destroy (handle);

    handle = nullptr;
    canvas = {};
    masterReference.clear();
}

void RLottieAnimation::setSize (int w, int h)
{
    // Kept even when no canvas results, because setScaleFactor passes them back in here.
    width = w;
    height = h;

    // Sizes come from scripts: a canvas beyond maxCanvasSide pixels a side is not made at all.
    const auto pixels = [this] (int logical)
    {
        // Worked in double and range-checked before the cast, so no product overflows an int: 100
        // at scale 1.5 gives 150, while 10000 at 2.0 gives 20000, above the limit, and so 0.
        const auto p = std::round ((double) logical * (double) scaleFactor);
        return p > 0.0 && p <= (double) maxCanvasSide ? (int) p : 0;
    };

    const int pw = pixels (w);
    const int ph = pixels (h);

    if (pw != canvas.getWidth() || ph != canvas.getHeight())
    {
        canvas = pw > 0 && ph > 0 ? juce::Image (juce::Image::ARGB, pw, ph, true) : juce::Image();
        // A new canvas is blank; -1 matches no frame, so the next render fills it even if the
        // frame has not changed.
        lastRenderedFrame = -1;
    }
}

void RLottieAnimation::setScaleFactor (float f)
{
    // Zero, negative and non-finite factors would divide the drawing by nothing.
    if (! std::isfinite (f) || f <= 0.0f)
        return;

    if (f != scaleFactor)
    {
        scaleFactor = f;
        setSize (width, height);
    }
}

void RLottieAnimation::setFrame (int frame) { currentFrame = juce::jlimit (0, juce::jmax (0, numFrames), frame); }

void RLottieAnimation::render (juce::Graphics& g)
{
    if (renderFunction != nullptr && handle != nullptr && canvas.isValid()
        && juce::isPositiveAndNotGreaterThan (currentFrame, numFrames) && currentFrame != lastRenderedFrame)
    {
        // Lives only in this block, so the pixel access ends before the canvas is drawn below.
        juce::Image::BitmapData bd (canvas, juce::Image::BitmapData::writeOnly);
        renderFunction (handle, (size_t) currentFrame, reinterpret_cast<uint32_t*> (bd.data), (size_t) canvas.getWidth(),
                        (size_t) canvas.getHeight(), (size_t) canvas.getWidth() * 4);
        lastRenderedFrame = currentFrame;
    }

    if (! canvas.isValid() || g.getClipBounds().isEmpty())
        return;

    // Undoes the scale: a canvas 150 pixels wide at 1.5 covers 100 logical units.
    g.drawImageTransformed (canvas, juce::AffineTransform::scale (1.0f / scaleFactor));
}

//==============================================================================
juce::WeakReference<RLottieManager> getRLottieManager (MainController& mc)
{
    // The controllers that have posted the player's error already; gone ones drop out.
    static juce::Array<juce::WeakReference<MainController>> posted;

    // Backwards, so that removing an entry does not shift one still to be visited.
    for (int i = posted.size(); --i >= 0;)
        if (posted.getReference (i).get() == nullptr)
            posted.remove (i);

    auto& manager = OvraRLottieManager::getShared();

    if (! posted.contains (&mc))
    {
        // Listed whether or not there is an error, so later calls for this controller skip the
        // check.
        posted.add (&mc);

        if (const auto error = manager.getErrorText(); error.isNotEmpty())
            mc.sendOverlayMessage (11, error);
    }

    return &manager;
}
} // namespace ovra
