# Warnings are errors on every target of the project. Two of GCC 12's are left out because it
# raises them falsely inside the standard library when optimising: -Wnull-dereference (stream
# iterators) and, at -O3, -Wrestrict ("literal" + std::string).
function(quinzelot_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror
    -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
    -Wmissing-declarations
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()
