# Who ships the launcher and under which terms: the settings the Linux
# package and the Windows archives share.
set(LAUNCHER_RELEASE_DATE "2026-12-15" CACHE STRING "The release date given in the metainfo")
set(LAUNCHER_PACKAGE_MAINTAINER "Tavelune Launcher Team <launcher@tavelune.invalid>" CACHE STRING
    "The maintainer named in the Debian package")
set(LAUNCHER_COPYRIGHT_HOLDER "Tavelune Launcher Team" CACHE STRING "The holder named in the copyright file")
set(LAUNCHER_HOMEPAGE "https://tavelune.invalid/" CACHE STRING
    "The game's home page, named in the metainfo and the copyright file")

# The launcher's licence, as plain text (packaging/licence.txt), and as a
# Debian copyright file's paragraph: each line indented by one space.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/licence.txt licence_lines)
list(JOIN licence_lines "\n" LAUNCHER_LICENCE_TEXT)
list(TRANSFORM licence_lines PREPEND " ")
list(JOIN licence_lines "\n" LAUNCHER_LICENCE_PARAGRAPH)
