# Language level, warnings, optimisation, sanitizers, and the tools that keep a build short.

set(QV_OPTIMISE "-O2" CACHE STRING "Optimisation of the libraries that are not marked HOT")
set(QV_SANITIZE "" CACHE STRING "The value of -fsanitize=, or nothing")

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

add_compile_options(-fPIC -g1 -Wall -Wextra -Werror -Wno-missing-field-initializers)
# With optimisation on, GCC 12 raises these inside correct uses of std::string, std::vector and std::optional.
add_compile_options(-Wno-restrict -Wno-maybe-uninitialized -Wno-array-bounds -Wno-stringop-overflow
                    -Wno-stringop-overread)

if(QV_SANITIZE)
    add_compile_options(-fsanitize=${QV_SANITIZE} -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=${QV_SANITIZE})
endif()

find_program(MOLD mold)
if(MOLD)
    add_link_options(-fuse-ld=mold)
endif()

find_program(CCACHE ccache)
if(CCACHE)
    # Relative paths let every checkout share one cache; precompiled headers need the sloppiness.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 CCACHE_INODECACHE=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
endif()
