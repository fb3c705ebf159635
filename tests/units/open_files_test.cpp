// Opening the file itself: STATUS= choices, scratch files, the buffer-size argument, read-only
// connections, unformatted sequential markers and APPEND positioning.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "open_call.h"

namespace nvtest {
namespace {

class OpenFiles : public UnitsFixture {};

TEST_F(OpenFiles, StatusChoicesAgainstTheFile) {
  OpenRequest old_missing;
  old_missing.file = "missing.txt";
  old_missing.status = "OLD";
  EXPECT_EQ(0x4096, open_with(old_missing));
  EXPECT_FALSE(file_exists(path("missing.txt")));

  write_file(path("there.txt"), "x");
  OpenRequest new_existing;
  new_existing.file = "there.txt";
  new_existing.status = "NEW";
  EXPECT_EQ(0x4095, open_with(new_existing));
  EXPECT_BYTES_EQ("x", contents("there.txt"));

  OpenRequest unknown_missing;
  unknown_missing.file = "fresh.txt";
  EXPECT_EQ(0, open_with(unknown_missing));
  EXPECT_BYTES_EQ("", contents("fresh.txt"));
  std::int32_t status = 0;
  get_bytes(3, 1, &status);
  EXPECT_EQ(-1, status);
}

TEST_F(OpenFiles, ScratchUnitWithoutFileLeavesNothingBehind) {
  OpenRequest req;
  req.unit = 9;
  ASSERT_EQ(0, open_with(req));
  std::string name = name_of(9);
  EXPECT_EQ(tmp_ + "/TMP", name.substr(0, tmp_.size() + 4));
  EXPECT_EQ(".$$$", name.substr(name.size() - 4));
  EXPECT_EQ(1, fcb_of(9).scratch_flag);
  EXPECT_TRUE(file_exists(name));
  ASSERT_EQ(0, put_bytes(9, "scratch data\r\n"));
  ASSERT_EQ(0, close_with(9));
  EXPECT_FALSE(file_exists(name));
  EXPECT_TRUE(std::filesystem::is_empty(tmp_));
}

TEST_F(OpenFiles, NamedScratchFileGoesAtClose) {
  OpenRequest req;
  req.file = "work.tmp";
  req.status = "SCRATCH";
  ASSERT_EQ(0, open_with(req));
  ASSERT_EQ(0, put_bytes(3, "abc"));
  EXPECT_TRUE(file_exists(path("work.tmp")));
  ASSERT_EQ(0, close_with(3));
  EXPECT_FALSE(file_exists(path("work.tmp")));
}

// A scratch OPEN that fails, before or after its file is opened, must not delete a file of
// that name; a file it made itself goes again.
TEST_F(OpenFiles, FailedScratchOpenKeepsAnExistingFile) {
  struct Case {
    const char* label;
    void (*set)(OpenRequest&);
    std::int32_t status;
  };
  const Case cases[] = {
      {"ACTION word, before the open", [](OpenRequest& s) { s.action = "READ,SOMETIMES"; }, 0x409a},
      // Text is no unformatted marker and no direct header of that length: refused after the
      // open.
      {"unformatted", [](OpenRequest& s) { s.form = "UNFORMATTED"; }, 0x4086},
      {"direct",
       [](OpenRequest& s) {
         s.access = "DIRECT";
         s.recl = 10;
       },
       0x4097},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_file(path("precious.txt"), "mine\r\n");
    OpenRequest req;
    req.file = "precious.txt";
    req.status = "SCRATCH";
    c.set(req);
    EXPECT_EQ(c.status, open_with(req));
    EXPECT_FALSE(connected(3));
    EXPECT_BYTES_EQ("mine\r\n", contents("precious.txt"));
  }
  OpenRequest fresh;
  fresh.file = "fresh.tmp";
  fresh.status = "SCRATCH";
  fresh.form = "UNFORMATTED";
  fresh.recl = 4;  // refused once the new file has its marker
  EXPECT_EQ(0x4060, open_with(fresh));
  EXPECT_FALSE(file_exists(path("fresh.tmp")));
}

// A scratch path longer than the fcb's first name room moves the fcb; a failure after that
// must close and remove the file through the moved block.
TEST_F(OpenFiles, FailedScratchOpenInALongTmpPathRemovesItsFile) {
  std::string deep = tmp_ + "/" + std::string(80, 'd');
  ASSERT_EQ(0, ::mkdir(deep.c_str(), 0777));
  ::setenv("TMP", deep.c_str(), 1);
  OpenRequest req;
  req.access = "DIRECT";  // without RECL=: refused once the scratch file exists
  EXPECT_EQ(0x4060, open_with(req));
  // The report names the unit through the tagged block in the table, not the freed one.
  const nv::Fcb* tagged = nullptr;
  for (const nv::Fcb* f = nv::nv_fcb_list; f != nullptr; f = f->next) {
    if (f == nv::nv_err_fcb) tagged = f;
  }
  ASSERT_NE(nullptr, tagged);
  EXPECT_EQ(nv::kUnitTagged, tagged->unit);
  EXPECT_EQ(3, tagged->line_width);
  EXPECT_FALSE(connected(3));
  EXPECT_TRUE(std::filesystem::is_empty(deep));
}

TEST_F(OpenFiles, BufferSizeArgument) {
  struct Case {
    std::int32_t size;
    std::int32_t status;
  };
  const Case cases[] = {{0, 0x40a4}, {65536, 0x40a4}, {-1, 0x40a4}, {1, 0}, {65535, 0}, {512, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    OpenRequest req;
    req.file = "b.txt";
    req.buffer = c.size;
    EXPECT_EQ(c.status, open_with(req));
    EXPECT_EQ(8192, nv::nv_buffer_size_default);
    if (c.status == 0) {
      EXPECT_EQ(static_cast<std::uint16_t>(c.size), fcb_of(3).buffer_size);
      EXPECT_EQ(0, close_with(3));
    }
    // The next OPEN is back at the default size.
    OpenRequest next;
    next.unit = 4;
    next.file = "n.txt";
    ASSERT_EQ(0, open_with(next));
    EXPECT_EQ(8192, fcb_of(4).buffer_size);
    EXPECT_EQ(0, close_with(4));
  }
}

TEST_F(OpenFiles, SmallBufferCarriesLongOutput) {
  OpenRequest req;
  req.file = "small.txt";
  req.buffer = 3;
  ASSERT_EQ(0, open_with(req));
  ASSERT_EQ(0, put_bytes(3, "0123456789\r\n"));
  ASSERT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ("0123456789\r\n", contents("small.txt"));
}

TEST_F(OpenFiles, ActionReadRefusesWriting) {
  write_file(path("in.txt"), "line\r\n");
  OpenRequest req;
  req.file = "in.txt";
  req.action = "READ";
  ASSERT_EQ(0, open_with(req));
  EXPECT_BYTES_EQ("line", get_bytes(3, 4));
  EXPECT_EQ(0x487c, put_bytes(3, "more"));
  EXPECT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ("line\r\n", contents("in.txt"));
}

// Root could write anything: the read-only cases run as an ordinary user.
TEST_F(OpenFiles, ReadOnlyFileOpensOnlyForReading) {
  write_file(path("ro.txt"), "fixed\r\n");
  ASSERT_EQ(0, ::chmod(path("ro.txt").c_str(), 0444));
  int result = run_unprivileged([&] {
    OpenRequest plain;
    plain.file = "ro.txt";
    if (open_with(plain) != 0x4088) return 1;
    OpenRequest reading = plain;
    reading.action = "READ";
    if (open_with(reading) != 0) return 2;
    if (get_bytes(3, 5) != "fixed") return 3;
    if (close_with(3) != 0) return 4;
    return 0;
  });
  EXPECT_EQ(0, result);
  EXPECT_BYTES_EQ("fixed\r\n", contents("ro.txt"));
}

TEST_F(OpenFiles, UnformattedSequentialMarker) {
  OpenRequest req;
  req.file = "u.bin";
  req.form = "UNFORMATTED";
  ASSERT_EQ(0, open_with(req));
  ASSERT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ("\xFD", contents("u.bin"));

  struct Case {
    std::string bytes;
    std::int32_t status;
    std::uint8_t flag;
  };
  const Case cases[] = {{"\xFD"
                         "abc",
                         0, nv::kUnformattedStream},
                        {"\xFC"
                         "abc",
                         0, nv::kUnformattedRecords},
                        {"abc", 0x4086, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(escape(c.bytes));
    write_file(path("u.bin"), c.bytes);
    EXPECT_EQ(c.status, open_with(req));
    if (c.status != 0) continue;
    EXPECT_EQ(c.flag, fcb_of(3).unformatted_flag);
    EXPECT_BYTES_EQ("a", get_bytes(3, 1));  // the marker was read
    EXPECT_EQ(0, close_with(3));
  }
  OpenRequest with_recl = req;
  with_recl.file = "r.bin";
  with_recl.recl = 10;
  EXPECT_EQ(0x4060, open_with(with_recl));
}

TEST_F(OpenFiles, AppendDropsTrailingCtrlZ) {
  struct Case {
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"one\r\n", "one\r\nnew\r\n"},
      {"one\r\n\x1a\x1a\x1a", "one\r\nnew\r\n"},
      {"", "new\r\n"},
      {std::string(9000, 'a') + "\x1a", std::string(9000, 'a') + "new\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(escape(c.before.substr(0, 20)));
    write_file(path("log.txt"), c.before);
    for (const char* way : {"access", "position"}) {
      SCOPED_TRACE(way);
      write_file(path("log.txt"), c.before);
      OpenRequest req;
      req.file = "log.txt";
      (std::string(way) == "access" ? req.access : req.position) = "APPEND";
      ASSERT_EQ(0, open_with(req));
      ASSERT_EQ(0, put_bytes(3, "new\r\n"));
      ASSERT_EQ(0, close_with(3));
      EXPECT_BYTES_EQ(c.after, contents("log.txt"));
    }
  }
}

// Text that ends before the window a backward step lands in (the window starts with a
// Ctrl-Z): the OPEN still succeeds, the file is cut at the text's end, and a WRITE goes on.
TEST_F(OpenFiles, AppendWhereOnlyCtrlZFollowsTheText) {
  struct Case {
    const char* label;
    std::string before;
    std::string opened;
  };
  const Case cases[] = {
      {"one Ctrl-Z", "\x1a", ""},
      {"a few Ctrl-Z", "\x1a\x1a\x1a", ""},
      {"more than a window of Ctrl-Z", std::string(9000, '\x1a'), ""},
      {"a byte, then a window of Ctrl-Z", "x" + std::string(8192, '\x1a'), "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const char* action : {"", "WRITE"}) {
      SCOPED_TRACE(action);
      write_file(path("log.txt"), c.before);
      OpenRequest req;
      req.file = "log.txt";
      req.access = "APPEND";
      req.action = action;
      ASSERT_EQ(0, open_with(req));
      EXPECT_BYTES_EQ(c.opened, contents("log.txt"));
      ASSERT_EQ(0, nv_ontzf(3, nullptr, 0, nullptr, 0, 0));
      ASSERT_EQ(0, nv_otchr("new", 3, 1));
      ASSERT_EQ(0, nv_otdnf());
      ASSERT_EQ(0, close_with(3));
      EXPECT_BYTES_EQ(c.opened + "new\r\n", contents("log.txt"));
    }
  }
}

TEST_F(OpenFiles, AppendOnUnformattedFile) {
  write_file(path("s.bin"),
             "\xFD"
             "abc");
  OpenRequest seq;
  seq.file = "s.bin";
  seq.form = "UNFORMATTED";
  seq.access = "APPEND";
  ASSERT_EQ(0, open_with(seq));
  ASSERT_EQ(0, put_bytes(3, "de"));
  ASSERT_EQ(0, close_with(3));
  EXPECT_BYTES_EQ(
      "\xFD"
      "abcde",
      contents("s.bin"));
}

}  // namespace
}  // namespace nvtest
