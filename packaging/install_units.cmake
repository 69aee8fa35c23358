# Run by the install: writes the service for the program as installed under
# CMAKE_INSTALL_PREFIX (the install's own, which `cmake --install --prefix`
# sets) and installs it with its timer. Given by the build: WOX_PACKAGING
# (this directory), WOX_STAGING (where the service is written first),
# WOX_BINDIR, WOX_DATADIR and WOX_USER_UNIT_DIR (empty for the default).
include(${WOX_PACKAGING}/unit_command_path.cmake)

# systemd looks for user units of /usr in lib/systemd/user, and of any
# other prefix (~/.local, /usr/local) in share/systemd/user.
if(WOX_USER_UNIT_DIR)
  set(unit_dir ${WOX_USER_UNIT_DIR})
elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(unit_dir lib/systemd/user)
else()
  set(unit_dir ${WOX_DATADIR}/systemd/user)
endif()
if(NOT IS_ABSOLUTE "${unit_dir}")
  set(unit_dir "${CMAKE_INSTALL_PREFIX}/${unit_dir}")
endif()
set(program "${WOX_BINDIR}/wox")
if(NOT IS_ABSOLUTE "${program}")
  set(program "${CMAKE_INSTALL_PREFIX}/${program}")
endif()

unit_command_path(quoted_program "${program}")
file(READ ${WOX_PACKAGING}/wox-rebuild.service.in service)
string(REPLACE "@WOX_PROGRAM@" "${quoted_program}" service "${service}")
file(WRITE ${WOX_STAGING}/wox-rebuild.service "${service}")
file(INSTALL ${WOX_STAGING}/wox-rebuild.service ${WOX_PACKAGING}/wox-rebuild.timer DESTINATION "${unit_dir}")
