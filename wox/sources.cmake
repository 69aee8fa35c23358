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
# Resume points, where the platform keeps them (Linux, the test double);
# the DOS build takes the stand-ins instead.
set(wox_resume_sources resume_points.cpp)
set(wox_no_resume_sources without_resume_points.cpp)
list(TRANSFORM wox_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM wox_resume_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM wox_no_resume_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
