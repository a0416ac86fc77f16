#pragma once
// Text between double quotes, each double quote inside it doubled: how a
// CSV field protects its separators and an SQL identifier its letters. The
// CSV tokenizer reads it back as the text.
#include <string>
#include <string_view>

namespace tempiro {

std::string double_quoted(std::string_view text);

} // namespace tempiro
