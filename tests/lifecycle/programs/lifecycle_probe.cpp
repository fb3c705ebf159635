// Runs one start-up, stop or exit scenario named on the command line; the tests compare what
// reaches standard output and the exit code.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lifecycle/lifecycle.h"
#include "nvrt.h"
#include "runtime.h"
#include "units/units.h"

namespace {

void say(const char* text) {
  std::uint32_t done = 0;
  nv::os_write(nv::nv_stdout_handle, text, static_cast<std::uint32_t>(std::strlen(text)), &done);
}

}  // namespace

// The scenario comes from NV_PROBE, so that the command line itself is free for the tail cases.
int main(int argc, char** argv) {
  nvtest::start_runtime();
  const char* chosen = std::getenv("NV_PROBE");
  std::string scenario = chosen ? chosen : "";
  if (scenario == "tail") {
    const char* tail = nv::nv_init_command_line();
    std::string out = std::string(tail ? "tail" : "null") + "|" + nv::nv_command_tail + "|" +
                      std::to_string(nv::nv_command_tail_length);
    say(out.c_str());
    nv::os_exit_process(0);
  }
  if (scenario == "stop3") {
    nv_stop1("ABC", 3);
    nv_exitdos(0);
  }
  if (scenario == "exit") nv_exitdos(argc > 1 ? std::atoi(argv[1]) : 0);
  if (scenario == "nopause") {
    nv::nv_pause_at_end = 0;
    nv_exitdos(3);
  }
  if (scenario == "shutdown") {
    nv_atexit_f_shutdown();  // closes the units, reports nothing, neither pauses nor exits
    nv_exitdos(5);           // returns: a host is ending the process
    say("returned");
    nv::os_exit_process(9);
  }
  if (scenario == "shutdown-after-exit") {
    // The run-time's own exit has begun: the hook does nothing.
    nv::nv_pause_at_end = 0;
    nv::nv_exit_func_addr = [](std::int32_t) {
      nv_atexit_f_shutdown();
      say("hook");
      nv::os_exit_process(6);
    };
    nv_exitdos(1);
  }
  if (scenario == "console-line") {
    // A console record written before the stop gets its line end from the stop.
    nv_ontzf(-32762, nullptr, 0, nullptr, 0, 0);
    nv_otchr("hi", 2, 1);
    nv_otdnf();
    nv_stop1("", 0);
    nv_exitdos(0);
  }
  if (scenario == "held-records") {
    // argv[1] console records "rec00001", ...; then "ready" on standard error, written
    // directly, and a wait for the signal that ends the run.
    int count = argc > 1 ? std::atoi(argv[1]) : 0;
    for (int i = 1; i <= count; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "rec%05d", i);
      nv_ontzf(-32762, nullptr, 0, nullptr, 0, 0);
      nv_otchr(text, static_cast<std::int32_t>(std::strlen(text)), 1);
      if (nv_otdnf() != 0) return 98;
    }
    if (::write(2, "ready\n", 6) != 6) return 97;
    for (;;) ::pause();
  }
  if (scenario == "held-prompt") {
    // A question on the console, its answer read from standard input, the answer shown.
    nv_ontzf(-32762, nullptr, 0, nullptr, 0, 0);
    nv_otchr("ask", 3, 1);
    if (nv_otdnf() != 0) return 98;
    std::int32_t answer = 0;
    nv_intzf(-32763, nullptr, 0, nullptr, 0, 0);
    nv_inint4(&answer, 1);
    if (nv_indnf() != 0) return 97;
    nv_ontzf(-32762, nullptr, 0, nullptr, 0, 0);
    nv_otint4(&answer, 1);
    if (nv_otdnf() != 0) return 96;
    nv_stop1("", 0);
    nv::nv_pause_at_end = 0;
    nv_exitdos(0);
  }
  return 99;
}
