# GIF search, the service side: the web records, the Tenor and Giphy clients,
# the service settings and the paged query cache. Pure logic, no widget: the static library
# pickora_gif_core, linked by the screens, pickora-cli and the tests.

# Service settings (never commit values). Each key is stored as two lists of integers whose
# exclusive-or, entry by entry, gives the key's characters, e.g.
#   -DPICKORA_TENOR_KEY_A="65,73,..." -DPICKORA_TENOR_KEY_B="0,0,..."
# Empty lists build empty keys; PICKORA_TENOR_KEY / PICKORA_GIPHY_KEY override at run time.
set(PICKORA_TENOR_KEY_A "" CACHE STRING "Tenor key, first list of integers (39 entries)")
set(PICKORA_TENOR_KEY_B "" CACHE STRING "Tenor key, second list of integers (39 entries)")
set(PICKORA_GIPHY_KEY_A "" CACHE STRING "Giphy key, first list of integers (32 entries)")
set(PICKORA_GIPHY_KEY_B "" CACHE STRING "Giphy key, second list of integers (32 entries)")
set(PICKORA_TENOR_HOST "tenor.googleapis.com" CACHE STRING "Tenor API host (base https://HOST/v2)")
set(PICKORA_GIPHY_HOST "api.giphy.com" CACHE STRING "Giphy API host (base https://HOST)")
set(PICKORA_GIPHY_MEDIA_HOST_PATTERN "media[0-9]+\\.giphy\\.com" CACHE STRING
  "Regular expression of Giphy's numbered media hosts, rewritten to the direct host")
set(PICKORA_GIPHY_DIRECT_HOST "i.giphy.com" CACHE STRING "Giphy's direct-image host")

# Checks a pair of key lists and sets <prefix>_LENGTH and the two C++ initialisers.
function(pickora_key_lists prefix expected)
  set(_a "${${prefix}_A}")
  set(_b "${${prefix}_B}")
  string(REPLACE "," ";" _a "${_a}")
  string(REPLACE "," ";" _b "${_b}")
  list(LENGTH _a _na)
  list(LENGTH _b _nb)
  if(NOT _na EQUAL _nb)
    message(FATAL_ERROR "${prefix}_A and ${prefix}_B must have the same number of entries")
  endif()
  foreach(_v IN LISTS _a _b)
    string(STRIP "${_v}" _v)
    if(NOT _v MATCHES "^[0-9]+$" OR _v GREATER 65535)
      message(FATAL_ERROR "${prefix}_A/_B: entries must be integers from 0 to 65535")
    endif()
  endforeach()
  if(_na GREATER 0 AND NOT _na EQUAL expected)
    message(WARNING "${prefix}: ${_na} entries; the service's keys have ${expected} characters")
  endif()
  string(REPLACE ";" "," _a "${_a}")
  string(REPLACE ";" "," _b "${_b}")
  set(${prefix}_LENGTH ${_na} PARENT_SCOPE)
  set(${prefix}_A_ENTRIES "${_a}" PARENT_SCOPE)
  set(${prefix}_B_ENTRIES "${_b}" PARENT_SCOPE)
endfunction()
pickora_key_lists(PICKORA_TENOR_KEY 39)
pickora_key_lists(PICKORA_GIPHY_KEY 32)
foreach(_host PICKORA_TENOR_HOST PICKORA_GIPHY_HOST PICKORA_GIPHY_DIRECT_HOST)
  if(NOT "${${_host}}" MATCHES "^[A-Za-z0-9.-]+(:[0-9]+)?$")
    message(FATAL_ERROR "${_host} must be a host name, optionally with a port")
  endif()
endforeach()
if(PICKORA_GIPHY_MEDIA_HOST_PATTERN MATCHES "\\)\"")
  message(FATAL_ERROR "PICKORA_GIPHY_MEDIA_HOST_PATTERN must not contain )\"")
endif()
configure_file(collections/env_config.h.in "${_gen}/env_config.h" @ONLY)

# The records and converters alone: no network. The fuzz targets build these same sources.
set(PICKORA_GIF_RECORD_SOURCES
  models/json_converts.cpp
  models/tenor/media_format.cpp
  models/tenor/gif.cpp
  models/tenor/response_page.cpp
  models/giphy/date_time.cpp
  models/giphy/collection.cpp
  services/exception.cpp)

add_library(pickora_gif_core STATIC
  ${PICKORA_GIF_RECORD_SOURCES}
  models/gif_address.cpp
  collections/env.cpp
  services/logging.cpp
  services/http.cpp
  services/tenor.cpp
  services/giphy.cpp
  providers/tenor.cpp
  providers/giphy.cpp
  caching/queries.h
  caching/queries.cpp
  caching/image_cache.h
  caching/image_cache.cpp)
set_target_properties(pickora_gif_core PROPERTIES AUTOMOC ON)
target_include_directories(pickora_gif_core PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}" PRIVATE "${_gen}")
target_link_libraries(pickora_gif_core PUBLIC Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network
  nlohmann_json::nlohmann_json)
pickora_warnings(pickora_gif_core)
