/*
 * Copies a string the caller must free into a std::string, freeing it even when the copy throws.
 */
#include "base/glib_handles.h"

namespace tempiro {

std::string take_gstr(gchar* text) {
    const GStrOwned owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

} // namespace tempiro
