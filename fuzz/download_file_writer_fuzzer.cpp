// Encodes a descriptor and its section files, all taken from the fuzzed bytes, into a download
// file, to ensure that whatever the writer accepts the reader parses and verifies, with every
// section at the address, in the coding and with the bytes the descriptor gave it, and that the
// writer refuses everything else with its own error.
//
// Input: the descriptor text, then the section files, each after a line "%%"; the n-th file is
// named "n" beside the descriptor. Descriptors naming any other file are skipped.
#include "ScratchDir.h"
#include "encoder/Descriptor.h"
#include "encoder/DownloadFile.h"
#include "encoder/DownloadFileWriter.h"
#include "encoder/TdfError.h"
#include "toolkit/AtomicFile.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string_view> Parts(std::string_view text) {
    constexpr std::string_view kSeparator = "\n%%\n";
    std::vector<std::string_view> parts;
    for (std::size_t at; (at = text.find(kSeparator)) != std::string_view::npos;) {
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + kSeparator.size());
    }
    parts.push_back(text);
    return parts;
}

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path dir = cv3::fuzz::ScratchDir() / "writer";
    const std::vector<std::string_view> parts = Parts({reinterpret_cast<const char*>(data), size});
    const cv3::DescriptorParse parse = cv3::ParseDescriptor(parts[0], dir);
    if (!parse.descriptor) return 0;
    std::vector<std::size_t> fileOf;
    for (const auto& section : parse.descriptor->sections) {
        const std::string name = section.file.filename().string();
        std::size_t index = 0;
        for (std::size_t i = 1; i < parts.size(); ++i)
            if (name == std::to_string(i)) index = i;
        if (index == 0 || section.file != dir / name) return 0;
        fileOf.push_back(index);
    }

    fs::remove_all(dir);
    fs::create_directories(dir);
    cv3::WriteFileAtomically(dir / "tovix.cfg", Bytes(parts[0]));
    for (std::size_t i = 1; i < parts.size(); ++i) cv3::WriteFileAtomically(dir / std::to_string(i), Bytes(parts[i]));
    try {
        cv3::EncodeDownloadFile(dir / "tovix.cfg", dir / "out.tdf");
    } catch (const cv3::ETdfError&) {
        return 0;  // overlapping or oversized sections: the writer's ordinary refusal
    }

    const cv3::DownloadFile file = cv3::DownloadFile::Read(dir / "out.tdf");
    const cv3::Descriptor& descriptor = *parse.descriptor;
    if (!file.Verify().empty() || file.header().id != descriptor.id || file.header().eId != descriptor.eId ||
        file.header().ver != descriptor.ver || file.sections().size() != descriptor.sections.size())
        std::abort();
    for (std::size_t i = 0; i < descriptor.sections.size(); ++i) {
        const cv3::TdfSection& section = file.sections()[i];
        if (section.address != descriptor.sections[i].address ||
            section.compressed != descriptor.sections[i].compression ||
            file.SectionBytes(i) != Bytes(parts[fileOf[i]]))
            std::abort();
    }
    return 0;
}
