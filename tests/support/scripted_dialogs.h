#pragma once
// A Dialogs double: a queue of expected questions with the answers to give.
// Any unexpected dialog, or one left unanswered, fails the test. A message is
// checked for its title, text, button set and icon (Yes/No instead of
// Yes/No/Cancel changes what closing the window means); a file chooser for
// its title.
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "seams/dialogs.h"

namespace tempiro::test {

inline const char* buttons_name(Buttons b) {
    switch (b) {
    case Buttons::Ok:
        return "Ok";
    case Buttons::YesNo:
        return "YesNo";
    case Buttons::YesNoCancel:
        return "YesNoCancel";
    }
    return "?";
}

inline const char* icon_name(Icon i) {
    switch (i) {
    case Icon::None:
        return "None";
    case Icon::Information:
        return "Information";
    case Icon::Warning:
        return "Warning";
    case Icon::Error:
        return "Error";
    case Icon::Question:
        return "Question";
    }
    return "?";
}

// What the user can answer to a button set: closing the window gives one of
// these too (Cancel where offered, else No, and Ok for a plain message).
inline bool can_answer(Buttons b, Answer a) {
    switch (b) {
    case Buttons::Ok:
        return a == Answer::Ok;
    case Buttons::YesNo:
        return a == Answer::Yes || a == Answer::No;
    case Buttons::YesNoCancel:
        return a == Answer::Yes || a == Answer::No || a == Answer::Cancel;
    }
    return false;
}

struct ScriptedDialogs final : Dialogs {
    enum class Kind { Message, Prompt, OpenFile, SaveFile, Folder };
    struct Expected {
        Kind kind;
        std::string title;
        std::string text; // message text, or prompt label
        Answer answer = Answer::Ok;
        std::optional<std::string> reply; // prompt / file answers
        bool any_text = false;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        // When set, the question's default button must give this answer.
        std::optional<Answer> default_answer = std::nullopt;
        // Runs while the question is open, before it is answered (the main
        // loop's passes go on under a question).
        std::function<void()> while_open = nullptr;
    };

    std::deque<Expected> queue;
    std::vector<std::string> log;       // "title|text" of every dialog shown
    std::vector<std::string> proposals; // the proposed text of every prompt shown

    // Expects a message with exactly this title, text, button set and icon.
    ScriptedDialogs& expect(std::string title, std::string text, Answer a, Buttons b, Icon i) {
        check_answer(title, b, a);
        queue.push_back({Kind::Message, std::move(title), std::move(text), a, {}, false, b, i});
        return *this;
    }
    // Expects a message with this title, button set and icon whatever its text.
    ScriptedDialogs& expect_any(std::string title, Answer a, Buttons b, Icon i) {
        check_answer(title, b, a);
        queue.push_back({Kind::Message, std::move(title), {}, a, {}, true, b, i});
        return *this;
    }
    ScriptedDialogs& expect_prompt(std::string title, std::string label,
                                   std::optional<std::string> reply) {
        queue.push_back({Kind::Prompt, std::move(title), std::move(label), Answer::Ok,
                         std::move(reply), false, Buttons::Ok, Icon::None});
        return *this;
    }
    // File choosers with exactly this title; nothing as the path is Cancel.
    ScriptedDialogs& expect_open(std::string title, std::optional<std::string> path) {
        return chooser(Kind::OpenFile, std::move(title), std::move(path));
    }
    ScriptedDialogs& expect_save(std::string title, std::optional<std::string> path) {
        return chooser(Kind::SaveFile, std::move(title), std::move(path));
    }
    ScriptedDialogs& expect_folder(std::string title, std::optional<std::string> path) {
        return chooser(Kind::Folder, std::move(title), std::move(path));
    }

    // The last expected question must have this default button.
    ScriptedDialogs& with_default(Answer a) {
        queue.back().default_answer = a;
        return *this;
    }
    // Something that happens while the last expected question is open.
    ScriptedDialogs& while_open(std::function<void()> f) {
        queue.back().while_open = std::move(f);
        return *this;
    }

