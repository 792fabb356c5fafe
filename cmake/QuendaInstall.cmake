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
