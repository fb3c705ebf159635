# The drivers' tables of the compilers' library entries, from each bridge's exports.txt: a
# source defining nvdriver::kGfortranEntries and nvdriver::kFlangEntries, sorted by name.
set(NV_EXPORT_TABLES ${NV_BRIDGE_SOURCE_DIR}/gfortran/exports.txt
                     ${NV_BRIDGE_SOURCE_DIR}/flang/exports.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${NV_EXPORT_TABLES})
set(NV_EXPORT_TABLES_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/export_tables.cpp)

function(nv_export_table file variable out)
  file(STRINGS ${file} lines REGEX "^(defined|refused|harmless) [A-Za-z_][A-Za-z0-9_.]*$")
  list(SORT lines COMPARE STRING)  # sorted by class: sorted again by name below
  set(rows "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^([a-z]+) (.*)$" "\\2;\\1" pair "${line}")
    list(GET pair 0 name)
    list(GET pair 1 class)
    string(SUBSTRING ${class} 0 1 code)
    list(APPEND rows "${name} ${code}")
  endforeach()
  list(SORT rows COMPARE STRING)
  set(body "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "^(.*) (.)$" "    {\"\\1\", '\\2'},\n" entry "${row}")
    string(APPEND body "${entry}")
  endforeach()
  set(${out} "${${out}}const TableEntry ${variable}_rows[] = {\n${body}};\n" PARENT_SCOPE)
endfunction()

set(text "// Generated from the bridges' exports.txt by bridge/driver/exports.cmake.\n")
string(APPEND text "#include \"link_check.h\"\n\nnamespace nvdriver {\nnamespace {\n")
nv_export_table(${NV_BRIDGE_SOURCE_DIR}/gfortran/exports.txt gfortran text)
nv_export_table(${NV_BRIDGE_SOURCE_DIR}/flang/exports.txt flang text)
string(APPEND text "}  // namespace\n"
       "const std::span<const TableEntry> kGfortranEntries(gfortran_rows);\n"
       "const std::span<const TableEntry> kFlangEntries(flang_rows);\n"
       "}  // namespace nvdriver\n")
file(CONFIGURE OUTPUT ${NV_EXPORT_TABLES_SOURCE} CONTENT "${text}" @ONLY)
