# bytrove_embed_png(target ID file ID file ...)
# Embeds PNG files in the target's binary, registered at load as the
# module's icons and bitmaps under the given numbers (LoadIcon, LoadBitmap).
function(bytrove_embed_png target)
  set(args ${ARGN})
  set(asm "")
  set(entries "")
  set(depends "")
  list(LENGTH args n)
  set(i 0)
  while(i LESS n)
    list(GET args ${i} id)
    math(EXPR j "${i} + 1")
    list(GET args ${j} file)
    get_filename_component(file ${file} ABSOLUTE)
    set(sym "bytrove_png_${target}_${id}")
    string(MAKE_C_IDENTIFIER ${sym} sym)
    string(APPEND asm "__asm__(\".section .rodata\\n.balign 16\\n.global ${sym}\\n.hidden ${sym}\\n${sym}:\\n.incbin \\\"${file}\\\"\\n.global ${sym}_end\\n.hidden ${sym}_end\\n${sym}_end:\\n.previous\\n\");\n")
    string(APPEND asm "extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned char ${sym}[], ${sym}_end[];\n")
    string(APPEND entries "    {plat::ResourceKind::Png, ${id}, ${sym}, static_cast<std::size_t>(${sym}_end - ${sym})},\n")
    list(APPEND depends ${file})
    math(EXPR i "${i} + 2")
  endwhile()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_png_resources.cpp)
  file(GENERATE OUTPUT ${out} CONTENT "// Generated: PNG resources of ${target}.
#include \"platform/win/Resource.h\"
${asm}
namespace {
const plat::ResourceEntry kPngResources[] = {
${entries}};
plat::ResourceRegistration g_pngRegistration(kPngResources);
}  // namespace
")
  target_sources(${target} PRIVATE ${out})
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS "${depends}")
endfunction()

# bytrove_plugin_library(target SOURCES ... ORDINALS n ...)
# A library the device shell loads (a Today item): built as "<target>.dll",
# exporting exactly the given ordinals. It links nothing of platform/: its
# calls resolve into the program that loads it (see bytrove_plugin_host).
function(bytrove_plugin_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;ORDINALS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  set(globals "")
  foreach(o IN LISTS ARG_ORDINALS)
    string(APPEND globals "\"${o}\"; ")
  endforeach()
  file(GENERATE OUTPUT ${script} CONTENT "{ global: ${globals}local: *; };\n")
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".dll" POSITION_INDEPENDENT_CODE ON)
  target_link_options(${target} PRIVATE "-Wl,--version-script=${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# bytrove_plugin_host(target)
# A program that loads plug-in libraries: it exports the device layer's
# calls (every object of the window layer, the base and the file system,
# not only those the program itself uses) for the libraries to resolve.
function(bytrove_plugin_host target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  set(whole $<TARGET_FILE:platform_win> $<TARGET_FILE:platform_base>)
  if(TARGET platform_fs)
    list(APPEND whole $<TARGET_FILE:platform_fs>)
  endif()
  target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${whole} -Wl,--no-whole-archive platform_win)
  if(TARGET platform_fs)
    target_link_libraries(${target} PRIVATE platform_fs)
  endif()
endfunction()
