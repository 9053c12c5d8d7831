# Makes a 1.44 MB FAT12 floppy image (with long names) of the files in STAGE,
# with Debian's mtools, or says at build time that they do not fit.
#   cmake -DSTAGE=dir -DOUTPUT=image.img -DFILES="a;b" -P floppy_image.cmake
# A 1.44 MB floppy holds 2847 clusters of 512 bytes for files; each file
# takes whole clusters, and the root directory has room for 224 entries.
set(CLUSTER 512)
set(CAPACITY 1457664)
file(REMOVE "${OUTPUT}")
set(USED 0)
foreach(name IN LISTS FILES)
  file(SIZE "${STAGE}/${name}" size)
  math(EXPR USED "${USED} + (${size} + ${CLUSTER} - 1) / ${CLUSTER} * ${CLUSTER}")
endforeach()
if(USED GREATER CAPACITY)
  message(FATAL_ERROR "The files (${USED} bytes in whole clusters) do not fit on a 1.44 MB floppy "
                      "(${CAPACITY} bytes): no floppy image is made.")
endif()
# Made under another name and renamed when whole: a build stopped half way
# leaves no image that looks made.
set(PART "${OUTPUT}.part")
file(REMOVE "${PART}")
execute_process(COMMAND mformat -i "${PART}" -C -f 1440 -v TEMBO :: RESULT_VARIABLE failed)
if(failed)
  file(REMOVE "${PART}")
  message(FATAL_ERROR "mformat could not make ${OUTPUT}")
endif()
foreach(name IN LISTS FILES)
  execute_process(COMMAND mcopy -i "${PART}" "${STAGE}/${name}" "::/${name}" RESULT_VARIABLE failed)
  if(failed)
    file(REMOVE "${PART}")
    message(FATAL_ERROR "mcopy could not put ${name} on ${OUTPUT}")
  endif()
endforeach()
file(RENAME "${PART}" "${OUTPUT}")
