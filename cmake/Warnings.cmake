# Our own code builds with warnings as errors; libraries come in as system headers.
function(citybus_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                         -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wno-missing-field-initializers -Werror)
endfunction()
