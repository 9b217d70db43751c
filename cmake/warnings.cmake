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
  # GCC 12 reports false positives on standard containers at -O2 and above.
  add_compile_options(-Wno-maybe-uninitialized -Wno-array-bounds -Wno-stringop-overflow -Wno-dangling-reference -Wno-restrict)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # clang's nearest match to GCC's -Wshadow=local (used by the fuzz preset).
  add_compile_options(-Wshadow-uncaptured-local)
endif()
