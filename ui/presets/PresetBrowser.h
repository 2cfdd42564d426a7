#pragma once

#include "frontend/presets/PresetMetadata.h"
#include "ui/presets/PresetBrowserModalWindow.h"

namespace ovra
{
/** The preset browser. Its parts name the metadata and favourites operations of the user-preset
    files as the browser's own, and its modal window is reached as PresetBrowser::ModalWindow;
    the browser component itself (columns, search, tags, notes) derives from this class. */
class PresetBrowser : public PresetMetadata
{
public:
    using ModalWindow = PresetBrowserModalWindow;
};
} // namespace ovra
