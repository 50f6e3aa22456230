# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, built by `cpack --preset release` (or `./dev package`)
# from the release build: stripped binaries, compressed manual pages and
# changelog, the copyright file, and the metric-compatible fonts the fixed
# layout depends on.

# The changelog names the version; a release forgotten there fails here.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog VELORN_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT VELORN_CHANGELOG_TOP MATCHES "^velorn \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with '${VELORN_CHANGELOG_TOP}', "
                      "not with version ${PROJECT_VERSION}")
endif()

# Debian wants manual pages and the changelog compressed with gzip -9n (no
# name or time stamp, so the package is reproducible).
find_program(VELORN_GZIP gzip REQUIRED)
set(VELORN_COMPRESSED)
foreach(source docs/velorn-calc.1 docs/velorn.1 packaging/changelog)
  get_filename_component(name ${source} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/compressed/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/compressed
    COMMAND ${VELORN_GZIP} -9nc ${PROJECT_SOURCE_DIR}/${source} > ${compressed}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    VERBATIM)
  list(APPEND VELORN_COMPRESSED ${compressed})
endforeach()
add_custom_target(velorn_compressed_docs ALL DEPENDS ${VELORN_COMPRESSED})

include(GNUInstallDirs)
install(FILES ${CMAKE_BINARY_DIR}/compressed/velorn-calc.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET velorn)
  install(FILES ${CMAKE_BINARY_DIR}/compressed/velorn.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
set(VELORN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/velorn)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${VELORN_DOC_DIR})
install(FILES ${CMAKE_BINARY_DIR}/compressed/changelog.gz DESTINATION ${VELORN_DOC_DIR})
# "Informations" is the Help menu's caption as the program has always had it.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME velorn)

set(CPACK_PACKAGE_NAME velorn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velorn developers")
set(CPACK_PACKAGE_CONTACT "Velorn developers <developers@velorn.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator for PCR primers and hybridisation probes")
# Debian's description lines stay under 80 characters; CPack indents them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Velorn shows the properties of a DNA primer or hybridisation probe at"
  "every keystroke: its IUPAC form, reverse complement, molecular weight,"
  "molar extinction coefficient, length, GC content, GCG checksum and"
  "nearest-neighbour melting temperature (Breslauer et al. 1986), with the"
  "lowest and highest Tm of a degenerate oligo; the melting temperature of"
  "long probes under formamide and SSC conditions (Meinkoth and Wahl 1984);"
  "and the reverse complement of multi-line sequence text."
  "."
  "Tools > Primer check checks a list of primers at once under the PCR"
  "buffer really used: the Tm after SantaLucia (1998) with Mg2+, dNTP, DMSO"
  "and formamide corrections, the most stable hairpin and self-dimers and a"
  "pair's hetero-dimer (SantaLucia and Hicks 2004) with their drawings, and"
  "flags for a structure that forms at the annealing temperature, GC"
  "content and the 3' end."
  "."
  "Tools > Design primers picks primer pairs (and an internal oligo) on a"
  "template around the targets marked on it and away from the excluded"
  "stretches, with a map of the template and its GC content; the pairs go"
  "to Primer check, or out as primer3's Boulder-IO records or CSV."
  "."
  "The command-line tool velorn-calc gives the same figures for any number"
  "of sequences, as tab-separated, CSV or JSON tables: the window's pages"
  "and the duplex Tm, hairpins, dimers and primer checks, and primer"
  "designs that read and write primer3's Boulder-IO records; the Python 3"
  "module velorn computes them in-process.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fixed layout is measured in Arial and Courier New metrics: without
# them every label runs into its field.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
if(TARGET velorn_python)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${VELORN_PYTHON_DEPENDS}")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
