#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>

namespace ovra
{
class MainController;

/** The Lottie player: a library opened at run time, of which five plain functions are used. Without
    it (or with one that lacks a function) the manager holds no functions and an error text, and
    animations made from it stay empty. Message thread, or the thread that runs a script. */
class RLottieManager
{
public:
    using FromDataFunction = void* (*) (const char* json, const char* key, const char* resourcePath);
    using DestroyFunction = void (*) (void* animation);
    using RenderFunction = void (*) (void* animation, size_t frame, uint32_t* buffer, size_t width, size_t height,
                                     size_t bytesPerLine);
    using FrameRateFunction = double (*) (const void* animation);
    using TotalFramesFunction = size_t (*) (const void* animation);

    RLottieManager();
    virtual ~RLottieManager();

    /** Opens the library and resolves its functions; the error text, empty on success. */
    juce::String init();

    /** The folder holding the player library. */
    virtual juce::File getPlayerFolder() const = 0;

    /** The player library's file name. */
    virtual juce::String getPlayerFileName() const = 0;

    juce::String getErrorText() const { return errorText; }
    bool isReady() const noexcept { return fromData != nullptr; }

    FromDataFunction fromData = nullptr;
    DestroyFunction destroy = nullptr;
    RenderFunction render = nullptr;
    FrameRateFunction frameRate = nullptr;
    TotalFramesFunction totalFrames = nullptr;

protected:
    /** For managers that bring their functions without a library. */
    void setErrorText (const juce::String& text) { errorText = text; }

private:
    juce::String setErrorAndUnload (const juce::String& message);

    juce::String errorText = "This Manager is not initialised. Call init() before using it";
    std::unique_ptr<juce::DynamicLibrary> library;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RLottieManager)
};

/** The system's rlottie (Debian's librlottie0-1) from the system's library folder. One per
    process, made and initialised on first use. */
class OvraRLottieManager : public RLottieManager
{
public:
    juce::File getPlayerFolder() const override;
    juce::String getPlayerFileName() const override { return "librlottie.so.0-1"; }

    /** The process's manager, initialised. */
    static RLottieManager& getShared();
};

/** The process's Lottie player for a main controller (the controller's manager). The first call
    for each main controller posts the player's error text, if it has one, as its overlay message
    11. Message thread. */
juce::WeakReference<RLottieManager> getRLottieManager (MainController& mc);

/** One loaded animation, rendering its current frame into its canvas. */
class RLottieAnimation
{
public:
    /** Decoded JSON text (the compressed form is decoded by the caller); the player rejects what
        it cannot read (no handle, no frames). */
    RLottieAnimation (RLottieManager* manager, const juce::String& data);
    ~RLottieAnimation();

    /** The largest canvas side in pixels; a larger size leaves the animation without a canvas. */
    static constexpr int maxCanvasSide = 16384;

    /** The logical size; the canvas is made again only when its pixel size changes. */
    void setSize (int width, int height);
    /** Ignored unless finite and above 0. */
    void setScaleFactor (float newScaleFactor);

    /** Limited to 0 .. number of frames. */
    void setFrame (int frame);

    /** Renders the current frame when it changed since the last render, then draws the canvas. */
    void render (juce::Graphics& g);

    /** A player handle, the player's render function and a canvas. */
    bool isValid() const noexcept { return handle != nullptr && renderFunction != nullptr && canvas.isValid(); }

    int getCurrentFrame() const noexcept { return currentFrame; }
    int getNumFrames() const noexcept { return numFrames; }
    double getFrameRate() const noexcept { return frameRate; }
    float getScaleFactor() const noexcept { return scaleFactor; }
    juce::Image getCanvas() const { return canvas; }
    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

private:
    int width = 0, height = 0;
    float scaleFactor = 1.0f;
    int lastRenderedFrame = -1;
    int currentFrame = 0;
    int numFrames = 0;
    double frameRate = 0.0;
    RLottieManager::RenderFunction renderFunction = nullptr;
    juce::Image canvas;
    void* handle = nullptr;
    juce::WeakReference<RLottieManager> manager;

    JUCE_DECLARE_WEAK_REFERENCEABLE (RLottieAnimation)
    JUCE_DECLARE_NON_COPYABLE (RLottieAnimation)
};
} // namespace ovra
