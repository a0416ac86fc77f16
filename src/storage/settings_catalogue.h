#pragma once
// The entries of the remembered settings: for each line of settings.def an
// entry named by its key, settings::<key>, and settings::all, every entry.
// Readers and writers take an entry (storage/settings.h), and an entry can
// only be made from a line of the list: a mistyped key does not compile, a
// setting missing from the list does not either, and a damaged value reads
// as the entry's fallback.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>

namespace tempiro::settings {

class Catalogue;

// What every entry has. Entries are neither made nor copied outside the
// catalogue.
struct Key {
    const char* key; // as stored in settings.setting_key
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

  protected:
    constexpr explicit Key(const char* k) : key(k) {}
};

// On or off, written "1" or "0". Any whole number but 0 reads as on, 0 as
// off, and a text that is not a number as the fallback.
struct Flag : Key {
    bool fallback;

  private:
    friend class Catalogue;
    constexpr Flag(const char* k, bool f) : Key(k), fallback(f) {}
};
// Set once something was done (written "1"); any other value reads as not.
struct Mark : Key {
  private:
    friend class Catalogue;
    constexpr explicit Mark(const char* k) : Key(k) {}
};
// A whole number in decimal; a text that is not a number reads as the fallback.
struct Integer : Key {
    std::int64_t fallback;

  private:
    friend class Catalogue;
    constexpr Integer(const char* k, std::int64_t f) : Key(k), fallback(f) {}
};
// Any text; a stored NULL reads as the empty text.
struct Text : Key {
    const char* fallback;

  private:
    friend class Catalogue;
    constexpr Text(const char* k, const char* f) : Key(k), fallback(f) {}
};
// A whole percent of one to three digits; anything else reads as the fallback.
struct Percent : Key {
    int fallback;

  private:
    friend class Catalogue;
    constexpr Percent(const char* k, int f) : Key(k), fallback(f) {}
};

// The one place entries are made: one per line of the list.
class Catalogue {
  public:
    Catalogue() = delete;
#define TEMPIRO_SETTING(kind, name, ...)                                                           \
    static constexpr kind name{#name __VA_OPT__(, ) __VA_ARGS__};
#include "storage/settings.def"
#undef TEMPIRO_SETTING
};

#define TEMPIRO_SETTING(kind, name, ...) inline constexpr const kind& name = Catalogue::name;
#include "storage/settings.def"
#undef TEMPIRO_SETTING

// All of them, in the list's order, for whoever must visit every setting.
inline constexpr auto all = std::tuple_cat(
#define TEMPIRO_SETTING(kind, name, ...) std::tie(Catalogue::name),
#include "storage/settings.def"
#undef TEMPIRO_SETTING
    std::tuple<>());

namespace detail {

inline constexpr std::string_view kKeys[] = {
#define TEMPIRO_SETTING(kind, name, ...) #name,
#include "storage/settings.def"
#undef TEMPIRO_SETTING
};

// Stored keys are lower case with underscores, each once.
constexpr bool keys_are_distinct_and_lower_case() {
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        for (char c : kKeys[i])
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
        for (std::size_t j = i + 1; j < std::size(kKeys); ++j)
            if (kKeys[i] == kKeys[j]) return false;
    }
    return true;
}
static_assert(keys_are_distinct_and_lower_case(),
              "settings.def: a key is there twice, or is not lower case");

} // namespace detail

} // namespace tempiro::settings
