# The freestanding core's sources, for the Linux and the DOS build alike.
set(common_sources
  command.cpp
  failure.cpp
  frame.cpp
  leading_digits.cpp
  number_text.cpp
  string_space.cpp
  text.cpp
  tree_drawing.cpp
)
list(TRANSFORM common_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
