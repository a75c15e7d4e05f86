# Install rules and the Debian package. Everything installs below one prefix in the usual system layout
# (lib/vst3, lib/lv2, bin, share/...); scripts/install.sh maps that layout onto a user's own folders.
#   component morvel       the plug-ins, the programs, the desktop entry, icons and manual pages
#   component morvel_doc   the Debian copyright and changelog (the package only)

set(MORVEL_INSTALL_VST3_DIR lib/vst3)
set(MORVEL_INSTALL_LV2_DIR lib/lv2)
set(MORVEL_INSTALL_CLAP_DIR lib/clap)
set(MORVEL_INSTALL_BIN_DIR bin)
set(MORVEL_INSTALL_APPLICATIONS_DIR share/applications)
set(MORVEL_INSTALL_ICONS_DIR share/icons/hicolor)
set(MORVEL_INSTALL_MAN1_DIR share/man/man1)
set(MORVEL_INSTALL_DOC_DIR share/doc/morvel-one)
set(MORVEL_ICON_SIZES 16 22 24 32 48 64 128 256)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(morvel_file_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The bundles' shared libraries install as targets (so packaging strips them); the rest of each bundle
# as it was built.
set(morvel_artefacts "${PROJECT_BINARY_DIR}/plugin/MorvelOne_artefacts/$<CONFIG>")
install(DIRECTORY "${morvel_artefacts}/VST3/morvel one.vst3"
    DESTINATION ${MORVEL_INSTALL_VST3_DIR} COMPONENT morvel
    FILE_PERMISSIONS ${morvel_file_permissions}
    PATTERN "*.so" EXCLUDE)
install(TARGETS MorvelOne_VST3
    LIBRARY DESTINATION "${MORVEL_INSTALL_VST3_DIR}/morvel one.vst3/Contents/${JUCE_TARGET_ARCHITECTURE}-linux"
    PERMISSIONS ${morvel_file_permissions} COMPONENT morvel)
install(DIRECTORY "${morvel_artefacts}/LV2/morvel one.lv2"
    DESTINATION ${MORVEL_INSTALL_LV2_DIR} COMPONENT morvel
    FILE_PERMISSIONS ${morvel_file_permissions}
    PATTERN "*.so" EXCLUDE)
install(TARGETS MorvelOne_LV2
    LIBRARY DESTINATION "${MORVEL_INSTALL_LV2_DIR}/morvel one.lv2"
    PERMISSIONS ${morvel_file_permissions} COMPONENT morvel)
install(TARGETS MorvelOne_CLAP
    LIBRARY DESTINATION ${MORVEL_INSTALL_CLAP_DIR}
    PERMISSIONS ${morvel_file_permissions} COMPONENT morvel)
install(TARGETS MorvelOne_Standalone morvel-render
    RUNTIME DESTINATION ${MORVEL_INSTALL_BIN_DIR} COMPONENT morvel)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/morvel-one DESTINATION ${MORVEL_INSTALL_BIN_DIR} COMPONENT morvel)

# The desktop entry names the standalone by its installed path, which is known only at install time.
install(CODE "
    set(MORVEL_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/packaging/morvel-one.desktop.in\")
    set(MORVEL_DESKTOP_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${MORVEL_INSTALL_BIN_DIR}/morvel one\")
    set(MORVEL_DESKTOP_FILE
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${MORVEL_INSTALL_APPLICATIONS_DIR}/morvel-one.desktop\")
    include(\"${PROJECT_SOURCE_DIR}/packaging/WriteDesktopEntry.cmake\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${MORVEL_DESKTOP_FILE}\")"
    COMPONENT morvel)

foreach(size IN LISTS MORVEL_ICON_SIZES)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/morvel-one-${size}.png
        DESTINATION ${MORVEL_INSTALL_ICONS_DIR}/${size}x${size}/apps
        RENAME morvel-one.png COMPONENT morvel)
endforeach()

# Manual pages and the changelog are installed compressed, reproducibly (no name, no time stamp).
find_program(MORVEL_GZIP gzip REQUIRED)
set(morvel_packaging_dir "${PROJECT_BINARY_DIR}/packaging")
set(morvel_compressed)
foreach(pair "docs/morvel-render.1|morvel-render.1.gz" "docs/morvel-one.1|morvel one.1.gz"
        "docs/morvel-one.1|morvel-one.1.gz"
        "packaging/changelog|changelog.gz")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 compressed)
    add_custom_command(OUTPUT "${morvel_packaging_dir}/${compressed}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${morvel_packaging_dir}"
        COMMAND ${MORVEL_GZIP} -9nc "${PROJECT_SOURCE_DIR}/${source}" > "${morvel_packaging_dir}/${compressed}"
        DEPENDS "${PROJECT_SOURCE_DIR}/${source}"
        VERBATIM)
    list(APPEND morvel_compressed "${morvel_packaging_dir}/${compressed}")
endforeach()
add_custom_target(morvel_packaging_files ALL DEPENDS ${morvel_compressed})

install(FILES "${morvel_packaging_dir}/morvel-render.1.gz" "${morvel_packaging_dir}/morvel one.1.gz"
    "${morvel_packaging_dir}/morvel-one.1.gz"
    DESTINATION ${MORVEL_INSTALL_MAN1_DIR} COMPONENT morvel)
install(FILES "${morvel_packaging_dir}/changelog.gz" ${PROJECT_SOURCE_DIR}/packaging/copyright
    DESTINATION ${MORVEL_INSTALL_DOC_DIR} COMPONENT morvel_doc)

# --- The Debian package: morvel-one_<version>_<arch>.deb ------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvel-one)
set(CPACK_PACKAGE_VENDOR "Morvel Audio Ruzazidudev")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Morvel Audio Ruzazidudev <packages@morvel.audio>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "polyphonic acid synthesizer (VST3, LV2, CLAP, standalone)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "morvel one is a polyphonic subtractive synthesizer with an arpeggiator and a
16-step acid pattern sequencer: eight voices of three band-limited oscillators,
sub oscillator and noise, a four-stage ladder filter, two envelopes and two
LFOs, an always-on tube stage, overdrive, fuzz, ping-pong delay and reverb.
It comes with 100 factory programs and 100 user slots.
.
This package contains the VST3, LV2 and CLAP instrument plug-ins, the standalone
application for ALSA and JACK, and morvel-render, an offline renderer from
MIDI files to WAV.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://morvel.audio")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The framework opens the X11 libraries at run time (dlopen), so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1")
# JACK is opened the same way, and optional: the standalone falls back to ALSA without it. The panel's
# "Manual..." opens the manual with xdg-open (without it, it tells where the manual is).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack0, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
# A source archive, if asked for, holds the sources only.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "/out/")
include(CPack)
