#pragma once

namespace ovra
{
/** Makes the framework's message windows (ui/look_and_feel/MessageWithIcon) render their text as
    markdown through MarkdownRenderer. Called once at start-up (registerAllModules); idempotent. */
void registerMarkdownMessageText() noexcept;
} // namespace ovra
