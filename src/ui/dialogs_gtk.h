#pragma once
// GTK message dialogs, text prompts and file choosers, with French button
// labels whatever the process locale.
#include <gtk/gtk.h>

#include "seams/dialogs.h"

namespace tempiro {

// What a message dialog's GTK response means for its button set: closing
// it (or Escape) gives Cancel where offered, No for Yes/No, Ok for a message.
Answer answer_for_response(int response, Buttons buttons);

// Modal over the innermost window of the window stack.
struct GtkDialogs final : Dialogs {
    // The run's night mode, read as soon as the database is open: every
    // dialog takes the theme it says before it is built, the first question
    // of the start-up included.
    const bool* night_mode = nullptr;

    Answer message(std::string_view title, std::string_view text, Buttons buttons,
                   Icon icon) override;
    Answer ask(std::string_view title, std::string_view text, Buttons buttons, Icon icon,
               Answer default_answer) override;
    std::optional<std::string> prompt(std::string_view title, std::string_view label,
                                      std::string_view proposal) override;
    std::optional<std::string> open_file(std::string_view title, const std::string& folder,
                                         std::span<const FileFilter> filters) override;
    std::optional<std::string> save_file(std::string_view title, const std::string& folder,
                                         std::string_view proposed_name,
                                         std::span<const FileFilter> filters) override;
    std::optional<std::string> choose_folder(std::string_view title,
                                             const std::string& folder) override;
};

} // namespace tempiro
