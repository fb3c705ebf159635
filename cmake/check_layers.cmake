# The run-time's layers, checked on its sources' include lines:
#   cmake -DNV_RUNTIME_DIR=<the runtime folder> -P check_layers.cmake
# Each folder may include its own files and what its row of the table below names: a folder
# (any header in it) or one header. A row may name one header, whose own rule then replaces
# its folder's (the settings start-up records, which the folders below start-up read). The
# shared headers of include/ are included by their bare names and stand for "include". A
# folder without a row is refused as a whole, so a new folder needs its rule. Every line that
# breaks a rule is named, and the check fails.
cmake_minimum_required(VERSION 3.25)

if(NOT NV_RUNTIME_DIR OR NOT IS_DIRECTORY "${NV_RUNTIME_DIR}")
  message(FATAL_ERROR "check_layers: NV_RUNTIME_DIR must name the runtime folder")
endif()

# Who, then what it may include. From the bottom: the public headers stand alone; the
# platform layer deals in handles, bytes and reasons only; the units sit on it, the errors on
# the units, the transfers on both; start-up and stop sit above everything.
set(rules
  "include:"
  "os:"
  "lifecycle/settings.h: os"
  "storage: include os lifecycle/settings.h"
  "units: include os lifecycle/settings.h"
  "errors: include os units lifecycle/settings.h"
  "transfer: include os storage units errors lifecycle/settings.h"
  "lifecycle: include os storage units errors transfer")

set(ruled "")
foreach(rule IN LISTS rules)
  string(REGEX MATCH "^([^:]+):(.*)$" matched "${rule}")
  set(who "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" allowed)
  separate_arguments(allowed UNIX_COMMAND "${allowed}")
  set("allowed_${who}" "${allowed}")
  list(APPEND ruled "${who}")
endforeach()

file(GLOB entries LIST_DIRECTORIES true RELATIVE "${NV_RUNTIME_DIR}" "${NV_RUNTIME_DIR}/*")
set(folders "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${NV_RUNTIME_DIR}/${entry}")
    list(APPEND folders "${entry}")
  endif()
endforeach()
file(GLOB shared_headers RELATIVE "${NV_RUNTIME_DIR}/include" "${NV_RUNTIME_DIR}/include/*.h")

set(broken "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources RELATIVE "${NV_RUNTIME_DIR}" "${NV_RUNTIME_DIR}/${folder}/*.cpp"
       "${NV_RUNTIME_DIR}/${folder}/*.h")
  if(NOT folder IN_LIST ruled)
    foreach(name IN LISTS sources)
      list(APPEND broken "${name}: its folder has no rule (${folder}/)")
    endforeach()
    continue()
  endif()
  foreach(name IN LISTS sources)
    # A header with a row of its own is held to that row, without its folder's files.
    if(name IN_LIST ruled)
      set(who "${name}")
      set(own "")
    else()
      set(who "${folder}")
      set(own "${folder}")
    endif()
    file(STRINGS "${NV_RUNTIME_DIR}/${name}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
        continue()
      endif()
      set(path "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "^(\\.\\./)+" "" path "${path}")
      set(reached "")
      if(path MATCHES "^([^/]+)/")
        set(reached "${CMAKE_MATCH_1}")
      elseif(path IN_LIST shared_headers)
        set(reached include)
      endif()
      # Only the run-time's own folders and shared headers are ruled (<sys/stat.h> is not).
      if(NOT reached OR (NOT reached IN_LIST folders AND NOT reached STREQUAL "include"))
        continue()
      endif()
      if(reached STREQUAL own OR reached IN_LIST allowed_${who} OR path IN_LIST allowed_${who})
        continue()
      endif()
      string(STRIP "${line}" line)
      list(APPEND broken "${name}: ${line} (${who} may not include from ${reached}/)")
    endforeach()
  endforeach()
endforeach()

if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "The run-time's layers are broken:\n  ${text}")
endif()
