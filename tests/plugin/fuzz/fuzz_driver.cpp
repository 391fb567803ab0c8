// A bounded stand-in for libFuzzer: mutates valid and broken state chunks with a fixed seed and feeds
// them to the target, so that every build runs it. Usage: plugin_fuzz_state [iterations]

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "design/plugin_state.h"

// Defined by the fuzz target linked with this driver; C linkage keeps the name the same on both
// sides.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace
{
// Puts the 12-byte header before the text: four magic bytes, version 1 in little-endian order,
// then the text length.
std::vector<std::uint8_t> ChunkOf(const std::string& text)
{
    std::vector<std::uint8_t> bytes = {'A', 'T', 'S', 'T', 1, 0, 0, 0};
    const auto length = static_cast<std::uint32_t>(text.size());
    // Low byte first whatever the machine's byte order: a length of 300 is written as 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

std::vector<std::vector<std::uint8_t>> Seeds()
{
    PluginState plain;
    PluginState scripted;
    scripted.design.script = "slider: \"A\"\n[cc7]\nbass = x\nswitch,3:\"B\"\ntreble = 1, 2, 3\n";
    scripted.instance.playerControlValues = {140.0, 2.6, 7.0};
    scripted.instance.activePresetFilename = "../x.tbx";
    scripted.instance.hasPresetBaseline = true;
    // The last three are well-framed chunks whose text is an empty object, deeply nested arrays
    // and nothing at all.
    return {ChunkOf(PluginStateToJson(plain).dump()), ChunkOf(PluginStateToJson(scripted).dump()),
            ChunkOf("{}"), ChunkOf("[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"), ChunkOf("")};
}
} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number gives 0, which leaves just the unmodified seeds to run.
    const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2000;
    std::mt19937 rng(20261221);
    const auto seeds = Seeds();
    for (const auto& seed : seeds)
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    for (long k = 0; k < iterations; ++k)
    {
        // A fresh copy each round, so mutations don't pile up across iterations.
        std::vector<std::uint8_t> input = seeds[rng() % seeds.size()];
        const int mutations = 1 + static_cast<int>(rng() % 4);
        // Truncating or erasing can empty the input, and the flip and erase cases take a remainder
        // by its size, so the loop must stop there.
        for (int m = 0; m < mutations && !input.empty(); ++m)
        {
            switch (rng() % 5)
            {
            case 0: // flip a byte, header included
                input[rng() % input.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                break;
            case 1: // truncate
                // The + 1 lets the new size be anything from 0 to the full current size.
                input.resize(rng() % (input.size() + 1));
                break;
            case 2: // random length field
                if (input.size() >= 12)
                    for (int i = 8; i < 12; ++i)
                        input[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(rng());
                break;
            case 3: // insert a JSON-significant character
            {
                static const char kChars[] = "{}[],:\"\\0123456789.eE-+ntfu";
                // The position may equal the size, which appends. Subtracting 1 from sizeof keeps
                // the string's terminating zero out of the choice.
                input.insert(input.begin() + static_cast<long>(rng() % (input.size() + 1)),
                             static_cast<std::uint8_t>(kChars[rng() % (sizeof kChars - 1)]));
                break;
            }
            default: // erase a byte
                input.erase(input.begin() + static_cast<long>(rng() % input.size()));
                break;
            }
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    return 0;
}
