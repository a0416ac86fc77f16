#include "ui/dialogs_gtk.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "ui/gtk/refs.h"
#include "ui/gtk/style.h"
#include "ui/gtk/window_stack.h"
#include "ui/key_events.h"

namespace tempiro {

namespace {

std::string str(std::string_view v) {
    return std::string(v);
}

GtkMessageType message_type(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return GTK_MESSAGE_INFO;
    case Icon::Warning:
        return GTK_MESSAGE_WARNING;
    case Icon::Error:
        return GTK_MESSAGE_ERROR;
    case Icon::Question:
        return GTK_MESSAGE_QUESTION;
    case Icon::None:
        break;
    }
    return GTK_MESSAGE_OTHER;
}

// A question is answered only by a key pressed after it appeared: the
// keyboard's auto-repeat, or a key still held from before (the Return that
// asked it), would answer it unread.
struct KeyGuard {
    // A copy of the held keys, taken when the guard is constructed, so the guard must exist before
    // the dialog starts to run.
    std::map<std::uint32_t, std::uint64_t> held_before = held_keys().held;
    bool ignore_repeats = true; // false where a held key types text
};

// Returning TRUE ends the handling of the key press, so neither the default button nor an entry
// sees it; FALSE lets it go on as usual. Keys are compared by hardware code, that is by physical
// key and not by the character typed.
gboolean on_guarded_key(GtkWidget*, GdkEventKey* event, gpointer data) {
    const auto& guard = *static_cast<const KeyGuard*>(data);
    if (guard.ignore_repeats && key_event_repeated(event)) return TRUE;
    return HeldKeys::held_since(guard.held_before, held_keys(), event->hardware_keycode) ? TRUE
                                                                                         : FALSE;
}

// The signal keeps a pointer to the guard, not a copy: the guard must outlive the dialog. Callers
// hold it on their stack and destroy the dialog before they return.
void guard_keys(GtkWidget* dialog, KeyGuard& guard) {
    g_signal_connect(dialog, "key-press-event", G_CALLBACK(on_guarded_key), &guard);
}

// The result must be the id of a button that ask adds. With Buttons::Ok the requested answer is
// ignored, and Cancel on a YesNo question, which has no such button, becomes GTK_RESPONSE_NO.
int default_response(Buttons buttons, Answer answer) {
    if (buttons == Buttons::Ok) return GTK_RESPONSE_OK;
    if (answer == Answer::Cancel && buttons == Buttons::YesNoCancel) return GTK_RESPONSE_CANCEL;
    return answer == Answer::Yes ? GTK_RESPONSE_YES : GTK_RESPONSE_NO;
}

// Questions sit over the innermost window showing, in the theme of the
// night mode as it stands.
GtkWindow* dialog_parent(const bool* night_mode) {
    if (night_mode) apply_window_theme(*night_mode);
    return window_stack().innermost();
}

// gtk_dialog_run spins a nested main loop, so timers and other callbacks still run while the
// caller waits. The dialog still exists afterwards: the caller reads what it needs and then
// destroys it.
int run_centred_dialog(GtkWidget* dialog) {
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
    return gtk_dialog_run(GTK_DIALOG(dialog));
}

// Patterns within one filter are alternatives. The chooser takes ownership of each new filter, so
// nothing is released here.
void add_filters(GtkFileChooser* chooser, std::span<const FileFilter> filters) {
    for (const auto& f : filters) {
        GtkFileFilter* ff = gtk_file_filter_new();
        gtk_file_filter_set_name(ff, f.name.c_str());
        for (const auto& p : f.patterns)
            gtk_file_filter_add_pattern(ff, p.c_str());
        gtk_file_chooser_add_filter(chooser, ff);
    }
}

// Ends a file chooser: the name has to be read before the widget is destroyed, and the dialog must
// not be used after this call. The result is empty for any response other than accept, and also
// when GTK has no local file name to give.
std::optional<std::string> chosen(GtkWidget* dialog, int response, int accept) {
    std::optional<std::string> out;
    if (response == accept) {
        if (GStr name{gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))}) out = name.str();
    }
    gtk_widget_destroy(dialog);
    return out;
}

} // namespace

