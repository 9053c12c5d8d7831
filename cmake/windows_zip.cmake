# Makes the zip for Windows users: the programs and README.TXT (code page
# 932, CR LF) in STAGE, zipped into ZIP. The disk images made from an
# earlier zip go first, so that whatever stops this leaves no image older
# than its sources.
#   cmake -DSTAGE=dir -DZIP=x.zip "-DIMAGES=a.iso;b.img" "-DPROGRAMS=a.exe;b.exe"
#         -DREADME=README.TXT -DDOS_TEXT=dos_text_cp932.cmake -P windows_zip.cmake
file(REMOVE "${ZIP}" ${IMAGES})
set(names)
foreach(program IN LISTS PROGRAMS)
  if(NOT EXISTS "${program}")
    message(FATAL_ERROR "${program} is missing: no zip is made")
  endif()
  file(COPY "${program}" DESTINATION "${STAGE}")
  get_filename_component(name "${program}" NAME)
  list(APPEND names "${name}")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DINPUT=${README} -DOUTPUT=${STAGE}/README.TXT -P ${DOS_TEXT}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "README.TXT could not be made: no zip is made")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${ZIP}" --format=zip ${names} README.TXT
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE failed)
if(failed)
  file(REMOVE "${ZIP}")
  message(FATAL_ERROR "the zip could not be made")
endif()
