// Decimal numbers built from the input: sign, integer digits, fraction, exponent. The mantissa
// conversion, the powers of ten and what READ stores into REAL*8, REAL*4, INTEGER*4/2/1 and
// INTEGER*8 items are compared, bit for bit, with the extended steps done here one by one; the
// same texts read with correctly rounded conversions, with what strtod and strtof give.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "fuzz_support.h"
#include "nvrt.h"
#include "open.h"
#include "targets.h"
#include "transfer/transfer_private.h"

namespace nvfuzz {
namespace {

constexpr std::int32_t kUnit = 4;
constexpr std::size_t kMaxMantissaDigits = 34;  // past 30 the value is refused
constexpr std::size_t kMaxExponentDigits = 12;  // past 10 the exponent may pass 32 bits
// The sign takes a place too: a sign with 30 digits makes 31 characters and is refused.
constexpr std::size_t kScanPlaces = 30;
constexpr char kExponentLetters[] = "EeDd";

struct Number {
  std::string text;        // as written in the record
  std::string digits;      // sign, integer and fraction digits: what the scan keeps
  std::uint32_t fraction;  // fraction digits
  std::string exponent;    // sign and digits after the letter (or the bare sign)
};

// The shape byte holds the mantissa's sign in bits 0-1, a point in bit 2, the exponent's form in
// bits 3-5, and an exponent sign and its minus in bits 6 and 7. The lengths come next, then the
// digits. Bytes 0x4D, 1, 2, 1, 1, 2, 5, 3 give the text "-1.25E+3", the digits "-125", 2 fraction
// digits and the exponent "+3".
Number number_from(Input& in) {
  Number n;
  const std::uint8_t shape = in.byte();
  const std::size_t whole = in.byte() % (kMaxMantissaDigits + 1);
  const std::size_t fraction = (shape & 0x04) != 0 ? in.byte() % (kMaxMantissaDigits + 1) : 0;
  const std::size_t exponent = in.byte() % (kMaxExponentDigits + 1);
  if ((shape & 0x03) == 1) n.digits += '-';
  if ((shape & 0x03) == 2) n.digits += '+';
  n.text = n.digits;
  for (std::size_t i = 0; i < whole; ++i) n.digits += static_cast<char>('0' + in.byte() % 10);
  n.text = n.digits;
  if ((shape & 0x04) != 0) {
    n.text += '.';
    for (std::size_t i = 0; i < fraction; ++i) {
      char d = static_cast<char>('0' + in.byte() % 10);
      n.digits += d;
      n.text += d;
    }
  }
  n.fraction = static_cast<std::uint32_t>(fraction);
  std::uint8_t form = (shape >> 3) & 0x07;
  // A bare sign at the very start is the mantissa's sign, not an exponent.
  if (form > 4 && n.text.empty()) form = 1;
  if (form != 0) {
    // 1-4: a letter, 5-7: a bare sign (needs a digit before it to be an exponent).
    if (form <= 4) n.text += kExponentLetters[form - 1];
    // Without a letter the sign is all that marks the exponent, so forms 5 to 7 get one whatever
    // bit 6 says.
    const bool sign = (shape & 0x40) != 0 || form > 4;
    if (sign) n.exponent += (shape & 0x80) != 0 ? '-' : '+';
    for (std::size_t i = 0; i < exponent; ++i) {
      n.exponent += static_cast<char>('0' + in.byte() % 10);
    }
    n.text += n.exponent;
  }
  return n;
}

// ---- The extended steps, one by one --------------------------------------------------------

double mantissa(const std::string& digits) {
  bool negative = false;
  std::size_t i = 0;
  if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) negative = digits[i++] == '-';
  double acc = 0.0;
  for (; i < digits.size(); ++i) {
    nv::Extended step = 10.0 * static_cast<nv::Extended>(acc);
    step = step + static_cast<nv::Extended>(digits[i] - '0');
    // Rounded back to double after each digit. Keeping the extended value from step to step could
    // change the last bits of a long mantissa, and the comparison is bit for bit.
    acc = static_cast<double>(step);
  }
  // Negated last, so that "-0" gives a negative zero.
  return negative ? -acc : acc;
}

// Squares the base once per bit of n and multiplies it in where the bit is set: for n = 5 the
// result starts as x, skips x^2 and takes x^4. The order of the products decides the rounding, so
// another way to the same power could differ in its last bits. n = 0 gives 1.
nv::Extended power(double x, std::uint32_t n) {
  nv::Extended result =
      (n & 1) != 0 ? static_cast<nv::Extended>(x) : static_cast<nv::Extended>(1.0);
  nv::Extended base = x;
  for (n >>= 1; n != 0; n >>= 1) {
    base = base * base;
    if ((n & 1) != 0) result = result * base;
  }
  return result;
}

// The exponent's value; its at most 12 digits always fit 64 bits.
std::int64_t exponent_of(const std::string& text) {
  std::int64_t v = 0;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  for (; i < text.size(); ++i) v = v * 10 + (text[i] - '0');
  return negative ? -v : v;
}

// A zero mantissa stays a zero of its sign for every scale (never zero times infinity).
double scaled(double value, std::int32_t n) {
  if (value == 0.0) return value;
  if (n > 0) return static_cast<double>(value / power(10.0, static_cast<std::uint32_t>(n)));
  // Negated as unsigned, because the lowest 32-bit value has no positive counterpart as a signed
  // one.
  if (n < 0) return static_cast<double>(value * power(10.0, 0u - static_cast<std::uint32_t>(n)));
  return value;
}

std::int64_t truncated(double v) {
  // Converting a NaN to an integer is undefined in C++, so the result is spelled out.
  if (v != v) return std::numeric_limits<std::int64_t>::min();  // integer indefinite
  return static_cast<std::int64_t>(v);
}

// ---- Checks --------------------------------------------------------------------------------

// The signed decimal integer in digits, when it lies in the 64-bit range.
bool exact_int64(const std::string& digits, std::int64_t* value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) negative = digits[i++] == '-';
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  std::uint64_t magnitude = 0;
  for (; i < digits.size(); ++i) {
    const auto d = static_cast<std::uint64_t>(digits[i] - '0');
    if (magnitude > (limit - d) / 10) return false;
    magnitude = magnitude * 10 + d;
  }
  *value =
      negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

bool has_digit(const std::string& digits) {
  return digits.find_first_of("0123456789") != std::string::npos;
}

void check_mantissa(const Number& n) {
  // Longer digit strings are left to check_reads, which expects them to be refused.
  if (n.digits.size() > kScanPlaces) return;
  nv::DecScan scan{};
  nv::init_dec_scan(&scan);
  std::memcpy(scan.digits, n.digits.data(), n.digits.size());
  scan.digits[n.digits.size()] = '\0';
  scan.stored = static_cast<std::int16_t>(n.digits.size());
  nv::nv_iostat = 0;
  const double* got = nv::ascii_to_float(&scan);
  require(got != nullptr, "no mantissa");
  if (!has_digit(n.digits)) {
    require(nv::nv_iostat == nv::kStatusBadNumber, "a mantissa without digits", nv::nv_iostat);
    // The bit test asks for a positive zero, even when the digits are just "-".
    require(std::bit_cast<std::uint64_t>(*got) == 0, "a mantissa without digits is not 0.0");
  } else {
    require(nv::nv_iostat == 0, "the mantissa's status", nv::nv_iostat);
    require(std::bit_cast<std::uint64_t>(*got) == std::bit_cast<std::uint64_t>(mantissa(n.digits)),
            "the mantissa differs from the extended steps");
  }
  nv::nv_iostat = 0;
}

void check_power(std::uint32_t n) {
  nv::Extended want = power(10.0, n);
  nv::Extended got = nv::dpowuw(10.0, static_cast<std::int32_t>(n));
  // The extended value fills 10 bytes; padding after them, where the type has any, must not take
  // part.
  require(std::memcmp(&want, &got, 10) == 0, "10^n differs from the squarings", n);
  got = nv::power_of_ten(n);
  require(std::memcmp(&want, &got, 10) == 0, "the power table differs from the squarings", n);
}

std::int32_t open_old(const std::string& path) {
  return nvtest::open_with({.unit = kUnit, .file = path, .status = "OLD"});
}

// Runs one whole READ statement with one item. The item call is skipped when the start fails, but
// the end call is made in either case, and its status is the one returned.
template <typename T, typename Call>
std::int32_t read_one(T* value, Call call) {
  std::int32_t st = nv_intzf(kUnit, nullptr, 0, nullptr, 0, 0);
  if (st == 0) st = call(value);
  std::int32_t end = nv_indnf();
  require_status(st, "READ item");
  require_status(end, "READ end");
  return end;
}

template <typename T>
void check_integer(std::int32_t status, T got, bool in_range, double v, const char* what) {
  // Has to match what check_reads puts into the items beforehand; the cast cuts it to 0x5A5A for
  // two bytes and 0x5A for one.
  constexpr T kFill = static_cast<T>(0x5A5A5A5A);
  if (!in_range) {
    require(status == nv::kStatusOutOfRange, what, status);
    require(got == kFill, "an out-of-range value was stored", got);
    return;
  }
  require(status == 0, what, status);
  require(got == static_cast<T>(static_cast<std::uint64_t>(truncated(v))), what, got);
}

void check_reads(const Number& n) {
  std::string line = n.text + "\r\n";
  std::string records;
  for (int i = 0; i < 9; ++i) records += line;
  const std::string path = scratch_file("number.dat");
  write_bytes(path, records);
  std::int32_t opened = open_old(path);
  require(opened == 0, "OPEN of the number file", opened);

  double r8 = 0;
  float r4 = 0;
  std::int32_t i4 = 0x5A5A5A5A;
  std::int16_t i2 = 0x5A5A;
  std::int8_t i1 = 0x5A;
  std::int64_t i8 = 0x5A5A5A5A;
  const std::int32_t s8 = read_one(&r8, [](double* p) { return nv_inrel8(p, 1); });
  const std::int32_t s4 = read_one(&r4, [](float* p) { return nv_inrel4(p, 1); });
  const std::int32_t si4 = read_one(&i4, [](std::int32_t* p) { return nv_inint4(p, 1); });
  const std::int32_t si2 = read_one(&i2, [](std::int16_t* p) { return nv_inint2(p, 1); });
  const std::int32_t si1 = read_one(&i1, [](std::int8_t* p) { return nv_inint1(p, 1); });
  const std::int32_t si8 = read_one(&i8, [](std::int64_t* p) { return nv_inint8(p, 1); });
  // The same text correctly rounded; integer items keep the legacy's conversion.
  nv::nv_decimal_mode = kNvDecimalNearest;
  double n8 = 0;
  float n4 = 0;
  std::int32_t ni4 = 0x5A5A5A5A;
  const std::int32_t sn8 = read_one(&n8, [](double* p) { return nv_inrel8(p, 1); });
  const std::int32_t sn4 = read_one(&n4, [](float* p) { return nv_inrel4(p, 1); });
  const std::int32_t sni4 = read_one(&ni4, [](std::int32_t* p) { return nv_inint4(p, 1); });
  nv::nv_decimal_mode = kNvDecimalLegacy;

  if (n.text.empty()) {
    // Blank records only: the first READ meets the end of the file.
    require(s8 == nv::kStatusEof, "blank records", s8);
    return;
  }
  if (n.digits.size() > kScanPlaces || !has_digit(n.digits)) {
    for (std::int32_t s : {s8, s4, si4, si2, si1, si8, sn8, sn4, sni4}) {
      require(s == nv::kStatusBadNumber, "a refused number's status", s);
    }
    return;
  }
  // The exponent: after a letter, or a bare sign that ends the digits.
  const std::int64_t x = exponent_of(n.exponent);
  if (x > INT32_MAX || x < INT32_MIN) {
    // Refused, never wrapped: every item keeps its value.
    for (std::int32_t s : {s8, s4, si4, si2, si1, si8}) {
      require(s == nv::kStatusOutOfRange, "an exponent past 32 bits", s);
    }
    require(
        r8 == 0 && r4 == 0 && i4 == 0x5A5A5A5A && i2 == 0x5A5A && i1 == 0x5A && i8 == 0x5A5A5A5A,
        "an item was stored into under an exponent past 32 bits");
    return;
  }
  // n = f - x, held at the 32-bit ends.
  const std::int64_t wide = static_cast<std::int64_t>(n.fraction) - x;
  const auto scale = static_cast<std::int32_t>(wide > INT32_MAX   ? INT32_MAX
                                               : wide < INT32_MIN ? INT32_MIN
                                                                  : wide);
  const double v = scaled(mantissa(n.digits), scale);

  require(s8 == 0, "REAL*8 status", s8);
  require(std::bit_cast<std::uint64_t>(r8) == std::bit_cast<std::uint64_t>(v), "REAL*8 value");
  require(s4 == 0, "REAL*4 status", s4);
  require(std::bit_cast<std::uint32_t>(r4) == std::bit_cast<std::uint32_t>(static_cast<float>(v)),
          "REAL*4 value");
  check_integer(si4, i4, !(v > 2147483647.0 || v + 1.0 < -2147483647.0), v, "INTEGER*4");
  if (v == v) {
    check_integer(si2, i2, !(v > 32767.0 || v < -32768.0), v, "INTEGER*2");
    check_integer(si1, i1, !(v > 127.0 || v < -128.0), v, "INTEGER*1");
  }
  if (n.text == n.digits) {
    // An integer form: exact over the whole 64-bit range.
    std::int64_t exact = 0;
    const bool fits = exact_int64(n.digits, &exact);
    require(si8 == (fits ? 0 : nv::kStatusOutOfRange), "INTEGER*8 status", si8);
    require(i8 == (fits ? exact : std::int64_t{0x5A5A5A5A}), "INTEGER*8 value", i8);
  } else {
    check_integer(si8, i8, v < 0x1p63 && v >= -0x1p63, v, "INTEGER*8");
  }

  // digits x 10^-scale, the scale wrapped as the scan makes it.
  const std::string oracle =
      n.digits + "e" + std::to_string(-static_cast<std::int64_t>(static_cast<std::int32_t>(scale)));
  require(sn8 == 0, "nearest REAL*8 status", sn8);
  require(std::bit_cast<std::uint64_t>(n8) ==
              std::bit_cast<std::uint64_t>(std::strtod(oracle.c_str(), nullptr)),
          "nearest REAL*8 value differs from strtod");
  require(sn4 == 0, "nearest REAL*4 status", sn4);
  require(std::bit_cast<std::uint32_t>(n4) ==
              std::bit_cast<std::uint32_t>(std::strtof(oracle.c_str(), nullptr)),
          "nearest REAL*4 value differs from strtof");
  require(sni4 == si4 && ni4 == i4, "an INTEGER*4 item read otherwise in the nearest mode", ni4);
}

}  // namespace

void decimal_input(const std::uint8_t* data, std::size_t size) {
  init();
  Input in(data, size);
  const Number n = number_from(in);
  check_mantissa(n);
  // At most 23 bits, so the power stays positive when check_power passes it on as a signed value.
  check_power(static_cast<std::uint32_t>(in.bytes(2)) |
              (static_cast<std::uint32_t>(in.byte() & 0x7F) << 16));
  check_reads(n);
  // Also closes the unit that check_reads leaves open.
  end_input();
}

}  // namespace nvfuzz
