# The machine's g++ making 16-bit code for a .COM program: real mode on a
# 386 or later, no operating system underneath, no C or C++ library.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
# Nothing can be linked the ordinary way, so CMake's own checks only compile.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -fno-delete-null-pointer-checks: low constant addresses are real memory
# here. No unwind tables, no thread-safe statics: nothing could use them.
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -mno-sse -ffreestanding -nostdlib -fno-exceptions -fno-rtti -fno-pie \
-fno-delete-null-pointer-checks -fno-asynchronous-unwind-tables -fno-threadsafe-statics \
-fno-stack-protector -ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-Os")
