# The browser build (configured with emcmake): the same engine and game, compiled with em++.
# The header-only libraries come from the Debian packages the native build uses; Bullet is
# compiled here from its source package (see tools/web.sh); OpenAL and WebGL2 are emscripten's.
set(CASHLAP_BULLET_SOURCE "" CACHE PATH "Bullet's source tree (holding src/btBulletDynamicsCommon.h)")
set(CASHLAP_WEB_OUT "${CMAKE_BINARY_DIR}/web" CACHE PATH "Where the page and its files go")
if(NOT EXISTS "${CASHLAP_BULLET_SOURCE}/src/btBulletDynamicsCommon.h")
  message(FATAL_ERROR "CASHLAP_BULLET_SOURCE must name Bullet's source tree (tools/web.sh fetches it)")
endif()

# Exceptions only where loaders catch them (nothing in the frame loop throws): native wasm
# exceptions cost far less than the JavaScript emulation.
# clang's -Wconversion also reports sign changes, which the native (GCC) build does not: the
# same rule on both.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine -Wno-sign-conversion)
# Stand-ins for headers emscripten lacks: <coroutine> (its C++ library keeps coroutines under
# std::experimental) and the OpenAL extension header.
include_directories(SYSTEM "${CMAKE_CURRENT_LIST_DIR}/web-include")
add_link_options(-fwasm-exceptions)

# The system headers' folder cannot go on a wasm include path: each library gets a folder of
# its own holding only a link to its headers.
set(_inc "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${_inc}")
foreach(lib glm nlohmann stb)
  if(NOT EXISTS "/usr/include/${lib}")
    message(FATAL_ERROR "/usr/include/${lib} is missing (tools/deps.sh installs it)")
  endif()
  if(NOT EXISTS "${_inc}/${lib}")
    file(CREATE_LINK "/usr/include/${lib}" "${_inc}/${lib}" SYMBOLIC)
  endif()
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${_inc}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${_inc}")
# stb: the native build links libstb.so; here engine/web compiles the implementations itself.
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB SYSTEM INTERFACE "${_inc}" "${_inc}/stb")
add_library(OpenAL::OpenAL INTERFACE IMPORTED)
target_link_options(OpenAL::OpenAL INTERFACE -lopenal)

# Bullet's own one-file builds of the three libraries the engine uses, compiled once.
set(_bt "${CASHLAP_BULLET_SOURCE}/src")
add_library(bullet_web STATIC
  ${_bt}/btLinearMathAll.cpp ${_bt}/btBulletCollisionAll.cpp ${_bt}/btBulletDynamicsAll.cpp)
target_include_directories(bullet_web SYSTEM PUBLIC ${_bt})
target_compile_options(bullet_web PRIVATE -w)
add_library(PkgConfig::BULLET ALIAS bullet_web)
