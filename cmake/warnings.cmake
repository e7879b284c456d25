# Warnings are errors on every target of the project. (-Wnull-dereference is left out: with
# optimisation GCC 12 reports it inside the standard library's stream iterators.)
function(quinzelot_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror
    -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
    -Wmissing-declarations)
endfunction()
