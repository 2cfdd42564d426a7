#include "frontend/standalone/FrontendStandaloneApplication.h"

// JUCE's standalone plug-in target asks for the application here instead of making its own.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new ovra::FrontendStandaloneApplication();
}
