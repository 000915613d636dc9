# Writes the third-party notices a bundle ships: THIRD-PARTY-NOTICES.txt up to its closing note,
# then the GNU licence texts that the Windows product's Qt and GCC libraries are under, from the
# system's copies (too long to keep twice), or their official addresses where it has none.
#   cmake -DNOTICES=... -DLICENCES=/usr/share/common-licenses -DOUT=... -P notices.cmake
foreach(_var NOTICES LICENCES OUT)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "notices.cmake needs -D${_var}=...")
  endif()
endforeach()

file(READ "${NOTICES}" _text)
set(_note "\n\nD. The GNU Lesser General Public License, version 3\n")
string(FIND "${_text}" "${_note}" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "${NOTICES} does not end with the note on appendices D and E")
endif()
string(SUBSTRING "${_text}" 0 ${_at} _text)

foreach(_appendix
    "D|The GNU Lesser General Public License, version 3|LGPL-3|https://www.gnu.org/licenses/lgpl-3.0.txt"
    "E|The GNU General Public License, version 3|GPL-3|https://www.gnu.org/licenses/gpl-3.0.txt")
  string(REPLACE "|" ";" _appendix "${_appendix}")
  list(GET _appendix 0 _letter)
  list(GET _appendix 1 _title)
  list(GET _appendix 2 _file)
  list(GET _appendix 3 _address)
  set(_heading "${_letter}. ${_title}")
  string(LENGTH "${_heading}" _length)
  string(REPEAT "-" ${_length} _rule)
  if(EXISTS "${LICENCES}/${_file}")
    file(READ "${LICENCES}/${_file}" _licence)
  else()
    set(_licence "The text is at ${_address}\n")
  endif()
  string(APPEND _text "\n\n${_heading}\n${_rule}\n${_licence}")
endforeach()
file(WRITE "${OUT}" "${_text}")
