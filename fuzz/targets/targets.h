// The fuzz targets' bodies: each runs one input and aborts when a property fails. The
// libFuzzer entry and the replay tests call them alike.
#ifndef NV_FUZZ_TARGETS_H
#define NV_FUZZ_TARGETS_H

#include <cstddef>
#include <cstdint>

namespace nvfuzz {

// List-directed READs of arbitrary records into items of every kind.
void list_input(const std::uint8_t* data, std::size_t size);
// NAMELIST READs of arbitrary records into a group of every covered type, then written back.
void namelist_input(const std::uint8_t* data, std::size_t size);
// Arbitrary format text encoded, then a formatted WRITE and READ through internal files.
void format_io(const std::uint8_t* data, std::size_t size);
// An arbitrary error file loaded and used for reports.
void error_file(const std::uint8_t* data, std::size_t size);
// Decimal numbers built from the input, converted and compared with the extended steps.
void decimal_input(const std::uint8_t* data, std::size_t size);
// Extended operands built from the input, the software model's operations against the x87's.
void extended(const std::uint8_t* data, std::size_t size);

struct Target {
  const char* name;
  void (*run)(const std::uint8_t* data, std::size_t size);
};
inline constexpr Target kTargets[] = {
    {"list_input", list_input},       {"format_io", format_io}, {"error_file", error_file},
    {"decimal_input", decimal_input}, {"extended", extended},   {"namelist_input", namelist_input}};

}  // namespace nvfuzz

#endif
