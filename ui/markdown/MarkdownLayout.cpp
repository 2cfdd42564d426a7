#include "ui/markdown/MarkdownLayout.h"

#include "vq_core/fonts/EmbeddedFonts.h"

namespace ovra
{
MarkdownLayout::StyleData::StyleData()
    : font (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenRegular).withHeight (13.0f))
{
}
} // namespace ovra
