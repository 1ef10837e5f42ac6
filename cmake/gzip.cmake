# vorlind_gzip(SOURCE NAME DESTINATION): installs SOURCE compressed as DESTINATION/NAME, made at
# build time with gzip -9n (no name, no time stamp: the same bytes on every build).
function(vorlind_gzip source name destination)
    string(MAKE_C_IDENTIFIER "${name}" target)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${name})
    add_custom_command(OUTPUT ${out}
        COMMAND gzip -9nc ${source} > ${out}
        DEPENDS ${source} VERBATIM)
    add_custom_target(gzip_${target} ALL DEPENDS ${out})
    install(FILES ${out} DESTINATION ${destination})
endfunction()
