# quenda_install_link(DIR NAME TO): installs DIR/NAME as a symbolic link to TO (both
# folders below the install prefix). The link is relative, so an unpacked package or a
# moved prefix keeps working.
function(quenda_install_link dir name to)
  file(RELATIVE_PATH _relative /${dir} /${to})
  install(CODE "
    set(_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dir}\")
    file(MAKE_DIRECTORY \"\${_dir}\")
    message(STATUS \"Installing: \${_dir}/${name} -> ${_relative}\")
    file(CREATE_LINK \"${_relative}\" \"\${_dir}/${name}\" SYMBOLIC)")
endfunction()

# quenda_man_page(TARGET WHAT): the manual page of the program TARGET, made at build time
# from its own --help and --version by help2man, compressed as Debian installs them.
find_program(QUENDA_HELP2MAN help2man)
if(NOT QUENDA_HELP2MAN)
  message(WARNING "help2man not found: the programs get no manual pages (tools/install-deps installs it)")
endif()
function(quenda_man_page target what)
  if(NOT QUENDA_HELP2MAN)
    return()
  endif()
  set(_page ${CMAKE_CURRENT_BINARY_DIR}/${target}.1)
  add_custom_command(OUTPUT ${_page}.gz
    COMMAND ${QUENDA_HELP2MAN} --no-info --section=1 --name=${what} --source=QUENDA
            --output=${_page} $<TARGET_FILE:${target}>
    COMMAND gzip -9nf ${_page}
    DEPENDS ${target}
    COMMENT "Writing the manual page of ${target}"
    VERBATIM)
  add_custom_target(${target}_man ALL DEPENDS ${_page}.gz)
  install(FILES ${_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
