# Programs the build, the tests and the package checks run. Each is required when CMake configures,
# with the Debian package that brings it, so a machine that lacks one stops here naming the package
# instead of quietly building less (scripts/setup installs every one of them).
# Folders after the package are searched too (for programs Debian keeps off PATH).
function(switchback_require_program variable program package)
  find_program(${variable} ${program} PATHS ${ARGN})
  if(NOT ${variable})
    message(FATAL_ERROR "${program} is missing: install the Debian package ${package} "
                        "(scripts/setup installs it), then configure again")
  endif()
endfunction()
