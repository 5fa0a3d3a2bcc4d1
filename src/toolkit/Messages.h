// The message layer: how the library tells a person something.
//
// Two kinds of message exist. `ErrorBox` and `WarningBox` are the modal boxes that the system has
// always shown ("Corrupt data table..", the over-limit warning, port errors). `Note` is a separate,
// never modal channel for the things this project adds on top (capacity drops, replaced characters,
// short files): inside a host editor these must never pop up as boxes.
//
// The current sink is process-wide and set by the program that hosts the library: the headless sink
// writes to stderr, the windowed one shows real boxes, tests record. Setting it is not thread-safe;
// do it before work starts. Emitting through it is as thread-safe as the sink itself.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace cv3 {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void ErrorBox(std::string_view text) = 0;
    virtual void WarningBox(std::string_view text) = 0;
    virtual void Note(std::string_view text) = 0;
};

// Writes "<program>: error: <text>", "<program>: warning: <text>" and "<program>: note: <text>" to
// stderr, one line each; a CR inside a text becomes a line break.
class StderrMessageSink final : public MessageSink {
public:
    explicit StderrMessageSink(std::string program) : program_(std::move(program)) {}
    void ErrorBox(std::string_view text) override;
    void WarningBox(std::string_view text) override;
    void Note(std::string_view text) override;

private:
    void Write(std::string_view kind, std::string_view text);
    std::string program_;
};

// The sink in force; the default is a StderrMessageSink for "CV3Dll".
MessageSink& Messages();

// Installs `sink` and returns the previous one; the caller keeps both alive. Null restores the default.
MessageSink* SetMessageSink(MessageSink* sink);

// Installs a sink for the lifetime of the guard (tests).
class ScopedMessageSink {
public:
    explicit ScopedMessageSink(MessageSink& sink) : previous_(SetMessageSink(&sink)) {}
    ~ScopedMessageSink() { SetMessageSink(previous_); }
    ScopedMessageSink(const ScopedMessageSink&) = delete;
    ScopedMessageSink& operator=(const ScopedMessageSink&) = delete;

private:
    MessageSink* previous_;
};

}  // namespace cv3
