#pragma once
// The start-up and shut-down sequence around the main window, and the
// work of each 100 ms timer pass. The GTK part (window, event loop) calls
// these in order; everything here is testable headless.
#include <cstdint>
#include <string>

namespace tempiro {

struct AppContext;

// Archive name of an older database: folder + stem + "_ancienne_" + date + ".db".
std::string archive_path(const std::string& database, std::int64_t wall);

// Database path, open (with the older-file question), lock. False: end the
// program now (the user was told why, or chose to stop).
bool startup_open_database(AppContext& ctx);
// Settings, resources import, saved running state, scenario selection.
void startup_load(AppContext& ctx);
// Once the main window shows: status text, disclaimer, resume question,
// persistence on.
void startup_after_window(AppContext& ctx);
// The 100 ms pass: countdown, lock refresh, the sleep message.
void timer_pass(AppContext& ctx);
// The question Escape or the window's close button asks first: a countdown
// under way, writes the base refused, a base that vanished; each said as it
// is, after a last try at writing what waits. Empty when quitting needs no
// question.
std::string quit_question(AppContext& ctx);
// Inhibitor, melody, what waits to be written, final save, database, lock.
void shutdown(AppContext& ctx);

constexpr const char* kDisclaimer =
    "Bienvenue.\n\nLes temps de développement, les suites et les coefficients de correction "
    "fournis avec\nl'application sont INDICATIFS (valeurs publiées par les fabricants ou "
    "pratiques courantes).\n\nAdaptez-les à votre matériel, à vos pellicules, à votre eau et à "
    "vos habitudes,\net faites un essai avant tout travail important.\n\nCe message n'est "
    "affiché qu'une fois.";
// Asked with the disclaimer, Yes or No.
constexpr const char* kNightModeOffer =
    "\n\nAffichage de nuit : tout en rouge sombre sur noir, sans lumière verte ni bleue, "
    "pour travailler\nsous lumière inactinique. La touche R le met ou l'enlève à tout moment."
    "\n\nPasser dès maintenant à l'affichage de nuit ?";

} // namespace tempiro
