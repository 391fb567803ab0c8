// Feeds arbitrary bytes through the design reader. A failed read must say why and leave the caller's record
// alone; a successful one must give a valid design that survives a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "design/design_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded())
        return 0;

    Design out;
    out.name = "caller's design";
    out.dna[3] = 33;
    const Design before = out;
    std::string error;
    if (!DesignFromJson(doc, out, error))
    {
        if (error.empty() || !(out == before))
            std::abort();
        return 0;
    }
    if (!error.empty() || !ValidateDesign(out, error))
        std::abort();

    const std::string text = DesignToJson(out).dump(2);
    Design again;
    if (!DesignFromJson(nlohmann::json::parse(text), again, error) || !(again == out))
        std::abort();
    return 0;
}
