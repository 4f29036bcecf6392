# Packs the game's data into one zip, as a phone package carries it: every file of the asset
# folder but its README files, plus the text font at fonts/text.ttf. Run as a script:
#   cmake -DASSETS=dir -DFONT=file.ttf -DSTAGE=dir -DOUTPUT=file.zip -P AssetsArchive.cmake
# STAGE is a scratch folder the archive is packed from (names in the zip are relative to it).
foreach(var ASSETS FONT STAGE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "AssetsArchive.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT EXISTS ${FONT})
  message(FATAL_ERROR "the text font ${FONT} is missing (package fonts-dejavu-core)")
endif()

file(REMOVE_RECURSE ${STAGE})
file(COPY ${ASSETS}/ DESTINATION ${STAGE} PATTERN "*.md" EXCLUDE)
file(MAKE_DIRECTORY ${STAGE}/fonts)
file(COPY_FILE ${FONT} ${STAGE}/fonts/text.ttf)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${STAGE} ${STAGE}/*)
list(SORT files)
file(REMOVE ${OUTPUT}.part)
# A fixed time stamp keeps the archive the same for the same data.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT}.part --format=zip --mtime=2000-01-01 -- ${files}
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot write ${OUTPUT}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
file(REMOVE_RECURSE ${STAGE})
