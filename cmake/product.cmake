# The product's facts, written once; the version is project()'s. Every artefact takes them from
# here: the code and the resource script (product.h), the scripts that make and check a release
# (product.env), the setup program, the desktop entry, the AppStream metadata and the Debian
# package, whose changelog and AppStream releases come from packaging/releases.txt.
set(BRISEL_WINDOW_TITLE "Brisel。 文库下载助手")
set(BRISEL_PRODUCT_NAME "Brisel 文库下载助手")
set(BRISEL_PRODUCT_NAME_EN "Brisel Document Download Helper")
set(BRISEL_PUBLISHER "Brisel")
set(BRISEL_MAINTAINER "Brisel Developers <dev@brisel.example>")
set(BRISEL_APP_ID "org.brisel.WenkuHelper")

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(BRISEL_RELEASES ${CMAKE_SOURCE_DIR}/packaging/releases.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BRISEL_RELEASES}
             ${CMAKE_SOURCE_DIR}/cmake/product_facts.py)
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/product_facts.py
          --out ${CMAKE_BINARY_DIR}/generated --releases ${BRISEL_RELEASES}
          --version ${PROJECT_VERSION} --title ${BRISEL_WINDOW_TITLE} --name ${BRISEL_PRODUCT_NAME}
          --name-en ${BRISEL_PRODUCT_NAME_EN} --publisher ${BRISEL_PUBLISHER}
          --maintainer ${BRISEL_MAINTAINER} --app-id ${BRISEL_APP_ID}
  RESULT_VARIABLE facts_result)
if(NOT facts_result EQUAL 0)
  message(FATAL_ERROR "The product's facts could not be written (see above)")
endif()
file(READ ${CMAKE_BINARY_DIR}/generated/appstream-releases.xml BRISEL_APPSTREAM_RELEASES)
