# The Debian package: what `cmake --install` puts under /usr, built by
# CPack (`./run package`).  Its dependencies are the libraries the programs
# link (found by dpkg-shlibdeps) and the programs the suite and its examples
# run: gzip and bzip2 to unpack compressed inbound batches, zip as the
# compressor of the sample night.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pallamar-suite)
set(CPACK_PACKAGE_VERSION 0.86)
set(CPACK_PACKAGE_CONTACT "Pallamar gateway suite <gateway@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "gateway between a FidoNet bulletin board and Usenet")
set(CPACK_PACKAGE_DESCRIPTION
    "Five batch programs that gate news and mail between a FidoNet board and
Usenet: quellin tosses news and mail into the message areas, ferrit exports
the users' messages, pallamar passes news on to the downlinks, satchet packs
and attaches their batches, and hedrel adds or removes the cunbatch header.
The night's job, with cron and systemd examples, is in
/usr/share/doc/pallamar-suite/examples.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION news)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gzip, bzip2, zip")
include(CPack)
