// Writes the codec benchmarks' inputs as DIR/text, DIR/image and DIR/random, for the bench scripts
// that time whole processes on them.
#include "BenchInputs.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_bench_inputs DIR\n");
        return 2;
    }
    for (const auto& [name, bytes] : cv3::bench::Inputs()) {
        const std::string path = std::string(argv[1]) + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "write_bench_inputs: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
