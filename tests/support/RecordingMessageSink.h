// A message sink that keeps every message, so that a test can check what a person would be told.
#pragma once

#include "toolkit/Messages.h"

#include <string>
#include <string_view>
#include <vector>

namespace cv3 {

class RecordingMessageSink final : public MessageSink {
public:
    struct Message {
        enum class Kind { Error, Warning, Note } kind;
        std::string text;
    };
    void ErrorBox(std::string_view text) override { Add(Message::Kind::Error, text); }
    void WarningBox(std::string_view text) override { Add(Message::Kind::Warning, text); }
    void Note(std::string_view text) override { Add(Message::Kind::Note, text); }

    // The texts of the messages of one kind, in the order they came.
    std::vector<std::string> Texts(Message::Kind kind) const;
    std::vector<Message> messages;

private:
    void Add(Message::Kind kind, std::string_view text) { messages.push_back({kind, std::string(text)}); }
};

}  // namespace cv3
