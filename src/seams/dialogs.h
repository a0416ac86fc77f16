#pragma once
// The questions, messages and file choosers a command may show. Behaviour
// code talks to this interface; the GTK implementation lives in ui/, the
// scripted one in tests/support/.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tempiro {

enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Icon { None, Information, Warning, Error, Question };
// Closing a question with the window's button gives Cancel where Cancel is
// offered, No otherwise (and Ok for a plain message).
enum class Answer { Ok, Yes, No, Cancel };

struct FileFilter {
    std::string name;                  // "Fichiers CSV"
    std::vector<std::string> patterns; // "*.csv", "*.CSV"
};

struct Dialogs {
    virtual ~Dialogs() = default;
    virtual Answer message(std::string_view title, std::string_view text, Buttons buttons,
                           Icon icon) = 0;
    // A question whose default button (the one Return presses) gives
    // default_answer; message() questions default to Yes. Questions whose Yes
    // destroys something default to No or Cancel.
    virtual Answer ask(std::string_view title, std::string_view text, Buttons buttons, Icon icon,
                       Answer default_answer) {
        (void)default_answer;
        return message(title, text, buttons, icon);
    }
    // A text prompt with one entry; nothing when the user cancels.
    virtual std::optional<std::string> prompt(std::string_view title, std::string_view label,
                                              std::string_view proposal) = 0;
    virtual std::optional<std::string> open_file(std::string_view title, const std::string& folder,
                                                 std::span<const FileFilter> filters) = 0;
    virtual std::optional<std::string> save_file(std::string_view title, const std::string& folder,
                                                 std::string_view proposed_name,
                                                 std::span<const FileFilter> filters) = 0;
    virtual std::optional<std::string> choose_folder(std::string_view title,
                                                     const std::string& folder) = 0;
};

// Shorthands for the three kinds every window uses.
inline void inform(Dialogs& d, std::string_view title, std::string_view text) {
    d.message(title, text, Buttons::Ok, Icon::Information);
}
inline void warn(Dialogs& d, std::string_view title, std::string_view text) {
    d.message(title, text, Buttons::Ok, Icon::Warning);
}
inline void fail(Dialogs& d, std::string_view title, std::string_view text) {
    d.message(title, text, Buttons::Ok, Icon::Error);
}
inline bool ask_yes_no(Dialogs& d, std::string_view title, std::string_view text,
                       Icon icon = Icon::Question, Answer default_answer = Answer::Yes) {
    return d.ask(title, text, Buttons::YesNo, icon, default_answer) == Answer::Yes;
}

} // namespace tempiro
