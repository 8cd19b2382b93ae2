# embed_fonts(TARGET NAME PREFIX ROOT FILE...): the font files ROOT/FILE built into TARGET as
# compressed Qt resources under :/PREFIX, each under its own file name. A missing file stops the
# configuration with a pointer to scripts/setup, which installs them.
function(embed_fonts target name prefix root)
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/${name}.qrc)
  set(text "<RCC>\n  <qresource prefix=\"/${prefix}\">\n")
  set(paths)
  foreach(font IN LISTS ARGN)
    if(NOT EXISTS ${root}/${font})
      message(FATAL_ERROR "Missing ${root}/${font}: run scripts/setup first")
    endif()
    get_filename_component(alias ${font} NAME)
    string(APPEND text "    <file alias=\"${alias}\">${root}/${font}</file>\n")
    list(APPEND paths ${root}/${font})
  endforeach()
  string(APPEND text "  </qresource>\n</RCC>\n")
  file(GENERATE OUTPUT ${qrc} CONTENT "${text}")
  set(cpp ${CMAKE_CURRENT_BINARY_DIR}/qrc_${name}.cpp)
  add_custom_command(
    OUTPUT ${cpp}
    COMMAND Qt6::rcc --name ${name} --compress-algo zlib --threshold 0 -o ${cpp} ${qrc}
    DEPENDS ${qrc} ${paths}
    VERBATIM)
  target_sources(${target} PRIVATE ${cpp})
endfunction()
