# The DOS build inside the host build: the target `dos` makes WOX.COM and
# the rest in <build>/dos, as a project of its own with its own compiler
# flags. It is left out, and the host build goes on, when the machine's g++
# cannot make 16-bit code (the multilib headers are missing).
option(BUILD_DOS "Build the DOS programs too" ON)

set(dos_probe ${CMAKE_BINARY_DIR}/dos_probe.cpp)
file(WRITE ${dos_probe} "#include <cstdint>\nstd::uint16_t probe;\n")
execute_process(COMMAND g++ -std=c++20 -m16 -ffreestanding -fsyntax-only ${dos_probe}
                RESULT_VARIABLE dos_probe_failed OUTPUT_QUIET ERROR_QUIET)

if(BUILD_DOS AND NOT dos_probe_failed)
  include(ExternalProject)
  ExternalProject_Add(dos
    SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/dos
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/toolchain.cmake
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)
  set(DOS_PROGRAMS ${CMAKE_BINARY_DIR}/dos)
elseif(BUILD_DOS)
  message(STATUS "DOS build left out: g++ cannot make 16-bit code here")
endif()
