#include "ui/main/font_warmup.h"

#include <fontconfig/fontconfig.h>
#include <thread>

namespace tempiro {

void start_font_warmup() {
    std::thread([] {
        // Fontconfig's global configuration is thread-safe; the match below
        // also maps the cache files of the face the display uses.
        if (!FcInit()) return;
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Arial:bold"));
        if (!pattern) return;
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }).detach();
}

} // namespace tempiro
