# wox's freestanding sources, for the Linux and the DOS build alike.
set(wox_sources
  ancestry.cpp
  index_reader.cpp
  lookup.cpp
  rebuild.cpp
  run_break.cpp
  run_break_avx2.cpp
  wox.cpp
)
list(TRANSFORM wox_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
