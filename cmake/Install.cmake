# Installing: the desktop program and the scripted runner in bin/, the generated assets in
# share/little-habits/, the JNI library in lib/. An installed program finds its files
# under its own prefix (bin/../share/little-habits), so it runs from anywhere without the
# checkout. `scripts/package` makes a Debian package of it with CPack.

# `cmake --install` copies what was built; it does not build the tests first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(HABITS_SHARE_DIR share/little-habits)

if(TARGET littlehabits)
  install(PROGRAMS $<TARGET_FILE:littlehabits> DESTINATION bin RENAME little-habits
          COMPONENT game)
endif()
install(PROGRAMS $<TARGET_FILE:runner> DESTINATION bin RENAME little-habits-runner
        COMPONENT game)
if(TARGET littlehabits_jni)
  install(TARGETS littlehabits_jni LIBRARY DESTINATION lib COMPONENT game)
endif()
# The generated pictures, sounds and particle descriptions; not the build's own files there.
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets/ DESTINATION ${HABITS_SHARE_DIR} COMPONENT game
        FILES_MATCHING PATTERN "*.png" PATTERN "*.ogg" PATTERN "*.m4a" PATTERN "*.plist"
        PATTERN "*.txt" PATTERN "CMakeFiles" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/config/analytics.conf.example DESTINATION ${HABITS_SHARE_DIR}
        COMPONENT game)

set(CPACK_PACKAGE_NAME little-habits)
set(CPACK_PACKAGE_VENDOR "Little Habits")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Touch-screen game for small children: feeding, brushing, washing, the alphabet")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Little Habits developers <dev@littlehabits.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the programs link (SDL2, SDL2_mixer, libcurl, libpng...) become the
# package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
