# The Debian package, made by CPack from the install tree:
# `cmake --build build --target package` (or `cpack` in the build folder)
# writes lumy_VERSION_ARCH.deb. Its Depends come from the binaries through
# dpkg-shlibdeps; its descriptions are the words of the metainfo; it has no
# maintainer scripts, since Debian's triggers refresh the desktop database,
# the MIME cache and the icon cache when files land in their folders.

set(LUMY_PACKAGE_MAINTAINER "Lumy maintainers <maintainers@lumy.example>"
  CACHE STRING "The Maintainer field of the Debian package")

# The copyright in Debian's machine-readable format and the changelog,
# compressed as Debian keeps it, go where Debian looks for them.
set(LUMY_DOC_BUILD_DIR ${PROJECT_BINARY_DIR}/doc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright ${LUMY_DOC_BUILD_DIR}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog ${LUMY_DOC_BUILD_DIR}/changelog COPYONLY)
lumy_gzip(${LUMY_DOC_BUILD_DIR}/changelog)
add_custom_target(package_docs ALL DEPENDS ${LUMY_DOC_BUILD_DIR}/changelog.gz)
install(FILES ${LUMY_DOC_BUILD_DIR}/copyright ${LUMY_DOC_BUILD_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The summary and the paragraphs of the description, read from the metainfo
# (untranslated texts only; the markup holds no nested elements).
function(lumy_metainfo_texts metainfo summary_var description_var)
  file(READ ${metainfo} xml)
  if(NOT xml MATCHES "<summary>([^<]+)</summary>")
    message(FATAL_ERROR "${metainfo} has no <summary>")
  endif()
  set(summary "${CMAKE_MATCH_1}")
  set(description "")
  string(FIND "${xml}" "<p>" start)
  while(start GREATER -1)
    math(EXPR start "${start} + 3")
    string(SUBSTRING "${xml}" ${start} -1 xml)
    string(FIND "${xml}" "</p>" end)
    if(end EQUAL -1)
      message(FATAL_ERROR "${metainfo}: a <p> is not closed")
    endif()
    string(SUBSTRING "${xml}" 0 ${end} paragraph)
    # One text line per source line, without the XML's indentation.
    string(STRIP "${paragraph}" paragraph)
    string(REGEX REPLACE "\n[ \t]+" "\n" paragraph "${paragraph}")
    if(description)
      string(APPEND description "\n\n")
    endif()
    string(APPEND description "${paragraph}")
    string(FIND "${xml}" "<p>" start)
  endwhile()
  foreach(variable summary description)
    string(REPLACE "&lt;" "<" ${variable} "${${variable}}")
    string(REPLACE "&gt;" ">" ${variable} "${${variable}}")
    string(REPLACE "&quot;" "\"" ${variable} "${${variable}}")
    string(REPLACE "&apos;" "'" ${variable} "${${variable}}")
    string(REPLACE "&amp;" "&" ${variable} "${${variable}}")
  endforeach()
  set(${summary_var} "${summary}" PARENT_SCOPE)
  set(${description_var} "${description}" PARENT_SCOPE)
endfunction()

lumy_metainfo_texts(${PROJECT_SOURCE_DIR}/desktop/lumy.metainfo.xml
  CPACK_PACKAGE_DESCRIPTION_SUMMARY CPACK_PACKAGE_DESCRIPTION)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumy)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${LUMY_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders made for the install tree get 0755 whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LUMY_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
