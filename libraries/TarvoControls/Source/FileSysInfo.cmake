# The version information reader, the VERSIONINFO writer it shares with the generator, and
# the program's generated version resource ":/VERSION/1".
add_library(TarvoVersionInfo STATIC
  FileSysInfo.cpp FileSysInfo.h
  VersionInfoWriter.cpp VersionInfoWriter.h
)
target_include_directories(TarvoVersionInfo PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(TarvoVersionInfo PUBLIC Rtl Qt6::Core)

add_executable(version-resource VersionResourceGen.cpp)
target_include_directories(version-resource PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(version-resource PRIVATE TarvoVersionInfo)

if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(tt_version_flags 0x01)
else()
  set(tt_version_flags 0x00)
endif()
set(tt_version_dir ${CMAKE_CURRENT_BINARY_DIR}/version)
file(MAKE_DIRECTORY ${tt_version_dir})
file(WRITE ${tt_version_dir}/version.qrc
  "<RCC>\n  <qresource prefix=\"/VERSION\">\n    <file alias=\"1\">VERSION_1.bin</file>\n  </qresource>\n</RCC>\n")
add_custom_command(
  OUTPUT ${tt_version_dir}/VERSION_1.bin
  COMMAND version-resource ${tt_version_dir}/VERSION_1.bin ${PROJECT_VERSION} ${tt_version_flags}
  DEPENDS version-resource
  COMMENT "Writing the version resource")
add_custom_command(
  OUTPUT ${tt_version_dir}/qrc_version.cpp
  COMMAND Qt6::rcc --name version -o ${tt_version_dir}/qrc_version.cpp ${tt_version_dir}/version.qrc
  DEPENDS ${tt_version_dir}/VERSION_1.bin ${tt_version_dir}/version.qrc
  COMMENT "Compiling the version resource")
# An object library: its resource registers itself in every program that links it.
add_library(TarvoVersionResource OBJECT ${tt_version_dir}/qrc_version.cpp)
set_target_properties(TarvoVersionResource PROPERTIES AUTOMOC OFF AUTORCC OFF)
target_link_libraries(TarvoVersionResource PUBLIC TarvoVersionInfo Qt6::Core)
