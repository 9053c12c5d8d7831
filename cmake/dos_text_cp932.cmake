# cmake -DINPUT=a.txt -DOUTPUT=B.TXT -P dos_text_cp932.cmake
# Writes the UTF-8 text INPUT as code page 932 with CR LF line ends.
execute_process(COMMAND iconv -f UTF-8 -t CP932 ${INPUT}
                OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "iconv could not convert ${INPUT} to code page 932")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
