# Warnings for our own code. They are errors in the developers' presets and in CI (dev, fuzz and
# ci set SWITCHBACK_WERROR), not in every user's build: a newer compiler's new warning must not
# stop someone building the game.
option(SWITCHBACK_WERROR "Treat compiler warnings as errors" OFF)
if(SWITCHBACK_WERROR)
  add_compile_options(-Werror)
endif()
add_compile_options(
  -Wall -Wextra -Wpedantic
  -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
  -Wnull-dereference -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wshadow=local)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # clang's nearest match to GCC's -Wshadow=local (used by the fuzz preset).
  add_compile_options(-Wshadow-uncaptured-local)
endif()

# GCC 12 reports false positives inside the standard library at -O2 and above (std::string's
# character copy as -Wrestrict, a container's construction as -Warray-bounds) for a few files. Those
# files, and only they, turn off the one warning they trip:
#   switchback_gcc_false_positive(restrict world.cpp)
# Source properties belong to a folder: call it in the CMakeLists.txt that builds the files.
function(switchback_gcc_false_positive warning)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS "-Wno-${warning}")
  endif()
endfunction()
