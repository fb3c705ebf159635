/*
 * Turns fuzz input bytes into typed, guarded items, passes each to the runtime's READ or WRITE
 * call for its kind, and checks the storage afterwards. The kind chosen in item_from governs
 * everything later: element_size fixes the bytes reserved and the stride of the check, and the two
 * switches pick the matching call and pointer type. A new kind therefore needs a consistent entry
 * in each of these switches.
 */
#include "items.h"

#include <cstring>

#include "nvrt.h"

namespace nvfuzz {

// Item's constructor multiplies this by the count to size its storage, so a value too small would
// make correct transfers hit the guards. A complex element counts both parts: 8 bytes is two
// floats. CHARACTER leaves the switch and uses length, which may be 0.
std::size_t element_size(Kind kind, std::int32_t length) {
  switch (kind) {
    case Kind::kInt1:
    case Kind::kLog1:
      return 1;
    case Kind::kInt2:
      return 2;
    case Kind::kInt4:
    case Kind::kReal4:
    case Kind::kLog4:
      return 4;
    case Kind::kInt8:
    case Kind::kReal8:
    case Kind::kCmx8:
      return 8;
    case Kind::kCmx16:
      return 16;
    case Kind::kChar:
    case Kind::kCount:
      break;
  }
  return static_cast<std::size_t>(length);
}

Item item_from(Input& in) {
  std::uint8_t b = in.byte();
  // The modulo keeps kCount itself from being chosen. The same byte gives the count from its top
  // two bits: 202 gives 202 % 11 = 4, kReal4, and 1 + 3 = 4 elements.
  auto kind = static_cast<Kind>(b % static_cast<std::uint8_t>(Kind::kCount));
  std::int32_t count = 1 + (b >> 6);  // 1 to 4 elements
  std::int32_t length = 0;
  if (kind == Kind::kChar) length = in.byte() % 41;  // CHARACTER*0 to CHARACTER*40
  return Item(kind, count, length);
}

std::int32_t read_item(Item& item) {
  void* p = item.storage.data();
  std::int32_t n = item.count;
  switch (item.kind) {
    case Kind::kInt1:
      return nv_inint1(static_cast<std::int8_t*>(p), n);
    case Kind::kInt2:
      return nv_inint2(static_cast<std::int16_t*>(p), n);
    case Kind::kInt4:
      return nv_inint4(static_cast<std::int32_t*>(p), n);
    case Kind::kInt8:
      return nv_inint8(static_cast<std::int64_t*>(p), n);
    case Kind::kReal4:
      return nv_inrel4(static_cast<float*>(p), n);
    case Kind::kReal8:
      return nv_inrel8(static_cast<double*>(p), n);
    case Kind::kLog1:
      return nv_inlog1(static_cast<std::uint8_t*>(p), n);
    case Kind::kLog4:
      return nv_inlog4(static_cast<std::int32_t*>(p), n);
    case Kind::kCmx8:
      // Here n counts complex values, not floats, so the storage behind the pointer holds 2 * n
      // floats.
      return nv_incmx8(static_cast<float*>(p), n);
    case Kind::kCmx16:
      return nv_incmx16(static_cast<double*>(p), n);
    case Kind::kChar:
      return nv_inchr(static_cast<char*>(p), item.length, n);
    case Kind::kCount:
      break;
  }
  return 0;
}

std::int32_t write_item(const Item& item) {
  const void* p = item.storage.data();
  std::int32_t n = item.count;
  switch (item.kind) {
    case Kind::kInt1:
      return nv_otint1(static_cast<const std::int8_t*>(p), n);
    case Kind::kInt2:
      return nv_otint2(static_cast<const std::int16_t*>(p), n);
    case Kind::kInt4:
      return nv_otint4(static_cast<const std::int32_t*>(p), n);
    case Kind::kInt8:
      return nv_otint8(static_cast<const std::int64_t*>(p), n);
    case Kind::kReal4:
      return nv_otrel4(static_cast<const float*>(p), n);
    case Kind::kReal8:
      return nv_otrel8(static_cast<const double*>(p), n);
    case Kind::kLog1:
      return nv_otlog1(static_cast<const std::uint8_t*>(p), n);
    case Kind::kLog4:
      return nv_otlog4(static_cast<const std::int32_t*>(p), n);
    case Kind::kCmx8:
      return nv_otcmx8(static_cast<const float*>(p), n);
    case Kind::kCmx16:
      return nv_otcmx16(static_cast<const double*>(p), n);
    case Kind::kChar:
      return nv_otchr(static_cast<const char*>(p), item.length, n);
    case Kind::kCount:
      break;
  }
  return 0;
}

void check_item(const Item& item, bool list_directed) {
  require(item.storage.guards_intact(), "bytes outside an item were written",
          static_cast<long long>(item.kind));
  const std::uint8_t* p = item.storage.data();
  std::size_t size = element_size(item.kind, item.length);
  for (std::int32_t i = 0; i < item.count; ++i) {
    const std::uint8_t* e = p + static_cast<std::size_t>(i) * size;
    if (item.kind == Kind::kLog1 && list_directed) {
      // The fill byte is accepted because a READ may end before it reaches this element.
      require(e[0] == 0 || e[0] == 1 || e[0] == Item::kFill, "LOGICAL*1 neither 0 nor 1", e[0]);
    }
    if (item.kind == Kind::kLog4 && list_directed) {
      std::int32_t v;
      // Copied out because e is a plain byte pointer; 0x5A5A5A5A is four kFill bytes, an element
      // left untouched.
      std::memcpy(&v, e, sizeof v);
      require(v == 0 || v == 1 || v == 0x5A5A5A5A, "LOGICAL*4 neither 0 nor 1", v);
    }
  }
}

}  // namespace nvfuzz
