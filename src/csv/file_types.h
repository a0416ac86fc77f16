#pragma once
// What a CSV file is, told by its header line: development times,
// developer coefficients, sequences, or none of them.
#include <string>
#include <string_view>

namespace tempiro {

enum FileType : int {
    FileUnrecognised = 0,
    FileTimes = 1,
    FileCoefficients = 2,
    FileSequences = 3,
    FileBathRules = 4, // the makers' rules for the baths on the shelf
};

// The type from the first record of a decoded text.
FileType detect_file_type(std::string_view text);
// The type from the first 2000 bytes of the file; FileUnrecognised when it
// cannot be read.
// It only orders the import: the import decides again on the whole text.
FileType peek_file_type(const std::string& path);

// The pass of a folder import that takes files of this type: the times
// first (0), so that developers and films exist before coefficient files
// (1) update them; sequences and the unrecognised last (2).
int import_pass(FileType type);
inline constexpr int kImportPasses = 3;

} // namespace tempiro
