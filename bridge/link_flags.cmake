# What a program's link through a bridge driver needs beyond the libraries: the options the
# libraries were built with. (The libraries it links are machine code: no -flto, which would
# also reach the program's own sources.)
set(NV_BRIDGE_LINK_FLAGS "")
if(NV_SANITIZE)
  list(APPEND NV_BRIDGE_LINK_FLAGS -fsanitize=address,undefined)
endif()
if(NV_PROFILE STREQUAL "generate")
  list(APPEND NV_BRIDGE_LINK_FLAGS -fprofile-generate)
endif()
string(REPLACE ";" "\\;" NV_BRIDGE_LINK_FLAGS_ESCAPED "${NV_BRIDGE_LINK_FLAGS}")
