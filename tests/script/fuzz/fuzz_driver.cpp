// Runs a fuzz target without libFuzzer: a fixed-seed stream of inputs built from the target's
// dictionary (tokens glued together, with stray bytes), so every build exercises the invariants for a
// bounded number of inputs. Usage: <target> <inputs> <dictionary file>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads libFuzzer's dictionary format: one "token" a line, with \\, \" and \xNN escapes; # comments.
std::vector<std::string> ReadDictionary(const char* path)
{
    std::vector<std::string> tokens;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t open = line.find('"');
        const std::size_t close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open)
            continue;
        std::string token;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (line[i] != '\\' || i + 1 >= close) {
                token += line[i];
                continue;
            }
            const char e = line[++i];
            if (e == 'x' && i + 2 < close && HexDigit(line[i + 1]) >= 0 && HexDigit(line[i + 2]) >= 0) {
                token += static_cast<char>(HexDigit(line[i + 1]) * 16 + HexDigit(line[i + 2]));
                i += 2;
            } else {
                token += e;
            }
        }
        tokens.push_back(token);
    }
    return tokens;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <inputs> <dictionary>\n", argv[0]);
        return 2;
    }
    const long inputs = std::strtol(argv[1], nullptr, 10);
    const std::vector<std::string> tokens = ReadDictionary(argv[2]);
    if (tokens.empty()) {
        std::fprintf(stderr, "no tokens in %s\n", argv[2]);
        return 2;
    }
    std::mt19937_64 random(20261221);
    std::string input;
    for (long n = 0; n < inputs; ++n) {
        input.clear();
        // A header of raw bytes for the targets that read parameters first.
        for (int i = 0; i < 11; ++i)
            input += static_cast<char>(random() & 0xff);
        const std::size_t pieces = random() % (n % 50 == 0 ? 4000 : 60);
        for (std::size_t i = 0; i < pieces; ++i) {
            if (random() % 16 == 0)
                input += static_cast<char>(random() & 0xff);
            else
                input += tokens[random() % tokens.size()];
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
    std::printf("%ld inputs, no invariant broken\n", inputs);
    return 0;
}
