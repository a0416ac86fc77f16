// The program: arguments, sounds, GTK, start-up, the event loop, shut-down.
#include <cstdio>
#include <cstdlib>
#include <gtk/gtk.h>
#include <string>
#include <vector>

#include "app/context.h"
#include "app/deferred_sounds.h"
#include "app/inhibitor.h"
#include "app/paths.h"
#include "app/sound_module.h"
#include "app/startup.h"
#include "app/system_clock.h"
#include "app/system_processes.h"
#include "storage/db.h"
#include "ui/dialogs_gtk.h"
#include "ui/gtk/dialog_fonts.h"
#include "ui/gtk/style.h"
#include "ui/gtk/window_stack.h"
#include "ui/key_events.h"
#include "ui/main/font_warmup.h"
#include "ui/main/main_window.h"
#include "ui/program.h"
#include "ui/windows_gtk.h"

namespace tempiro {

namespace {

void print_usage() {
    std::printf("Utilisation : tempiro [BASE.db] [scale=FACTEUR] [csv=DOSSIER]\n"
                "\n"
                "  BASE.db        fichier de base de données (par défaut\n"
                "                 ~/.local/share/Tempiro/Tempiro.db)\n"
                "  scale=FACTEUR  échelle de l'affichage, de 0.5 à 6 (auto par défaut)\n"
                "  csv=DOSSIER    dossier des fichiers CSV importés au démarrage\n"
                "  --help         affiche cette aide\n"
                "  --version      affiche la version\n");
}

} // namespace

int run_program(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    Args args = parse_args(arguments);
    if (args.help) {
        print_usage();
        return 0;
    }
    if (args.version) {
        std::printf("Tempiro %s\n", TEMPIRO_VERSION);
        return 0;
    }
    if (!args.unknown.empty()) {
        std::fprintf(stderr, "tempiro : option inconnue « %s »\n\n", args.unknown.front().c_str());
        print_usage();
        return 2;
    }

    start_font_warmup();
    const Places places = resolve_places(args);
    // Sounds come first; their lookup creates the data folder when needed.
    ensure_data_folder(places.data_folder);
    std::vector<std::string> sound_folders{places.data_folder, places.resources,
                                           places.program_folder};
    auto sounds = std::make_unique<DeferredSounds>(
        [module = join_path(places.program_folder, "tempiro-sound.so"), sound_folders] {
            return open_sound_module(module, sound_folders);
        });

    // The X11 back end, without passing the choice on to the programs we start.
    g_set_prgname("tempiro"); // WM_CLASS "tempiro", "Tempiro"
    g_setenv("GDK_BACKEND", "x11", TRUE);
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "tempiro : impossible d'ouvrir l'affichage\n");
        return 1;
    }
    g_unsetenv("GDK_BACKEND");
    install_key_tracking();
    load_dialog_fonts();
    load_stylesheet(); // dark from the first question on

    // The composition root: the services, once, then the run on them.
    Db db;
    SystemClock clock;
    SystemProcesses processes;
    Inhibitor inhibitor(processes);
    GtkDialogs dialogs;
    GtkWindows windows;
    AppContext ctx(Services{db, clock, *sounds, dialogs, windows, inhibitor});
    ctx.args = args;
    ctx.places = places;
    windows.ctx = &ctx;
    dialogs.night_mode = &ctx.display.night_mode;

    if (!startup_open_database(ctx)) return 1;
    startup_load(ctx);
    apply_window_theme(ctx.display.night_mode);

    MainWindow main_window;
    const bool shown = open_main_window(main_window, ctx);
    // The questions of the shut-down sit over the main window too.
    StackedWindow bottom(shown ? GTK_WINDOW(main_window.window) : nullptr);
    if (shown) {
        // A lock held by another program now shows on the display.
        db.set_busy_listener(&main_window.busy);
        // Let the window appear before any question is asked over it.
        while (gtk_events_pending())
            gtk_main_iteration();
        startup_after_window(ctx);
        redraw(main_window);
        if (!ctx.quit) gtk_main();
    }
    shutdown(ctx);
    db.set_busy_listener(nullptr);
    close_main_window(main_window);
    return 0;
}

} // namespace tempiro
