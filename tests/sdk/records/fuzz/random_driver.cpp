// Runs the fuzz entry point without libFuzzer: the seed files, then mutations of them (bit flips,
// cut and repeated pieces, splices, deep nesting, random bytes), from a fixed random seed so a
// failure repeats. Usage: records_fuzz_driver SEED_FOLDER [RUNS]
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Run(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::string Mutate(const std::vector<std::string>& seeds, std::mt19937& random) {
  std::string input = seeds[random() % seeds.size()];
  const int steps = 1 + static_cast<int>(random() % 4);
  for (int step = 0; step < steps; ++step) {
    const std::size_t at = input.empty() ? 0 : random() % input.size();
    switch (random() % 7) {
      case 0:  // flip a bit
        if (!input.empty()) input[at] = static_cast<char>(input[at] ^ (1 << (random() % 8)));
        break;
      case 1:  // cut a piece out
        input.erase(at, random() % 16);
        break;
      case 2:  // repeat a piece
        input.insert(at, input.substr(at, random() % 32));
        break;
      case 3: {  // splice in part of another seed
        const std::string& other = seeds[random() % seeds.size()];
        const std::size_t from = other.empty() ? 0 : random() % other.size();
        input.insert(at, other.substr(from, random() % 64));
        break;
      }
      case 4:  // nest deeply
        input.insert(at, std::string(random() % 200, random() % 2 ? '[' : '{'));
        break;
      case 5:  // an interesting token
      {
        static const char* const kTokens[] = {"null",        "true",        "-0",         "1e400",
                                              "\"\\u0000\"", "\"\\ud800\"", "2147483648", "3.5",
                                              "[]",          "{}",          "\"coin\":",  "\xff"};
        input.insert(at, kTokens[random() % (sizeof kTokens / sizeof kTokens[0])]);
        break;
      }
      default:  // random bytes
        for (int i = 0; i < 8; ++i)
          input.insert(input.begin() + static_cast<long>(at), static_cast<char>(random()));
        break;
    }
  }
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: records_fuzz_driver SEED_FOLDER [RUNS]\n";
    return 2;
  }
  const int runs = argc > 2 ? std::stoi(argv[2]) : 5000;
  std::vector<std::string> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    seeds.push_back(text.str());
  }
  if (seeds.empty()) {
    std::cerr << "no seed files in " << argv[1] << "\n";
    return 2;
  }
  for (const std::string& seed : seeds)
    Run(seed);
  std::mt19937 random(20251223);
  for (int i = 0; i < runs; ++i)
    Run(Mutate(seeds, random));
  std::cout << "ran " << seeds.size() + static_cast<std::size_t>(runs) << " inputs\n";
  return 0;
}
