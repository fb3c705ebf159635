// Units on real files for the unit and transfer tests: connected the way OPEN connects a
// formatted sequential disk file, and a child process whose console is a pair of files.
#ifndef NV_TESTS_UNITS_BUFFERS_FIXTURE_H
#define NV_TESTS_UNITS_BUFFERS_FIXTURE_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "runtime.h"
#include "support.h"
#include "transfer/transfer.h"
#include "units/units.h"

namespace unitfix {

// Connects unit to the file at path: formatted, sequential, read and write, 8192-byte window.
inline nv::Fcb* connect_file(std::int32_t unit, const std::string& path) {
  nv::nv_iostat = 0;
  nv::nv_alocfcb(unit, static_cast<std::uint32_t>(path.size()));
  nv::nv_set_name({path.c_str(), static_cast<std::int32_t>(path.size())});
  nv::Fcb* f = nv::nv_curfcb;
  std::uint32_t error = 0;
  f->handle = nv::os_create_file(nv::fcb_name(f), nv::kGenericRead | nv::kGenericWrite, 0,
                                 nv::kOpenAlways, nv::kAttributeNormal, &error);
  EXPECT_NE(f->handle, nv::kInvalidHandle) << path;
  f->sequential_flag = 1;
  f->form_flags = nv::kFormFormatted;
  f->action_flags = nv::kActionRead | nv::kActionWrite;
  f->line_width = nv::kDefaultLineWidth;
  f->buffer_size = static_cast<std::uint16_t>(nv::nv_buffer_size_default);
  f->file_size = nv::nv__lsize();
  nv::nv_alloc_buffer();
  nv::nv_release_fcb();
  return f;
}

// Makes the unit current and writes out its window, as closing a disk file does.
inline void write_out(std::int32_t unit) {
  nv::nv_curfcb = nv::fcb_of_unit(unit);
  nv::nv_write_buffer();
  nv::nv_curfcb = nullptr;
}

// One list-directed WRITE whose items are the given texts (placed as A editing places them).
inline std::int32_t write_texts(std::int32_t unit, std::initializer_list<std::string> texts) {
  std::int32_t status = nv_ontzf(unit, nullptr, 0, nullptr, 0, 0);
  for (const std::string& t : texts) {
    if (status != 0) break;
    nv::nv_put_n_fmt_bytes(reinterpret_cast<const std::uint8_t*>(t.data()),
                           static_cast<std::int32_t>(t.size()));
    status = nv::nv_iostat;
  }
  return nv_otdnf();
}

// One list-directed READ that takes the characters of one record as the scanner sees them
// (the record end reads as a blank and sets the end-of-record mark).
struct ReadResult {
  std::string text;
  std::int32_t status;
};
inline ReadResult read_record(std::int32_t unit) {
  ReadResult r{"", nv_intzf(unit, nullptr, 0, nullptr, 0, 0)};
  if (r.status == 0) {
    for (;;) {
      std::int32_t c = nv::nv_get_fmt_byte();
      if (nv::nv_iostat != 0 || nv::nv_curfcb->eor_state != 0) break;
      r.text.push_back(static_cast<char>(c));
    }
  }
  r.status = nv_indnf();
  return r;
}

struct ChildResult {
  int exit_code = -1;
  std::string out;
  std::string complaint;  // what child_fail said
};

// The child's report file, and a failure in the child with the values it found: the parent
// shows them beside the exit code (1).
inline std::string g_child_report;
inline int child_fail(const std::string& what) {
  int fd = open(g_child_report.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd >= 0) {
    std::string line = what + "\n";
    if (write(fd, line.data(), line.size()) < 0) {
      // nothing more to say: the exit code still fails the test
    }
    close(fd);
  }
  return 1;
}

// Runs fn in a child whose standard input holds stdin_bytes and whose standard output is a
// file; close_stdin/close_stdout start the child without that descriptor. The exit code is
// fn's result.
inline ChildResult run_child(const std::function<int()>& fn, const std::string& stdin_bytes = "",
                             bool close_stdin = false, bool close_stdout = false) {
  nvtest::TempDir dir;
  std::string in_path = dir.file("stdin");
  std::string out_path = dir.file("stdout");
  std::string report_path = dir.file("report");
  nvtest::write_file(in_path, stdin_bytes);
  pid_t pid = fork();
  if (pid == 0) {
    g_child_report = report_path;
    int in = open(in_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (close_stdin) {
      close(0);
    } else {
      dup2(in, 0);
    }
    if (close_stdout) {
      close(1);
    } else {
      dup2(out, 1);
    }
    close(in);
    close(out);
    nvtest::start_runtime();
    // Ended as the run-time ends a process: what the console holds goes out.
    nv::os_exit_process(fn());
  }
  ChildResult r;
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = nvtest::read_file(out_path).value_or("");
  r.complaint = nvtest::read_file(report_path).value_or("");
  return r;
}

}  // namespace unitfix

#endif
