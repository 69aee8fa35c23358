# zeltomar's freestanding sources, for the Linux and the DOS build alike.
set(zeltomar_sources
  console_channel.cpp
  direct_writer.cpp
  key_wait.cpp
  screen.cpp
  timing.cpp
  zeltomar.cpp
)
list(TRANSFORM zeltomar_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
