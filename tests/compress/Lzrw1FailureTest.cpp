/*
 * Drives compression and decompression into failure and compares the complete exception text, in
 * stream mode and in file mode. Table rows supply a damaged container, an unreadable file or a
 * stream with one fault, and a small wrapper turns the exception into a string. The file cases
 * also check the directory afterwards: an output file that existed before must keep its content,
 * and no additional file may remain.
 */
#include "compress/Lzrw1.h"

#include "CompressTestData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cv3 {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Hex;

// Catches ELzrw1Exception alone, so an exception of an unrelated type escapes and fails the test
// instead of passing as a message. If nothing is thrown, the placeholder text makes the comparison
// fail.
std::string Failure(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const ELzrw1Exception& e) {
        return e.what();
    }
    return "(no failure)";
}

// Counts the directory's direct entries, subdirectories included but not entered. A temporary file
// left next to the output would raise the count.
std::size_t FilesIn(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Byte 4 is the lowest byte of the little-endian size that follows the four identifier bytes. The
// other three stay as they are, so the result is the intended size only for containers of fewer
// than 256 input bytes, such as the 20-byte ones used here.
Bytes WithSizeField(Bytes container, std::uint8_t size) {
    container[4] = size;
    return container;
}

// drop must not exceed the size; the unsigned subtraction would wrap and resize() would be asked
// for a huge length.
Bytes Cut(Bytes bytes, std::size_t drop) {
    bytes.resize(bytes.size() - drop);
    return bytes;
}

TEST(Lzrw1Container, DamagedContainersFailWithTheirTexts) {
    const std::string kRead = "Lzrw1 : Error reading from input ";
    const std::string kLzrSize = "Lzrw1 (decompression LZRW1/KH) : Original and compressed sizes do not match !";
    const std::string kLzhSize = "Lzrw1 (LZH decompression) : Original and compressed sizes do not match !";
    // 70000 bytes take three fast blocks: two of 32768 and one of 4464. Removing bytes from the
    // end therefore damages the last block, after earlier ones have already been decoded.
    const Bytes fast = CompressBuffer(test::MixedBytes(70000), TCompressMode::Fast);
    const Bytes good = CompressBuffer(test::MixedBytes(70000), TCompressMode::Good);
    struct Case {
        const char* name;
        Bytes container;
        std::string fileText;  // after "<input> : " or with the input's name appended, see below
        std::string streamText;
    };
    // In a fast container the 8-byte header is followed by blocks, each behind a two-byte
    // little-endian length. Length 02 81 announces 0x8102 = 33026 bytes, more than the 32769 a
    // stored full block takes. Length 05 00 announces a block that is completely there, but whose
    // first item, 00 13, copies from one byte back before anything was written. A decoding error
    // is reported with the same text as a wrong size.
    const Case cases[] = {
        {"no identifier", Hex("57 52 5A"), "file", "stream !"},
        {"another identifier", Hex("5B 43 41 4C 56 4F 52 41"), " : Lzrw1 decompression : this file has no valid header !",
         "Lzrw1 decompression : input stream contains no valid header !"},
        {"no size field", Hex("57 52 5A 4C 00 00"), "file", "stream !"},
        {"a fast size field that does not match", WithSizeField(CompressBuffer(Bytes(20, 0x61), TCompressMode::Fast), 21),
         kLzrSize, kLzrSize},
        {"cut inside a fast block", Cut(fast, 10), "file", "stream !"},
        {"a fast block longer than the buffer", Hex("57 52 5A 4C 01 00 00 00 02 81 80"), "file", "stream !"},
        {"an undecodable fast block", Hex("57 52 5A 4C 01 00 00 00 05 00 40 80 00 00 13"), kLzrSize, kLzrSize},
        {"a good body cut off", Cut(good, 40), kLzhSize, kLzhSize},
        {"a good match running past the size field",
         WithSizeField(CompressBuffer(Bytes(20, 0x61), TCompressMode::Good), 5), kLzhSize, kLzhSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stream mode.
        TMemoryStream in(c.container);
        TMemoryStream out;
        Tlzrw1 lzrw1;
        lzrw1.UseStreams(in, out);
        const std::string streamText = c.streamText == "stream !" ? kRead + "stream !" : c.streamText;
        EXPECT_EQ(Failure([&] { lzrw1.Decompress(); }), streamText);

        // File mode: no new output, and an earlier file is still there.
        test::TempDir dir;
        test::WriteBytes(dir / "in", c.container);
        test::WriteText(dir / "out", "earlier");
        Tlzrw1 files;
        // A separate object, because the first one has been switched to streams by UseStreams().
        files.InputFile = (dir / "in").string();
        files.OutputFile = (dir / "out").string();
        // The input's path differs from case to case, as every case has its own TempDir, so it is
        // put in here. "file" stands for the read error with the path at the end, a text beginning
        // with " : Lzrw1" gets the path in front, and the size texts carry no path.
        const std::string fileText = c.fileText == "file"                ? kRead + "file : " + files.InputFile
                                     : c.fileText.starts_with(" : Lzrw1") ? files.InputFile + c.fileText
                                                                         : c.fileText;
        EXPECT_EQ(Failure([&] { files.Decompress(); }), fileText);
        EXPECT_EQ(test::ReadText(dir / "out"), "earlier");
        // Just "in" and "out": nothing else was left behind by the failed run.
        EXPECT_EQ(FilesIn(dir.path()), 2u);
    }
}

TEST(Lzrw1Container, MissingFilesFailWithTheirTexts) {
    test::TempDir dir;
    test::WriteBytes(dir / "in", Bytes(10, 1));
    Tlzrw1 lzrw1;
    lzrw1.InputFile = (dir / "missing").string();
    lzrw1.OutputFile = (dir / "out").string();
    const std::string missing = " (No such file or directory)";
    // The two directions fail at different steps on the same missing file: compression asks for
    // the input's size first, because the header stores it, while decompression starts by opening
    // the file.
    EXPECT_EQ(Failure([&] { lzrw1.Compress(); }),
              "Lzrw1 compression : Failed to obtain the size of : " + lzrw1.InputFile + missing);
    EXPECT_EQ(Failure([&] { lzrw1.Decompress(); }),
              "Lzrw1 (de)compression : Failed to open input file : " + lzrw1.InputFile + missing);
    // Now the input exists, so the run gets as far as the output, whose directory is missing.
    lzrw1.InputFile = (dir / "in").string();
    lzrw1.OutputFile = (dir / "no-such-dir" / "out").string();
    EXPECT_EQ(Failure([&] { lzrw1.Compress(); }), "Lzrw1 (de)compression : Failed to open output file : " +
                                                      lzrw1.OutputFile + " (cannot create " + lzrw1.OutputFile +
                                                      ": No such file or directory)");
    EXPECT_FALSE(fs::exists(dir / "out"));
}

// /proc/self/mem is a regular file whose first bytes cannot be read, which is how an input file
// that cannot be read shows in file mode.
TEST(Lzrw1Container, UnreadableInputFilesFailWithTheirTexts) {
    struct Case {
        const char* name;
        bool decompress;
        TCompressMode mode;
        const char* suffix;
    };
    // Compression appends the name of the coder that was reading. Decompression fails on the
    // identifier, before a coder is chosen, so its text has no suffix and the mode in that row has
    // no influence.
    const Case cases[] = {
        {"fast compression", false, TCompressMode::Fast, " (LZRW1/KH)"},
        {"good compression", false, TCompressMode::Good, " (LZH)"},
        {"decompression", true, TCompressMode::Good, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::WriteText(dir / "out", "earlier");
        Tlzrw1 lzrw1;
        lzrw1.CompressMode = c.mode;
        lzrw1.InputFile = "/proc/self/mem";
        lzrw1.OutputFile = (dir / "out").string();
        EXPECT_EQ(Failure([&] { c.decompress ? lzrw1.Decompress() : lzrw1.Compress(); }),
                  "Lzrw1 : Error reading from input file : " + lzrw1.InputFile + c.suffix);
        EXPECT_EQ(test::ReadText(dir / "out"), "earlier");
        // The input lies outside this directory, so "out" must be the single entry.
        EXPECT_EQ(FilesIn(dir.path()), 1u);
    }
}

TEST(Lzrw1Container, FailingStreamsFailWithTheirTexts) {
    struct Case {
        const char* name;
        bool decompress;
        TCompressMode mode;
        // Plain function pointers suffice because the lambdas capture nothing. Both are called for
        // every case, with the empty lambda standing in for the side that stays intact.
        void (*breakIn)(test::FaultyStream&);
        void (*breakOut)(test::FaultyStream&);
        const char* text;
    };
    const auto none = [](test::FaultyStream&) {};
    const Case cases[] = {
        {"input size", false, TCompressMode::Good, [](test::FaultyStream& s) { s.failSize = true; }, none,
         "Lzrw1 compression : Failed to obtain the size of the input stream !"},
        {"input position", false, TCompressMode::Good, [](test::FaultyStream& s) { s.failSeek = true; }, none,
         "Lzrw1 (de)compression : Failed to initialize input stream !"},
        {"output position", true, TCompressMode::Good, none, [](test::FaultyStream& s) { s.failSeek = true; },
         "Lzrw1 (de)compression : Failed to initialize output stream !"},
        {"fast read", false, TCompressMode::Fast, [](test::FaultyStream& s) { s.failRead = true; }, none,
         "Lzrw1 : Error reading from input stream ! (LZRW1/KH)"},
        {"good read", false, TCompressMode::Good, [](test::FaultyStream& s) { s.failRead = true; }, none,
         "Lzrw1 : Error reading from input stream ! (LZH)"},
        {"header read", true, TCompressMode::Good, [](test::FaultyStream& s) { s.failRead = true; }, none,
         "Lzrw1 : Error reading from input stream !"},
        {"write", false, TCompressMode::Good, none, [](test::FaultyStream& s) { s.failWrite = true; },
         "Lzrw1 : Error writing to output stream !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A valid LZH container for the single byte 61. Decompression can thus fail only through
        // the injected fault; for the compression rows the same ten bytes are ordinary input.
        test::FaultyStream in(Hex("21 48 5A 4C 01 00 00 00 F6 80"));
        test::FaultyStream out;
        c.breakIn(in);
        c.breakOut(out);
        Tlzrw1 lzrw1;
        lzrw1.CompressMode = c.mode;
        lzrw1.UseStreams(in, out);
        EXPECT_EQ(Failure([&] { c.decompress ? lzrw1.Decompress() : lzrw1.Compress(); }), c.text);
    }
    // Stream mode without any stream assigned must end in the exception for the input stream, not
    // in the use of a null pointer.
    Tlzrw1 unset;
    unset.UseStream = true;
    EXPECT_EQ(Failure([&] { unset.Decompress(); }), "Lzrw1 (de)compression : Failed to initialize input stream !");
}

}  // namespace
}  // namespace cv3
