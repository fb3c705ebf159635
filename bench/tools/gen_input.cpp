// Writes a trial_in.dat of N values (CR LF line ends, mixed magnitudes, up to 17 significant
// digits) from a fixed seed, so every benchmark run reads the same bytes. A third argument
// picks another seed (the release build trains its profile on such a file).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::uint64_t g_state = 0x9E3779B97F4A7C15ull;

std::uint64_t next() {  // splitmix64
  std::uint64_t z = (g_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::string value() {
  int digits = 1 + static_cast<int>(next() % 17);
  std::string mantissa;
  for (int i = 0; i < digits; ++i) mantissa.push_back(static_cast<char>('0' + next() % 10));
  if (mantissa[0] == '0') mantissa[0] = '1';
  std::string s = (next() % 4 == 0) ? "-" : "";
  switch (next() % 3) {
    case 0: {  // fixed point somewhere inside the digits
      int point = static_cast<int>(next() % (digits + 1));
      s += mantissa.substr(0, point).empty() ? "0" : mantissa.substr(0, point);
      s += "." + mantissa.substr(point);
      break;
    }
    case 1:  // exponent form
      s += mantissa.substr(0, 1) + "." + mantissa.substr(1) + "E" +
           std::to_string(static_cast<int>(next() % 61) - 30);
      break;
    default:  // integer or small fraction
      s += digits > 9 ? "0." + mantissa : mantissa;
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: gen_input N FILE [SEED]\n");
    return 2;
  }
  if (argc == 4) g_state = std::strtoull(argv[3], nullptr, 0);
  long n = std::strtol(argv[1], nullptr, 10);
  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f || n < 1) return 1;
  std::fprintf(f, "%ld\r\n", n);
  for (long i = 0; i < n; ++i) std::fprintf(f, "%s\r\n", value().c_str());
  return std::fclose(f) == 0 ? 0 : 1;
}
