# Our own code builds with these warnings; libraries come in as system headers. CI turns
# CITYBUS_WERROR on so that a warning fails the build there, without trapping users and packagers
# whose compilers warn about other things.
option(CITYBUS_WERROR "Treat warnings in our own code as errors" OFF)

function(citybus_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                         -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wno-missing-field-initializers)
  # g++ 12's optimiser reports impossible overlaps and overflows inside the standard library's
  # inlined copies: std::string's ("a" + std::move(s), GCC bug 105329) and std::vector::insert's
  # into an empty vector, and a freed vector's buffer "used" after a test's early return, at -O3
  # and under ThreadSanitizer. The warnings are wrong there, so they are off for that compiler only.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-stringop-overflow -Wno-use-after-free)
  endif()
  if(CITYBUS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
