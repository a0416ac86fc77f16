#include "ui/gtk/dialog_fonts.h"

namespace tempiro {

namespace {

struct DialogFonts {
    PangoFontDescription* regular = nullptr;
    PangoFontDescription* bold = nullptr;
};

DialogFonts& fonts() {
    static DialogFonts f;
    return f;
}

} // namespace

void load_dialog_fonts() {
    DialogFonts& f = fonts();
    if (f.regular) return;
    f.regular = pango_font_description_from_string(kDialogFont);
    f.bold = pango_font_description_from_string(kDialogBoldFont);
    // Every widget of every window (message dialogs included) starts from
    // the regular font; the main display draws with its own scaled fonts.
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_set(settings, "gtk-font-name", kDialogFont, nullptr);
}

const PangoFontDescription* dialog_font() {
    load_dialog_fonts();
    return fonts().regular;
}

const PangoFontDescription* dialog_bold_font() {
    load_dialog_fonts();
    return fonts().bold;
}

void use_dialog_bold_font(GtkWidget* label) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_font_desc_new(dialog_bold_font()));
    gtk_label_set_attributes(GTK_LABEL(label), attrs);
    pango_attr_list_unref(attrs);
}

} // namespace tempiro
