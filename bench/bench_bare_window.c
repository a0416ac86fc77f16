/* The baseline of the start-up figure: a bare GTK window of the same size,
   started the same way, that reports its first drawn frame and leaves. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>

static gboolean on_draw(GtkWidget* w, cairo_t* cr, gpointer data) {
    (void)w; (void)data;
    cairo_set_source_rgb(cr, 22 / 255.0, 24 / 255.0, 28 / 255.0);
    cairo_paint(cr);
    printf("first-frame %lld\n", (long long)g_get_real_time());
    fflush(stdout);
    _Exit(0);
    return TRUE;
}

int main(int argc, char** argv) {
    g_setenv("GDK_BACKEND", "x11", TRUE);
    gtk_init(&argc, &argv);
    GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(win), "Timer labo photo");
    gtk_window_set_default_size(GTK_WINDOW(win), 900, 680);
    gtk_window_set_position(GTK_WINDOW(win), GTK_WIN_POS_CENTER);
    GtkWidget* area = gtk_drawing_area_new();
    gtk_container_add(GTK_CONTAINER(win), area);
    g_signal_connect(area, "draw", G_CALLBACK(on_draw), NULL);
    gtk_widget_show_all(win);
    gtk_main();
    return 0;
}
