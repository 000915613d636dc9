# The emoji names and keywords of other languages come from two pinned npm packages of CLDR
# annotations (the derived one names the sequences: families, flags, keycaps), each checked
# against its integrity hash. Fetched once per build tree at configure time.
set(PICKORA_CLDR_PACKAGES
    "cldr-annotations-full@48.2.0"
    "cldr-annotations-derived-full@48.2.0")
set(PICKORA_CLDR_INTEGRITIES
    "sha512-DV7A+rEcgUSNTRsVGNGqBZRmAkGfwhGHO5Q1dRwzBoBnVrHWp804JP7/QJdEc66iHmx3+zLWVIMCFLm0lW7PUQ=="
    "sha512-log62km+AOzI7n/NEuNNFV0mg9DWnt67EYCh1RwxZq9dyRuyteB586LT83Ke8TchEfnwI9cIk2P31zO4nTvZmw==")
set(PICKORA_CLDR_CACHES "${CMAKE_BINARY_DIR}/_cldr/annotations" "${CMAKE_BINARY_DIR}/_cldr/derived")
set(PICKORA_CLDR_ANNOTATIONS "${CMAKE_BINARY_DIR}/_cldr/annotations/package/annotations")
set(PICKORA_CLDR_DERIVED "${CMAKE_BINARY_DIR}/_cldr/derived/package/annotationsDerived")
# The generated tables: one compressed file per language and the list of languages.
set(PICKORA_CLDR_DIR "${PICKORA_ASSETS_DIR}/cldr")

foreach(_package _integrity _cache IN ZIP_LISTS PICKORA_CLDR_PACKAGES PICKORA_CLDR_INTEGRITIES PICKORA_CLDR_CACHES)
  execute_process(
    COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/fetch_cldr.sh" "${_package}" "${_integrity}" "${_cache}"
    RESULT_VARIABLE _cldr_result)
  if(NOT _cldr_result EQUAL 0)
    message(FATAL_ERROR "Could not fetch the CLDR annotations (${_package}); see the message above.")
  endif()
endforeach()
