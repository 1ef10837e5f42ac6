# The hardening Debian builds its packages with: fortified library calls (which need the
# optimiser, so not in a debug build), a stack protector, and every symbol bound at start with
# the relocations read-only after.
if(NOT WIN32)
    add_compile_options(-fstack-protector-strong
        $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
