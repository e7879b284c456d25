# The browser build with emcc: Debian's zlib and libpng compiled from their sources (unpacked by
# tools/debian-png-sources.sh into QUINZELOT_WEB_SOURCES), so that the headless runner's PNG
# files equal the native build's byte for byte; PNG::PNG names them as find_package would.
set(QUINZELOT_WEB_SOURCES "" CACHE PATH "Folder holding Debian's zlib/ and libpng/ sources")
if(NOT EXISTS "${QUINZELOT_WEB_SOURCES}/zlib/deflate.c" OR
   NOT EXISTS "${QUINZELOT_WEB_SOURCES}/libpng/png.c")
  message(FATAL_ERROR "QUINZELOT_WEB_SOURCES must hold zlib/ and libpng/ (tools/debian-png-sources.sh)")
endif()
enable_language(C)

# Exceptions carry the program's endings (HostStop, ProgramEnd): emcc turns them off by default.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

set(zlib_dir ${QUINZELOT_WEB_SOURCES}/zlib)
add_library(web_zlib STATIC
  ${zlib_dir}/adler32.c ${zlib_dir}/compress.c ${zlib_dir}/crc32.c ${zlib_dir}/deflate.c
  ${zlib_dir}/inffast.c ${zlib_dir}/inflate.c ${zlib_dir}/inftrees.c ${zlib_dir}/trees.c
  ${zlib_dir}/uncompr.c ${zlib_dir}/zutil.c)
target_include_directories(web_zlib SYSTEM PUBLIC ${zlib_dir})
target_compile_definitions(web_zlib PRIVATE HAVE_UNISTD_H)

set(png_dir ${QUINZELOT_WEB_SOURCES}/libpng)
# The configuration Debian's build generates: the prebuilt one, with the zlib it was built for.
file(READ ${png_dir}/scripts/pnglibconf.h.prebuilt png_config)
string(REPLACE "#define PNG_ZLIB_VERNUM 0 /* unknown */" "#define PNG_ZLIB_VERNUM 0x12d0"
       png_config "${png_config}")
file(WRITE ${CMAKE_BINARY_DIR}/libpng_config/pnglibconf.h "${png_config}")
add_library(web_png STATIC
  ${png_dir}/png.c ${png_dir}/pngerror.c ${png_dir}/pngget.c ${png_dir}/pngmem.c
  ${png_dir}/pngpread.c ${png_dir}/pngread.c ${png_dir}/pngrio.c ${png_dir}/pngrtran.c
  ${png_dir}/pngrutil.c ${png_dir}/pngset.c ${png_dir}/pngtrans.c ${png_dir}/pngwio.c
  ${png_dir}/pngwrite.c ${png_dir}/pngwtran.c ${png_dir}/pngwutil.c)
target_include_directories(web_png SYSTEM PUBLIC ${png_dir} ${CMAKE_BINARY_DIR}/libpng_config)
target_link_libraries(web_png PUBLIC web_zlib)
add_library(PNG::PNG ALIAS web_png)
