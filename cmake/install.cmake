# What `cmake --install` puts under the prefix: the programs, the run-time's libraries and
# public headers, and the files by which other projects find them (a CMake package and a
# pkg-config file). The error file is installed by errors/.
if(PROJECT_IS_TOP_LEVEL)
  install(TARGETS pairtab nvfmt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(NOT NV_INSTALL)
  return()
endif()

install(TARGETS nvrt nvrt_entry nvfmt_encoder EXPORT nvrtTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# Installed, the run-time is machine code alone, as the bridge drivers link it in the build
# tree: a program's link runs no link-time optimisation of it. libnvrt_lto.a keeps the
# intermediate form for programs that ask for link-time optimisation (nvgfortran -flto).
install(FILES $<TARGET_FILE:nvrt> DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME libnvrt_lto.a)
if(NV_LTO)
  install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} -R \".gnu.lto_*\" -R \".gnu.debuglto_*\"
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:nvrt>\"
    COMMAND_ERROR_IS_FATAL ANY)")
endif()
# The public headers need nothing from the run-time's folders.
install(FILES ${PROJECT_SOURCE_DIR}/runtime/include/nvrt.h
              ${PROJECT_SOURCE_DIR}/runtime/include/nv_status.h
              ${PROJECT_SOURCE_DIR}/tools/format/encoder.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nvrt)

set(NV_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/nvrt)
install(EXPORT nvrtTargets NAMESPACE nvrt:: DESTINATION ${NV_PACKAGE_DIR})
include(CMakePackageConfigHelpers)
set(NV_ERROR_FILE_DIR ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/nvrtConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/nvrtConfig.cmake
                              INSTALL_DESTINATION ${NV_PACKAGE_DIR}
                              PATH_VARS NV_ERROR_FILE_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/nvrtConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/nvrtConfig.cmake ${PROJECT_BINARY_DIR}/nvrtConfigVersion.cmake
        DESTINATION ${NV_PACKAGE_DIR})

# The pkg-config file finds the prefix from its own place, as the CMake package does.
file(RELATIVE_PATH NV_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" NV_PC_TO_PREFIX "${NV_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/nvrt.pc.in ${PROJECT_BINARY_DIR}/nvrt.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/nvrt.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
