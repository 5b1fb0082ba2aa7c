# The page's course.js: emscripten's loader with the wasm beside it in the same file, gzip-packed
# and base64-encoded (the page unpacks it with DecompressionStream), so that the page needs no
# fetch of its own (file:// allows none) and stays small on the wire.
#   cmake -DLOADER=course.js -DWASM=course.wasm -DOUTPUT=site/course.js -P pack_wasm.cmake
foreach(name LOADER WASM OUTPUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "pack_wasm.cmake: ${name} not given")
  endif()
endforeach()
execute_process(COMMAND sh -c "gzip -9 -n -c \"$1\" | base64 -w0" sh ${WASM}
                OUTPUT_VARIABLE packed RESULT_VARIABLE failed)
if(failed OR packed STREQUAL "")
  message(FATAL_ERROR "pack_wasm.cmake: cannot pack ${WASM}")
endif()
file(READ ${LOADER} loader)
file(WRITE ${OUTPUT}.part "var courseWasm = \"${packed}\";\n${loader}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
