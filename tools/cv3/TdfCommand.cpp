// cv3 tdf info / cv3 tdf extract: look into a download file and take its sections out.
#include "Command.h"
#include "Reports.h"

#include "encoder/DownloadFile.h"
#include "toolkit/AtomicFile.h"

#include <cstdio>
#include <memory>

namespace cv3::cli::tdf_command {
namespace {

namespace fs = std::filesystem;

struct Options {
    std::string file;
    std::string outDir;
    bool force = false;
};

// Problems found by Verify(), printed as errors; true when there were none.
bool ReportProblems(const DownloadFile& tdf) {
    const std::vector<std::string> problems = tdf.Verify();
    for (const std::string& problem : problems) std::fprintf(stderr, "cv3: error: %s\n", problem.c_str());
    return problems.empty();
}

// Prints the header and the section table before it verifies anything, so a file with bad
// checksums still shows what it claims to hold.
void Info(const Options& options) {
    RequireReadable(options.file);
    const DownloadFile tdf = DownloadFile::Read(options.file);
    const TdfHeader& h = tdf.header();
    std::printf("download file %s: format version %u, %u bytes\n", options.file.c_str(), h.version, h.fileSize);
    std::printf("ID    $%08X\nE_ID  $%08X\nver   %u\n", h.id, h.eId, h.ver);
    std::printf("%u sections:\n", h.sectionCount);
    std::printf("  #  address   type   coding  offset    stored  original  CRC-32\n");
    for (std::size_t i = 0; i < tdf.sections().size(); ++i) {
        const TdfSection& s = tdf.sections()[i];
        std::printf("  %-2zu %-9s flash  %-6s  %-8u  %6u  %8u  $%08X\n", i + 1, TdfAddressText(s.address).c_str(),
                    s.compressed ? "LZHUF" : "stored", s.offset, s.storedSize, s.originalSize, s.originalCrc);
    }
    // stdout is buffered when it goes to a pipe or a file; flushed here, the table comes out ahead
    // of the problems, which go to stderr.
    std::fflush(stdout);
    if (!ReportProblems(tdf)) {
        // The problems are already printed, so the failure is told through the exit code alone,
        // without an exception that would add a message.
        SetExitCode(kExitFailed);
        return;
    }
    std::printf("checksums: ok\n");
}

// Checks everything it can before it writes: a damaged file stops it before the output directory
// is made, and a target that may not be replaced stops it before a section is restored. Targets,
// sections and restored bytes share one index throughout.
void Extract(const Options& options) {
    RequireReadable(options.file);
    const DownloadFile tdf = DownloadFile::Read(options.file);
    if (!ReportProblems(tdf)) throw FileFailure(options.file, "damaged; nothing extracted");
    const fs::path dir(options.outDir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw Failure("cannot create " + dir.string() + ": " + ec.message());
    std::vector<fs::path> targets;
    for (const TdfSection& s : tdf.sections()) {
        char name[16];
        // The name is the address in lower-case hex without padding, so 0x8000 becomes 8000.bin. A
        // 32-bit address has at most eight digits, which with ".bin" and the terminator makes 13
        // characters and fits the buffer.
        std::snprintf(name, sizeof name, "%x.bin", s.address);
        targets.push_back(dir / name);
        RefuseExisting(targets.back(), options.force);
    }
    // Every section is restored and written before any file takes its place: the set is replaced
    // whole or not at all.
    std::vector<std::vector<std::uint8_t>> bytes;
    std::vector<FileContent> files;
    for (std::size_t i = 0; i < targets.size(); ++i) bytes.push_back(tdf.SectionBytes(i));
    for (std::size_t i = 0; i < targets.size(); ++i) files.emplace_back(targets[i], bytes[i]);
    WriteFilesAtomically(files);
    for (std::size_t i = 0; i < targets.size(); ++i)
        Report("%s: %u bytes\n", targets[i].string().c_str(), tdf.sections()[i].originalSize);
}

// The callbacks run after Setup has returned, so each holds a share of the options to keep them
// alive. Both subcommands can fill the same Options because exactly one of them is accepted in a
// run.
void Setup(CLI::App& tool) {
    auto* group = tool.add_subcommand("tdf", "look into download files");
    group->require_subcommand(1);
    auto options = std::make_shared<Options>();

    auto* info = group->add_subcommand("info", "print a download file's header and sections and verify every checksum");
    info->add_option("FILE", options->file, "download file")->required();
    info->callback([options] { Info(*options); });

    auto* extract = group->add_subcommand("extract", "write each section's original bytes to DIR as <address>.bin");
    extract->add_option("FILE", options->file, "download file")->required();
    extract->add_option("-o,--output", options->outDir, "directory to write to")->required();
    AddForce(*extract, options->force, "overwrite existing files");
    extract->callback([options] { Extract(*options); });
}

const Registrar registrar(50, "tdf", Setup);

}  // namespace
}  // namespace cv3::cli::tdf_command
