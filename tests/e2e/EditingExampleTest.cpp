// The worked example of docs/editing.md, run as written: its shell blocks in order, in a directory of
// their own with the example lists beside them and cv3 on the PATH, against the emulated receiver on
// pseudo-terminals.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace cv3 {
namespace {

namespace fs = std::filesystem;

struct DocBlocks {
    std::string script;                // the ```sh blocks, joined
    std::vector<std::string> outputs;  // the other fenced blocks
};

DocBlocks ReadBlocks(const fs::path& doc) {
    std::istringstream text(test::ReadText(doc));
    DocBlocks blocks;
    std::string line, block, fence;
    bool inside = false;
    while (std::getline(text, line)) {
        if (line.starts_with("```")) {
            if (inside) {
                (fence == "```sh" ? blocks.script : blocks.outputs.emplace_back()) += block;
                block.clear();
            } else {
                fence = line;
            }
            inside = !inside;
            continue;
        }
        if (inside) block += line + "\n";
    }
    return blocks;
}

TEST(EditingExample, RunsAsWritten) {
    const DocBlocks doc = ReadBlocks(fs::path(CV3_SOURCE_DIR) / "docs" / "editing.md");
    ASSERT_NE(doc.script.find("cv3 tnf edit"), std::string::npos);
    test::TempDir dir;
    fs::create_directory_symlink(fs::path(CV3_SOURCE_DIR) / "examples", dir / "examples");
    // An emulator left behind by a failing step is ended with the script; `timeout` is the deadline.
    test::WriteText(dir / "example.sh", "set -eu\nPATH=" + std::string(CV3_BIN_DIR) +
                                            ":$PATH\ntrap 'kill $(jobs -p) 2>/dev/null || true' EXIT\n" + doc.script);
    const auto r = test::RunProgram("/usr/bin/timeout", {"840", "bash", "example.sh"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("mine.tdf: sent to the receiver"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(dir / "mine.tnf.bak"));
    // The output the page shows after the edit is what the commands print.
    bool shown = false;
    for (const std::string& output : doc.outputs) {
        if (output.find("wrote mine.tnf") == std::string::npos) continue;
        shown = true;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line;
    }
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace cv3
