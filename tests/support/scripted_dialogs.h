#pragma once
// A Dialogs double: a queue of expected questions with the answers to give.
// Any unexpected dialog, or one left unanswered, fails the test.
#include <deque>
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
        auto e = next(Kind::Message, title, text);
        return e ? e->answer : Answer::Cancel;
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
