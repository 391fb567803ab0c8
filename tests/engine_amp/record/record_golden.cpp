// Writes the golden-output fixtures: record_golden <fixtures dir>. Run only after a deliberate change of the
// engine's numbers.
#include <cstdio>
#include <string>

#include "tests/engine_amp/golden_run.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <fixtures dir>\n", argv[0]);
    return 2;
  }
  for (int factor : engine_test::kGoldenFactors) {
    const std::string path = std::string(argv[1]) + "/golden_x" + std::to_string(factor) + ".txt";
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) {
      std::perror(path.c_str());
      return 1;
    }
    const std::vector<double> out = engine_test::GoldenOutput(factor);
    for (std::size_t i = 0; i < out.size(); ++i)
      std::fprintf(f, "%08x%c", engine_test::FloatBits(out[i]), (i % 8 == 7) ? '\n' : ' ');
    std::fclose(f);
  }
  return 0;
}
