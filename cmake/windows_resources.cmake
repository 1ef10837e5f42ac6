# vorlind_resources(TARGET DESCRIPTION): a Windows program's manifest, icon and version text
# (what Explorer shows), made from one template for both programs.
function(vorlind_resources target description)
    set(PROGRAM ${target})
    set(DESCRIPTION "${description}")
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows.manifest.in
        ${CMAKE_CURRENT_BINARY_DIR}/${target}.exe.manifest @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/program.rc.in
        ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})  # the manifest
endfunction()
