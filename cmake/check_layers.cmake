# The run-time's layers, checked on its sources' include lines:
#   cmake -DNV_RUNTIME_DIR=<the runtime folder> -P check_layers.cmake
# The platform layer (os/) includes nothing from the other folders, nor their shared headers
# in include/: it deals in handles, bytes and reasons only. The units include nothing from the
# transfers, which are built on them. Every line that breaks a rule is named, and the check
# fails.
cmake_minimum_required(VERSION 3.25)

if(NOT NV_RUNTIME_DIR OR NOT IS_DIRECTORY "${NV_RUNTIME_DIR}")
  message(FATAL_ERROR "check_layers: NV_RUNTIME_DIR must name the runtime folder")
endif()

file(GLOB entries LIST_DIRECTORIES true RELATIVE "${NV_RUNTIME_DIR}" "${NV_RUNTIME_DIR}/*")
set(folders "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${NV_RUNTIME_DIR}/${entry}")
    list(APPEND folders "${entry}")
  endif()
endforeach()
file(GLOB shared_headers RELATIVE "${NV_RUNTIME_DIR}/include" "${NV_RUNTIME_DIR}/include/*.h")

# Each rule: a folder, then the folders its files may not include ("include" stands for the
# shared headers, which are included by their bare names).
set(os_refused "${folders}")
list(REMOVE_ITEM os_refused os)
set(units_refused transfer)

set(broken "")
foreach(folder os units)
  file(GLOB sources "${NV_RUNTIME_DIR}/${folder}/*.cpp" "${NV_RUNTIME_DIR}/${folder}/*.h")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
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
      if(reached AND reached IN_LIST ${folder}_refused)
        file(RELATIVE_PATH name "${NV_RUNTIME_DIR}" "${source}")
        string(STRIP "${line}" line)
        list(APPEND broken "${name}: ${line} (${folder}/ may not include from ${reached}/)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "The run-time's layers are broken:\n  ${text}")
endif()
