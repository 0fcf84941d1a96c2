# Install layout and the Debian package (CPack). A staging prefix works like /usr: the game finds
# its content at BIN/../share/citydrive/content and its libraries through its RPATH.
#   games/citydrive                          where Debian keeps games
#   lib/<multiarch>/citydrive/libcd_*.so     private libraries, not for other programs (so out of
#                                            ldconfig's folders: the package runs no ldconfig)
#   share/citydrive/content/                 scenes and data
#   share/icons/hicolor/NxN/apps/citydrive.png, share/applications, share/metainfo, share/man/man6
#   share/doc/citydrive/copyright, changelog.gz
include(GNUInstallDirs)
set(citydrive_app_id com.example.citydrive)
set(citydrive_bindir games)
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(citydrive_private_libdir lib/${CMAKE_LIBRARY_ARCHITECTURE}/citydrive)
else()
  set(citydrive_private_libdir lib/citydrive)
endif()

# The libraries the game links, found through its link closure so that a new module needs no edit
# here and test-only modules stay out.
function(citydrive_link_closure target out)
  set(seen ${${out}})
  foreach(kind LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(deps ${target} ${kind})
    foreach(dep IN LISTS deps)
      if(TARGET ${dep} AND NOT dep IN_LIST seen)
        get_target_property(imported ${dep} IMPORTED)
        if(NOT imported)
          list(APPEND seen ${dep})
          citydrive_link_closure(${dep} seen)
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

if(NOT TARGET citydrive)
  return()
endif()
set(citydrive_libraries)
citydrive_link_closure(citydrive citydrive_libraries)
foreach(lib IN LISTS citydrive_libraries)
  get_target_property(type ${lib} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set_target_properties(${lib} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${lib} LIBRARY DESTINATION ${citydrive_private_libdir} NAMELINK_SKIP)
  endif()
endforeach()
file(RELATIVE_PATH bin_to_libs /${citydrive_bindir} /${citydrive_private_libdir})
set_target_properties(citydrive PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_libs}")
install(TARGETS citydrive RUNTIME DESTINATION ${citydrive_bindir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/citydrive/content)

# The icon is drawn by the game itself, at the sizes desktops look for.
set(icon_files)
foreach(size 48 64 128 256)
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/citydrive.png)
  add_custom_command(OUTPUT ${icon}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
                     COMMAND citydrive --write-icon ${size} ${icon}
                     DEPENDS citydrive VERBATIM)
  list(APPEND icon_files ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
# Debian ships man pages compressed.
set(man_page ${CMAKE_BINARY_DIR}/citydrive.6.gz)
add_custom_command(OUTPUT ${man_page}
                   COMMAND sh -c "gzip -9 -n -c '${PROJECT_SOURCE_DIR}/packaging/citydrive.6' > '${man_page}'"
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/citydrive.6 VERBATIM)
# The changelog, in Debian's format (its top entry's version is the package's), also compressed.
set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
                   COMMAND sh -c "gzip -9 -n -c '${PROJECT_SOURCE_DIR}/packaging/changelog' > '${changelog}'"
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(citydrive_desktop_files ALL DEPENDS ${icon_files} ${man_page} ${changelog})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${changelog} packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/citydrive)
install(FILES packaging/${citydrive_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${citydrive_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME citydrive)
set(CPACK_PACKAGE_VENDOR "citydrive")
set(CPACK_PACKAGE_CONTACT "citydrive developers <citydrive@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-player 3D car-driving game")
# Lines of at most 80 columns, as the control file's extended description wants them.
set(CPACK_PACKAGE_DESCRIPTION "A single-player 3D car-driving game made for phones, here as a desktop
program: a real window, the mouse as a finger, keyboard and gamepad too. It
also runs headless with a scripting console for tests and tools.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# As Debian ships binaries: without their symbols.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names Debian's own library packages; the font is read from the system at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
