#pragma once

#include "docs/markdown/MarkdownLink.h"

namespace ovra
{
/** Mix-in of a component that names the documentation page about itself, so that a help overlay
    or a documentation browser can open the page for whatever is under the mouse. Message thread
    only. */
class ComponentWithDocumentation
{
public:
    virtual ~ComponentWithDocumentation() = default;

    /** The page about this component; an empty link when there is none (or no longer one). */
    virtual MarkdownLink getLink() const = 0;
};
} // namespace ovra
