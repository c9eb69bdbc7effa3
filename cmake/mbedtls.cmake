# The TLS library of the socket component, the client and their tests: mbed TLS, as the target
# ZV::mbedtls. On Linux Debian's libmbedtls-dev; for Windows built once from Debian's mbedtls
# source package into the build tree (static), so nothing has to go beside the program.
if(TARGET ZV::mbedtls)
  return()
endif()
if(WIN32)
  set(ZV_MBEDTLS_PREFIX ${CMAKE_BINARY_DIR}/third_party/mbedtls)
  if(NOT EXISTS ${ZV_MBEDTLS_PREFIX}/lib/libmbedtls.a)
    message(STATUS "Building mbed TLS for Windows (once, about half a minute)")
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/windows/build_mbedtls.sh
                            ${ZV_MBEDTLS_PREFIX}
                    RESULT_VARIABLE mbedtls_built)
    if(NOT mbedtls_built EQUAL 0)
      message(FATAL_ERROR "mbed TLS for Windows could not be built (tools/windows/build_mbedtls.sh)")
    endif()
  endif()
  set(ZV_MBEDTLS_INCLUDE ${ZV_MBEDTLS_PREFIX}/include)
  set(ZV_MBEDTLS_LIBS ${ZV_MBEDTLS_PREFIX}/lib/libmbedtls.a ${ZV_MBEDTLS_PREFIX}/lib/libmbedx509.a
                      ${ZV_MBEDTLS_PREFIX}/lib/libmbedcrypto.a ws2_32 advapi32 bcrypt)
else()
  find_path(ZV_MBEDTLS_INCLUDE mbedtls/ssl.h REQUIRED)
  find_library(ZV_MBEDTLS_TLS mbedtls REQUIRED)
  find_library(ZV_MBEDTLS_X509 mbedx509 REQUIRED)
  find_library(ZV_MBEDTLS_CRYPTO mbedcrypto REQUIRED)
  set(ZV_MBEDTLS_LIBS ${ZV_MBEDTLS_TLS} ${ZV_MBEDTLS_X509} ${ZV_MBEDTLS_CRYPTO})
endif()
add_library(ZV::mbedtls INTERFACE IMPORTED GLOBAL)
set_target_properties(ZV::mbedtls PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${ZV_MBEDTLS_INCLUDE}
  INTERFACE_LINK_LIBRARIES "${ZV_MBEDTLS_LIBS}"
)
