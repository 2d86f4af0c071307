# quarnel_embed(<output.cpp> FUNCTION <qualified::name> PREFIX <path prefix> FILES <file>...):
# generates a source that defines `std::span<const engine::EmbeddedFile> <name>()`, a table of the
# files' bytes under the path prefix followed by each file's name ("embedded://engine/render/shaders/"
# + "fullscreen_vertex.glsl"). Regenerated when a file changes.
set(QUARNEL_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_files.cmake)

function(quarnel_embed out)
  cmake_parse_arguments(E "" "FUNCTION;PREFIX" "FILES" ${ARGN})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DFUNCTION=${E_FUNCTION} -DPREFIX=${E_PREFIX} "-DFILES=${E_FILES}"
            -P ${QUARNEL_EMBED_SCRIPT}
    DEPENDS ${E_FILES} ${QUARNEL_EMBED_SCRIPT}
    COMMENT "Embedding ${E_PREFIX}*"
    VERBATIM)
endfunction()
