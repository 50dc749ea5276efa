# What `cmake --install` puts beside the two programs on Linux: their manual pages (gzipped,
# as Debian ships them), the example app.yml and the documentation, the systemd units and the
# Prometheus alert rules. The pages name the paths of the configured prefix; the service
# names the programs where they are installed (also under `cmake --install --prefix DIR`).

set(doc_dir "${CMAKE_INSTALL_DATADIR}/doc/tablegrowth")
set(unit_dir "lib/systemd/system")
set(TABLEGROWTH_DOCDIR "${CMAKE_INSTALL_PREFIX}/${doc_dir}")
set(TABLEGROWTH_UNITDIR "${CMAKE_INSTALL_PREFIX}/${unit_dir}")
set(TABLEGROWTH_DATE "${TABLEGROWTH_RELEASE_DATE}")

find_program(GZIP_PROGRAM gzip REQUIRED)
set(installed_dir "${CMAKE_BINARY_DIR}/installed")

# gzip -9n: no name or time stamp inside, so the same sources give the same file.
function(tablegrowth_gzipped source target)
  add_custom_command(OUTPUT "${target}"
    COMMAND "${GZIP_PROGRAM}" -9n -c "${source}" > "${target}"
    DEPENDS "${source}" VERBATIM)
endfunction()

set(gzipped_files)
foreach(page IN ITEMS tablegrowth tablegrowth-report)
  configure_file(man/${page}.1.in "${installed_dir}/${page}.1" @ONLY)
  tablegrowth_gzipped("${installed_dir}/${page}.1" "${installed_dir}/${page}.1.gz")
  list(APPEND gzipped_files "${installed_dir}/${page}.1.gz")
endforeach()
configure_file(packaging/changelog.in "${installed_dir}/changelog" @ONLY)
tablegrowth_gzipped("${installed_dir}/changelog" "${installed_dir}/changelog.gz")
list(APPEND gzipped_files "${installed_dir}/changelog.gz")
add_custom_target(installed_files ALL DEPENDS ${gzipped_files})


install(FILES "${installed_dir}/tablegrowth.1.gz" "${installed_dir}/tablegrowth-report.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES contrib/app.yml.example packaging/copyright "${installed_dir}/changelog.gz"
        DESTINATION "${doc_dir}")
install(FILES contrib/prometheus/tablegrowth-rules.yml DESTINATION "${doc_dir}/examples")
install(FILES contrib/systemd/tablegrowth.timer contrib/systemd/tablegrowth@.timer
        DESTINATION "${unit_dir}")
# The services are written at install time, with the prefix the install uses and the
# sandbox both share (contrib/systemd/sandbox.conf).
foreach(unit IN ITEMS tablegrowth tablegrowth@)
  install(CODE "
    file(READ \"${PROJECT_SOURCE_DIR}/contrib/systemd/${unit}.service.in\" unit)
    file(READ \"${PROJECT_SOURCE_DIR}/contrib/systemd/sandbox.conf\" sandbox)
    string(REPLACE \"@CMAKE_INSTALL_FULL_BINDIR@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"
           unit \"\${unit}\")
    string(REPLACE \"@TABLEGROWTH_SANDBOX@\n\" \"\${sandbox}\" unit \"\${unit}\")
    set(target \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${unit_dir}/${unit}.service\")
    message(STATUS \"Installing: \${target}\")
    file(WRITE \"\${target}\" \"\${unit}\")
  ")
endforeach()
