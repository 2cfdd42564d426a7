#include "ui/lottie/RLottieManager.h"

namespace ovra
{
RLottieManager::RLottieManager() = default;

RLottieManager::~RLottieManager()
{
    library.reset();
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

    return juce::File ("/usr/lib");
}

RLottieManager& OvraRLottieManager::getShared()
{
    static OvraRLottieManager manager;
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
        const auto key = juce::String (data.hashCode());
        handle = m->fromData (data.toRawUTF8(), key.toRawUTF8(), "");
    }

    if (handle != nullptr)
    {
        numFrames = m->totalFrames != nullptr ? (int) m->totalFrames (handle) : 0;
        frameRate = m->frameRate != nullptr ? m->frameRate (handle) : 0.0;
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
    width = w;
    height = h;

    const int pw = juce::roundToInt ((float) w * scaleFactor);
    const int ph = juce::roundToInt ((float) h * scaleFactor);

    if (pw != canvas.getWidth() || ph != canvas.getHeight())
    {
        canvas = pw > 0 && ph > 0 ? juce::Image (juce::Image::ARGB, pw, ph, true) : juce::Image();
        lastRenderedFrame = -1;
    }
}

void RLottieAnimation::setScaleFactor (float f)
{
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
        juce::Image::BitmapData bd (canvas, juce::Image::BitmapData::writeOnly);
        renderFunction (handle, (size_t) currentFrame, reinterpret_cast<uint32_t*> (bd.data), (size_t) canvas.getWidth(),
                        (size_t) canvas.getHeight(), (size_t) canvas.getWidth() * 4);
        lastRenderedFrame = currentFrame;
    }

    if (! canvas.isValid() || g.getClipBounds().isEmpty())
        return;

    g.drawImageTransformed (canvas, juce::AffineTransform::scale (1.0f / scaleFactor));
}
} // namespace ovra
