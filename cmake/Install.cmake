# cmake --install: the header, the shared library, the CMake package
# (find_package(LumekAvatar) gives LumekAvatar::lumek_avatar), the pkg-config
# file lumek-avatar.pc, the command-line host and the documentation. The
# package and the pkg-config file find the rest relative to themselves, so an
# install can be moved or made with --prefix at install time.
include(CMakePackageConfigHelpers)

set(lumek_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/LumekAvatar)
set(lumek_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS lumek_avatar_shared EXPORT LumekAvatarTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/lumek_avatar.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT LumekAvatarTargets NAMESPACE LumekAvatar:: DESTINATION ${lumek_package_dir})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/LumekAvatarConfig.cmake.in
  ${PROJECT_BINARY_DIR}/cmake/LumekAvatarConfig.cmake
  INSTALL_DESTINATION ${lumek_package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/LumekAvatarConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cmake/LumekAvatarConfig.cmake
  ${PROJECT_BINARY_DIR}/cmake/LumekAvatarConfigVersion.cmake
  DESTINATION ${lumek_package_dir})

file(RELATIVE_PATH pc_prefix_from_pcfiledir /${lumek_pkgconfig_dir} /)
string(REGEX REPLACE "/$" "" pc_prefix_from_pcfiledir "${pc_prefix_from_pcfiledir}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/lumek-avatar.pc.in ${PROJECT_BINARY_DIR}/cmake/lumek-avatar.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/cmake/lumek-avatar.pc DESTINATION ${lumek_pkgconfig_dir})

if(TARGET lumek-avatar)
  install(TARGETS lumek-avatar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.md")
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
