// Runs a fuzz target without libFuzzer: every file of the seed folders given on
// the command line is fed whole and cut at every length, so the parsers see
// each split of real input. Exit status is non-zero when a seed folder is missing.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    size_t fed = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (!fs::is_directory(argv[i], ec)) {
            std::fprintf(stderr, "seed folder missing: %s\n", argv[i]);
            return 2;
        }
        for (const auto& entry : fs::directory_iterator(argv[i])) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (size_t len = 0; len <= bytes.size(); ++len) {
                // A copy of exactly len bytes, so reading past the end is caught by the sanitizers.
                std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(len));
                LLVMFuzzerTestOneInput(cut.data(), cut.size());
            }
            ++fed;
        }
    }
    std::printf("fed %zu seeds\n", fed);
    return fed > 0 ? 0 : 3;
}
