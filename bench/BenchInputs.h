// The three inputs of the codec benchmarks, made here so that every run codes the same bytes: a
// channel-list-like text of 1 MB, the 393216-byte flash image of the large example, and 1 MiB of
// random bytes.
#pragma once

#include "channel/TnfReader.h"
#include "image/DefineValues.h"
#include "image/ReceiverImages.h"
#include "image/ServiceConfigImage.h"
#include "toolkit/Messages.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace cv3::bench {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t Next(std::uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// Service lines of a channel list: recurring names and numbers, TAB-separated, CR LF.
inline Bytes ChannelText(std::size_t size) {
    static const char* const names[] = {"Das Erste", "ZDF", "Sport Plus", "News 24", "Radio Alpha",
                                        "Kino Klassik", "Musik Kanal", "Wetter", "Kinder TV", "Doku"};
    std::uint32_t seed = 11;
    std::string text = "[CALVORA V3 FILE]\r\n";
    while (text.size() < size) {
        const std::uint32_t r = Next(seed);
        text += "S\t" + std::to_string(r % 4000) + "\t" + names[r % 10] + " " + std::to_string(r % 23) + "\t" +
                std::to_string(10700 + r % 2050) + "\t" + ((r & 1) ? "H" : "V") + "\t" +
                std::to_string(22000 + (r >> 4) % 8 * 500) + "\t" + std::to_string(r % 3) + "\t" +
                std::to_string(0x100 + (r >> 6) % 0x1F00) + "\r\n";
    }
    text.resize(size);
    return Bytes(text.begin(), text.end());
}

inline Bytes RandomBytes(std::size_t size) {
    std::uint32_t seed = 5;
    Bytes bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(Next(seed));
    return bytes;
}

class QuietSink final : public MessageSink {
public:
    void ErrorBox(std::string_view) override {}
    void WarningBox(std::string_view) override {}
    void Note(std::string_view) override {}
};

// The flash image (three-block variant, 393216 bytes) that the large example converts into.
inline Bytes FlashImage() {
    std::ifstream in(CV3_SOURCE_DIR "/examples/large.tnf", std::ios::binary);
    const std::string tnf{std::istreambuf_iterator<char>(in), {}};
    if (tnf.empty()) throw std::runtime_error("cannot read " CV3_SOURCE_DIR "/examples/large.tnf");
    static QuietSink quiet;
    SetMessageSink(&quiet);
    const auto model = MakeChannelModel();
    DataFileToBuffer(tnf, *model);
    constexpr std::uint8_t kThreeBlockFlash = 1;
    const TDefineValues define = SetupDefineValue(kThreeBlockFlash);
    CheckData(model->menu, define);
    return MakeServiceConfigRawData(*model, define).image;
}

// The inputs by name: "text", "image", "random".
inline const std::map<std::string, Bytes>& Inputs() {
    static const std::map<std::string, Bytes> inputs = {
        {"text", ChannelText(1 << 20)}, {"image", FlashImage()}, {"random", RandomBytes(1 << 20)}};
    return inputs;
}

}  // namespace cv3::bench
