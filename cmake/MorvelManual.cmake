# The musician's manual (docs/manual, Markdown) built to HTML with cmark-gfm, into the build tree in the
# installed layout (share/doc/morvel-one/manual), where the panel's "Manual..." finds it before it is
# installed, and installed with the program.
find_program(MORVEL_CMARK_GFM cmark-gfm)
set(MORVEL_MANUAL_SOURCE_DIR "${PROJECT_SOURCE_DIR}/docs/manual")
set(MORVEL_MANUAL_HTML_DIR "${PROJECT_BINARY_DIR}/${MORVEL_INSTALL_DOC_DIR}/manual")
set(MORVEL_MANUAL_RENDERER "${PROJECT_SOURCE_DIR}/cmake/render-manual.py")

if(MORVEL_CMARK_GFM)
    file(GLOB morvel_manual_sources CONFIGURE_DEPENDS
        "${MORVEL_MANUAL_SOURCE_DIR}/*.md" "${MORVEL_MANUAL_SOURCE_DIR}/*.css"
        "${MORVEL_MANUAL_SOURCE_DIR}/pictures/*.png")
    add_custom_command(OUTPUT "${MORVEL_MANUAL_HTML_DIR}/index.html"
        COMMAND Python3::Interpreter -B "${MORVEL_MANUAL_RENDERER}" --cmark "${MORVEL_CMARK_GFM}"
            --source "${MORVEL_MANUAL_SOURCE_DIR}" --output "${MORVEL_MANUAL_HTML_DIR}"
        DEPENDS "${MORVEL_MANUAL_RENDERER}" ${morvel_manual_sources}
        COMMENT "Building the HTML manual"
        VERBATIM)
    add_custom_target(morvel_manual ALL DEPENDS "${MORVEL_MANUAL_HTML_DIR}/index.html")
    install(DIRECTORY "${MORVEL_MANUAL_HTML_DIR}" DESTINATION ${MORVEL_INSTALL_DOC_DIR} COMPONENT morvel
        FILE_PERMISSIONS ${morvel_file_permissions})
    # The package registers it with the system's documentation index; its paths are the package's.
    install(FILES "${PROJECT_SOURCE_DIR}/packaging/morvel-one-manual.doc-base" DESTINATION share/doc-base
        RENAME morvel-one-manual PERMISSIONS ${morvel_file_permissions} COMPONENT morvel_doc)
else()
    message(WARNING "cmark-gfm was not found: the HTML manual (docs/manual) is neither built nor installed, "
        "and its test fails. scripts/install-deps.sh installs it (Debian package cmark-gfm).")
endif()
