// Scripted stand-ins for the protocol machines' line, view and timer, shared by the protocol tests and
// the protocol fuzz target.
#pragma once

#include "transfer/TransferSeams.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace cv3::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes B(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

inline Bytes Concat(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Records what is sent; serves what the test queues as received.
class ScriptLine final : public TransferLine {
public:
    void Write(const std::uint8_t* data, std::size_t size) override {
        written.insert(written.end(), data, data + size);
        ++writes;
        if (closed) ++writesAfterClose;
    }
    std::size_t Read(std::uint8_t* data, std::size_t size) override {
        const std::size_t n = std::min(size, incoming.size());
        for (std::size_t i = 0; i < n; ++i) {
            data[i] = incoming.front();
            incoming.pop_front();
        }
        return n;
    }
    void Close() override { ++closes, closed = true; }

    // The bytes written since the last call.
    Bytes Take() {
        Bytes out;
        out.swap(written);
        return out;
    }

    Bytes written;
    std::deque<std::uint8_t> incoming;
    int writes = 0;
    int writesAfterClose = 0;
    int closes = 0;
    bool closed = false;
};

class ScriptView final : public TransferView {
public:
    void SetLabel1(std::string_view text) override { label1.emplace_back(text); }
    void SetLabel2(std::string_view text) override { label2.emplace_back(text); }
    void SetLabel3(std::string_view text) override { label3.emplace_back(text); }
    void SetProgress(int percent) override { progress.push_back(percent); }
    void ErrorBox(std::string_view text) override { errors.emplace_back(text); }
    void Warning(std::string_view text) override { warnings.emplace_back(text); }
    void Close() override { ++closes; }

    std::vector<std::string> label1, label2, label3, errors, warnings;
    std::vector<int> progress;
    int closes = 0;
};

class ScriptTimer final : public TransferTimer {
public:
    void Start() override { running = true, ++starts; }
    void Stop() override { running = false; }
    bool running = false;
    int starts = 0;
};

// Hands `received` to a machine, one received-characters event per byte; returns what it sent.
template <typename Machine>
Bytes Exchange(Machine& machine, ScriptLine& line, const Bytes& received) {
    Bytes sent;
    for (auto b : received) {
        line.incoming.push_back(b);
        machine.Comm1RxChar(1);
        const Bytes answer = line.Take();
        sent.insert(sent.end(), answer.begin(), answer.end());
    }
    return sent;
}

}  // namespace cv3::test
