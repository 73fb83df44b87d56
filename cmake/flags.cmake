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
  # The same bytes from the same source, in any build folder at any time: no time stamp in the
  # image (nor in its export directory) and no folder of this machine in the code.
  target_compile_options(${target} PRIVATE
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp)
endfunction()

# Product code: no C++ exceptions or RTTI, nothing the game process would have to carry.
function(glowmarkers_product_target target)
  glowmarkers_project_target(${target})
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables)
  target_link_options(${target} PRIVATE -s)
endfunction()

# A Windows version resource for a binary: the project's version as FileVersion and
# ProductVersion, ProductName Glowmarkers, the licence's copyright line. type is VFT_DLL or
# VFT_APP.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE GLOWMARKERS_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
function(glowmarkers_version_resource target type filename description)
  set(GLOWMARKERS_RC_FILETYPE ${type})
  set(GLOWMARKERS_RC_FILENAME ${filename})
  set(GLOWMARKERS_RC_DESCRIPTION ${description})
  get_filename_component(GLOWMARKERS_RC_INTERNAL_NAME ${filename} NAME_WE)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