    void verify_all_answered() {
        for (const auto& e : queue)
            ADD_FAILURE() << "dialog never shown: " << e.title << " | " << e.text;
        queue.clear();
    }
    ~ScriptedDialogs() override {
        for (const auto& e : queue)
            ADD_FAILURE() << "dialog never shown: " << e.title << " | " << e.text;
    }

    Answer message(std::string_view title, std::string_view text, Buttons b, Icon i) override {
        log.push_back(std::string(title) + "|" + std::string(text));
        const Answer shown_default = pending_default;
        pending_default = Answer::Yes;
        auto e = next(Kind::Message, title, text);
        if (!e) return closed(b);
        EXPECT_EQ(buttons_name(e->buttons), std::string(buttons_name(b)))
            << "buttons of: " << title << " | " << text;
        EXPECT_EQ(icon_name(e->icon), std::string(icon_name(i)))
            << "icon of: " << title << " | " << text;
        if (e->default_answer) {
            EXPECT_EQ(*e->default_answer, shown_default)
                << "default button of: " << title << " | " << text;
        }
        if (e->while_open) e->while_open();
        // An answer the dialog cannot give reads as closing it.
        return can_answer(b, e->answer) ? e->answer : closed(b);
    }
    Answer ask(std::string_view title, std::string_view text, Buttons buttons, Icon icon,
               Answer default_answer) override {
        pending_default = default_answer;
        return message(title, text, buttons, icon);
    }
    std::optional<std::string> prompt(std::string_view title, std::string_view label,
                                      std::string_view proposal) override {
        log.push_back(std::string(title) + "|" + std::string(label));
        proposals.emplace_back(proposal);
        auto e = next(Kind::Prompt, title, label);
        return e ? e->reply : std::nullopt;
    }
    std::optional<std::string> open_file(std::string_view title, const std::string&,
                                         std::span<const FileFilter>) override {
        log.push_back(std::string(title) + "|");
        auto e = next(Kind::OpenFile, title, "");
        return e ? e->reply : std::nullopt;
    }
    std::optional<std::string> save_file(std::string_view title, const std::string&,
                                         std::string_view, std::span<const FileFilter>) override {
        log.push_back(std::string(title) + "|");
        auto e = next(Kind::SaveFile, title, "");
        return e ? e->reply : std::nullopt;
    }
    std::optional<std::string> choose_folder(std::string_view title, const std::string&) override {
        log.push_back(std::string(title) + "|");
        auto e = next(Kind::Folder, title, "");
        return e ? e->reply : std::nullopt;
    }

  private:
    Answer pending_default = Answer::Yes; // of the question being shown

    static Answer closed(Buttons b) {
        return b == Buttons::YesNoCancel ? Answer::Cancel
               : b == Buttons::YesNo     ? Answer::No
                                         : Answer::Ok;
    }
    static void check_answer(const std::string& title, Buttons b, Answer a) {
        if (!can_answer(b, a))
            ADD_FAILURE() << "scripted answer that " << buttons_name(b)
                          << " cannot give, for: " << title;
    }
    ScriptedDialogs& chooser(Kind kind, std::string title, std::optional<std::string> path) {
        queue.push_back({kind,
                         std::move(title),
                         {},
                         Answer::Ok,
                         std::move(path),
                         true,
                         Buttons::Ok,
                         Icon::None});
        return *this;
    }
    std::optional<Expected> next(Kind kind, std::string_view title, std::string_view text) {
        if (queue.empty()) {
            ADD_FAILURE() << "unexpected dialog: " << title << " | " << text;
            return std::nullopt;
        }
        Expected e = queue.front();
        queue.pop_front();
        if (e.kind != kind) {
            ADD_FAILURE() << "dialog of another kind than expected: " << title << " | " << text;
            return std::nullopt;
        }
        EXPECT_EQ(e.title, std::string(title));
        if (!e.any_text) {
            EXPECT_EQ(e.text, std::string(text));
        }
        return e;
    }
};

} // namespace tempiro::test
