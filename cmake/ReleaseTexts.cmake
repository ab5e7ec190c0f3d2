# The texts that record a release are written by hand, each with its date and
# its notes: the newest entry of the change log and of the AppStream releases,
# the manual page's header and the Windows README's title. Each must name
# project()'s VERSION, so a new version stops configuring until they all do.
function(zelvo_expect_release_version file pattern)
    file(READ ${PROJECT_SOURCE_DIR}/${file} text)
    string(REGEX MATCH "${pattern}" found "${text}")
    if(NOT found OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
        message(FATAL_ERROR "${file} names version '${CMAKE_MATCH_1}', not ${PROJECT_VERSION} (project() in CMakeLists.txt)")
    endif()
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${file})
endfunction()

zelvo_expect_release_version(packaging/changelog "^zelvo \\(([^)]+)\\)")
zelvo_expect_release_version(packaging/org.zelvo.Zelvo.metainfo.xml "<release version=\"([^\"]+)\"")
zelvo_expect_release_version(packaging/zelvo.1 "^\\.TH ZELVO 1 \"[^\"]*\" \"Zelvo ([^\"]+)\"")
zelvo_expect_release_version(packaging/windows/README.txt "^Zelvo ([^ ]+) for Windows")
