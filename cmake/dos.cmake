# Real-mode DOS .COM programs built with the system g++ in -m16 mode.
#
# dos_library(NAME SOURCES...)        object code for DOS programs (static archive)
# add_dos_com(NAME SOURCES... [LIBS lib...] [LDSCRIPT file])
#   builds ${DOS_OUTPUT_DIR}/NAME.COM (flat binary loaded at 100h),
#   NAME.elf (same image with symbols) and NAME.sym (symbol offsets for tests).

set(DOS_COMMON_FLAGS
  -m16 -march=i386 -Os -ffreestanding -fno-pic -fno-pie -fno-stack-protector
  -fno-strict-aliasing -fomit-frame-pointer -fno-delete-null-pointer-checks
  -fno-jump-tables -mregparm=3 -mpreferred-stack-boundary=2
  -ffunction-sections -fdata-sections -fcf-protection=none
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-common
  -fno-builtin -malign-data=abi -fno-guess-branch-probability -Wall -Wextra)
set(DOS_CXX_FLAGS -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -fno-use-cxa-atexit -nostdinc++)
# Assembly goes through the C preprocessor (#include, #define from the C
# headers) with line information, and leaves a listing of each file in
# ${DOS_OUTPUT_DIR}/listings/NAME.lst.
set(DOS_ASM_FLAGS -x assembler-with-cpp -g -m16 -march=i386 -fno-pic)
set(DOS_LDSCRIPT ${CMAKE_SOURCE_DIR}/dos/com.ld)

function(dos_target_flags tgt)
  target_compile_options(${tgt} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${DOS_COMMON_FLAGS} ${DOS_CXX_FLAGS}>
    $<$<COMPILE_LANGUAGE:C>:${DOS_COMMON_FLAGS}>
    $<$<COMPILE_LANGUAGE:ASM>:${DOS_ASM_FLAGS}>)
  target_include_directories(${tgt} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${tgt} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  get_target_property(srcs ${tgt} SOURCES)
  foreach(src IN LISTS srcs)
    if(src MATCHES "\\.S$")
      get_filename_component(stem ${src} NAME_WE)
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS
        "-Wa,-adhlns=${DOS_OUTPUT_DIR}/listings/${stem}.lst")
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${DOS_OUTPUT_DIR}/listings)
endfunction()

# dos_asm_consts(TARGET HEADER SOURCE)
#   generates ${CMAKE_BINARY_DIR}/generated/HEADER from SOURCE, a C++ file of
#   ASM_CONST(NAME) lines compiled with -S by the DOS compiler: each leaves
#   "->NAME value" in the output, which becomes "#define NAME value".  The
#   assembly files of TARGET include it and are built after it.
function(dos_asm_consts tgt header src)
  set(gen ${CMAKE_BINARY_DIR}/generated)
  set(out ${gen}/${header})
  get_filename_component(stem ${header} NAME_WE)
  set(asm ${CMAKE_CURRENT_BINARY_DIR}/${stem}.s)
  get_filename_component(outdir ${out} DIRECTORY)
  file(RELATIVE_PATH from ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${src})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND ${CMAKE_CXX_COMPILER} ${DOS_COMMON_FLAGS} ${DOS_CXX_FLAGS} -std=gnu++17
            -I${CMAKE_SOURCE_DIR} -MD -MF ${asm}.d -MT ${out}
            -S -o ${asm} ${CMAKE_CURRENT_SOURCE_DIR}/${src}
    COMMAND sh -c "{ echo '/* Generated from ${from} by the build: do not edit. */'; sed -n 's/^.*\"->\\([A-Za-z0-9_]*\\) \\(.*\\)\"$/#define \\1 \\2/p' ${asm}; } > ${out}"
    DEPENDS ${src}
    DEPFILE ${asm}.d
    COMMENT "Generating ${header}"
    VERBATIM)
  add_custom_target(${tgt}_asm_consts DEPENDS ${out})
  add_dependencies(${tgt} ${tgt}_asm_consts)
  target_include_directories(${tgt} PRIVATE ${gen})
  get_target_property(srcs ${tgt} SOURCES)
  foreach(s IN LISTS srcs)
    if(s MATCHES "\\.S$")
      set_property(SOURCE ${s} APPEND PROPERTY OBJECT_DEPENDS ${out})
    endif()
  endforeach()
endfunction()

function(dos_library name)
  add_library(${name} STATIC ${ARGN})
  dos_target_flags(${name})
endfunction()

function(add_dos_com name)
  cmake_parse_arguments(D "" "LDSCRIPT" "LIBS;SOURCES" ${ARGN})
  set(srcs ${D_SOURCES} ${D_UNPARSED_ARGUMENTS})
  if(NOT D_LDSCRIPT)
    set(D_LDSCRIPT ${DOS_LDSCRIPT})
  endif()
  set(elf ${name}_elf)
  add_executable(${elf} ${srcs})
  dos_target_flags(${elf})
  target_link_libraries(${elf} PRIVATE ${D_LIBS})
  target_link_options(${elf} PRIVATE -m16 -nostdlib -static -no-pie
    -Wl,--build-id=none -Wl,-T,${D_LDSCRIPT} -Wl,--gc-sections
    -Wl,-z,noexecstack -Wl,--no-warn-rwx-segments
    -Wl,-Map,${DOS_OUTPUT_DIR}/${name}.map)
  set_target_properties(${elf} PROPERTIES
    OUTPUT_NAME ${name}.elf
    RUNTIME_OUTPUT_DIRECTORY ${DOS_OUTPUT_DIR}
    LINK_DEPENDS ${D_LDSCRIPT})
  add_custom_command(TARGET ${elf} POST_BUILD
    COMMAND objcopy -O binary ${DOS_OUTPUT_DIR}/${name}.elf ${DOS_OUTPUT_DIR}/${name}.COM
    COMMAND sh -c "nm -n ${DOS_OUTPUT_DIR}/${name}.elf | awk '{print $1, $3}' > ${DOS_OUTPUT_DIR}/${name}.sym"
    COMMAND sh -c "printf '%-12s %6s bytes\\n' ${name}.COM `stat -c %s ${DOS_OUTPUT_DIR}/${name}.COM`"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${elf})
endfunction()