// End-to-end tests read the questions the program asked from the file named
// by TEMPIRO_DIALOG_LOG: one line each, title and text, newlines escaped.
static void log_dialog(std::string_view title, std::string_view text) {
    const char* path = g_getenv("TEMPIRO_DIALOG_LOG");
    // An unset or empty variable turns the log off.
    if (!path || !*path) return;
    std::string line(title);
    line += '\t';
    // Backslashes are escaped too, so that the two cases stay distinct: a line break is written as
    // \n, a backslash followed by the letter n as \\n.
    for (char c : text) {
        if (c == '\n')
            line += "\\n";
        else if (c == '\\')
            line += "\\\\";
        else
            line += c;
    }
    line += '\n';
    // The file is opened for appending and closed again for each question, so the line can be read
    // while the dialog is still waiting. A file that cannot be opened is skipped without an error.
    if (FILE* f = std::fopen(path, "a")) {
        std::fputs(line.c_str(), f);
        std::fclose(f);
    }
}

// Yes is the default here, so Return confirms a question unless the caller uses ask to choose
// another answer.
Answer GtkDialogs::message(std::string_view title, std::string_view text, Buttons buttons,
                           Icon icon) {
    return ask(title, text, buttons, icon, Answer::Yes);
}

Answer GtkDialogs::ask(std::string_view title, std::string_view text, Buttons buttons, Icon icon,
                       Answer default_answer) {
    log_dialog(title, text);
    KeyGuard guard;
    // An import report may name hundreds of lines, or a few very long ones:
    // past a screenful the text scrolls, and can be selected to be copied.
    constexpr long kLongText = 24;
    constexpr size_t kLongChars = 1600;
    const bool long_text =
        std::count(text.begin(), text.end(), '\n') > kLongText || text.size() > kLongChars;
    GtkWidget* d =
        gtk_message_dialog_new(dialog_parent(night_mode), GTK_DIALOG_MODAL, message_type(icon),
                               GTK_BUTTONS_NONE, "%s", long_text ? "" : str(text).c_str());
    gtk_window_set_title(GTK_WINDOW(d), str(title).c_str());
    // A message dialog is otherwise named after its kind ("Information").
    atk_object_set_name(gtk_widget_get_accessible(d), str(title).c_str());
    // The texts carry their own line breaks; let GTK wrap only far longer lines.
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(d));
    GList* children = gtk_container_get_children(GTK_CONTAINER(area));
    for (GList* c = children; c; c = c->next)
        if (GTK_IS_LABEL(c->data)) {
            gtk_label_set_max_width_chars(GTK_LABEL(c->data), 100);
            // A path or a quoted line without spaces still wraps.
            gtk_label_set_line_wrap_mode(GTK_LABEL(c->data), PANGO_WRAP_WORD_CHAR);
            if (long_text) gtk_widget_hide(GTK_WIDGET(c->data));
        }
    g_list_free(children);
    if (long_text) {
        GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
        // Lines wrap at the width of the window and the text scrolls down:
        // nothing of a long line is cut off.
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                       GTK_POLICY_AUTOMATIC);
        gtk_widget_set_size_request(scroller, 760, 420);
        GtkWidget* label = gtk_label_new(str(text).c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
        gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
        gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
        gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
        gtk_label_set_max_width_chars(GTK_LABEL(label), 110);
        gtk_label_set_selectable(GTK_LABEL(label), TRUE);
        gtk_container_add(GTK_CONTAINER(scroller), label);
        gtk_box_pack_start(GTK_BOX(area), scroller, TRUE, TRUE, 0);
        gtk_widget_show_all(scroller);
    }
    switch (buttons) {
    case Buttons::Ok:
        gtk_dialog_add_button(GTK_DIALOG(d), "OK", GTK_RESPONSE_OK);
        break;
    case Buttons::YesNo:
        gtk_dialog_add_button(GTK_DIALOG(d), "_Oui", GTK_RESPONSE_YES);
        gtk_dialog_add_button(GTK_DIALOG(d), "_Non", GTK_RESPONSE_NO);
        break;
    case Buttons::YesNoCancel:
        gtk_dialog_add_button(GTK_DIALOG(d), "_Oui", GTK_RESPONSE_YES);
        gtk_dialog_add_button(GTK_DIALOG(d), "_Non", GTK_RESPONSE_NO);
        gtk_dialog_add_button(GTK_DIALOG(d), "_Annuler", GTK_RESPONSE_CANCEL);
        break;
    }
    // The default button also gets the focus, so Space presses it as well.
    gtk_dialog_set_default_response(GTK_DIALOG(d), default_response(buttons, default_answer));
    guard_keys(d, guard);
    int r = run_centred_dialog(d);
    gtk_widget_destroy(d);
    return answer_for_response(r, buttons);
}

