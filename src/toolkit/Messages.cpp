/*
 * Sends messages to the installed sink, or to a stderr sink built on first use when none is
 * installed. Messages looks the pointer up anew at each call, so an exchange in SetMessageSink
 * takes effect from the next lookup.
 */
#include "toolkit/Messages.h"

#include <atomic>
#include <cstdio>

namespace cv3 {

namespace {

StderrMessageSink& DefaultSink() {
    static StderrMessageSink sink("CV3Dll");
    return sink;
}

std::atomic<MessageSink*> g_sink{nullptr};

}  // namespace

void StderrMessageSink::Write(std::string_view kind, std::string_view text) {
    std::string line = program_ + ": " + std::string(kind) + ": ";
    for (char c : text) line += (c == '\r') ? '\n' : c;
    line += '\n';
    // The whole message goes out in one call, which keeps its parts together when several threads
    // write.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void StderrMessageSink::ErrorBox(std::string_view text) { Write("error", text); }
void StderrMessageSink::WarningBox(std::string_view text) { Write("warning", text); }
void StderrMessageSink::Note(std::string_view text) { Write("note", text); }

MessageSink& Messages() {
    MessageSink* sink = g_sink.load(std::memory_order_acquire);
    return sink ? *sink : DefaultSink();
}

MessageSink* SetMessageSink(MessageSink* sink) {
    return g_sink.exchange(sink, std::memory_order_acq_rel);
}

}  // namespace cv3
