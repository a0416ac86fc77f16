#pragma once
namespace tempiro {
// Loads fontconfig's configuration and caches on a helper thread, so that
// the first frame's text layout finds them ready. Returns at once.
void start_font_warmup();
} // namespace tempiro