// Any id that is not a button's, such as GTK_RESPONSE_DELETE_EVENT, gets the least committing
// answer the set offers: Cancel if present, else No, else Ok.
Answer answer_for_response(int response, Buttons buttons) {
    switch (response) {
    case GTK_RESPONSE_OK:
        return Answer::Ok;
    case GTK_RESPONSE_YES:
        return Answer::Yes;
    case GTK_RESPONSE_NO:
        return Answer::No;
    case GTK_RESPONSE_CANCEL:
        return Answer::Cancel;
    default:
        break;
    }
    // Closed with the window's button (or Escape).
    if (buttons == Buttons::YesNoCancel) return Answer::Cancel;
    if (buttons == Buttons::YesNo) return Answer::No;
    return Answer::Ok;
}

std::optional<std::string> GtkDialogs::prompt(std::string_view title, std::string_view label,
                                              std::string_view proposal) {
    log_dialog(title, label);
    KeyGuard guard;
    guard.ignore_repeats = false; // a held key may type in the entry
    GtkWidget* d = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(d), str(title).c_str());
    if (GtkWindow* parent = dialog_parent(night_mode))
        gtk_window_set_transient_for(GTK_WINDOW(d), parent);
    gtk_window_set_resizable(GTK_WINDOW(d), FALSE);
    gtk_dialog_add_button(GTK_DIALOG(d), "OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    GtkWidget* box = gtk_dialog_get_content_area(GTK_DIALOG(d));
    gtk_container_set_border_width(GTK_CONTAINER(box), 12);
    gtk_box_set_spacing(GTK_BOX(box), 8);
    GtkWidget* l = gtk_label_new(str(label).c_str());
    gtk_label_set_xalign(GTK_LABEL(l), 0.0f);
    GtkWidget* e = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(e), str(proposal).c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(e), TRUE);
    gtk_widget_set_size_request(e, 320, -1);
    atk_object_set_name(gtk_widget_get_accessible(e), str(label).c_str());
    gtk_box_pack_start(GTK_BOX(box), l, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), e, FALSE, FALSE, 0);
    gtk_widget_show_all(d);
    guard_keys(d, guard);
    int r = run_centred_dialog(d);
    std::optional<std::string> out;
    if (r == GTK_RESPONSE_OK) out = gtk_entry_get_text(GTK_ENTRY(e));
    gtk_widget_destroy(d);
    return out;
}

std::optional<std::string> GtkDialogs::open_file(std::string_view title, const std::string& folder,
                                                 std::span<const FileFilter> filters) {
    GtkWidget* d = gtk_file_chooser_dialog_new(
        str(title).c_str(), dialog_parent(night_mode), GTK_FILE_CHOOSER_ACTION_OPEN, "_Annuler",
        GTK_RESPONSE_CANCEL, "_Ouvrir", GTK_RESPONSE_ACCEPT, nullptr);
    if (!folder.empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), folder.c_str());
    add_filters(GTK_FILE_CHOOSER(d), filters);
    int r = run_centred_dialog(d);
    return chosen(d, r, GTK_RESPONSE_ACCEPT);
}

std::optional<std::string> GtkDialogs::save_file(std::string_view title, const std::string& folder,
                                                 std::string_view proposed_name,
                                                 std::span<const FileFilter> filters) {
    GtkWidget* d = gtk_file_chooser_dialog_new(
        str(title).c_str(), dialog_parent(night_mode), GTK_FILE_CHOOSER_ACTION_SAVE, "_Annuler",
        GTK_RESPONSE_CANCEL, "_Enregistrer", GTK_RESPONSE_ACCEPT, nullptr);
    // No GTK overwrite question: its text follows the process locale, and the
    // callers ask their own French one.
    if (!folder.empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), folder.c_str());
    if (!proposed_name.empty())
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(d), str(proposed_name).c_str());
    add_filters(GTK_FILE_CHOOSER(d), filters);
    int r = run_centred_dialog(d);
    return chosen(d, r, GTK_RESPONSE_ACCEPT);
}

std::optional<std::string> GtkDialogs::choose_folder(std::string_view title,
                                                     const std::string& folder) {
    GtkWidget* d = gtk_file_chooser_dialog_new(
        str(title).c_str(), dialog_parent(night_mode), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
        "_Annuler", GTK_RESPONSE_CANCEL, "_Choisir", GTK_RESPONSE_ACCEPT, nullptr);
    if (!folder.empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), folder.c_str());
    int r = run_centred_dialog(d);
    return chosen(d, r, GTK_RESPONSE_ACCEPT);
}

} // namespace tempiro
