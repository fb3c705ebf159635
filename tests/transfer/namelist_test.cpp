// NAMELIST through the C entry points: the written form, groups written and read back, a
// table of hand-written inputs with the values they give, and the failures.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "nv_status.h"
#include "nvrt.h"
#include "open.h"
#include "output_capture.h"
#include "runtime.h"
#include "support.h"

namespace {

using nvtest::kFileUnit;

// The program's variables of one group, and the group that describes them.
struct Vars {
  // Zero defaults matter to the input tests: a fresh Vars that still holds 0 in an element shows
  // that the READ never assigned it.
  std::int32_t n = 0;
  double x = 0;
  float r4 = 0;
  // Two doubles, real part then imaginary. Group passes kind 8 for it, so the kind of a complex
  // object is the size of one part, not of the pair.
  double z[2] = {0, 0};
  float zc[2] = {0, 0};
  std::int32_t l = 0;
  std::uint8_t l1 = 0;
  std::int16_t l2 = 0;
  std::int16_t i2 = 0;
  std::int8_t i1 = 0;
  char s[6] = {' ', ' ', ' ', ' ', ' ', ' '};
  double a[5] = {0, 0, 0, 0, 0};
  std::int32_t m[3][2] = {};  // m(2,3) in array element order: m[j][i] is m(i+1,j+1)
  char c[2][3] = {{' ', ' ', ' '}, {' ', ' ', ' '}};
  double tol = 0;

