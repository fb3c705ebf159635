# The fuzz targets' bodies and their support, shared by the libFuzzer programs and the
# replay tests of the saved inputs.
set(NVFUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(NVFUZZ_BODY_SOURCES
    ${NVFUZZ_DIR}/support/fuzz_support.cpp
    ${NVFUZZ_DIR}/targets/items.cpp
    ${NVFUZZ_DIR}/targets/list_input.cpp
    ${NVFUZZ_DIR}/targets/namelist_input.cpp
    ${NVFUZZ_DIR}/targets/format_io.cpp
    ${NVFUZZ_DIR}/targets/error_file.cpp
    ${NVFUZZ_DIR}/targets/decimal_input.cpp
    ${NVFUZZ_DIR}/targets/extended.cpp)
set(NVFUZZ_INCLUDE_DIRS ${NVFUZZ_DIR}/support ${NVFUZZ_DIR}/targets
    ${PROJECT_SOURCE_DIR}/tests/support)
set(NVFUZZ_TARGET_NAMES list_input format_io error_file decimal_input extended namelist_input)
