# The Debian package: `cpack -G DEB` in the build folder (scripts/check-package
# builds and checks it). Everything goes under /usr: the program tree in
# /usr/lib/tessary, links in /usr/bin, the desktop files in /usr/share.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessary)
set(CPACK_PACKAGE_VENDOR "Tessary")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "modelling environment for schools")
set(CPACK_PACKAGE_DESCRIPTION
    "Pupils and teachers build models of everyday situations on a drawing sheet: entities with \
attributes joined by formulas, semi-quantitative and qualitative relations and logical rules. \
Quantitative models run step by step with graphs; logical models are judged against the \
teacher's reference. Includes the entity editor formwright, the graph program grapher and \
tessary-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# gzip: quick to build, and the package is small.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(TESSARY_PACKAGE_MAINTAINER "Tessary developers <tessary@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TESSARY_PACKAGE_MAINTAINER})
# The shared libraries come from dpkg-shlibdeps; what is loaded at run time
# (the Prolog library, Qt's plug-ins for the screen, pictures and sound) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${TESSARY_INSTALL_DIR} ${TESSARY_INSTALL_DIR}/objects)
set(TESSARY_RUNTIME_PACKAGES
    swi-prolog-core
    qt6-qpa-plugins
    qt6-image-formats-plugins
    libqt6svg6
    fonts-dejavu-core)
list(JOIN TESSARY_RUNTIME_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme, xdg-utils")
include(CPack)
