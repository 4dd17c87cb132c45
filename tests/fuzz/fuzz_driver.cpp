// Stands in for libFuzzer where the compiler has none: runs the seeds of
// the corpus folder, then random mutations of them until the time is up.
// Takes the libFuzzer arguments the tests pass (-max_total_time=N, a folder).

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// With $FUZZ_LAST_INPUT set, each input is saved there first, to replay a crash.
void Run(const std::string& input) {
    static const char* last_input = std::getenv("FUZZ_LAST_INPUT");
    if (last_input != nullptr) {
        std::ofstream(last_input, std::ios::binary | std::ios::trunc) << input;
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// Syntax characters are what parsers trip over, so mutations favour them.
std::string Mutate(std::string input, const std::vector<std::string>& seeds, std::mt19937& random) {
    static constexpr std::string_view kSpecial = "<>\"'{}[]()@:;,.#\\_^&=/\n \x80\xC3\xFF\0";
    const int steps = 1 + static_cast<int>(random() % 8);
    for (int step = 0; step < steps; ++step) {
        const std::size_t pos = input.empty() ? 0 : random() % (input.size() + 1);
        const char special = kSpecial[random() % kSpecial.size()];
        switch (random() % 6) {
            case 0:
                input.insert(pos, 1, special);
                break;
            case 1:
                if (pos < input.size()) {
                    input.erase(pos, 1 + random() % 16);
                }
                break;
            case 2:
                if (pos < input.size()) {
                    input[pos] = special;
                }
                break;
            case 3: {  // a piece of another seed
                const std::string& other = seeds[random() % seeds.size()];
                const std::size_t from = other.empty() ? 0 : random() % other.size();
                input.insert(pos, other.substr(from, random() % 64));
                break;
            }
            case 4:  // repeat a piece, for depth and length
                if (pos < input.size()) {
                    const std::string piece = input.substr(pos, 1 + random() % 8);
                    for (int count = static_cast<int>(random() % 300); count > 0; --count) {
                        input.insert(pos, piece);
                    }
                }
                break;
            default:
                input.resize(pos);
        }
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 5;
    std::vector<std::string> seeds;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument.starts_with("-max_total_time=")) {
            seconds = std::stoi(std::string(argument.substr(16)));
        } else if (!argument.starts_with("-") && std::filesystem::is_directory(argument)) {
            for (const auto& entry : std::filesystem::directory_iterator(argument)) {
                seeds.push_back(ReadAll(entry.path()));
            }
        }
    }
    if (seeds.empty()) {
        seeds.emplace_back();
    }
    for (const std::string& seed : seeds) {
        Run(seed);
    }
    std::mt19937 random(20261212);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long runs = 0;
    while (std::chrono::steady_clock::now() < end) {
        Run(Mutate(seeds[random() % seeds.size()], seeds, random));
        ++runs;
    }
    std::printf("%ld mutated inputs, no crash\n", runs);
    return 0;
}
