# The Twemoji pictures come from a pinned npm package, checked against its integrity hash and
# renamed to the picture keys. Fetched once per build tree at configure time.
set(PICKORA_TWEMOJI_PACKAGE "emoji-datasource-twitter@14.0.0")
set(PICKORA_TWEMOJI_INTEGRITY
    "sha512-n0HDKNdUM+dtkXhNzSslo9GLFpe25S0HoP/cubuu321yEx0a3k4oLigzgnL1jyZZz8LF2Tt4Wk/4RHpABUO0yQ==")
set(PICKORA_TWEMOJI_CACHE "${CMAKE_BINARY_DIR}/_twemoji")
set(PICKORA_TWEMOJI_DATA "${PICKORA_TWEMOJI_CACHE}/package/emoji.json")

execute_process(
  COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/fetch_twemoji.sh" "${PICKORA_TWEMOJI_PACKAGE}"
          "${PICKORA_TWEMOJI_INTEGRITY}" "${PICKORA_TWEMOJI_CACHE}" "${PICKORA_ASSETS_DIR}/twemoji"
  RESULT_VARIABLE _twemoji_result)
if(NOT _twemoji_result EQUAL 0)
  message(FATAL_ERROR "Could not fetch the Twemoji pictures (${PICKORA_TWEMOJI_PACKAGE}); see the message above.")
endif()
