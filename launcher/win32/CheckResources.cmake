# Fails unless PROGRAM carries its icon, the version record 1.0.0.0 in US
# English with the Windows-1252 code page, and its manifest.
execute_process(COMMAND ${WINDRES} -i ${PROGRAM} -O rc OUTPUT_VARIABLE resources RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${WINDRES} cannot read the resources of ${PROGRAM}")
endif()
foreach(expected
    "RT_GROUP_ICON"
    "FILEVERSION 1, 0, 0, 0"
    "PRODUCTVERSION 1, 0, 0, 0"
    "BLOCK \"040904E4\""
    "VALUE \"FileVersion\", \"1.0.0.0\""
    "VALUE \"ProductVersion\", \"1.0.0.0\""
    "VALUE \"Translation\", 0x409, 1252"
    "RT_MANIFEST")
  string(FIND "${resources}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} lacks ${expected}")
  endif()
endforeach()
