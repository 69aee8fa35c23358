# wox's freestanding sources, for the Linux and the DOS build alike.
set(wox_sources
  ancestry.cpp
  candidate_set.cpp
  candidates.cpp
  index_file.cpp
  index_reader.cpp
  jump_path.cpp
  lookup.cpp
  rebuild.cpp
  run_break.cpp
  run_break_avx2.cpp
  wox.cpp
)
list(TRANSFORM wox_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
