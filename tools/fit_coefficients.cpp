// Measures each developer's correction coefficients on the published lines
// of the starter set and writes resources/csv/Coefficients.csv:
//
//   fit_coefficients <folder of time files> <Kodak rotary table> <output file>
//
// The rule (also in resources/csv/SOURCES.md): least squares on the
// logarithm of the time, one slope per developer shared by its keys, at
// least kMinFitPairs pairs per coefficient, else the default. The rotary
// factor of lines from a sheet whose reference agitates every 30 s comes
// from the maker's rotary table, paired row by row with its small-tank
// table. A summary goes to stdout.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/csv_tokens.h"
#include "base/values.h"
#include "csv/coefficient_files.h"
#include "csv/csv_writer.h"
#include "knowledge/coefficient_fit.h"
#include "knowledge/coefficients.h"
#include "knowledge/published_times.h"
#include "starter_lines.h"

using namespace tempiro;

namespace {

std::string folded(std::string_view s) {
    return unicode_lower(trim(s));
}

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    read_csv_fields(line, 0, ';', CsvLineBreaks::Content, out);
    for (auto& field : out)
        field = trim(field);
    return out;
}

// The rotary rows' names are the sheet's; the starter set puts the maker
// before Kodak's own films.
std::string film_key(std::string_view film) {
    std::string f = folded(film);
    if (f.rfind("kodak ", 0) == 0) f = f.substr(6);
    return f;
}

std::string condition_key(std::string_view developer, std::string_view film,
                          std::string_view dilution, double ei, double temperature) {
    const double r = parse_dilution_ratio(dilution);
    return folded(developer) + "|" + film_key(film) + "|" +
           (r > 0 ? format_fixed(r, 3) : folded(dilution)) + "|" + format_fixed(ei, 0) + "|" +
           format_fixed(temperature, 2);
}

struct RotaryFit {
    double sum_log = 0;
    std::int64_t lines = 0;
};

// Pairs each rotary row with the small-tank line of the same developer,
// film, dilution, EI and temperature; the factor is the geometric mean of
// rotary / small tank (least squares on the logarithm).
std::map<std::string, RotaryFit> fit_rotary(const std::string& path,
                                            const std::vector<DevTimeLine>& lines) {
    std::map<std::string, const DevTimeLine*> tank;
    for (const auto& l : lines)
        if (!is_derived_line(l))
            tank.emplace(
                condition_key(l.developer, l.film, l.dilution, iso_value(l.iso), l.temperature_c),
                &l);
    std::map<std::string, RotaryFit> fits;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto f = split(line);
        if (f.size() < 6) continue;
        const std::int64_t t = parse_duration(f[4], 60);
        const auto temperature = parse_loose_number(f[5]);
        if (t < 1 || !temperature) continue;
        // "400/800": the same time at either EI.
        std::vector<double> eis;
        std::istringstream iso(f[3]);
        std::string part;
        while (std::getline(iso, part, '/'))
            if (double ei = iso_value(part); ei > 0) eis.push_back(ei);
        for (double ei : eis) {
            auto it = tank.find(condition_key(f[0], f[1], f[2], ei, *temperature));
            if (it == tank.end()) continue;
            RotaryFit& fit = fits[it->second->developer];
            fit.sum_log +=
                std::log(static_cast<double>(t) / static_cast<double>(it->second->duration_sec));
            ++fit.lines;
            break;
        }
    }
    return fits;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <folder of time files> <rotary table> <output>\n", argv[0]);
        return 2;
    }
    const std::vector<DevTimeLine> lines = read_starter_lines(argv[1]);
    if (lines.empty()) {
        std::fprintf(stderr, "no lines read from %s\n", argv[1]);
        return 1;
    }
    const BoxSpeeds box = film_box_speeds(lines);
    std::map<std::string, std::vector<DevTimeLine>> by_developer;
    for (const auto& l : lines)
        by_developer[l.developer].push_back(l);
    const auto rotary = fit_rotary(argv[2], lines);

    auto file = create_csv_file(argv[3]);
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    write_csv_line(*file, kCoefficientsHeader);
    const DeveloperCoefficients d = default_coefficients();
    std::printf("%-28s %6s %5s  %5s %5s  %5s %5s  %5s %5s  %5s %5s\n", "developer", "%/°C", "lines",
                "push", "lines", "pull", "lines", "exp", "lines", "rot30", "lines");
    for (const auto& [developer, own] : by_developer) {
        const DeveloperFit fit = fit_developer(own, box);
        const DeveloperCoefficients k = fitted_coefficients(fit);
        std::string row =
            csv_quote(developer) + ";" + format_fixed(k.temp_coeff_pct, 2) + ";" +
            format_fixed(d.rotary_reduction, 2) + ";" + format_fixed(k.push_factor, 2) + ";" +
            format_fixed(k.pull_factor, 2) + ";" + format_fixed(k.dilution_exponent, 2) + ";1;" +
            std::to_string(fit.temp_coeff_pct.lines) + ";" + std::to_string(fit.push_factor.lines) +
            ";" + std::to_string(fit.pull_factor.lines) + ";" +
            std::to_string(fit.dilution_exponent.lines) + ";";
        double rot = 0;
        std::int64_t rot_lines = 0;
        if (auto it = rotary.find(developer);
            it != rotary.end() && it->second.lines >= kMinFitPairs) {
            rot = std::round(std::exp(it->second.sum_log / static_cast<double>(it->second.lines)) *
                             100.0) /
                  100.0;
            rot_lines = it->second.lines;
            row += format_fixed(rot, 2) + ";" + std::to_string(rot_lines);
        } else {
            row += ";";
        }
        write_csv_line(*file, row);
        std::printf("%-28s %6.2f %5lld  %5.2f %5lld  %5.2f %5lld  %5.2f %5lld  %5.2f %5lld\n",
                    developer.c_str(), k.temp_coeff_pct,
                    static_cast<long long>(fit.temp_coeff_pct.lines), k.push_factor,
                    static_cast<long long>(fit.push_factor.lines), k.pull_factor,
                    static_cast<long long>(fit.pull_factor.lines), k.dilution_exponent,
                    static_cast<long long>(fit.dilution_exponent.lines), rot,
                    static_cast<long long>(rot_lines));
    }
    if (!finish_csv_file(*file)) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
