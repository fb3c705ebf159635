# What both bridges build the same way: finding their compiler, the adapter library (on the
# statement layer), the driver, their installation, the programs built through the driver and
# the end-to-end run of pairtab on them.

# nv_find_bridge_compiler(<var> NAMES name... MAJOR <n> KNOWS <text>): <var> is the compiler,
# or false (with the reason shown) when it is missing or of another major version; <var>_MAJOR
# is the major version, which nv_add_bridge gives the driver.
function(nv_find_bridge_compiler var)
  cmake_parse_arguments(C "" "MAJOR;KNOWS" "NAMES" ${ARGN})
  find_program(${var} NAMES ${C_NAMES})
  if(NOT ${var})
    message(STATUS "bridge: ${C_NAMES} not found: its bridge and driver are not built")
    set(${var} "" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${${var}} -dumpversion OUTPUT_VARIABLE version
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT version MATCHES "^${C_MAJOR}(\\.|$)")
    message(WARNING "bridge: ${${var}} is version ${version}; the bridge knows ${C_KNOWS} "
                    "only: it is not built")
    set(${var} "" PARENT_SCOPE)
    return()
  endif()
  message(STATUS "bridge: ${${var}} ${version}")
  set(${var}_VERSION ${version} PARENT_SCOPE)
  set(${var}_MAJOR ${C_MAJOR} PARENT_SCOPE)
endfunction()

# nv_add_bridge(<compiler> MAJOR <n> SOURCES adapter.cpp... DRIVER driver.cpp...
#               DEFINITIONS def... [PAIRTAB_FLAGS flag...] [E2E_TEST name] [E2E_ARGS arg...]):
# the library nv<compiler>_bridge, the driver nv<compiler>, pairtab_<compiler> built through it
# and the end-to-end test <name> on that program.
function(nv_add_bridge compiler)
  cmake_parse_arguments(B "" "MAJOR;E2E_TEST" "SOURCES;DRIVER;DEFINITIONS;PAIRTAB_FLAGS;E2E_ARGS"
                        ${ARGN})
  set(library nv${compiler}_bridge)
  set(driver nv${compiler})
  add_library(${library} STATIC ${B_SOURCES})
  target_include_directories(${library} PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>)
  target_link_libraries(${library} PUBLIC nvbridge_statement)
  # No link-time optimisation: programs link the bridge as machine code (see NV_USER_NVRT).

  set(libs $<TARGET_FILE:${library}> $<TARGET_FILE:nvbridge_statement>)
  add_executable(${driver} ${B_DRIVER})
  target_link_libraries(${driver} PRIVATE nvbridge_driver)
  string(REPLACE ";" "\\;" libs_escaped "${libs}")
  target_compile_definitions(${driver} PRIVATE ${B_DEFINITIONS} NV_COMPILER_MAJOR="${B_MAJOR}"
    NV_INSTALL_LIBDIR="${CMAKE_INSTALL_LIBDIR}" NV_VERSION="${PROJECT_VERSION}"
    "NV_BUILD_LIBRARIES=\"${libs_escaped}\\;${NV_USER_NVRT}\\;$<TARGET_FILE:nvfmt_encoder>\""
    "NV_BUILD_LIBRARIES_LTO=\"${libs_escaped}\\;$<TARGET_FILE:nvrt>\\;$<TARGET_FILE:nvfmt_encoder>\""
    "NV_LINK_FLAGS=\"${NV_BRIDGE_LINK_FLAGS_ESCAPED}\"")
  add_dependencies(${driver} ${library} nvbridge_statement nvrt nvrt_user nvfmt_encoder)

  if(NV_INSTALL)
    # Installed, the driver takes the libraries from the prefix's library directory.
    install(TARGETS ${driver} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(TARGETS ${library} EXPORT nvrtTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()

  # The programs built through the driver and their checks belong to this project's own build.
  if(NOT PROJECT_IS_TOP_LEVEL)
    return()
  endif()
  nv_bridge_program(${driver} pairtab_${compiler} SOURCES ${PROJECT_SOURCE_DIR}/app/pairtab.f90
                    FLAGS ${B_PAIRTAB_FLAGS})
  if(B_E2E_TEST AND (NOT DEFINED BUILD_TESTING OR BUILD_TESTING))
    enable_testing()  # the bridges come before the top level enables testing
    # Every end-to-end case of the program, on the bridge's build: the same bytes and exit
    # codes; the trace-back names the main program by its source name.
    add_test(NAME ${B_E2E_TEST} COMMAND test_e2e ${B_E2E_ARGS})
    set_tests_properties(${B_E2E_TEST} PROPERTIES LABELS bridge TIMEOUT 300
      ENVIRONMENT
      "NV_E2E_PROGRAM=${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/pairtab_${compiler};NV_E2E_MAIN_ROUTINE=pairtab")
  endif()
endfunction()

# nv_bridge_program(<driver> <name> SOURCES source... [FLAGS flag...]): bin/<name>, built
# through the driver and rebuilt when the driver, the libraries or a source changes.
function(nv_bridge_program driver name)
  cmake_parse_arguments(P "" "" "SOURCES;FLAGS" ${ARGN})
  string(REGEX REPLACE "^nv" "" compiler ${driver})
  set(out ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name})
  add_custom_command(OUTPUT ${out}
    COMMAND ${driver} ${P_FLAGS} ${P_SOURCES} -o ${out}
    DEPENDS ${driver} nv${compiler}_bridge nvbridge_statement nvrt_user nvfmt_encoder
            $<TARGET_FILE:nv${compiler}_bridge> $<TARGET_FILE:nvbridge_statement>
            ${NV_USER_NVRT} $<TARGET_FILE:nvfmt_encoder> ${P_SOURCES}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    COMMENT "${driver} ${name}" VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${out})
endfunction()
