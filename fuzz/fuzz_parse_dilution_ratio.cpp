// Dilution ratios of arbitrary text, and the labels and correction built on
// them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "knowledge/correction.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tempiro;
    std::string text(reinterpret_cast<const char*>(data), size);
    double r = parse_dilution_ratio(text);
    // Total parts per part of stock: at least 1, or 0 when not a dilution.
    if (!(r == 0 || (r >= 1 && std::isfinite(r)))) std::abort();

    std::int64_t stops = size > 0 ? static_cast<std::int64_t>(data[0] % 7) - 3 : 0;
    (void)derived_iso_label(text, stops);
    (void)derived_dilution_label(text, size % 2 == 0, size % 3 == 0, 1.1);

    DevTimeLine base{1, "D", "F", "1+1", "400", 20, 600};
    DevTimeLine other{2, "D", "F", text, "400", 20, 840};
    DevTimeLine others[] = {other};
    CorrectionInput in;
    in.real_dilution = text;
    fill_from_base_line(in, base, others);
    CorrectionResult res = compute_correction(in);
    if (res.time_sec < 1) std::abort();
    if (!res.warnings.empty() && res.warnings.back() != '\n') std::abort();
    return 0;
}
