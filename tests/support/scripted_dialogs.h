#pragma once
// A Dialogs double: a queue of expected questions with the answers to give.
// Any unexpected dialog, or one left unanswered, fails the test.
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "app/dialogs.h"

namespace tempiro::test {

struct ScriptedDialogs final : Dialogs {
    enum class Kind { Message, Prompt, OpenFile, SaveFile, Folder };
    struct Expected {
        Kind kind;
        std::string title;
        std::string text; // message text, or prompt label
        Answer answer = Answer::Ok;
        std::optional<std::string> reply; // prompt / file answers
        bool any_text = false;
        // When set, the question's default button must give this answer.
        std::optional<Answer> default_answer = std::nullopt;
        // Runs while the question is open, before it is answered (the main
        // loop's passes go on under a question).
        std::function<void()> while_open = nullptr;
    };

    std::deque<Expected> queue;
    std::vector<std::string> log;       // "title|text" of every dialog shown
    std::vector<std::string> proposals; // the proposed text of every prompt shown

    // Expects a message with exactly this title and text.
    ScriptedDialogs& expect(std::string title, std::string text, Answer a) {
        queue.push_back({Kind::Message, std::move(title), std::move(text), a, {}, false});
        return *this;
    }
    // Expects a message with this title whatever its text.
    ScriptedDialogs& expect_any(std::string title, Answer a) {
        queue.push_back({Kind::Message, std::move(title), {}, a, {}, true});
        return *this;
    }
    ScriptedDialogs& expect_prompt(std::string title, std::string label,
                                   std::optional<std::string> reply) {
        queue.push_back({Kind::Prompt, std::move(title), std::move(label), Answer::Ok,
                         std::move(reply), false});
        return *this;
    }
    ScriptedDialogs& expect_open(std::optional<std::string> path) {
        queue.push_back({Kind::OpenFile, {}, {}, Answer::Ok, std::move(path), true});
        return *this;
    }
    ScriptedDialogs& expect_save(std::optional<std::string> path) {
        queue.push_back({Kind::SaveFile, {}, {}, Answer::Ok, std::move(path), true});
        return *this;
    }
    ScriptedDialogs& expect_folder(std::optional<std::string> path) {
        queue.push_back({Kind::Folder, {}, {}, Answer::Ok, std::move(path), true});
        return *this;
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

    Answer message(std::string_view title, std::string_view text, Buttons, Icon) override {
        log.push_back(std::string(title) + "|" + std::string(text));
        const Answer shown_default = pending_default;
        pending_default = Answer::Yes;
        auto e = next(Kind::Message, title, text);
        if (!e) return Answer::Cancel;
        if (e->default_answer) {
            EXPECT_EQ(*e->default_answer, shown_default)
                << "default button of: " << title << " | " << text;
        }
        if (e->while_open) e->while_open();
        return e->answer;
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
        auto e = next(Kind::OpenFile, title, "");
        return e ? e->reply : std::nullopt;
    }
    std::optional<std::string> save_file(std::string_view title, const std::string&,
                                         std::string_view, std::span<const FileFilter>) override {
        auto e = next(Kind::SaveFile, title, "");
        return e ? e->reply : std::nullopt;
    }
    std::optional<std::string> choose_folder(std::string_view title, const std::string&) override {
        auto e = next(Kind::Folder, title, "");
        return e ? e->reply : std::nullopt;
    }

  private:
    Answer pending_default = Answer::Yes; // of the question being shown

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
        // expect_any() and the file choosers may leave the title open.
        if (!e.title.empty() || !e.any_text) {
            EXPECT_EQ(e.title, std::string(title));
        }
        if (!e.any_text) {
            EXPECT_EQ(e.text, std::string(text));
        }
        return e;
    }
};

} // namespace tempiro::test
