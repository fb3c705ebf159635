// Opening the current fcb's file: for OPEN (nvsure_the_file, and REPLACE's old file set
// aside) and for the error file and the executable (nv_7_open).
#include "units/units.h"

namespace nv {
namespace {

// The share mode each sharing code asks for. Mixed sharing words share nothing.
std::uint32_t share_mode_of(std::uint8_t action_flags) {
  switch (action_flags & kShareMask) {
    case kShareDenyBoth:
      return kShareNone;
    case kShareDenyRead:
      return kShareWrite;
    case kShareDenyWrite:
      return kShareRead;
    case kShareDenyNone:
      return kShareRead | kShareWrite;
    default:
      return kShareNone;
  }
}

// The access and share mode an OPEN asks for by its ACTION= flags (0: none given).
void access_and_share(std::uint8_t action_flags, std::uint32_t* access, std::uint32_t* share) {
  *access = kGenericRead | kGenericWrite;
  *share = kShareNone;
  if (action_flags != 0) {
    if ((action_flags & kActionWrite) == 0) *access = kGenericRead;
    *share = share_mode_of(action_flags);
  }
}

std::int32_t status_of_open_error(std::uint32_t error) {
  switch (error) {
    case kErrorFileNotFound:
      return kStatusNotFound;
    case kErrorSharingViolation:
    case kErrorInvalidSharename:
      return kStatusSharing;
    case kErrorFileExists:
    case kErrorAlreadyExists:
      return kStatusExists;
    case kErrorNoMoreSearchHandles:
      return kStatusNoHandles;
    default:
      return kStatusCannotOpen;
  }
}

}  // namespace

void nvsure_the_file(std::int32_t choice) {
  if (nv_iostat != 0) return;
  Fcb* f = nv_curfcb;
  if (f->name_length == 0 && choice != kChoiceOld) {
    f->scratch_flag = 1;
    nv_create_scratch_file(0);
    return;
  }
  std::uint32_t attributes = kAttributeNormal;
  nvcheck_device_names();
  if (nv_iostat != 0) return;  // a device that cannot take this access is not opened
  f = nv_curfcb;
  std::uint32_t access = 0;
  std::uint32_t share = 0;
  access_and_share(f->action_flags, &access, &share);
  // A pipe held for both directions makes the unit its own writer, so it never sees the end
  // of the data: it is opened for the direction asked, for reading when ACTION= is absent.
  if (os_path_type(fcb_name(f)) == kFileTypePipe) {
    bool write_only = nv_open_args.action.length != 0 && (f->action_flags & kActionRead) == 0;
    if (nv_open_args.action.length == 0) access = kGenericRead;
    if (write_only) access = kGenericWrite;
  }
  std::uint32_t disposition = choice == kChoiceOld   ? kOpenExisting
                              : choice == kChoiceNew ? kCreateNew
                                                     : kOpenAlways;
  if (f->scratch_flag != 0) attributes |= kAttributeTemporary;
  std::uint32_t error = 0;
  Handle h = os_create_file(fcb_name(f), access, share, disposition, attributes, &error);
  if (h == kInvalidHandle) {
    f->handle = kNoHandle;
    nv_iostat = status_of_open_error(error);
    if (error == kErrorFileNotFound) f->name_length = 0;
    return;
  }
  f->handle = h;
  std::int32_t type = os_file_type(h);
  if (type == kFileTypeChar) f->device_flags = kDeviceChar;
  // A stream: never positioned nor cut, and written out record by record.
  if (type == kFileTypePipe) f->device_flags = kDeviceStream;
}

std::int32_t nv_7_open(std::uint8_t write_wanted) {
  Fcb* f = nv_curfcb;
  std::uint32_t access = write_wanted ? kGenericRead | kGenericWrite : kGenericRead;
  Handle h = os_create_file(fcb_name(f), access, kShareRead | kShareWrite, kOpenExisting,
                            kAttributeNormal, nullptr);
  if (h == kInvalidHandle) {
    f->handle = kNoHandle;
    return 1;
  }
  f->handle = h;
  return 0;
}

bool nv_shares_exclude(std::uint8_t held_flags, std::uint8_t wanted_flags) {
  std::uint32_t held_access = 0, held_share = 0, wanted_access = 0, wanted_share = 0;
  access_and_share(held_flags, &held_access, &held_share);
  access_and_share(wanted_flags, &wanted_access, &wanted_share);
  auto excludes = [](std::uint32_t access, std::uint32_t share) {
    return ((access & kGenericRead) != 0 && (share & kShareRead) == 0) ||
           ((access & kGenericWrite) != 0 && (share & kShareWrite) == 0);
  };
  return excludes(wanted_access, held_share) || excludes(held_access, wanted_share);
}

bool nv_replace_aside() {
  if (nv_iostat != 0) return false;
  bool absent = false;
  std::uint32_t refused = os_move_aside(fcb_name(nv_curfcb), &absent);
  if (refused != 0) {
    nv_set_iostat(refused == kErrorSharingViolation ? kStatusSharing : kStatusCannotOpen);
  }
  return absent;
}

}  // namespace nv
