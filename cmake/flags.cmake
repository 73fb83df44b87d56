# The compile and link flags of everything the project builds, set once here.
#
# Float code is SSE2 with one rounding per operation: no x87 excess precision, no fused
# multiply-add contraction, no fast-math. The instruction set is the Pentium 4's, tuned for
# today's processors: the Pentium 4 tuning splits every 16-byte vector store in two. The runtime
# is linked statically so that the plug-in imports nothing but Windows system DLLs.
set(GLOWMARKERS_FLOAT_FLAGS -march=pentium4 -mtune=generic -msse2 -mfpmath=sse -ffp-contract=off)

set(CMAKE_CXX_FLAGS_RELEASE "-O2" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-O2" CACHE STRING "" FORCE)

function(glowmarkers_project_target target)
  target_compile_options(${target} PRIVATE
    ${GLOWMARKERS_FLOAT_FLAGS}
    -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -Werror)
  target_compile_features(${target} PRIVATE cxx_std_17)
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
endfunction()

# Product code: no C++ exceptions or RTTI, nothing the game process would have to carry.
function(glowmarkers_product_target target)
  glowmarkers_project_target(${target})
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables)
  target_link_options(${target} PRIVATE -s)
endfunction()