  // Takes the Fortran subscripts, counted from 1 with the row first, and swaps them for the C
  // array: mm(2, 3) is m[2][1]. It is not const, so a check that holds a const Vars has to copy it
  // first.
  std::int32_t& mm(int i, int j) { return m[j - 1][i - 1]; }
};

// Describes one variable by address: name and data are kept as pointers, so both must outlive the
// object. Rank and count stay as o{} leaves them, and callers that describe an array set them
// afterwards. The length is used for character objects only, as characters per element.
nv_nml_object_t scalar(const char* name, std::int32_t type, std::int32_t kind, void* data,
                       std::int64_t length = 0) {
  nv_nml_object_t o{};
  o.name = name;
  o.name_len = static_cast<std::int32_t>(std::strlen(name));
  o.type = type;
  o.kind = kind;
  o.length = length;
  o.data = data;
  return o;
}

// An array given by its element count alone, without rank or dims. Subscripts still work on it,
// counted from 1: the inputs below reach a[2] as a(3).
nv_nml_object_t run(const char* name, std::int32_t type, std::int32_t kind, void* data,
                    std::int64_t count, std::int64_t length = 0) {
  nv_nml_object_t o = scalar(name, type, kind, data, length);
  o.count = count;
  return o;
}

// Objects are written in the order of this list, which is what the expected records and their
// indexes in the write tests rest on. Names are given in mixed case on purpose of matching: output
// has them in capitals, and input finds them in either case.
struct Group {
  explicit Group(Vars* v, const char* name = "g") {
    objects = {
        scalar("N", kNvNmlInteger, 4, &v->n),     scalar("x", kNvNmlReal, 8, &v->x),
        scalar("R4", kNvNmlReal, 4, &v->r4),      scalar("Z", kNvNmlComplex, 8, v->z),
        scalar("ZC", kNvNmlComplex, 4, v->zc),    scalar("L", kNvNmlLogical, 4, &v->l),
        scalar("L1", kNvNmlLogical, 1, &v->l1),   scalar("L2", kNvNmlLogical, 2, &v->l2),
        scalar("I2", kNvNmlInteger, 2, &v->i2),   scalar("I1", kNvNmlInteger, 1, &v->i1),
        scalar("S", kNvNmlCharacter, 1, v->s, 6), run("A", kNvNmlReal, 8, v->a, 5),
        scalar("TOL", kNvNmlReal, 8, &v->tol),
    };
    nv_nml_object_t m = scalar("M", kNvNmlInteger, 4, v->m);
    m.rank = 2;
    // Each entry is lower bound, extent and byte stride. The element m(2,3) lies at (2-1)*4 +
    // (3-1)*8 = 20 bytes, which is m[2][1]. For C below, {0, 2, 3} gives two elements of three
    // characters, the first with subscript 0.
    m.dims[0] = {1, 2, 4};
    m.dims[1] = {1, 3, 8};
    objects.push_back(m);
    nv_nml_object_t c = scalar("C", kNvNmlCharacter, 1, v->c, 3);
    c.rank = 1;
    c.dims[0] = {0, 2, 3};  // c(0:1)
    objects.push_back(c);
    // Taken after the last push_back, since growing the vector may move its elements and leave
    // this pointer dangling. For the same reason a copied Group would still point into the vector
    // of the one it was copied from.
    group = {name, static_cast<std::int32_t>(std::strlen(name)),
             static_cast<std::int32_t>(objects.size()), objects.data()};
  }
  std::vector<nv_nml_object_t> objects;
  nv_nml_group_t group;
};

// READ(unit, NML=g) on a file holding bytes; the end call's status.
struct Reader : ::testing::Test {
  void SetUp() override { nvtest::start_runtime(); }
  std::int32_t read(const std::string& bytes, Vars* v, const char* delim = nullptr) {
    const std::string path = dir.file("in.nml");
    nvtest::write_file(path, bytes);
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot stand in a
    // function that returns a status.
    EXPECT_EQ(0, nvtest::open_with({.file = path, .status = "OLD", .delim = delim ? delim : ""}));
    Group g(v);
    // The group is read only when the statement began well, but the end call below runs either way
    // and supplies the status the tests compare.
    if (nv_intzf(3, nullptr, 0, nullptr, 0, 0) == 0) nv_nml_read(&g.group);
    std::int32_t status = nv_indnf();
    nvtest::close_with(3);
    return status;
  }
  nvtest::TempDir dir;
};

// WRITE(kFileUnit, NML=g) and the file's records.
std::vector<std::string> written(Vars* v, const char* delim = nullptr,
                                 std::int32_t* status = nullptr) {
  // The unit lives until the return, so the records are collected after the end call has finished
  // the statement and before the unit goes away.
  nvtest::FileUnit unit(delim);
  EXPECT_EQ(0, unit.open_status());
  Group g(v);
  if (nv_ontzf(kFileUnit, nullptr, 0, nullptr, 0, 0) == 0) nv_nml_write(&g.group);
  std::int32_t s = nv_otdnf();
  if (status != nullptr) *status = s;
  return unit.records();
}

// Values picked to make the written form tell: S holds an apostrophe and C(1) both quote marks, so
// either delimiter meets a character it must double, and each element of M spells its own
// subscripts.
Vars sample() {
  Vars v;
  v.n = 3;
  v.x = 1.5;
  v.r4 = -0.25f;
  v.z[0] = 1.5;
  v.z[1] = -2;
  v.zc[0] = 0.5f;
  v.zc[1] = 4;
  v.l = 1;
  v.l1 = 0;
  v.l2 = 1;
  v.i2 = -300;
  v.i1 = 7;
  std::memcpy(v.s, "it's a", 6);
  for (int i = 0; i < 5; ++i) v.a[i] = i + 1;
  for (int j = 1; j <= 3; ++j) {
    // m(2,1) becomes 21 and m(1,3) becomes 13, so the record 11 21 12 22 13 23 shows that the
    // first subscript varies fastest.
    for (int i = 1; i <= 2; ++i) v.mm(i, j) = 10 * i + j;
  }
  std::memcpy(v.c[0], "ab ", 3);
  std::memcpy(v.c[1], "\"q'", 3);
  v.tol = 1e-20;
  return v;
}

TEST(NamelistWrite, RecordsOfTheGroup) {
  Vars v = sample();
  std::int32_t status = -99;
  const std::vector<std::string> records = written(&v, nullptr, &status);
  EXPECT_EQ(0, status);
  const std::vector<std::string> expected = {
      "&G",
      "N=           3",
      "X=    1.50000000000000     ",
      "R4=  -0.250000    ",
      "Z= (1.50000000000000,-2.00000000000000)",
      "ZC= (0.500000,4.00000)",
      "L= T",
      "L1= F",
      "L2= T",
      "I2=   -300",
      "I1=    7",
      "S='it''s a'",
      // Five values of 25 pass the line width: the fourth begins a continuation record.
      "A=    1.00000000000000         2.00000000000000         3.00000000000000     ",
      "    4.00000000000000         5.00000000000000     ",
      "TOL=   0.100000000000000D-019",
      "M=          11          21          12          22          13          23",
      "C='ab ' '\"q'''",
      "/",
  };
  // Stops the test on a wrong count, as the loop would otherwise index past the shorter vector.
  ASSERT_EQ(expected.size(), records.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_BYTES_EQ(expected[i], records[i]);
}

TEST(NamelistWrite, QuoteDelimitersAndTheConsole) {
  Vars v = sample();
  const std::vector<std::string> records = written(&v, "QUOTE");
  // Guards the two fixed indexes: S is record 11, and C is record 16 because A takes two records.
  ASSERT_GT(records.size(), 16u);
  EXPECT_BYTES_EQ("S=\"it's a\"", records[11]);
  EXPECT_BYTES_EQ("C=\"ab \" \"\"\"q'\"", records[16]);
  // On the console each record begins with its control blank, the line advance.
  const std::string console = nvtest::console_bytes([] {
    std::int32_t k = 42;
    nv_nml_object_t o = scalar("k", kNvNmlInteger, 4, &k);
    nv_nml_group_t g{"run", 3, 1, &o};
    if (nv_ontzf(-32762, nullptr, 0, nullptr, 0, 0) == 0) nv_nml_write(&g);
    nv_otdnf();
  });
  EXPECT_BYTES_EQ("\r\n&RUN\r\nK=          42\r\n/\r\n", console);
}

// INTEGER(8) objects take the items' 21 columns.
TEST(NamelistWrite, Integer8Objects) {
  const std::string console = nvtest::console_bytes([] {
    // The smallest value has 20 characters with its sign and so gets one blank in 21 columns; the
    // largest has 19 digits and gets two.
    std::int64_t k[2] = {INT64_MIN, INT64_MAX};
    nv_nml_object_t o = scalar("k", kNvNmlInteger, 8, k);
    o.count = 2;
    nv_nml_group_t g{"run", 3, 1, &o};
    if (nv_ontzf(-32762, nullptr, 0, nullptr, 0, 0) == 0) nv_nml_write(&g);
    nv_otdnf();
  });
  EXPECT_BYTES_EQ("\r\n&RUN\r\nK= -9223372036854775808  9223372036854775807\r\n/\r\n", console);
}

// A WRITE whose format is not list-directed, and an object of a kind no item takes.
TEST(NamelistWrite, Refusals) {
  nvtest::FileUnit unit;
  std::int32_t n = 1;
  nv_nml_object_t o = scalar("n", kNvNmlInteger, 3, &n);
  nv_nml_group_t g{"g", 1, 1, &o};
  ASSERT_EQ(0, nv_ontzf(kFileUnit, nullptr, 0, nullptr, 0, 0));
  // The failure comes back from the write itself and again from the end call, so helpers that look
  // only at the end call still see it.
  EXPECT_EQ(nv::kStatusBadKind, nv_nml_write(&g));
  EXPECT_EQ(nv::kStatusBadKind, nv_otdnf());
}

// Field by field: the padding between them is nobody's value.
bool same(const Vars& a, const Vars& b) {
  // Compares bytes, not values, so 0.0 and -0.0 count as different. The parameters are references,
  // which keeps arrays from decaying to pointers: sizeof x is the size of the whole array.
  auto eq = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  return eq(a.n, b.n) && eq(a.x, b.x) && eq(a.r4, b.r4) && eq(a.z, b.z) && eq(a.zc, b.zc) &&
         eq(a.l, b.l) && eq(a.l1, b.l1) && eq(a.l2, b.l2) && eq(a.i2, b.i2) && eq(a.i1, b.i1) &&
         eq(a.s, b.s) && eq(a.a, b.a) && eq(a.m, b.m) && eq(a.c, b.c) && eq(a.tol, b.tol);
}

// Groups written and read back give every bit again, from a file and an internal file.
TEST_F(Reader, RoundTrip) {
  struct Case {
    const char* what;
    Vars vars;
    const char* delim;
  };
  Vars zeros;
  Vars extremes = sample();
  extremes.n = INT32_MIN;
  extremes.x = -1.0e-300;
  extremes.a[0] = 1.0e300;
  // 0.1 has no exact binary form, so it returns bit for bit only if enough digits are written and
  // they are rounded correctly when read.
  extremes.a[4] = 0.1;
  extremes.i1 = -128;
  extremes.i2 = INT16_MIN;
  // Six apostrophes are the worst case for the default delimiter: each one is doubled, giving
  // twelve between the outer two.
  std::memcpy(extremes.s, "''''''", 6);
  // A slash, a blank and a comma would each mean something outside a string; inside the delimiters
  // they must come back as plain text.
  std::memcpy(extremes.c[0], "/ ,", 3);
  const Case cases[] = {
      {"sample", sample(), nullptr},
      {"zeros", zeros, nullptr},
      {"extremes", extremes, nullptr},
      {"quotes", extremes, "QUOTE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vars out = c.vars;
    std::string bytes;
    {
      // The inner block ends this unit's life before read() opens its own file; the bytes are
      // copied out first.
      nvtest::FileUnit unit(c.delim);
      Group g(&out);
      ASSERT_EQ(0, nv_ontzf(kFileUnit, nullptr, 0, nullptr, 0, 0));
      nv_nml_write(&g.group);
      ASSERT_EQ(0, nv_otdnf());
      bytes = unit.bytes();
    }
    Vars in;
    // Fills the target with a pattern no case expects, so an object the READ skipped shows up.
    // Without it the zeros case would pass with nothing read. The cast tells the compiler that
    // overwriting a class with default initializers is intended.
    std::memset(static_cast<void*>(&in), 0x55, sizeof in);
    ASSERT_EQ(0, read(bytes, &in, c.delim));
    EXPECT_TRUE(same(out, in)) << nvtest::escape(bytes);
  }
  // An internal file of 20 records of 80 characters.
  Vars out = sample();
  std::vector<char> storage(20 * 80, '#');
  std::int32_t records = 20;
  Group g(&out);
  ASSERT_EQ(0, nv_ncode(0, nullptr, 0, &records, storage.data(), 80));
  nv_nml_write(&g.group);
  ASSERT_EQ(0, nv_otdnf());
  // The storage began as '#', so the blanks after the name also show that the record was filled
  // out.
  EXPECT_EQ(0, std::memcmp(storage.data(), "&G   ", 5));
  Vars in;
  Group h(&in);
  ASSERT_EQ(0, nv_dcode(0, nullptr, 0, &records, storage.data(), 80));
  nv_nml_read(&h.group);
  ASSERT_EQ(0, nv_indnf());
  EXPECT_TRUE(same(out, in));
}

struct InputCase {
  const char* input;
  // A plain function pointer, so the checks in the table must be lambdas without captures.
  void (*expect)(const Vars&);
  std::int32_t status = 0;
};

TEST_F(Reader, HandWrittenInputs) {
  const InputCase cases[] = {
      {"&g n=5 /\r\n", [](const Vars& v) { EXPECT_EQ(5, v.n); }},
      // Records before the group, another group, letter case, any order, LF line ends.
      {"junk\n&other n=1 /\n  &G X=2.5, n = 7/\n",
       [](const Vars& v) {
         EXPECT_EQ(7, v.n);
         EXPECT_EQ(2.5, v.x);
       }},
      {"&g a(3)=1.5 /", [](const Vars& v) { EXPECT_EQ(1.5, v.a[2]); }},
      {"&g a=9,9,9,9,9 a(2:4)=3*0 /",
       [](const Vars& v) {
         // Assignments take effect in order, so the later one wins: five nines are stored, then
         // 3*0 overwrites a(2) to a(4).
         EXPECT_EQ(9, v.a[0]);
         EXPECT_EQ(0, v.a[1]);
         EXPECT_EQ(0, v.a[3]);
         EXPECT_EQ(9, v.a[4]);
       }},
      {"&g a(1:5:2)=1,2,3 a(4:2:-2)=8 7 /",
       [](const Vars& v) {
         // 1:5:2 picks elements 1, 3 and 5 for the values 1, 2, 3; 4:2:-2 runs backwards, so 8
         // goes to element 4 and 7 to element 2.
         const double want[5] = {1, 7, 2, 8, 3};
         for (int i = 0; i < 5; ++i) EXPECT_EQ(want[i], v.a[i]) << i;
       }},
      {"&g m(2,3)=9 m(:,1)=4,5 m(1,2:)=6 /",
       [](const Vars& v) {
         Vars w = v;
         EXPECT_EQ(9, w.mm(2, 3));
         EXPECT_EQ(4, w.mm(1, 1));
         EXPECT_EQ(5, w.mm(2, 1));
         EXPECT_EQ(6, w.mm(1, 2));
         EXPECT_EQ(0, w.mm(1, 3));  // the section's second element had no value
       }},
      {"&g s='abcdef' s(2:3)='XY' c(1)(2:3)='zz' c(0)='q' /",
       [](const Vars& v) {
         // A substring changes only its own characters, while a whole element is padded with
         // blanks. C starts at subscript 0, so c(1) is the second element, and its first character
         // keeps the blank it had.
         EXPECT_EQ(0, std::memcmp(v.s, "aXYdef", 6));
         EXPECT_EQ(0, std::memcmp(v.c[1], " zz", 3));
         EXPECT_EQ(0, std::memcmp(v.c[0], "q  ", 3));
       }},
      {"&g z=(1.5,-2) zc=(0.5, 4) /",
       [](const Vars& v) {
         EXPECT_EQ(1.5, v.z[0]);
         EXPECT_EQ(-2, v.z[1]);
         EXPECT_EQ(0.5f, v.zc[0]);
         EXPECT_EQ(4.0f, v.zc[1]);
       }},
      // A logical's value against the next name beginning with T or F.
      {"&g l=.true. l1=t l2=F tol=1e-3 /",
       [](const Vars& v) {
         EXPECT_EQ(1, v.l);
         EXPECT_EQ(1, v.l1);
         EXPECT_EQ(0, v.l2);
         EXPECT_EQ(1e-3, v.tol);
       }},
      {"&g l=T tol =2 /",
       [](const Vars& v) {
         // The blank before "=" must not hide that tol is a name; taken as a second logical it
         // would be one value too many for the scalar L.
         EXPECT_EQ(1, v.l);
         EXPECT_EQ(2, v.tol);
       }},
      // Null values: a second comma, a comma after "=", a repeat count alone.
      {"&g a=1,,3 /",
       [](const Vars& v) {
         // A null value uses up its element without changing it, so 3 lands in a(3) and a(2) keeps
         // its 0.
         EXPECT_EQ(1, v.a[0]);
         EXPECT_EQ(0, v.a[1]);
         EXPECT_EQ(3, v.a[2]);
       }},
      {"&g a=,2 /",
       [](const Vars& v) {
         EXPECT_EQ(0, v.a[0]);
         EXPECT_EQ(2, v.a[1]);
       }},
      {"&g a=2*,7 /",
       [](const Vars& v) {
         // The count alone passes over a(1) and a(2), and 7 goes to a(3).
         EXPECT_EQ(0, v.a[1]);
         EXPECT_EQ(7, v.a[2]);
       }},
      // Fewer values than elements, values over records, comments, &END and $END.
      {"&g a=1 2 n=3 /",
       [](const Vars& v) {
         EXPECT_EQ(2, v.a[1]);
         EXPECT_EQ(0, v.a[2]);
         EXPECT_EQ(3, v.n);
       }},
      {"&g ! settings\r\n a=1\r\n\r\n 2, ! two\r\n 3\r\n /\r\n",
       [](const Vars& v) { EXPECT_EQ(3, v.a[2]); }},
      {"&g n=4 &end", [](const Vars& v) { EXPECT_EQ(4, v.n); }},
      {"$G N=4 $END", [](const Vars& v) { EXPECT_EQ(4, v.n); }},
      {"&g a=5*2.5 i1=-3 i2=2*7 /",
       [](const Vars& v) {
         EXPECT_EQ(2.5, v.a[4]);
         EXPECT_EQ(-3, v.i1);
         EXPECT_EQ(7, v.i2);
         EXPECT_EQ(0, v.n);
       },
       nv::kStatusNmlTooMany},  // the repeat reaches past the scalar I2, after its value
      {"&g s=\"say \"\"hi\"\"\" /",
       [](const Vars& v) { EXPECT_EQ(0, std::memcmp(v.s, "say \"h", 6)); }},
      {"&g n=1 / n=2", [](const Vars& v) { EXPECT_EQ(1, v.n); }},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(nvtest::escape(c.input));
    Vars v;
    EXPECT_EQ(c.status, read(c.input, &v));
    // Runs after a failed READ too: the values stored before the error are expected to stay.
    c.expect(v);
  }
}

TEST_F(Reader, Failures) {
  struct Case {
    const char* input;
    std::int32_t status;
    const char* detail;  // what nv_nml_detail names
  };
  // Bounds cover more than a subscript out of range: a zero stride, one subscript for the two of
  // M, a subscript on a scalar, and a number too large for 64 bits, which must not wrap into
  // range. The group &gg ends in end of file because a name has to match whole, not just at its
  // start.
  const Case cases[] = {
      {"&g n=1\r\n q=1 /", nv::kStatusNmlName, ": q"},
      {"&g averyveryverylongnamethatisnotanobjectofthegroupatallreallyxx=1 /", nv::kStatusNmlName,
       ": averyveryverylongnamethatisnotanobjectofthegroupatallreallyxx"},
      {"&g a(6)=1 /", nv::kStatusNmlBounds, nullptr},
      {"&g a(0:2)=1 /", nv::kStatusNmlBounds, nullptr},
      {"&g a(1:5:0)=1 /", nv::kStatusNmlBounds, nullptr},
      {"&g m(1)=1 /", nv::kStatusNmlBounds, nullptr},
      {"&g n(1)=1 /", nv::kStatusNmlBounds, nullptr},
      {"&g s(0:2)='a' /", nv::kStatusNmlBounds, nullptr},
      {"&g a(99999999999999999999)=1 /", nv::kStatusNmlBounds, nullptr},
      {"&g n 5 /", nv::kStatusNmlSyntax, nullptr},
      {"&g 5 /", nv::kStatusNmlSyntax, nullptr},
      {"&g n=1 &foo", nv::kStatusNmlSyntax, nullptr},
      {"&g n=1 2 /", nv::kStatusNmlTooMany, nullptr},
      {"&g a=6*1 /", nv::kStatusNmlTooMany, nullptr},
      {"&g l=T T /", nv::kStatusNmlTooMany, nullptr},
      {"&g n=1x /", nv::kStatusNoSeparator, nullptr},
      {"&g l=.x /", nv::kStatusBadLogical, nullptr},
      // The end of the file before the group, or inside it.
      {"", nv::kStatusEof, nullptr},
      {"&other n=1 /\r\n", nv::kStatusEof, nullptr},
      {"&gg n=1 /\r\n", nv::kStatusEof, nullptr},
      {"&g n=1\r\n", nv::kStatusEof, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(nvtest::escape(c.input));
    Vars v;
    EXPECT_EQ(c.status, read(c.input, &v));
    // Asked for after the statement has ended and the unit is closed. The cases that expect null
    // follow ones that set a name, so they also show that an old detail does not linger.
    const char* detail = nv_nml_detail();
    if (c.detail == nullptr) {
      EXPECT_EQ(nullptr, detail);
    } else {
      ASSERT_NE(nullptr, detail);
      EXPECT_STREQ(c.detail, detail);
    }
  }
}

// A derived-type object's components are objects named "object%component".
TEST_F(Reader, ComponentNames) {
  struct {
    float x = 0;
    std::int32_t k[2] = {0, 0};
  } pt;
  // The percent sign is simply part of the name, and a subscript comes after the whole of it:
  // pt%k(2) sets k[1].
  nv_nml_object_t objects[] = {scalar("pt%x", kNvNmlReal, 4, &pt.x),
                               run("pt%k", kNvNmlInteger, 4, pt.k, 2)};
  nv_nml_group_t g{"q", 1, 2, objects};
  const std::string path = dir.file("pt.nml");
  nvtest::write_file(path, "&Q PT%X=2.5 pt%k(2)=7 /\r\n");
  ASSERT_EQ(0, nvtest::open_with({.file = path, .status = "OLD"}));
  ASSERT_EQ(0, nv_intzf(3, nullptr, 0, nullptr, 0, 0));
  nv_nml_read(&g);
  EXPECT_EQ(0, nv_indnf());
  EXPECT_EQ(2.5f, pt.x);
  EXPECT_EQ(7, pt.k[1]);
  nvtest::FileUnit unit;
  ASSERT_EQ(0, nv_ontzf(kFileUnit, nullptr, 0, nullptr, 0, 0));
  nv_nml_write(&g);
  ASSERT_EQ(0, nv_otdnf());
  EXPECT_BYTES_EQ("&Q\r\nPT%X=    2.50000    \r\nPT%K=           0           7\r\n/\r\n",
                  unit.bytes());
}

// The report of a name not in the group names it, the unit, the record and the column.
TEST(NamelistReport, NamesTheNameAndTheRecord) {
  nvtest::TempDir dir;
  const auto eer = nvtest::read_file(nvtest::bin_path("norva.eer"));
  ASSERT_TRUE(eer.has_value());
  // The child changes into this directory, so the copied message file and in.nml both lie in its
  // working directory, and the report can name the input by the short FILE=in.nml.
  nvtest::write_file(dir.file("norva.eer"), *eer);
  nvtest::write_file(dir.file("in.nml"), "&g\r\n n=1, bad=2 /\r\n");
  const std::string out = dir.file("report.out");
  // The error report ends the process, so it needs a child. Exit status 4 is the one expected from
  // the report; 3 means the set-up failed, and 99 that the report call returned.
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int none = ::open("/dev/null", O_RDONLY);
    if (fd < 0 || none < 0 || dup2(fd, 1) < 0 || dup2(none, 0) < 0 ||
        chdir(dir.path().c_str()) != 0) {
      _exit(3);
    }
    nvtest::start_runtime();
    Vars v;
    Group g(&v);
    nvtest::open_with({.file = "in.nml", .status = "OLD"});
    // Gives the source line and file that the last check looks for in the report.
    nv_intrin_stat(12, "settings.f90");
    if (nv_intzf(3, nullptr, 0, nullptr, 0, 0) == 0) nv_nml_read(&g.group);
    nv_ioerr_detail(nv_indnf(), nv_nml_detail());
    _exit(99);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(4, WEXITSTATUS(wstatus));
  const std::string report = nvtest::read_file(out).value_or("");
  // Broken at 79 columns, as every report is.
  EXPECT_NE(std::string::npos, report.find("Namelist input: the name is not an object of the "
                                           "group: bad, FILE=in.nml,\r\n UNIT=3 RECORD=2, "
                                           "position 10."))
      << nvtest::escape(report);
  EXPECT_NE(std::string::npos, report.find("line 12 of settings.f90")) << nvtest::escape(report);
}

}  // namespace
